#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Whatever applies the radio groups of the synth's toggle buttons (the synth panel): told
    by a toggle button after the mouse released it. */
class RadioGroupHost
{
public:
    virtual ~RadioGroupHost() = default;
    virtual void applyRadioGroups (juce::Button* button) = 0;
};

/** The round on/off switch of the synth panel and the visualizer: a face that lights blue
    when on, a ring in the correctness-mark colour, colour-blind symbols, and the MIDI-learn
    menu on a right-click (which never toggles it). After a left-click it asks the nearest
    enclosing RadioGroupHost to apply its radio group. A click never takes the keyboard focus. */
class MyButton : public juce::ImageButton
{
public:
    explicit MyButton (const juce::String& componentName);

    /** The mark remembered from the last hint and the value it belongs to. */
    struct MarkMemory
    {
        int value = -1;
        int mark = 0;
    };

    int lockState = 0;
    int paramIndex = 0;
    int mark = 0;
    MarkMemory markMemory;
    float activeAlpha = 1.0f;
    juce::Component* caption = nullptr;
    bool useCustomColour = false;
    juce::Colour customColour { 0x00000000 };

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyButton)
};
