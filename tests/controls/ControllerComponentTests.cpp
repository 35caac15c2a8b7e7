#include "controls/ControllerComponent.h"
#include "controls/SynthLookAndFeel.h"
#include "controls/LanguageScope.h"
#include "controls/PeerInput.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"
#include "resources/Pictures.h"
#include "controls/CurrentLearner.h"
#include "engine/AudioMeasure.h"
#include "engine/SynthTestRig.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    /** The strip on a whole engine whose host records what the engine reports. */
    struct Strip
    {
        Strip()
        {
            strip.setLookAndFeel (&lookAndFeel);
            strip.setSize (680, 70);
            Mouse::settle (10);
        }

        ~Strip()
        {
            strip.setLookAndFeel (nullptr);
            Mouse::settle (10);
        }

        bool key (char character)
        {
            const auto used = strip.keyPressed (juce::KeyPress (character, {}, (juce::juce_wchar) character));
            Mouse::settle (5);
            return used;
        }

        /** The pitch of the held note once the engine has taken the wheels in. */
        double pitchAfterWheels()
        {
            rig.render (2048);
            return AudioMeasure::zeroCrossingFrequency (rig.render (22050), 44100.0);
        }

        SynthLookAndFeel lookAndFeel;
        SynthTestRig::SourceRig rig;
        ControllerComponent strip { &rig.synth(), rig.host.keyboard };
    };

    /** The wheel frame the strip shows, found by comparing its picture with each frame's. */
    int shownWheelFrame (ControllerComponent& strip, MySlider& wheel)
    {
        const auto shot = Screenshots::of (strip).getClippedImage (wheel.getBounds());
        int best = -1;
        double bestDistance = 1e30;

        for (int frame = 0; frame < Pictures::numWheelFrames; ++frame)
        {
            juce::Image reference (juce::Image::ARGB, wheel.getWidth(), wheel.getHeight(), true);
            {
                juce::Graphics g (reference);
                g.drawImage (Pictures::wheelFrame (frame), reference.getBounds().toFloat(),
                             juce::RectanglePlacement::yTop | juce::RectanglePlacement::onlyReduceInSize);
            }

            double distance = 0;

            for (int y = 0; y < reference.getHeight(); y += 2)
                for (int x = 0; x < reference.getWidth(); x += 2)
                {
                    const auto a = shot.getPixelAt (x, y), b = reference.getPixelAt (x, y);

                    if (b.getAlpha() == 255)
                        distance += std::abs (a.getBrightness() - b.getBrightness());
                }

            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = frame;
            }
        }

        return best;
    }
}

TEST (ControllerComponent, EqualsStepsTheModWheelUpInThirds)
{
    Strip s;
    std::vector<double> values;

    for (int press = 0; press < 4; ++press)
    {
        EXPECT_TRUE (s.key ('='));
        values.push_back (s.strip.modWheel.getValue());
        s.rig.render (512);
    }

    EXPECT_NEAR (values[0], 42.33, 0.005);
    EXPECT_NEAR (values[1], 84.67, 0.005);
    EXPECT_DOUBLE_EQ (values[2], 127.0);
    EXPECT_DOUBLE_EQ (values[3], 127.0);

    // Every step reached the synthesiser as controller 1 in whole numbers (and from there
    // the panel); the fourth press changed nothing.
    const std::vector<std::pair<int, int>> expected { { 1, 42 }, { 1, 84 }, { 1, 127 } };
    EXPECT_EQ (s.rig.host.controllers, expected);

    // The keys step from their own last value: a mouse move of the wheel does not change it.
    s.strip.modWheel.setValue (10.0, juce::sendNotificationSync);
    EXPECT_TRUE (s.key ('-'));
    EXPECT_NEAR (s.strip.modWheel.getValue(), 84.67, 0.005);
    s.rig.render (512);
    EXPECT_EQ (s.rig.host.controllers.back(), std::make_pair (1, 84));
}

TEST (ControllerComponent, BracketsBendToTheEndsAndReleaseReturnsToTheCentre)
{
    Strip s;
    s.rig.host.keyboard.noteOn (1, 69, 1.0f);
    EXPECT_NEAR (s.pitchAfterWheels(), 440.0, 0.5);

    // The default bend range is two semitones.
    EXPECT_TRUE (s.key (']'));
    EXPECT_DOUBLE_EQ (s.strip.pitchWheel.getValue(), 16383.0);
    EXPECT_EQ (s.strip.pitchDirection, "up");
    EXPECT_NEAR (s.pitchAfterWheels(), 493.88, 0.6);

    s.strip.keyStateChanged (true);
    EXPECT_DOUBLE_EQ (s.strip.pitchWheel.getValue(), 16383.0);       // still held

    // Released: no bracket is down any more.
    EXPECT_FALSE (s.strip.keyStateChanged (false));
    Mouse::settle (5);
    EXPECT_DOUBLE_EQ (s.strip.pitchWheel.getValue(), 8192.0);
    EXPECT_EQ (s.strip.pitchDirection, "center");
    EXPECT_NEAR (s.pitchAfterWheels(), 440.0, 0.5);

    EXPECT_TRUE (s.key ('['));
    EXPECT_DOUBLE_EQ (s.strip.pitchWheel.getValue(), 0.0);
    EXPECT_NEAR (s.pitchAfterWheels(), 392.0, 0.5);
}

TEST (ControllerComponent, DigitsChooseTheOctaveAndSilenceEveryNote)
{
    Strip s;
    auto& state = s.rig.host.keyboard;
    state.noteOn (1, 60, 0.8f);
    state.noteOn (5, 72, 0.8f);
    s.rig.render (4096);
    EXPECT_GT (AudioMeasure::rms (s.rig.render (2048)), 0.01);

    EXPECT_TRUE (s.key ('4'));
    EXPECT_FALSE (state.isNoteOnForChannels (0xffff, 60));
    EXPECT_FALSE (state.isNoteOnForChannels (0xffff, 72));

    s.rig.render (44100);
    EXPECT_LT (AudioMeasure::rms (s.rig.render (2048)), 1e-4);
}

TEST (ControllerComponent, CommaAndFullStopChangeTheVelocityOnlyInVelocityMode)
{
    Strip s;
    auto& keyboard = s.strip.keyboard;

    EXPECT_TRUE (s.key (','));
    EXPECT_FLOAT_EQ (keyboard.fixedVelocity, 0.6f);

    keyboard.setVelocityColours (true);
    const std::pair<char, float> presses[] = { { ',', 0.4f }, { ',', 0.2f }, { ',', 0.0f }, { ',', 0.0f },
                                               { '.', 0.2f }, { '.', 0.4f }, { '.', 0.6f }, { '.', 0.8f }, { '.', 1.0f }, { '.', 1.0f } };

    for (auto [key, expected] : presses)
    {
        EXPECT_TRUE (s.key (key));
        EXPECT_NEAR (keyboard.fixedVelocity, expected, 1e-6f) << key;
    }

    // Mouse-played notes now take that velocity.
    PeerInput::Window window (s.strip, { 40, 40, 680, 70 });
    const auto key = keyboard.getRectangleForKey (keyboard.getLowestVisibleKey() + 2);
    float played = -1.0f;

    struct Listener : juce::MidiKeyboardState::Listener
    {
        float& velocity;
        explicit Listener (float& v) : velocity (v) {}
        void handleNoteOn (juce::MidiKeyboardState*, int, int, float v) override  { velocity = v; }
        void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
    } listener (played);

    s.rig.host.keyboard.addListener (&listener);
    PeerInput::click (keyboard, juce::ModifierKeys::leftButtonModifier, key.getCentre());
    s.rig.host.keyboard.removeListener (&listener);
    EXPECT_FLOAT_EQ (played, 1.0f);
}

TEST (ControllerComponent, OtherKeysAreTheKeyboardsToConsume)
{
    Strip s;
    EXPECT_TRUE (s.key ('a'));
    EXPECT_FALSE (s.key ('z'));
    EXPECT_FALSE (s.key ('0'));
}

//==============================================================================
TEST (ControllerComponent, WheelsDrawTheFrameOfTheirValue)
{
    LanguageScope scope ("English", 1.0f);
    Strip s;

    struct Case { bool pitch; int value; int frame; };
    const Case cases[] = {
        { true, 0, 0 },
        { true, 16383, 128 },
        { true, 8192, 64 },
        { false, 0, 0 },
        { false, 127, 128 },
        { false, 64, 64 },
    };

    for (const auto& c : cases)
    {
        MySlider& wheel = c.pitch ? static_cast<MySlider&> (s.strip.pitchWheel) : s.strip.modWheel;

        // As the engine reports a bend or controller 1: from the audio thread.
        std::thread audio ([&] { wheel.setPendingWheelValue (c.value); });
        audio.join();
        Mouse::settle (10);

        EXPECT_DOUBLE_EQ (wheel.getValue(), c.value);
        EXPECT_NEAR (shownWheelFrame (s.strip, wheel), c.frame, 1) << (c.pitch ? "pitch " : "mod ") << c.value;
    }

    // Moved by MIDI, the wheels do not tell the synthesiser again.
    s.rig.render (512);
    EXPECT_TRUE (s.rig.host.controllers.empty());
}

TEST (ControllerComponent, ThePitchWheelSpringsBackWhenLetGo)
{
    Strip s;
    PeerInput::Window window (s.strip, { 40, 40, 680, 70 });
    auto& wheel = s.strip.pitchWheel;

    PeerInput::mouseAt (wheel, { 12, 25 }, {});
    PeerInput::mouseAt (wheel, { 12, 25 }, juce::ModifierKeys::leftButtonModifier);
    PeerInput::mouseAt (wheel, { 12, 2 }, juce::ModifierKeys::leftButtonModifier);
    Mouse::settle (10);
    EXPECT_GT (wheel.getValue(), 12000.0);

    PeerInput::mouseAt (wheel, { 12, 2 }, {});
    Mouse::settle (20);
    EXPECT_DOUBLE_EQ (wheel.getValue(), 8192.0);
}

//==============================================================================

TEST (ControllerComponent, KeyWidthStopsAtTwentyFiveAndIsStoredForTheLearner)
{
    CurrentLearner learner ([] (juce::XmlElement& root) { root.removeAttribute ("keyWidth"); });
    Strip s;
    auto& strip = s.strip;

    struct Step { juce::Button* button; float width; };
    const Step steps[] = {
        { &strip.keyWidthRightButton, 30.0f },
        { &strip.keyWidthRightButton, 35.0f },
        { &strip.keyWidthLeftButton, 30.0f },
        { &strip.keyWidthLeftButton, 25.0f },
        { &strip.keyWidthLeftButton, 25.0f },
    };

    for (const auto& step : steps)
    {
        strip.buttonClicked (step.button);
        EXPECT_FLOAT_EQ (strip.keyboard.getKeyWidth(), step.width);
        EXPECT_EQ (learner.fileOnDisk()->getStringAttribute ("keyWidth"), juce::String ((int) step.width));
    }

    // The lock is stored as "true" or "false".
    strip.keyLockButton.setToggleState (true, juce::dontSendNotification);
    strip.buttonClicked (&strip.keyLockButton);
    EXPECT_EQ (learner.fileOnDisk()->getStringAttribute ("isKeyboardLocked"), "true");
    strip.keyLockButton.setToggleState (false, juce::dontSendNotification);
    strip.buttonClicked (&strip.keyLockButton);
    EXPECT_EQ (learner.fileOnDisk()->getStringAttribute ("isKeyboardLocked"), "false");

    // None of these controls is shown.
    for (auto* hidden : std::initializer_list<juce::Component*> { &strip.keyWidthLeftButton, &strip.keyWidthRightButton,
                                                                  &strip.keyWidthLabel, &strip.keyLockButton, &strip.keyLockLabel })
        EXPECT_FALSE (hidden->isVisible()) << hidden->getName();
}

TEST (ControllerComponent, StoredWidthAndLockApplyOnceTheStripExists)
{
    CurrentLearner learner ([] (juce::XmlElement& root)
    {
        root.setAttribute ("keyWidth", "40");
        root.setAttribute ("isKeyboardLocked", "true");
    });

    LanguageScope scope ("English", 1.5f);
    Strip s;
    Mouse::settle (10);

    EXPECT_FLOAT_EQ (s.strip.keyboard.getKeyWidth(), 60.0f);     // 40 design units at scale 1.5
    EXPECT_TRUE (s.strip.keyLockButton.getToggleState());
    EXPECT_EQ (s.strip.keyLockButton.getActiveState(), 3);

    // A resize keeps the learner's width.
    s.strip.setSize (1020, 105);
    EXPECT_FLOAT_EQ (s.strip.keyboard.getKeyWidth(), 60.0f);
}

TEST (ControllerComponent, LayoutFollowsTheUiScale)
{
    LanguageScope scope ("English", 1.5f);
    Strip s;
    s.strip.setSize (1020, 105);

    EXPECT_EQ (s.strip.keyboard.getBounds(), juce::Rectangle<int> (183, 6, 819, 94));
    EXPECT_EQ (s.strip.pitchWheel.getBounds(), juce::Rectangle<int> (51, 12, 36, 75));
    EXPECT_EQ (s.strip.modWheel.getBounds(), juce::Rectangle<int> (100, 12, 36, 75));
    EXPECT_EQ (s.strip.pbLabel.getBounds(), juce::Rectangle<int> (46, 81, 45, 18));
    EXPECT_EQ (s.strip.mwLabel.getBounds(), juce::Rectangle<int> (96, 81, 45, 18));
    EXPECT_EQ (s.strip.keyboard.getLowestVisibleKey(), 28);
    EXPECT_FLOAT_EQ (s.strip.keyboard.getKeyWidth(), 37.5f);

    const auto shot = Screenshots::of (s.strip);
    EXPECT_TRUE (PixelProbes::near (shot.getPixelAt (150, 2), juce::Colour (0xff3f454a), 2));
    EXPECT_EQ (shot.getPixelAt (0, 50), juce::Colour (0xff343c41));
    EXPECT_EQ (shot.getPixelAt (179, 50), juce::Colour (0xff343c41));     // the divider at 119 x 1.5
}
