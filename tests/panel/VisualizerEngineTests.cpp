// The visualizer fed by the real audio source: notes rendered offline (and on a thread
// of their own, as the audio device would), reports taken on the message thread.

#include "VisualizerStage.h"
#include "engine/AllocationCounter.h"
#include "engine/SynthAudioSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace VisualizerTest;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;      // 10 ms

    std::unique_ptr<SynthAudioSource> makeSource()
    {
        auto source = SynthAudioSource::create (rate, nullptr, juce::File());
        source->setSynthEnabled (true);
        return source;
    }

    /** 100 ms attack, 200 ms decay to half, 300 ms release; a filter envelope that ends. */
    PatchValues shortEnvelopes()
    {
        auto patch = SynthParams::defaultPatch();
        patch[27] = 100.0f;
        patch[28] = 200.0f;
        patch[29] = 0.5f;
        patch[30] = 300.0f;
        patch[22] = 50.0f;
        patch[23] = 100.0f;
        patch[24] = 0.0f;
        patch[25] = 100.0f;
        patch[26] = 0.5f;
        return patch;
    }

    void render (SynthAudioSource& source, int blocks)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (int i = 0; i < blocks; ++i)
            source.getNextAudioBlock (juce::AudioSourceChannelInfo (buffer));
    }

    struct EngineStage : Stage
    {
        EngineStage()
        {
            const auto patch = shortEnvelopes();
            source->setAllParameters (patch.data());
            visualizer.setPatch (patch, sliderPosition);
            source->setVisualizer (&visualizer);
            render (*source, 2);
            visualizer.drainReports();
            Mouse::settle (50);      // the graphs lay out the new curves as they paint
        }

        ~EngineStage()
        {
            source.reset();
        }

        std::unique_ptr<SynthAudioSource> source = makeSource();
    };
}

TEST (VisualizerEngine, DotsAdvanceThroughTheEnvelopeStagesOfANotePlayedThroughTheEngine)
{
    EngineStage stage;
    auto& v = stage.visualizer;
    auto& source = *stage.source;
    auto& ampDot = v.getEnvelope (0).dot (0);

    std::vector<int> stages;
    float lastX = -1.0f;
    bool xGrows = true, seenActive = false;

    auto step = [&] (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            render (source, 1);
            v.drainReports();

            if (ampDot.active)
            {
                seenActive = true;

                if (stages.empty() || stages.back() != ampDot.stage)
                    stages.push_back (ampDot.stage);

                xGrows = xGrows && ampDot.target.x >= lastX - 0.001f;
                lastX = ampDot.target.x;
            }
        }
    };

    source.addMidi (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    step (50);                                         // 500 ms: attack, decay, sustain
    EXPECT_EQ (v.lastNote, 60);
    EXPECT_NEAR (v.lastVelocity, 100.0f / 127.0f, 0.01f);
    EXPECT_EQ (ampDot.target, v.getEnvelope (0).sustainMarker.getCentre());

    source.addMidi (juce::MidiMessage::noteOff (1, 60));
    step (30);                                         // release under way

    EXPECT_TRUE (seenActive);
    EXPECT_EQ (stages, (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_TRUE (xGrows);
    EXPECT_GT (ampDot.target.y, v.getEnvelope (0).sustainMarker.getCentreY());

    // The filter envelope (not shown) ended with its release: its dot left at once.
    EXPECT_TRUE (waitFor ([&] { return ! v.getEnvelope (1).dot (0).active; }, 500));

    // Once silent, the amplitude dot settles at the bottom and retires.
    step (40);
    EXPECT_TRUE (waitFor ([&] { return ! ampDot.active; }));
    EXPECT_FALSE (ampDot.retired);
}

TEST (VisualizerEngine, TheEngineReportsOnlyWhileTheVisualizerHasAParent)
{
    auto source = makeSource();
    Visualizer loose;
    source->setVisualizer (&loose);

    auto play = [&] (int note)
    {
        source->addMidi (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90));
        render (*source, 5);
        source->addMidi (juce::MidiMessage::noteOff (1, note));
        render (*source, 5);
        loose.drainReports();
    };

    play (62);
    EXPECT_EQ (loose.getMailbox().getNumReady(), 0);
    EXPECT_EQ (loose.lastNote, 24);

    juce::Component parent;
    parent.addChildComponent (loose);
    source->addMidi (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90));
    render (*source, 5);
    EXPECT_GT (loose.getMailbox().getNumReady(), 10);
    loose.drainReports();
    EXPECT_EQ (loose.lastNote, 64);
    auto& amp = loose.getEnvelope (0);
    EXPECT_TRUE (amp.dot (0).active || amp.dot (1).active || amp.dot (2).active || amp.dot (3).active);

    parent.removeChildComponent (&loose);
    play (65);
    EXPECT_EQ (loose.lastNote, 64);

    source->setVisualizer (nullptr);
}

TEST (VisualizerEngine, AMonoNoteOnAVoiceOtherThanTheFirstIsFollowed)
{
    EngineStage stage;
    auto& source = *stage.source;
    auto& v = stage.visualizer;

    // Poly chord, then mono with one voice while the chord still sounds: the count change
    // keeps a sounding voice other than the first, and mono plays on it.
    for (auto [index, value] : { std::pair<int, float> { 43, 0.0f }, { 45, 1.0f }, { 57, 4.0f } })
    {
        source.setParameter (index, value);
        v.parameterChanged (index, value);
    }

    for (int note : { 60, 64, 67 })
        source.addMidi (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100));

    render (source, 5);

    for (int note : { 60, 64, 67 })
        source.addMidi (juce::MidiMessage::noteOff (1, note));

    source.releaseAllVoicesFast();
    source.setParameter (45, 0.0f);
    source.setParameter (43, 1.0f);
    source.setParameter (57, 1.0f);
    v.parameterChanged (43, 1.0f);
    render (source, 10);
    v.drainReports();
    ASSERT_NE (source.getSynth().getSynthVoice (1), nullptr);      // the count stayed above one

    source.addMidi (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100));
    render (source, 5);
    v.drainReports();

    auto& amp = v.getEnvelope (0);
    const auto voice = amp.currentVoice;
    EXPECT_NE (voice, 0);
    EXPECT_TRUE (amp.dot (voice).active);
    EXPECT_GT (amp.dot (voice).progress, 0.0f);
}

TEST (VisualizerEngine, AFullMailboxDropsReportsAndTheDotsStartAfresh)
{
    Stage stage;
    auto& v = stage.visualizer;
    auto& mailbox = v.getMailbox();

    mailbox.post ({ VisualizerReport::envelopeNoteOn, 0, 2, 0, 0, false, 1.0f });

    for (int i = 0; i < VisualizerMailbox::capacity + 10; ++i)
        mailbox.post ({ VisualizerReport::envelopeTrack, 0, 2, 0, 0, false, 0.5f, 0.5f });

    EXPECT_EQ (mailbox.getNumReady(), VisualizerMailbox::capacity - 1);
    v.drainReports();
    Mouse::settle();

    // The end of that note was among the lost reports: its dot must not stay forever.
    EXPECT_FALSE (v.getEnvelope (0).dot (2).active);
    EXPECT_FALSE (v.getEnvelope (0).dot (2).isVisible());
    EXPECT_FALSE (mailbox.takeOverflow());

    mailbox.post ({ VisualizerReport::noteStarted, 0, 0, 0, 50 });
    v.drainReports();
    EXPECT_EQ (v.lastNote, 50);
}

TEST (VisualizerEngine, EitherTheEngineOrTheVisualizerMayGoFirst)
{
    {
        auto source = makeSource();
        auto stage = std::make_unique<Stage>();
        source->setVisualizer (&stage->visualizer);
        source->addMidi (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90));
        render (*source, 5);

        stage.reset();                          // the visualizer lets go of the engine
        EXPECT_EQ (source->getSynth().getVisualizer(), nullptr);
        render (*source, 5);                    // and the engine reports nowhere
    }

    {
        Stage stage;
        auto source = makeSource();
        source->setVisualizer (&stage.visualizer);
        EXPECT_EQ (stage.visualizer.getMailbox().getFeeder(), source.get());
        source.reset();
        EXPECT_EQ (stage.visualizer.getMailbox().getFeeder(), nullptr);
    }

    // One visualizer, one engine: handing it to a second source takes it from the first.
    {
        Stage stage;
        auto first = makeSource(), second = makeSource();
        first->setVisualizer (&stage.visualizer);
        second->setVisualizer (&stage.visualizer);
        EXPECT_EQ (first->getSynth().getVisualizer(), nullptr);
        EXPECT_EQ (stage.visualizer.getMailbox().getFeeder(), second.get());
    }
}

TEST (VisualizerEngine, RenderingWithTheVisualizerAttachedAllocatesNothing)
{
    EngineStage stage;
    auto& source = *stage.source;
    auto& v = stage.visualizer;
    v.parameterChanged (36, 1.0f);
    source.setParameter (36, 1.0f);     // per-voice LFOs report too
    source.setParameter (42, 9.0f);
    source.setParameter (45, 1.0f);
    source.setParameter (57, 4.0f);

    // Warm-up: every path once.
    source.addMidi (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    render (source, 20);
    source.addMidi (juce::MidiMessage::noteOff (1, 60));
    render (source, 60);
    v.drainReports();

    int allocations = 0, reports = 0;
    juce::AudioBuffer<float> buffer (2, blockSize);

    {
        ScopedAllocationCount counting;

        for (int block = 0; block < 200; ++block)
        {
            if (block % 40 == 0)
                for (int note : { 60, 64, 67 })
                    source.addMidi (juce::MidiMessage::noteOn (1, note + block / 40, (juce::uint8) 100));

            if (block % 40 == 25)
                for (int note : { 60, 64, 67 })
                    source.addMidi (juce::MidiMessage::noteOff (1, note + block / 40));

            source.getNextAudioBlock (juce::AudioSourceChannelInfo (buffer));
            reports = juce::jmax (reports, v.getMailbox().getNumReady());

            if (block % 10 == 9)
            {
                allocations += counting.count();
                AllocationCounter::stopCountingOnThisThread();
                v.drainReports();                       // the message thread may allocate
                AllocationCounter::startCountingOnThisThread();
            }
        }

        allocations += counting.count();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_GT (reports, 100);
}

TEST (VisualizerEngine, AnAudioThreadFeedsTheVisualizerWhileTheMessageThreadDraws)
{
    EngineStage stage;
    auto& source = *stage.source;
    auto& v = stage.visualizer;
    source.setParameter (45, 1.0f);
    source.setParameter (57, 4.0f);
    v.parameterChanged (45, 1.0f);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);

        while (running.load())
        {
            source.getNextAudioBlock (juce::AudioSourceChannelInfo (buffer));
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    // The learner plays chords and looks at each graph; the engine keeps reporting.
    for (int round = 0; round < 5; ++round)
    {
        for (int note : { 60, 64, 67 })
            source.addMidi (juce::MidiMessage::noteOn (1, note + round, (juce::uint8) 100));

        v.modWheelMoved (round * 20);
        stage.show (round % 5);
        Mouse::settle (60);

        for (int note : { 60, 64, 67 })
            source.addMidi (juce::MidiMessage::noteOff (1, note + round));

        source.togglePlayback (false);
        Mouse::settle (60);
    }

    // Taken away while the audio thread runs: no report may reach it afterwards.
    source.setVisualizer (nullptr);
    v.drainReports();
    source.addMidi (juce::MidiMessage::noteOn (1, 90, (juce::uint8) 100));
    Mouse::settle (60);
    EXPECT_EQ (v.getMailbox().getNumReady(), 0);
    EXPECT_NE (v.lastNote, 90);

    running.store (false);
    audio.join();

    EXPECT_GT (blocks.load(), 50);
    EXPECT_EQ (v.lastNote, 67 + 4);
}
