#pragma once

#include "controls/Spinner.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The caption and spinner that time every step of the challenge. Shown by show(), it
    hides itself when the spinner ends and then tells the screen. */
class LoadCoverComponent : public juce::Component,
                           public SpinnerListener
{
public:
    LoadCoverComponent();

    /** Nothing happens to a spinner that still runs; the caption and the cover change anyway. */
    void show (int durationMs, SpinnerListener* owner, int step, const juce::String& caption);

    void spinnerFinished (int step) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String captionText;
    SpinnerListener* ownerListener = nullptr;
    Spinner spinner { "ChallengeSpinner" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadCoverComponent)
};

/** The crossed-out eye on the hidden-patch cover. */
class Stamp : public juce::Component
{
public:
    Stamp();

    void paint (juce::Graphics&) override;
    void resized() override {}

    juce::Image stampImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Stamp)
};

/** The dark panel laid over the synth while the hidden patch is the sounding one. */
class HiddenPatchCoverComponent : public juce::Component
{
public:
    HiddenPatchCoverComponent();

    void paint (juce::Graphics&) override;
    void resized() override;

    Stamp stamp;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HiddenPatchCoverComponent)
};
