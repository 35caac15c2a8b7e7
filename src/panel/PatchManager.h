#pragma once

#include "engine/SynthOwner.h"
#include "patch/PatchFile.h"
#include "patch/SynthParams.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class SynthComponent;

/** Moves patches between files, the synth panel and the engine: loads a patch file into
    both, saves the panel's patch as a preset, loads the reset patch and a challenge's
    hidden patch, and names the preset folders. One per synth host. Message thread only;
    file choosers run asynchronously and report through callbacks. */
class PatchManager
{
public:
    PatchManager (SynthComponent& panel, SynthOwner& owner);
    ~PatchManager();

    /** Reads and applies a patch file. An empty file name fails silently; a file that is
        not a patch shows the "Invalid File Choice" alert. True when loaded. */
    bool loadPresetFile (const juce::File& file);

    /** The same without any alert: what the caller reports itself (the start-up preset). */
    PatchFile::ReadResult loadPresetFileQuietly (const juce::File& file);

    /** The message of a refused file: its name, then what is wrong with it. */
    static juce::String refusalMessage (const juce::File& file, PatchFile::ReadResult result);

    /** Migrates and reads a parsed patch into values, sanitises them, then applies them. */
    void readPresetXml (juce::XmlElement& element, PatchValues& values);

    /** Puts a whole patch on the panel (controls the lesson hides show the hidden patch),
        brings the marks up to date and hands the values themselves to the engine; every
        value is sanitised on the way, so neither ever sees one out of range. A whole patch
        is no learner's edit: the challenge screen hears none of its controls. */
    void applyValues (const PatchValues& values);

    /** "Save..." chooser; writes the panel's patch to the chosen file and then calls
        onSaved with it. A dismissed chooser calls nothing; a failed write is reported
        with an alert and does not call onSaved. */
    void savePreset (std::function<void (juce::File)> onSaved);

    /** "Open..." chooser; loads the chosen file, then calls onChosen with it (an empty
        file when dismissed). */
    void chooseAndLoadPreset (std::function<void (juce::File)> onChosen);

    /** The lesson screen's "Open...": into the learner's patch, or the hidden one while it is shown. */
    void chooseAndLoadPresetDebugging();

    /** Optionally asks first, then loads resetFile into the panel, the engine and the
        learner's patch; done (may be empty) gets true on success. */
    void loadResetPreset (bool askFirst, std::function<void (bool)> done);

    /** Applies a patch file and makes it the panel's hidden patch. */
    void loadHiddenPatchFile (const juce::File& file);

    /** The panel's patch as the controls show it (osc1Semi keeps its default). */
    PatchValues currentPanelValues() const;

    static juce::String getGlobalPresetsFolder();
    static juce::String getLocalPresetsFolder();

    //==============================================================================
    // What the choosers do with their result (public so the behaviour can be driven without a dialog).

    void saveChosenFile (const juce::File& file, const std::function<void (juce::File)>& onSaved);
    void openChosenFile (const juce::File& file, const std::function<void (juce::File)>& onChosen);
    void openChosenFileDebugging (const juce::File& file);

    //==============================================================================
    SynthComponent* panel;
    SynthOwner* owner;
    juce::File userPresetFolder;
    juce::File lastFolder;
    juce::File resetFile;

private:
    void launchChooser (bool save, const juce::File& start, std::function<void (const juce::File&)> onResult);
    void showLoadedFileAlert (const juce::File& file, PatchFile::ReadResult result);

    /** Loads a patch file as the hidden or the learner's patch and keeps a copy in keptAs;
        anything else is refused with the alert. */
    void applyLoadedFile (const juce::File& file, PatchValues& keptAs);

    std::unique_ptr<juce::FileChooser> chooser;
    std::shared_ptr<bool> alive { std::make_shared<bool> (true) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchManager)
};
