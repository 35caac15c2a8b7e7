// MIDI from a device reaches the controls the way the running synth delivers it: messages go
// into the engine's MIDI collector, an audio thread renders a block, and the engine reports
// every bend, controller and note to its host, which moves the wheels, the keyboard and,
// for learned controllers, the control on the message thread. The host here does with a
// controller what the synth panel does (complete a learn, queue the latest bound value,
// apply it asynchronously).
#include "controls/ControllerComponent.h"
#include "controls/DBMeter.h"
#include "controls/FixedSlider.h"
#include "controls/MidiLearn.h"
#include "controls/Mouse.h"
#include "controls/MyComboBox.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"
#include "controls/SynthLookAndFeel.h"
#include "engine/SynthAudioSource.h"
#include "engine/SynthAudioSourceHost.h"
#include "engine/SynthTestRig.h"
#include "patch/SynthParams.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    /** The synth host's side of the engine: wheels, keyboard and meter, and controllers
        through MIDI learn to the bound control, latest value first. */
    struct Host : SynthAudioSourceHost, juce::AsyncUpdater
    {
        ~Host() override
        {
            deleteAudioSource();
            cancelPendingUpdate();
        }

        double getDeviceSampleRate() override                    { return 48000.0; }
        juce::MidiKeyboardState* getKeyboardState() override     { return &keyboardState; }
        void setKeyboardVelocityColours (bool on) override       { strip->keyboard.setVelocityColours (on); }
        void setOutputLevels (float left, float right) override  { meter.setLevels (left, right); }

        void setWheelValue (const juce::String& name, int value) override
        {
            if (name == "pbSlider")
                strip->pitchWheel.setPendingWheelValue (value);
            else if (name == "mwSlider")
                strip->modWheel.setPendingWheelValue (value);
        }

        void handleMidiController (int cc, int value) override
        {
            if (cc == 1)
                return;

            MidiLearn::learnIfWaiting (cc);

            if (MidiLearn::paramForController (cc) < 0)
                return;

            queued.store ((cc << 8) | value);
            triggerAsyncUpdate();
        }

        void handleAsyncUpdate() override
        {
            const auto packed = queued.load();
            const auto param = MidiLearn::paramForController (packed >> 8), value = packed & 0xff;

            if (slider != nullptr && param == slider->paramIndex)
                slider->setValue (slider->valueFromMidi (value), juce::sendNotificationAsync);
            else if (box != nullptr && param == box->paramIndex)
                box->setSelectedId (box->itemIdFromMidi (value), juce::sendNotificationAsync);
        }

        juce::MidiKeyboardState keyboardState;
        ControllerComponent* strip = nullptr;
        DBMeter meter;
        FixedSlider* slider = nullptr;
        MyComboBox* box = nullptr;
        std::atomic<int> queued { 0 };
    };

    /** Device messages in, blocks rendered on an audio thread. */
    struct Rig
    {
        Rig()
        {
            host.storeAudioSource (SynthAudioSource::create (48000.0, &host, SynthTestRig::woodblockFile()));
            source().setSynthEnabled (true);
            source().setAllParameters (SynthParams::defaultPatch().data());
            strip.synth = &source().getSynth();
            host.strip = &strip;
            host.slider = &cutoff;
            cutoff.paramIndex = SynthParams::indexFromId ("cutoff");
            cutoff.setRange (0.0, 0.96, 0.0001);
            cutoff.setValue (0.96, juce::dontSendNotification);
            strip.setLookAndFeel (&lookAndFeel);
            strip.setSize (680, 70);
        }

        ~Rig()
        {
            strip.setLookAndFeel (nullptr);
            Mouse::settle (20);
            MidiLearn::reset();
        }

        SynthAudioSource& source()  { return *host.getAudioSource(); }

        void fromDevice (const juce::MidiMessage& message)
        {
            auto timed = message;
            timed.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
            source().getMidiCollector().addMessageToQueue (timed);
        }

        void renderOnAudioThread (int blocks = 1)
        {
            std::thread audio ([this, blocks]
            {
                juce::Thread::sleep (5);
                juce::AudioBuffer<float> buffer (2, 512);

                for (int i = 0; i < blocks; ++i)
                    source().getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, 512));
            });
            audio.join();
        }

        SynthLookAndFeel lookAndFeel;
        Host host;
        ControllerComponent strip { nullptr, host.keyboardState };
        ZeroToOneSlider cutoff { "cutoff", { 0, 0.25f, 0.38f, 0.5f, 0.58f, 0.67f, 0.775f, 0.85f, 0.96f } };
    };
}

TEST (MidiControllerRoute, ALearnedControllerMovesItsControlOnTheMessageThread)
{
    MidiLearn::reset();
    Rig rig;

    struct Recorder : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider* s) override
        {
            values.push_back (s->getValue());
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        }

        std::vector<double> values;
        bool onMessageThread = true;
    } recorder;

    rig.cutoff.addListener (&recorder);
    MidiLearn::menuItemChosen (1, rig.cutoff.paramIndex, false);

    rig.fromDevice (juce::MidiMessage::controllerEvent (1, 74, 33));     // 0.2494: within a step of 0.25
    rig.renderOnAudioThread();
    EXPECT_EQ (MidiLearn::paramForController (74), rig.cutoff.paramIndex);
    EXPECT_DOUBLE_EQ (rig.cutoff.getValue(), 0.96);      // nothing moved on the audio thread

    Mouse::settle (30);
    EXPECT_NEAR (rig.cutoff.getValue(), 0.25, 1e-4);

    // Several messages in one block: only the latest is applied.
    for (int value : { 60, 90, 127 })
        rig.fromDevice (juce::MidiMessage::controllerEvent (1, 74, value));

    rig.renderOnAudioThread();
    Mouse::settle (30);
    EXPECT_NEAR (rig.cutoff.getValue(), 0.96, 1e-4);

    EXPECT_EQ (recorder.values.size(), 2u);
    EXPECT_TRUE (recorder.onMessageThread);
    rig.cutoff.removeListener (&recorder);
}

TEST (MidiControllerRoute, PitchBendAndTheModWheelTurnTheWheels)
{
    MidiLearn::reset();
    Rig rig;

    struct Step { juce::MidiMessage message; double pitch, mod; };
    const Step steps[] = {
        { juce::MidiMessage::pitchWheel (1, 0),               0.0,     0.0 },
        { juce::MidiMessage::pitchWheel (1, 16383),           16383.0, 0.0 },
        { juce::MidiMessage::controllerEvent (1, 1, 127),     16383.0, 127.0 },
        { juce::MidiMessage::pitchWheel (1, 8192),            8192.0,  127.0 },
        { juce::MidiMessage::controllerEvent (1, 1, 0),       8192.0,  0.0 },
    };

    for (const auto& step : steps)
    {
        rig.fromDevice (step.message);
        rig.renderOnAudioThread();
        Mouse::settle (20);
        EXPECT_DOUBLE_EQ (rig.strip.pitchWheel.getValue(), step.pitch) << step.message.getDescription();
        EXPECT_DOUBLE_EQ (rig.strip.modWheel.getValue(), step.mod) << step.message.getDescription();
    }

    // The mod wheel never completes a learn.
    MidiLearn::startLearning (rig.cutoff.paramIndex);
    rig.fromDevice (juce::MidiMessage::controllerEvent (1, 1, 64));
    rig.renderOnAudioThread();
    EXPECT_TRUE (MidiLearn::isLearning);
}

TEST (MidiControllerRoute, ALearnedComboBoxTakesTheItemOfTheControllersBand)
{
    MidiLearn::reset();
    Rig rig;
    MyComboBox mwDest ("mwDest");
    mwDest.paramIndex = SynthParams::indexFromId ("mwDest");

    for (int id = 1; id <= 4; ++id)
        mwDest.addItemWithState ("ITEM", id);

    rig.host.box = &mwDest;
    MidiLearn::startLearning (mwDest.paramIndex);

    for (auto [value, id] : { std::pair { 31, 1 }, { 32, 2 }, { 95, 3 }, { 96, 4 } })
    {
        rig.fromDevice (juce::MidiMessage::controllerEvent (3, 20, value));
        rig.renderOnAudioThread();
        Mouse::settle (20);
        EXPECT_EQ (mwDest.getSelectedId(), id) << value;
    }
}

TEST (MidiControllerRoute, DeviceNotesLightTheKeysUpToNote127AndTheMeterFollowsTheOutput)
{
    MidiLearn::reset();
    Rig rig;
    auto& keyboard = rig.strip.keyboard;
    keyboard.setLowestVisibleKey (100);
    rig.source().setKeyboardVelocityColours (true);

    auto keyPixel = [&] (int note)
    {
        const auto key = keyboard.getRectangleForKey (note);
        return Screenshots::of (keyboard).getPixelAt ((int) key.getCentreX(), (int) key.getBottom() - 8);
    };

    const auto unlit = keyPixel (127);
    rig.fromDevice (juce::MidiMessage::noteOn (1, 127, (juce::uint8) 127));
    rig.renderOnAudioThread (4);
    EXPECT_TRUE (SynthTestRig::dispatchUntil ([&] { return rig.host.keyboardState.isNoteOn (1, 127); }));
    Mouse::settle (120);
    EXPECT_TRUE (PixelProbes::near (keyPixel (127), MyKeyboardComponent::colourForVelocity (1.0f), 3));

    // The engine reports its output level: with middle C sounding the meter rises off the floor.
    rig.fromDevice (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    rig.renderOnAudioThread (40);
    Mouse::settle (20);
    EXPECT_GT (rig.host.meter.getLeftLevel(), -40.0f);
    rig.fromDevice (juce::MidiMessage::noteOff (1, 60));

    rig.fromDevice (juce::MidiMessage::noteOff (1, 127));
    rig.renderOnAudioThread (4);
    EXPECT_TRUE (SynthTestRig::dispatchUntil ([&] { return ! rig.host.keyboardState.isNoteOn (1, 127); }));
    Mouse::settle (120);
    EXPECT_EQ (keyPixel (127), unlit);
}
