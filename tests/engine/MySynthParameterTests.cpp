#include "SynthTestRig.h"
#include "AudioMeasure.h"

#include <gtest/gtest.h>

#include <cmath>

using SynthTestRig::SynthRig;

TEST (MySynthParameters, ControlValuesBecomeEngineUnits)
{
    struct Row { const char* what; int index; float control; float engine; };
    const Row rows[] = {
        { "main volume at its default -2 dB",  56, -2.0f,  0.35481f },
        { "sub at -82 dB",                     13, -82.0f, 0.0000794f },
        { "noise at -82 dB",                   14, -82.0f, 0.0000596f },
        { "fine tune in cents",                 7, 30.0f,  0.3f },
        { "semitones round to whole ones",      6, 6.6f,   7.0f },
        { "LFO rate item 3 at 120 bpm",        41, 3.0f,   4.0f },
        { "delay time item 0 at 120 bpm",      63, 0.0f,   2.0f },
        { "delay spread in ms",                65, 50.0f,  0.05f },
        { "four unison voices",                53, 2.0f,   4.0f },
        { "phaser mix is halved",              60, 1.0f,   0.5f },
        { "values outside the range clamp",    20, 7.0f,   0.96f },
        { "not a number takes the default",    21, NAN,    0.0f },
    };

    for (const auto& row : rows)
    {
        SynthRig rig;
        rig.synth.setParameter (row.index, row.control);
        EXPECT_NEAR (rig.synth.getQueuedTarget (row.index), row.engine, std::abs (row.engine) * 1e-3f + 1e-7f) << row.what;
    }
}

TEST (MySynthParameters, MainVolumeScalesTheOutput)
{
    auto levelAt = [] (float decibels)
    {
        SynthRig rig;
        rig.set (56, decibels);
        rig.noteOn (69);
        rig.render (4410);
        return AudioMeasure::rms (rig.render (44100));
    };

    SynthRig rig;
    EXPECT_NEAR (rig.synth.getMainVolume(), 0.3548f, 1e-4f) << "the default patch";
    EXPECT_NEAR (AudioMeasure::decibels (levelAt (6.0f) / levelAt (-2.0f)), 8.0, 0.05);
}

TEST (MySynthParameters, LfoRateFollowsTheTempoOfTheMomentItIsSet)
{
    SynthRig rig;
    rig.set ({ { 41, 3.0f }, { 36, 1.0f } });
    EXPECT_DOUBLE_EQ (rig.synth.getMonoLfo().getRate(), 4.0);
    EXPECT_DOUBLE_EQ (rig.synth.getMonoLfo().getCyclesPerBeat(), 2.0);
    EXPECT_DOUBLE_EQ (rig.voice (0).getOwnLfo().getCyclesPerBeat(), 2.0);

    rig.owner.tempo = 60.0;
    rig.render (512);
    EXPECT_DOUBLE_EQ (rig.synth.getMonoLfo().getRate(), 4.0) << "a tempo change alone leaves the rate";

    rig.set (41, 3.0f);
    EXPECT_DOUBLE_EQ (rig.synth.getMonoLfo().getRate(), 2.0);

    // The rate as heard: the falling saw LFO on the output pan completes 2 cycles a second.
    rig.set ({ { 39, 3.0f }, { 35, 1.0f }, { 42, 10.0f }, { 40, 1.0f } });
    int wraps = 0;
    float previous = 0.0f;

    for (int block = 0; block < 44100 / 64; ++block)
    {
        rig.render (64, nullptr, 64);
        const auto value = rig.synth.getMonoLfoBuffer()[63];
        wraps += value > previous + 1.0f ? 1 : 0;   // the saw jumps from -1 back to +1
        previous = value;
    }

    EXPECT_EQ (wraps, 2);
}

TEST (MySynthParameters, ACutoffChangeWithAKeyHeldRampsOverExactlyOneThousandSamples)
{
    for (bool keyHeld : { true, false })
    {
        SynthRig rig;
        rig.set (20, 0.9f);
        rig.noteOn (60);
        rig.render (256);

        if (! keyHeld)
        {
            // A released note still plays its long release: the change is not ramped.
            rig.set (30, 5000.0f);
            rig.noteOff (60);
        }

        rig.set (20, 0.3f);
        auto& filter = rig.voice (0).getFilter (0);

        if (! keyHeld)
        {
            EXPECT_FLOAT_EQ (filter.getCutoff(), 0.3f) << "with no key held the cutoff jumps";
            continue;
        }

        rig.render (999, nullptr, 111);
        EXPECT_GT (filter.getCutoff(), 0.3f);
        EXPECT_NEAR (filter.getCutoff(), 0.3f + 0.6f / 1000.0f, 1e-5f) << "one step before the end";
        rig.render (1, nullptr, 1);
        EXPECT_FLOAT_EQ (filter.getCutoff(), 0.3f) << "on the target after 1000 samples";
    }
}

TEST (MySynthParameters, VoiceCountChangesKeepSoundingVoices)
{
    SynthRig rig;
    rig.set ({ { 43, 0.0f }, { 45, 1.0f }, { 57, 4.0f } });
    rig.noteOn (60);   // goes to the last voice
    rig.render (512);

    auto indexes = [&rig]
    {
        std::vector<int> result;

        for (int v = 0; v < rig.synth.getNumSynthVoices(); ++v)
            result.push_back (rig.voice (v).getIndex());

        return result;
    };

    ASSERT_EQ (indexes(), (std::vector<int> { 0, 1, 2, 3 }));

    rig.owner.voicesRemoved.clear();
    rig.set (57, 1.0f);
    EXPECT_EQ (indexes(), (std::vector<int> { 0, 3 })) << "the sounding voice stays until the next change";
    EXPECT_EQ (rig.owner.voicesRemoved, (std::vector<int> { 2, 1 })) << "the visualizer hears of each removal";
    EXPECT_EQ (rig.owner.notesStarted, (std::vector<int> { 60 }));
    EXPECT_EQ (rig.voice (1).getCurrentNote(), 60);

    // Voices added later take the next indexes and every voice parameter again.
    rig.set ({ { 20, 0.5f }, { 57, 4.0f } });
    EXPECT_EQ (indexes(), (std::vector<int> { 0, 3, 2, 3 }));
    rig.render (1000);   // the sounding voice ramps its cutoff

    for (int v = 0; v < 4; ++v)
        EXPECT_FLOAT_EQ (rig.voice (v).getFilter (0).getCutoff(), 0.5f) << "voice " << v;

    rig.set (57, 6.0f);
    EXPECT_EQ (rig.synth.getNumSynthVoices(), 6);
    rig.set (57, 1.0f);
    EXPECT_EQ (indexes(), (std::vector<int> { 0, 3 }));
}

TEST (MySynthParameters, QueuedChangesApplyOnePerPassInIndexOrder)
{
    SynthRig rig;

    for (auto value : { 0.2f, 0.3f, 0.4f })
        rig.synth.setParameter (20, value);

    EXPECT_EQ (rig.synth.getPendingCount (20), 3);
    rig.synth.applyParameterChanges();
    EXPECT_EQ (rig.synth.getPendingCount (20), 2) << "one change per pass";
    EXPECT_FLOAT_EQ (rig.voice (0).getFilter (0).getCutoff(), 0.4f) << "the last value wins";

    // The LFO modes are a radio pair: switching one on zeroes the other's value only.
    rig.settle();
    rig.synth.setParameter (36, 1.0f);
    rig.synth.applyParameterChanges();
    EXPECT_EQ (rig.synth.getQueuedTarget (35), 0.0f);
    EXPECT_EQ (rig.synth.getPendingCount (35), 0);
}

TEST (MySynthParameters, TurningTheDelayOffClearsItsTail)
{
    SynthRig rig;
    rig.set ({ { 66, 0.5f }, { 63, 5.0f }, { 64, 0.9f } });   // 1/32 note echoes, long feedback
    rig.noteOn (69);
    rig.render (4410);
    rig.noteOff (69);
    rig.render (2000);   // the voice has ended; echoes ring on

    const auto ringing = AudioMeasure::rms (rig.render (2000));
    EXPECT_GT (ringing, 1e-3);

    rig.set (66, 0.0f);
    rig.set (66, 0.5f);
    rig.render (20000);   // the mix ramps back up
    EXPECT_LT (AudioMeasure::peak (rig.render (2000)), 1e-6f) << "nothing of the old echoes remains";
}
