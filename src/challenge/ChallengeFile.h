#pragma once

#include <juce_core/juce_core.h>

/** A challenge lesson's "Index.xml": which controls the learner sees, the hidden patches with
    their reset patches and MIDI phrases, the primary controls and the randomizer's settings.

    read() is pure: it finds the parts of a parsed file and tells what is wrong with it; the
    challenge screen applies the result. The randomizer challenge assembles its file from the
    current lesson's and merges the controls of the finished lessons into it
    (finishedLessons, mergeFinishedControls). Names in the file are outside input: they are
    resolved inside their folder by resolveInside. */
namespace ChallengeFile
{
    /** Large enough for any lesson; a file above it is corrupt. */
    constexpr juce::int64 maxBytes = 1024 * 1024;

    /** Far more hidden patches than any lesson plays; a list with more is corrupt. */
    constexpr int maxPatches = 500;

    /** The framework's reading: true when the first non-blank character is 1, t, T, y or Y. */
    bool readBool (const juce::XmlElement& element, const juce::String& name);

    /** The first child after `after` (from the first child when null) whose tag equals `tag`
        ignoring case. */
    const juce::XmlElement* findChildAfter (const juce::XmlElement& root, const juce::XmlElement* after,
                                            const juce::String& tag);

    /** Why a file cannot be played, in the order the reader meets the cases. */
    enum class Problem
    {
        none,
        noRoot,          ///< missing, unreadable, too large or not XML
        noControls,      ///< the root has no child element
        weightsTooLarge, ///< randomizer weights ask for more than a deck may hold
        noPresets,       ///< no "presets" after the first child (every type but the randomizer)
        emptyPresets,    ///< a "presets" element without a patch name
        tooManyPatches,  ///< a "presets" element with more than maxPatches names
        noMidiSeqs       ///< neither "sameNames" nor a "midiseqs" after "presets"
    };

    struct Contents
    {
        Problem problem = Problem::noRoot;

        const juce::XmlElement* controls = nullptr;        ///< the lesson control element
        const juce::XmlElement* randomizerWeights = nullptr;
        const juce::XmlElement* randomizerExcludedRules = nullptr;

        bool customReset = false, metroOn = false, sameNames = false;

        /** Hidden patch names by patch index; a randomizer file without "presets" gives one
            empty name: one position that only the randomizer feeds. */
        juce::StringArray presetNames;
        juce::StringArray resetNames, midiNames, primaryControls;

        /** The reset file's name below "Presets" to apply at once; empty keeps the host's. */
        juce::String resetToApply;

        bool isCorrupt() const noexcept   { return problem != Problem::none; }
    };

    /** Finds everything the screen applies. The pointers point into `root`. */
    Contents read (const juce::XmlElement* root, bool randomizerChallenge, bool bonusRound);

    /** The reset file name of a patch index: its own, else the first; "Reset" when the lesson
        asks for its own reset without naming one; empty for the host's default. */
    juce::String resetNameFor (const Contents& contents, int patchIndex);

    /** A name from a lesson file as a file inside `folder`; an empty name, an absolute path or
        one that leaves the folder gives juce::File() (and counts as missing). */
    juce::File resolveInside (const juce::File& folder, const juce::String& name);

    //==============================================================================
    // The randomizer challenge

    /** Every challenge lesson of the section that is finished or current, as
        "<section>/<level path>/<lesson path>/|<lesson name>". */
    juce::StringArray finishedLessons (const juce::XmlElement& section, const juce::String& currentLesson);

    /** Sets each of the base control element's attributes that is exactly "0" to "1" where the
        finished lesson's has it exactly "1"; never adds one, never "lfoTriOnly" or "osc1Tri". */
    void mergeFinishedControls (juce::XmlElement& baseControls, const juce::XmlElement& finishedControls);

    /** Deletes the base's "randomizerWeights" and "randomizerExcludedRules" (any case). */
    void removeRandomizerSettings (juce::XmlElement& root);
}
