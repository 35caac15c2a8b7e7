// MIDI from a device reaches the controls the way the running synth delivers it: messages
// go into a MIDI collector, an audio thread renders a block and hands every controller and
// pitch bend to the engine's owner, which moves the wheels and, for learned controllers,
// the control on the message thread. The owner here does what the synth panel does with
// a controller (complete a learn, queue the latest bound value, apply it asynchronously).
#include "controls/ControllerComponent.h"
#include "controls/FixedSlider.h"
#include "controls/MidiLearn.h"
#include "controls/MyButton.h"
#include "controls/MyComboBox.h"
#include "controls/SynthLookAndFeel.h"
#include "controls/Mouse.h"
#include "engine/SynthOwner.h"
#include "engine/SynthParams.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    /** What the engine does with controllers and bends: the wheels first, then the owner. */
    struct EngineStandIn : juce::Synthesiser
    {
        explicit EngineStandIn (SynthOwner& o) : owner (o) {}

        void handlePitchWheel (int, int value) override  { owner.setWheelValue ("pbSlider", value); }

        void handleController (int, int controller, int value) override
        {
            if (controller == 1)
                owner.setWheelValue ("mwSlider", value);

            owner.handleMidiController (controller, value);
        }

        SynthOwner& owner;
    };

    /** The engine's owner as the panel and the host wire it: wheels by name, controllers
        through MIDI learn to the bound control, latest value first. */
    struct Owner : SynthOwner, juce::AsyncUpdater
    {
        Owner (ControllerComponent& s) : strip (s) {}
        ~Owner() override  { cancelPendingUpdate(); }

        void setParameter (int, float) override {}
        void applyParameterChanges() override {}
        double getTempo() override  { return 120.0; }
        void releaseAllVoicesFast() override {}
        void restartAudioDevice() override {}
        void setAllParameters (const float*) override {}
        void setLfoCyclesPerBeat (float) override {}
        void setKeyboardVelocityColours (bool on) override  { strip.keyboard.setVelocityColours (on); }
        void setOutputLevels (float, float) override {}
        void setVisualizer (Visualizer*) override {}
        bool isPlaying() override  { return false; }

        void setWheelValue (const juce::String& name, int value) override
        {
            if (name == "pbSlider")
                strip.pitchWheel.setPendingWheelValue (value);
            else if (name == "mwSlider")
                strip.modWheel.setPendingWheelValue (value);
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

        ControllerComponent& strip;
        FixedSlider* slider = nullptr;
        MyComboBox* box = nullptr;
        std::atomic<int> queued { 0 };
    };

    /** Device messages in, one rendered block on an audio thread. */
    struct Rig
    {
        Rig()
        {
            collector.reset (48000.0);
            engine.setCurrentPlaybackSampleRate (48000.0);
            owner.slider = &cutoff;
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

        void fromDevice (const juce::MidiMessage& message)
        {
            auto timed = message;
            timed.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
            collector.addMessageToQueue (timed);
        }

        void renderOnAudioThread()
        {
            std::thread audio ([this]
            {
                juce::Thread::sleep (5);
                juce::AudioBuffer<float> buffer (2, 512);
                juce::MidiBuffer midi;
                collector.removeNextBlockOfMessages (midi, 512);
                engine.renderNextBlock (buffer, midi, 0, 512);
            });
            audio.join();
        }

        SynthLookAndFeel lookAndFeel;
        juce::MidiKeyboardState state;
        ControllerComponent strip { nullptr, state };
        ZeroToOneSlider cutoff { "cutoff", { 0, 0.25f, 0.38f, 0.5f, 0.58f, 0.67f, 0.775f, 0.85f, 0.96f } };
        Owner owner { strip };
        EngineStandIn engine { owner };
        juce::MidiMessageCollector collector;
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

    rig.owner.box = &mwDest;
    MidiLearn::startLearning (mwDest.paramIndex);

    for (auto [value, id] : { std::pair { 31, 1 }, { 32, 2 }, { 95, 3 }, { 96, 4 } })
    {
        rig.fromDevice (juce::MidiMessage::controllerEvent (3, 20, value));
        rig.renderOnAudioThread();
        Mouse::settle (20);
        EXPECT_EQ (mwDest.getSelectedId(), id) << value;
    }
}
