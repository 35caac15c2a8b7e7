#pragma once

#include "controls/MySlider.h"

#include <vector>

/** A knob or fader with an ascending list of fixed values. In fixed-value mode a knob drag
    steps from one fixed value to the next, a fader drag snaps to the nearest one, and a
    MIDI controller only lands on them. A right-click opens the MIDI-learn menu. The value
    text shows two decimals; the subclasses below show the parameter's own units. */
class FixedSlider : public MySlider
{
public:
    FixedSlider (const juce::String& componentName, const std::vector<float>& fixedValues);

    /** The value a controller value 0..127 selects; the next call starts from it. */
    float valueFromMidi (int cc);

    /** Takes out the fixed values closer to x than the smallest gap the list had at
        construction; returns x. */
    float removeFixedValueNear (float x);

    /** One controller step in slider units, 1 % wider, for the slider's current range. */
    float controllerStep() const;

    //==============================================================================
    std::vector<float> fixedValues;
    float minGap = -1.0f;
    float ccStep = 0.0f;
    float lastMidiValue = 0.0f;
    int pressIndex = -1;
    float pressFraction = 0.0f;
    juce::String dragDirection;
    float lastDragDistance = 0.0f;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    juce::String getTextFromValue (double value) override;
    double snapValue (double attemptedValue, juce::Slider::DragMode) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FixedSlider)
};

//==============================================================================
/** Number texts shared by the value texts. */
namespace ValueText
{
    /** Up to six significant digits without trailing zeros, as a stream writes a number. */
    juce::String general (double value);

    /** Fixed-point with two decimals. */
    juce::String twoDecimals (double value);
}

/** Tempo-synced note lengths ("1 Bar" … "1/32") or, free-running, the rate's position texts. */
class RhythmSlider : public FixedSlider
{
public:
    using FixedSlider::FixedSlider;
    juce::String getTextFromValue (double value) override;

    bool rhythmSynced = true;
    juce::StringArray positionTexts { "0", "0.16", "1.28", "4.32", "10.24", "20" };
};

/** "Osc 1 75% - Osc 2 25%". */
class OscMixSlider : public FixedSlider
{
public:
    using FixedSlider::FixedSlider;
    juce::String getTextFromValue (double value) override;
};

/** "Dry 100% - Wet 0%". */
class MixSlider : public FixedSlider
{
public:
    using FixedSlider::FixedSlider;
    juce::String getTextFromValue (double value) override;
};

/** Pulse width by name ("Square", "Medium", "Thin"), with the number when not in fixed-value mode. */
class PWSlider : public FixedSlider
{
public:
    using FixedSlider::FixedSlider;
    juce::String getTextFromValue (double value) override;
};

/** "-6.00 dB". */
class DBSlider : public FixedSlider
{
public:
    using FixedSlider::FixedSlider;
    juce::String getTextFromValue (double value) override;
};

/** Whole milliseconds: "250 ms". */
class TimeSlider : public FixedSlider
{
public:
    using FixedSlider::FixedSlider;
    juce::String getTextFromValue (double value) override;
};

/** "-15 Cents". */
class FineSlider : public FixedSlider
{
public:
    using FixedSlider::FixedSlider;
    juce::String getTextFromValue (double value) override;
};

/** Semitones with the interval named: "7 (5th)", "24 (2 Oct)", "19 (1 Oct & 5th)". */
class SemiSlider : public FixedSlider
{
public:
    using FixedSlider::FixedSlider;
    juce::String getTextFromValue (double value) override;
};

/** The value as a fraction of the range's maximum, two decimals. */
class ZeroToOneSlider : public FixedSlider
{
public:
    using FixedSlider::FixedSlider;
    juce::String getTextFromValue (double value) override;
};
