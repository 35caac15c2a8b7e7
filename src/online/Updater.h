#pragma once

#include "controls/ButtonKelvora.h"
#include "online/UpdateChecks.h"

#include <functional>

struct RecordStore;

/** The release notes of the update popup, scrolled in its viewport. */
class UpdateReleaseNotes : public juce::Component
{
public:
    UpdateReleaseNotes (const juce::String& type, const juce::XmlElement* info,
                        const UpdateChecks::Announcement& announcement);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Counts the lines into lineCount. */
    int getNumLines();

    std::vector<UpdateChecks::NoteRun> getRuns() const;

    int lineCount = 0;
    juce::String type;
    juce::String version { "0" };

private:
    const juce::XmlElement* info;
    const UpdateChecks::Announcement& announcement;
};

/** The update popup laid over the whole controller, in its "app" form (a newer program)
    or its "packs" form (new or updated lesson packs). One of its three buttons ends it:
    the popup hides and calls resultCallback with 0 (skip), 1 (remind) or 2 (download),
    and the callback deletes it. It shows its own copy of the reply: the caller's may be
    replaced by a later reply while the popup is up. */
class Updater : public juce::Component,
                public juce::Button::Listener
{
public:
    struct Inputs
    {
        const juce::XmlElement* info = nullptr;       ///< the update reply; copied at construction
        juce::StringPairArray serverPackVersions { true };
        int newestAppVersionNumber = 0;
        juce::String installerSite;                   ///< the maker's download site
        juce::String releaseHistoryAddress;
        juce::String email;
        juce::String token { UpdateChecks::platformToken };

        /** The installed-pack record already open elsewhere (the download window's),
            which "Skip Updates" must write through; null when none is open. */
        std::function<RecordStore*()> openRecord;
    };

    Updater (const juce::String& type, bool fromMenu, Inputs inputs);
    ~Updater() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Stores the version number the learner chose to skip (0: none) in the settings. */
    static void setLastUpdateNotificationVersion (int number);

    /** Skip ("add") or Remind in the installed-pack record. */
    void updateNewPackTracker (const juce::String& operation);

    std::function<void (int)> resultCallback;
    juce::String installerURL;
    juce::String type;
    juce::String newestAppVersion;
    UpdateChecks::Announcement announcement;

    juce::Viewport viewport { "viewport" };
    std::unique_ptr<juce::HyperlinkButton> releaseHistoryLink, installerLink;
    std::unique_ptr<ButtonKelvora> skipButton, remindButton, downloadButton;

private:
    std::unique_ptr<ButtonKelvora> makeButton (const juce::String& name, const juce::String& text);

    std::unique_ptr<juce::XmlElement> info;   // the copy that inputs.info points at
    Inputs inputs;
    UpdateReleaseNotes* notes = nullptr;   // owned by the viewport

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Updater)
};
