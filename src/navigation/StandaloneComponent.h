#pragma once

#include "panel/ModuleOwner.h"
#include "panel/PresetBox.h"

#include <memory>

/** The standalone synth: the playable synth with the preset menu above it. The
    controller's factory gives it its synth host and starts timer 0, which polls the
    host every 60 ms; ready once the host has built the synth. */
class StandaloneComponent : public Module,
                            public PresetScreen,
                            public juce::MultiTimer
{
public:
    explicit StandaloneComponent (ModuleOwner* owner);
    ~StandaloneComponent() override;

    /** The screen's own construction, once the host is in place. */
    void buildScreen();

    bool isContentReady() override;
    void focusKeyboard() override;

    PatchManager* getPresetPatchManager() override;
    void updateAuthorLabel (const juce::String&) override {}

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback (int timerId) override;

    ModuleOwner* owner;
    std::unique_ptr<SynthHostComponent> host;

private:
    void loadDefaultSound();

    PresetBox presetBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneComponent)
};
