#pragma once

#include "controls/ButtonKelvora.h"
#include "controls/HintComponent.h"
#include "navigation/PresetStepping.h"
#include "navigation/StandaloneShell.h"
#include "panel/ModuleOwner.h"
#include "panel/PresetBox.h"

#include <memory>

/** The standalone synth: the whole synth to play freely, with one row of controls under
    it (reset, fixed values, previous and next preset, the preset menu with the preset's
    author, load and save, a tame and a wide random patch) and a close button.

    The controller's factory gives it its synth host and starts timer 0, which polls the
    host every 60 ms; once the host has built the engine the screen creates the synth,
    loads the default preset and reports itself ready. Message thread only. */
class StandaloneComponent : public Module,
                            public PresetScreen,
                            public juce::Button::Listener,
                            public juce::ComboBox::Listener,
                            public juce::MultiTimer
{
public:
    StandaloneComponent (ModuleOwner* owner, StandaloneShell* shell);
    ~StandaloneComponent() override;

    /** The screen's own construction, once the host is in place. */
    void buildScreen();

    //==============================================================================
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    bool isContentReady() override                  { return contentReady; }
    void setKeyboardWantsFocus (bool wants) override;
    void focusKeyboard() override;
    void audioSettingsChanged() override;
    void openPatchFile() override;

    void timerCallback (int timerId) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override {}   // the preset box loads its own choices

    //==============================================================================
    PatchManager* getPresetPatchManager() override;
    void updateAuthorLabel (const juce::String& presetPath) override;
    void setAuthorText (const juce::String& author);

    /** Loads the previous or next preset of the menu. */
    void stepPreset (PresetStepping::Direction direction);

    /** What the MIDI chooser does with its answer: a ".mid" file becomes the phrase the
        space bar plays; a cancel changes nothing; anything else is refused with an alert. */
    void midiFileChosen (const juce::File& file);

    /** What the load and save choosers' continuations do with the file: an existing one
        becomes the box's preset; a saved one is listed in the menu too. */
    void presetChosen (const juce::File& file);
    void presetSaved (const juce::File& file);

    /** The preset's name and path become the box's current ones and its text. */
    void showPreset (const juce::String& name, const juce::String& path);

    /** The preset every visit starts with. */
    static constexpr const char* defaultPresetName = "LEAD Cascading Sync";

    //==============================================================================
    ModuleOwner* owner;
    StandaloneShell* shell;
    std::unique_ptr<SynthHostComponent> host;
    std::unique_ptr<PresetBox> presetBox;
    std::unique_ptr<juce::Label> authorLabel;
    juce::Font authorTypeface;
    std::unique_ptr<ButtonKelvora> loadButton, saveButton, xButton, updownButton, downButton,
                                   fixedButton, randomThreeButton, randomSixButton, eraseButton;
    std::unique_ptr<HintComponent> helpHint;
    bool midiFileLoaded = false;
    bool contentReady = false;
    int controlRowY = 561;

    static constexpr int hostPollTimer = 0;

private:
    std::unique_ptr<ButtonKelvora> makeButton (const juce::String& name, int justification, const juce::String& tooltip);
    void randomize (PatchRandomizer& randomizer);
    void toggleFixedValues();
    void chooseMidiFile();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneComponent)
};
