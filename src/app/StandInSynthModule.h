#pragma once

#include "app/Module.h"
#include "panel/PresetBox.h"

#include <memory>

class SynthHostComponent;
class TopComponent;

/** The screen every launch shows until the real screens exist: the playable synth with
    the preset menu above it. Ready once its host has built the synth. */
class StandInSynthModule : public Module,
                           public PresetScreen,
                           private juce::Timer
{
public:
    explicit StandInSynthModule (TopComponent& owner);
    ~StandInSynthModule() override;

    bool isContentReady() override;
    void focusKeyboard() override;

    PatchManager* getPresetPatchManager() override;
    void updateAuthorLabel (const juce::String&) override {}

    void paint (juce::Graphics&) override;
    void resized() override;

    std::unique_ptr<SynthHostComponent> host;

private:
    void timerCallback() override;
    void loadDefaultSound();

    TopComponent& owner;
    PresetBox presetBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandInSynthModule)
};
