#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>

/** The piano keyboard under the synth panel: the framework's MIDI keyboard with rounded
    white tiles, black keys with a dark inner bar, pressed keys coloured by velocity when
    velocity mode is on, and flat octave buttons. Notes arriving from anywhere (mouse,
    computer keys, MIDI input) light the keys and set the velocity of mouse-played notes.

    The computer keys play it even while another control of the window holds the keyboard
    focus: it listens to its window for the keys that no one else used. Text fields keep
    their keys. */
class MyKeyboardComponent : public juce::MidiKeyboardComponent
{
public:
    explicit MyKeyboardComponent (juce::MidiKeyboardState& state);
    ~MyKeyboardComponent() override;

    static constexpr juce::uint32 defaultKeyColour = 0xff4bbee3;

    /** Switches velocity colouring. On: mouse-played notes take fixedVelocity. Off: every key
        goes back to the default light blue. */
    void setVelocityColours (bool on);

    /** The colour a pressed key shows for a velocity 0..1 in velocity mode. */
    static juce::Colour colourForVelocity (float velocity);

    juce::Colour getKeyDownColour (int note) const noexcept;

    /** Whether the keyboard should ignore the mouse; stored only (the strip's lock button writes it). */
    bool locked = false;

    std::atomic<bool> velocityMode { false };
    float fixedVelocity = 0.6f;

    /** One colour per MIDI note 0..127. */
    std::array<std::atomic<juce::uint32>, 128> keyDownColours;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void timerCallback() override;
    void parentHierarchyChanged() override;

    void drawUpDownButton (juce::Graphics&, int w, int h, bool isMouseOver, bool isButtonPressed, bool movesOctavesUp) override;
    void drawWhiteNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

    /** The characters this keyboard consumes. */
    static bool isNoteCharacter (juce::juce_wchar character) noexcept;

private:
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void applyLastVelocity();

    class WindowKeys;
    std::unique_ptr<WindowKeys> windowKeys;

    // Written by whichever thread plays a note, taken over on the message thread.
    std::atomic<float> lastNoteVelocity { -1.0f };
    std::atomic<bool> redrawPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyKeyboardComponent)
};
