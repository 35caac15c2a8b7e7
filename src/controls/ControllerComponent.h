#pragma once

#include "controls/ButtonKelvora.h"
#include "controls/Labels.h"
#include "controls/MyKeyboardComponent.h"
#include "controls/MySlider.h"
#include "engine/WheelInput.h"

/** The pitch wheel: springs back to the centre (8192) when the mouse lets go. */
class PBSlider : public MySlider
{
public:
    using MySlider::MySlider;
    void stoppedDragging() override;
};

//==============================================================================
/** The strip along the bottom of a synth screen: the pitch-bend and modulation wheels with
    their captions, and the on-screen keyboard. Wheel moves reach every voice of the synth
    (handed to the engine's next block);
    the computer keys move the wheels ("[" "]" "-" "="), choose the octave of the note keys
    ("1" … "9") and change the note velocity ("," "."). The key-width and lock controls exist
    but stay hidden; their settings live in the user's progress file ("keyWidth",
    "isKeyboardLocked"). Message thread only. */
class ControllerComponent : public juce::Component,
                            public juce::Slider::Listener,
                            public juce::Button::Listener,
                            public juce::AsyncUpdater
{
public:
    /** synth: what the wheels drive; null until the engine exists (the host sets `synth` then). */
    ControllerComponent (WheelInput* synth, juce::MidiKeyboardState& keyboardState);
    ~ControllerComponent() override;

    /** Moves a wheel by name ("pbSlider" to "down", "up" or the centre; "mwSlider" a third
        of its range "up" or down), with an asynchronous change notification. */
    void nudgeWheel (const juce::String& wheelName, const juce::String& direction);

    //==============================================================================
    WheelInput* synth = nullptr;
    juce::MidiKeyboardState& keyboardState;

    MyKeyboardComponent keyboard;
    PBSlider pitchWheel { "pbSlider" };
    MySlider modWheel { "mwSlider" };
    SynthLabel pbLabel { "pbLabel", "PB", "roman" };
    SynthLabel mwLabel { "mwLabel", "MW", "roman" };
    juce::Font labelFont;
    ButtonKelvora keyWidthLeftButton, keyWidthRightButton;
    juce::Label keyWidthLabel { "keyWidthLabel", "Width" };
    ButtonKelvora keyLockButton;
    juce::Label keyLockLabel { "keyLockLabel", "Lock" };

    float baseKeyWidth = 25.0f;
    int pitchCentre = 8192;
    float modValue = 0.0f;
    juce::String pitchDirection { "center" };

    static constexpr int minimumKeyWidth = 25;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void handleAsyncUpdate() override;

private:
    void setKeyWidth (float width);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerComponent)
};

/** Gives the component the keyboard focus when it wants it, is enabled and is showing. */
void grabFocusIfWanted (juce::Component& component);
