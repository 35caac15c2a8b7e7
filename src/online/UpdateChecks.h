#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** The update checks as functions of the update reply, the installed-pack record, the
    stored settings and the platform token, so that they run the same in tests and in
    the program. A missing reply or record counts as a document with no elements. */
namespace UpdateChecks
{
    /** The token this build sends and whose release notes it shows. */
    inline constexpr const char* platformToken = "linux";

    /** The pack that is never announced as new. */
    inline constexpr const char* corePack = "The Orlimar";

    const juce::XmlElement* findProduct (const juce::XmlElement* info);
    const juce::XmlElement* findPacks (const juce::XmlElement* info);
    const juce::XmlElement* findTracker (const juce::XmlElement* record);

    /** Whether a note belongs to the platform: its token attribute starts with 1, t, y. */
    bool isNoteFor (const juce::XmlElement& note, const juce::String& token);

    /** A pack entry's current version: its first child's "number", "0" when none. */
    juce::String currentPackVersion (const juce::XmlElement& pack);

    //==============================================================================
    struct AppCheck
    {
        bool productFound = false;
        juce::String newestVersion;   ///< the first version entry with a note for the token
        int newestNumber = 0;
        bool show = false;
    };

    AppCheck checkApp (const juce::XmlElement* info, int runningNumber, int skippedNumber,
                       bool fromMenu, const juce::String& token);

    struct PackCheck
    {
        juce::StringPairArray serverVersions { true };   ///< every listed pack → its current version
        bool notify = false;
    };

    PackCheck checkPacks (const juce::XmlElement* info, const juce::XmlElement* record, bool fromMenu);

    /** What the "packs" popup lists: new packs, and updated ones with their versions. */
    struct Announcement
    {
        juce::StringArray newPacks;
        juce::StringPairArray updated { true };
    };

    Announcement announcePacks (const juce::XmlElement* info, const juce::XmlElement* record,
                                const juce::StringPairArray& serverVersions, bool fromMenu);

    /** Skip ("add") or Remind (anything else) on the record's tree; `written` runs after
        each change, where the caller saves the file. */
    void updateTracker (juce::XmlElement& record, const Announcement& announcement, const juce::String& operation,
                        const std::function<void()>& written);

    /** The installer download page's address; `email` is added only when known. */
    juce::String installerUrl (const juce::String& site, const juce::String& token, int majorVersion,
                               const juce::String& email);

    //==============================================================================
    /** One run of the release notes: its text and the font it is drawn in. */
    struct NoteRun
    {
        enum class Style { bold, light15, light13 };
        juce::String text;
        Style style;
    };

    /** The "app" form's notes: the shown version and its notes for the token. */
    std::vector<NoteRun> appNotes (const juce::XmlElement* info, const juce::String& version,
                                   const juce::String& token, const juce::String& languageCode);

    /** The "packs" form's notes. Texts pass through `translate`. */
    std::vector<NoteRun> packNotes (const juce::XmlElement* info, const Announcement& announcement,
                                    const juce::String& languageCode);

    int countAppLines (const juce::XmlElement* info, const juce::String& version, const juce::String& token);
    int countPackLines (const juce::XmlElement* info, const Announcement& announcement);
}
