#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

class MySlider;

/** The value bubble of a slider: a small desktop window that points at its slider while
    the mouse is down, so it can reach past the panel. */
class PopupDisplayComponent : public juce::BubbleComponent
{
public:
    explicit PopupDisplayComponent (MySlider& owner);

    /** Stores the text, allows all four sides and points at the slider again. */
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept  { return text; }

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int width, int height) override;

    MySlider& owner;
    juce::Font font;

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PopupDisplayComponent)
};

//==============================================================================
/** The synth panel's knob (rotary vertical drag) and fader (linear vertical), also the
    controller strip's wheels: a slider with a value bubble, a cached knob picture whose
    ring shows the correctness mark, fader tracks by mark, colour-blind symbols, a locked
    state and an inactive look. A click never takes the keyboard focus, so the computer
    keys keep playing the on-screen keyboard.

    Its component name selects behaviour: "pbSlider" and "mwSlider" (the wheels) and
    "responseVolumeKnob" show no bubble; "volumeRotary" reports every change to its
    parent's Slider::Listener at once.

    The owner sets the public fields; everything runs on the message thread except
    setPendingWheelValue, which the audio side may call. */
class MySlider : public juce::Slider,
                 public juce::AsyncUpdater
{
public:
    explicit MySlider (const juce::String& componentName);
    ~MySlider() override;

    /** Re-renders the cached knob picture (knobs only; others just repaint). Call after
        changing `mark` or `fixedValuesEnabled`. */
    void renderKnobImage();

    /** Active: full opacity, and enabled again unless a lesson locked it. Inactive: alpha 0.2, disabled. */
    void setActive (bool active);

    /** Sets the bubble's text and points it at this slider. */
    void setPopupText (const juce::String& text);

    /** Hands a wheel value over from the MIDI side; applied on the message thread, latest wins. */
    void setPendingWheelValue (int value) noexcept;

    /** A remembered (value, mark) pair of the last hint. */
    struct MarkMemory
    {
        float value;
        int mark;
    };

    //==============================================================================
    std::unique_ptr<PopupDisplayComponent> popup;
    bool fixedValuesEnabled = false;
    const juce::Image* trackImages = nullptr;     ///< four fader tracks by mark 0..3, owned by the panel
    juce::Image knobImage;
    bool dragEnabled = true;
    bool isMouseDown = false;
    bool showBubble = true;
    int mark = 0;
    int lockState = 0;
    int paramIndex = 0;
    std::atomic<int> pendingWheelValue { 0 };
    float activeAlpha = 1.0f;
    float restoreValue = 0.0f;
    juce::Component* caption = nullptr;
    std::vector<MarkMemory> markMemory;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void valueChanged() override;
    void stoppedDragging() override;
    void handleAsyncUpdate() override;

    /** The fader track to draw for a mark: marks outside 0..3 draw the plain (mark 0) track. */
    static int trackIndexFor (int mark) noexcept;

private:
    bool isWheel() const;
    bool showsNoBubble() const;
    void showPopup();
    void hidePopup();
    void paintColourBlindSymbol (juce::Graphics&);

    bool dragStartedThisPress = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MySlider)
};
