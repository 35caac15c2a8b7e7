// Rendering a voice must not allocate (the counter is AllocationCounter.cpp's).

#include "engine/SynthVoice.h"
#include "AllocationCounter.h"
#include "EngineTestRig.h"

#include <gtest/gtest.h>

TEST (RenderAllocation, TheCounterSeesAnAllocation)
{
    static int* volatile sink = nullptr;   // keeps the compiler from leaving the allocation out

    ScopedAllocationCount counting;
    sink = new int (3);
    const auto seen = counting.count();
    delete sink;
    EXPECT_EQ (seen, 1);
}

TEST (RenderAllocation, RenderingNoteHandlingAndParameterChangesAllocateNothing)
{
    using EngineTestRig::VoiceRig;

    EngineTestRig::RecordingOwner owner;   // the visualizer hand-over runs too
    VoiceRig rig (48000.0, &owner);

    // A heavy patch: every oscillator, unison 4 with spread, sync, ring, FM, noise,
    // 24 dB filter with envelope and resonance, modulation envelope on FM, own LFO.
    const std::pair<int, float> settings[] = {
        { 11, 0.5f }, { 12, 800.0f }, { 13, 0.0f }, { 14, -20.0f }, { 15, 1.0f }, { 16, 1.0f },
        { 21, 0.8f }, { 20, 0.4f }, { 26, 0.5f }, { 34, 5.0f }, { 36, 1.0f }, { 39, 6.0f }, { 42, 9.0f },
        { 46, 50.0f }, { 47, 2.0f }, { 48, 1.0f }, { 49, 3.0f }, { 50, 1.0f }, { 52, 1.0f }, { 53, 2.0f }, { 55, 0.7f },
    };

    for (auto [index, value] : settings)
        rig.set (index, value);

    float left[SynthVoice::maxChunk], right[SynthVoice::maxChunk];

    // Warm-up: one note from start to end.
    rig.noteOn (60);
    rig.render (4800);
    rig.noteOff();
    rig.renderUntilFree (48000);

    int allocations = 0;

    {
        ScopedAllocationCount counting;

        rig.noteOn (62, 0.8f);

        for (int chunk = 0; chunk < 1500; ++chunk)
        {
            // What the audio thread does between chunks: parameter changes, wheels,
            // note starts, steals and releases.
            if (chunk % 100 == 10)
                rig.set (20, 0.2f + 0.001f * (float) (chunk % 300), true);

            if (chunk % 100 == 20)
                rig.voice.pitchWheelMoved (chunk % 16384);

            if (chunk % 100 == 30)
                rig.voice.controllerMoved (1, chunk % 128);

            if (chunk == 500)
            {
                rig.voice.startQuickRelease();
                rig.noteOn (67);
            }

            if (chunk == 900)
                rig.set (55, 0.1f, true);

            rig.renderInto (left, right, 1 + chunk % SynthVoice::maxChunk);
        }

        rig.noteOff();
        rig.renderUntilFree (96000);

        allocations = counting.count();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_FALSE (rig.voice.isPlaying());
    EXPECT_GT (owner.tracks, 0) << "the visualizer reports ran while counting";
}
