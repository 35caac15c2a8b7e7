#include "controls/MyKeyboardComponent.h"
#include "controls/SynthLookAndFeel.h"
#include "controls/LanguageScope.h"
#include "controls/PeerInput.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    /** Velocities of the note-ons that reach the keyboard state. */
    struct NoteRecorder : juce::MidiKeyboardState::Listener
    {
        explicit NoteRecorder (juce::MidiKeyboardState& s) : state (s)  { state.addListener (this); }
        ~NoteRecorder() override  { state.removeListener (this); }

        void handleNoteOn (juce::MidiKeyboardState*, int, int note, float velocity) override
        {
            notes.push_back (note);
            velocities.push_back (velocity);
        }

        void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}

        juce::MidiKeyboardState& state;
        std::vector<int> notes;
        std::vector<float> velocities;
    };

    /** A keyboard drawn by the synth look-and-feel, as the controller strip shows it. */
    struct Keyboard
    {
        Keyboard()
        {
            keyboard.setLookAndFeel (&lookAndFeel);
            keyboard.setKeyWidth (25.0f);
            keyboard.setSize (546, 63);
            keyboard.setLowestVisibleKey (48);
        }

        ~Keyboard()
        {
            keyboard.setLookAndFeel (nullptr);
            Mouse::settle (10);
        }

        /** A note from a MIDI device: it arrives on another thread. */
        void noteFromDevice (int note, float velocity, bool on = true)
        {
            std::thread midi ([&] { on ? state.noteOn (1, note, velocity) : state.noteOff (1, note, 0.0f); });
            midi.join();
            Mouse::settle (120);    // the keyboard redraws from its own timer
        }

        juce::Colour keyPixel (int note)
        {
            const auto key = keyboard.getRectangleForKey (note);
            const auto shot = Screenshots::of (keyboard);
            return shot.getPixelAt ((int) key.getCentreX(), (int) (key.getBottom() - 8.0f));
        }

        SynthLookAndFeel lookAndFeel;
        juce::MidiKeyboardState state;
        MyKeyboardComponent keyboard { state };
    };
}

TEST (MyKeyboardComponent, PressedKeysShowTheirVelocityInVelocityMode)
{
    LanguageScope scope ("English", 1.0f);

    struct Case { bool velocityMode; float velocity; float hue, saturation, brightness; };
    const Case cases[] = {
        { false, 1.0f,  0.5423f, 0.67f, 0.89f },    // light blue whatever the velocity
        { false, 0.1f,  0.5423f, 0.67f, 0.89f },
        { true,  1.0f,  0.58f,   1.0f,  0.78f },
        { true,  0.0f,  0.5f,    0.3f,  1.0f },
        { true,  0.5f,  0.54f,   0.65f, 0.89f },
    };

    for (const auto& c : cases)
    {
        Keyboard k;
        k.keyboard.setVelocityColours (c.velocityMode);
        k.noteFromDevice (60, c.velocity);

        const auto expected = c.velocityMode ? juce::Colour::fromHSV (c.hue, c.saturation, c.brightness, 1.0f)
                                             : juce::Colour (MyKeyboardComponent::defaultKeyColour);
        EXPECT_EQ (k.keyboard.getKeyDownColour (60), expected) << c.velocityMode << " " << c.velocity;
        EXPECT_NEAR (expected.getHue(), c.hue, 0.005f);
        EXPECT_NEAR (expected.getSaturation(), c.saturation, 0.01f);
        EXPECT_NEAR (expected.getBrightness(), c.brightness, 0.01f);
        EXPECT_TRUE (PixelProbes::near (k.keyPixel (60), expected, 3)) << k.keyPixel (60).toDisplayString (true);
    }
}

TEST (MyKeyboardComponent, TheTopMidiNotesHaveColoursToo)
{
    LanguageScope scope ("English", 1.0f);
    Keyboard k;
    k.keyboard.setLowestVisibleKey (100);
    k.keyboard.setVelocityColours (true);

    for (int note : { 108, 120, 127 })
    {
        const auto white = k.keyPixel (note);
        k.noteFromDevice (note, 1.0f);
        EXPECT_EQ (k.keyboard.getKeyDownColour (note), MyKeyboardComponent::colourForVelocity (1.0f)) << note;
        EXPECT_TRUE (PixelProbes::near (k.keyPixel (note), MyKeyboardComponent::colourForVelocity (1.0f), 3)) << note;

        k.noteFromDevice (note, 0.0f, false);
        EXPECT_EQ (k.keyPixel (note), white) << note;
    }

    // Switching velocity colours off paints every key light blue again.
    k.keyboard.setVelocityColours (false);

    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (k.keyboard.getKeyDownColour (note), juce::Colour (MyKeyboardComponent::defaultKeyColour)) << note;

    EXPECT_EQ (k.keyboard.getKeyDownColour (128), juce::Colour (MyKeyboardComponent::defaultKeyColour));
}

TEST (MyKeyboardComponent, MousePlayedNotesTakeTheVelocityOfTheLastNoteFromAnywhere)
{
    Keyboard k;
    PeerInput::Window window (k.keyboard, { 50, 50, 546, 63 });
    NoteRecorder recorder (k.state);
    k.noteFromDevice (50, 0.25f);
    k.noteFromDevice (50, 0.0f, false);

    // The top and the bottom of a white key play alike.
    const auto key = k.keyboard.getRectangleForKey (60);

    for (auto y : { key.getY() + 2.0f, key.getBottom() - 2.0f })
        PeerInput::click (k.keyboard, juce::ModifierKeys::leftButtonModifier, juce::Point<float> (key.getCentreX(), y));

    ASSERT_EQ (recorder.velocities.size(), 3u);
    EXPECT_EQ (recorder.notes[1], 60);
    EXPECT_FLOAT_EQ (recorder.velocities[1], 0.25f);
    EXPECT_FLOAT_EQ (recorder.velocities[2], 0.25f);
}

TEST (MyKeyboardComponent, ItConsumesItsNoteCharactersOnly)
{
    juce::MidiKeyboardState state;
    MyKeyboardComponent keyboard (state);

    struct Case { juce::KeyPress key; bool consumed; };
    const Case cases[] = {
        { juce::KeyPress ('a', {}, 'a'), true },
        { juce::KeyPress ('a', juce::ModifierKeys::shiftModifier, 'A'), true },
        { juce::KeyPress (';', {}, ';'), true },
        { juce::KeyPress ('p', {}, 'p'), true },
        { juce::KeyPress ('5', {}, '5'), false },
        { juce::KeyPress (',', {}, ','), false },
        { juce::KeyPress ('z', {}, 'z'), false },
        { juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (keyboard.keyPressed (c.key), c.consumed) << c.key.getTextDescription();
}

TEST (MyKeyboardComponent, KeysAreTilesAndTheOctaveButtonsAreFlat)
{
    LanguageScope scope ("English", 1.0f);
    Keyboard k;
    const auto shot = Screenshots::of (k.keyboard);

    // White keys stand apart: the strip shows between them (transparent here).
    const auto c = k.keyboard.getRectangleForKey (60);
    EXPECT_EQ (shot.getPixelAt ((int) c.getX(), (int) c.getBottom() - 5).getAlpha(), 0);
    EXPECT_EQ (shot.getPixelAt ((int) c.getCentreX(), (int) c.getBottom() - 5), juce::Colours::white);
    EXPECT_NE (shot.getPixelAt ((int) c.getCentreX(), (int) c.getBottom() - 1), juce::Colours::white);    // lifted bottom edge

    // Black keys: a dark inner bar inside the black body.
    const auto cSharp = k.keyboard.getRectangleForKey (61);
    EXPECT_EQ (shot.getPixelAt ((int) cSharp.getCentreX(), (int) cSharp.getY() + 10), juce::Colour (0xff303030));
    EXPECT_EQ (shot.getPixelAt ((int) cSharp.getX() + 2, (int) cSharp.getY() + 10), juce::Colours::black);

    // The octave buttons look the same whatever the mouse does.
    juce::Image images[4];
    int i = 0;

    for (auto [over, down] : { std::pair { false, false }, { true, false }, { false, true }, { true, true } })
    {
        images[i] = juce::Image (juce::Image::ARGB, 20, 60, true);
        juce::Graphics g (images[i++]);
        k.keyboard.drawUpDownButton (g, 20, 60, over, down, true);
    }

    for (int j = 1; j < 4; ++j)
        for (int y = 0; y < 60; y += 7)
            EXPECT_EQ (images[j].getPixelAt (10, y), images[0].getPixelAt (10, y)) << j;

    EXPECT_TRUE (PixelProbes::near (images[0].getPixelAt (10, 0), juce::Colour (0xff2c3033), 2));
    EXPECT_TRUE (PixelProbes::near (images[0].getPixelAt (10, 59), juce::Colour (0xff181e22), 2));
}
