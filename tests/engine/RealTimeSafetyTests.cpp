// The audio block allocates nothing and takes no lock once warmed up, and the threads
// that talk to it hand everything over without a data race (run this under TSan too).

#include "engine/SynthAudioSource.h"
#include "engine/SynthAudioSourceHost.h"
#include "engine/PlayButtonHost.h"
#include "AllocationCounter.h"
#include "SynthTestRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    /** A host that only counts, so the audio thread's reports to it allocate nothing. */
    struct CountingHost : SynthAudioSourceHost, PlayButtonHost
    {
        double getDeviceSampleRate() override                       { return 48000.0; }
        juce::MidiKeyboardState* getKeyboardState() override        { return &keyboard; }
        PlayButtonHost* getPlayButtonHost() override                { return this; }
        void setPlayButtonState (int) override                      { ++playButtonStates; }
        void setWheelValue (const juce::String&, int) override      { ++wheelMoves; }
        void handleMidiController (int, int) override               { ++controllers; }
        void setOutputLevels (float, float) override                { ++levelReports; }

        juce::MidiKeyboardState keyboard;
        std::atomic<int> playButtonStates { 0 }, wheelMoves { 0 }, controllers { 0 }, levelReports { 0 };
    };

    PatchValues heavyPatch()
    {
        auto patch = SynthParams::defaultPatch();
        const std::pair<int, float> settings[] = {
            { 43, 0.0f }, { 45, 1.0f }, { 57, 6.0f }, { 11, 0.5f }, { 12, 800.0f }, { 13, 0.0f }, { 14, -20.0f },
            { 15, 1.0f }, { 16, 1.0f }, { 20, 0.4f }, { 21, 0.6f }, { 26, 0.5f }, { 34, 5.0f }, { 36, 1.0f }, { 35, 0.0f },
            { 39, 6.0f }, { 42, 9.0f }, { 46, 40.0f }, { 52, 1.0f }, { 53, 2.0f }, { 55, 0.7f },
            { 58, 10.0f }, { 60, 1.0f }, { 62, 0.5f }, { 66, 0.3f }, { 68, 0.3f },
        };

        for (auto [index, value] : settings)
            patch[(size_t) index] = value;

        return patch;
    }

    MidiPhrase phrase()
    {
        auto on = [] (int note) { return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100); };
        auto off = [] (int note) { return juce::MidiMessage::noteOff (1, note); };

        return MidiPhrase::fromFile (SynthTestRig::midiFile ({
            { { 0, juce::MidiMessage::tempoMetaEvent (300000) } },
            { { 0, on (48) }, { 240, on (60) }, { 480, on (64) }, { 720, on (67) }, { 900, off (48) }, { 940, off (60) },
              { 960, off (64) }, { 1200, off (67) }, { 1440, on (72) }, { 1900, off (72) } },
        }));
    }

    /** What the message thread does to a playing engine, step by step. */
    void poke (SynthAudioSource& source, CountingHost& host, int step)
    {
        auto& synth = source.getSynth();

        switch (step % 14)
        {
            case 0:  source.setParameter (20, 0.2f + 0.05f * (float) (step % 10)); break;
            case 1:  synth.postPitchWheel ((step * 977) % 16384); break;
            case 2:  synth.postControllerValue (1, step % 128); break;
            case 3:  source.setParameter (57, (float) (1 + step % 6)); break;
            case 4:  host.keyboard.noteOn (1, 50 + step % 30, 0.8f); break;
            case 5:  host.keyboard.allNotesOff (1); break;
            case 6:  source.requestAllNotesOff(); break;
            case 7:  source.releaseAllVoicesFast(); break;
            case 8:  source.setParameter (66, (step / 14) % 2 == 0 ? 0.0f : 0.4f); break;
            case 9:  source.togglePlayback (true); break;
            case 10: source.setLoopEnabled ((step / 14) % 3 != 0); break;
            case 11: synth.clearEffectTails(); break;
            case 12: source.getMetronome().getClickVoice()->setGain (0.2f + 0.01f * (float) (step % 20)); break;
            default: source.setParameter (55, (float) (step % 10) / 10.0f); break;
        }
    }

    std::unique_ptr<SynthAudioSource> playingEngine (CountingHost& host)
    {
        auto source = SynthAudioSource::create (48000.0, &host, SynthTestRig::woodblockFile());
        source->setSynthEnabled (true);
        source->setAllParameters (heavyPatch().data());
        source->setPhrase (phrase());
        source->setLoopEnabled (true);
        source->getMetronome().setEnabled (true);
        source->togglePlayback (true);
        return source;
    }
}

TEST (RealTimeSafety, RenderingABlockAllocatesNothingAfterWarmUp)
{
    CountingHost host;
    auto source = playingEngine (host);
    juce::AudioBuffer<float> buffer (2, 256);
    const juce::AudioSourceChannelInfo info (buffer);

    // Warm-up: every path once, the voice count up and down, a phrase end.
    for (int block = 0; block < 1200; ++block)
    {
        poke (*source, host, block);
        source->getNextAudioBlock (info);
    }

    int allocations = 0;

    for (int block = 0; block < 2400; ++block)
    {
        poke (*source, host, block * 5 + 3);

        if (block % 300 == 0)
            source->getMidiCollector().addMessageToQueue (juce::MidiMessage::noteOn (2, 70, (juce::uint8) 90)
                                                              .withTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001));

        ScopedAllocationCount counting;
        source->getNextAudioBlock (info);
        allocations += counting.count();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_GT (host.levelReports.load(), 0);
    EXPECT_GT (host.wheelMoves.load(), 0);
    source.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

TEST (RealTimeSafety, RenderingTakesNoLockThatAnotherThreadHolds)
{
    CountingHost host;
    auto source = playingEngine (host);

    // Another keyboard listener that blocks inside the keyboard state's lock.
    struct BlockingListener : juce::MidiKeyboardState::Listener
    {
        void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override   { inside.signal(); release.wait (30000); }
        void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
        juce::WaitableEvent inside, release;
    } blocking;

    host.keyboard.addListener (&blocking);
    std::thread keyboardThread ([&host] { host.keyboard.noteOn (1, 60, 1.0f); });
    ASSERT_TRUE (blocking.inside.wait (5000));

    juce::WaitableEvent rendered;
    std::atomic<int> blocks { 0 };

    // The synthesiser's and the metronome's locks, and the message thread, all held.
    const auto& synthLock = source->getSynth().getLock();
    const auto& metronomeLock = source->getMetronome().getLock();
    synthLock.enter();
    metronomeLock.enter();

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);

        for (int block = 0; block < 400; ++block)
        {
            if (block % 50 == 0)
                source->addMidi (juce::MidiMessage::noteOn (1, 40 + block / 10, (juce::uint8) 100), block % 256);

            source->getNextAudioBlock (juce::AudioSourceChannelInfo (buffer));
            ++blocks;
        }

        rendered.signal();
    });

    const auto finished = rendered.wait (20000);
    const auto blocksWhileHeld = blocks.load();

    metronomeLock.exit();
    synthLock.exit();
    blocking.release.signal();
    audioThread.join();
    keyboardThread.join();
    host.keyboard.removeListener (&blocking);

    EXPECT_TRUE (finished) << "stuck after " << blocksWhileHeld << " blocks";
    EXPECT_EQ (blocks.load(), 400);

    source.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

TEST (RealTimeSafety, OtherThreadsTalkToAPlayingEngineWithoutRaces)
{
    CountingHost host;
    auto source = playingEngine (host);
    std::atomic<bool> stop { false };

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);

        while (! stop.load())
            source->getNextAudioBlock (juce::AudioSourceChannelInfo (buffer));
    });

    std::thread midiThread ([&]
    {
        for (int i = 0; ! stop.load(); ++i)
        {
            const auto now = juce::Time::getMillisecondCounterHiRes() * 0.001;
            source->getMidiCollector().handleIncomingMidiMessage (nullptr, (i % 2 == 0 ? juce::MidiMessage::noteOn (3, 60 + i % 12, (juce::uint8) 80)
                                                                                       : juce::MidiMessage::noteOff (3, 60 + (i - 1) % 12)).withTimeStamp (now));
            juce::Thread::sleep (1);
        }
    });

    const auto until = juce::Time::getMillisecondCounter() + 1500;

    for (int step = 0; juce::Time::getMillisecondCounter() < until; ++step)
    {
        poke (*source, host, step);

        if (step % 40 == 0)
            source->setPhrase (phrase());

        if (step % 25 == 0)
            source->getSynth().setMidiEnabled (step % 50 == 0);

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);   // the source's timer
    }

    stop.store (true);
    audioThread.join();
    midiThread.join();

    EXPECT_GT (host.levelReports.load(), 0);
    source.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}
