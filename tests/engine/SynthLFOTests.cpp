#include "engine/SynthLFO.h"
#include "EngineTestRig.h"
#include "AudioMeasure.h"

#include <gtest/gtest.h>

namespace
{
    using EngineTestRig::change;

    struct LfoBench
    {
        LfoBench (int wave, double rateHz, float amount = 1.0f, SynthOwner* owner = nullptr, int ownerIndex = 6)
            : lfo (EngineTestRig::lfoTables(), ownerIndex, owner)
        {
            lfo.setSampleRate (44100.0);
            lfo.parameterChanged (change (39, (float) wave), false);
            lfo.parameterChanged (change (40, amount), false);
            lfo.parameterChanged (change (41, (float) rateHz), false);
        }

        std::vector<float> render (int n)
        {
            std::vector<float> out ((size_t) n);

            for (int start = 0; start < n; start += 64)
                lfo.render (out.data() + start, std::min (64, n - start));

            return out;
        }

        SynthLFO lfo;
    };
}

TEST (SynthLFO, OneCyclePerBeatAtOneHundredTwentyBpmIsTwoHertz)
{
    const auto rate = ParamChange::toEngineUnits (41, 2.0f, 120.0);   // rate item 2: one cycle per beat
    ASSERT_FLOAT_EQ (rate, 2.0f);

    LfoBench bench (3, rate);   // falling saw
    const auto out = bench.render (4 * 44100);

    EXPECT_NEAR (AudioMeasure::zeroCrossingFrequency (out, 44100.0), 2.0, 0.001);
    EXPECT_FLOAT_EQ (out[0], 1.0f);
    EXPECT_NEAR (out[22026], -1.0f, 0.005f) << "from +1 to -1 in half a second";
    EXPECT_NEAR (out[22050], 1.0f, 0.001f);
}

TEST (SynthLFO, SampleAndHoldGlidesToEachNewValueInSeventyFiveSamples)
{
    LfoBench bench (SynthLFO::sampleAndHoldWave, 10.0);   // a new value every 4410 samples
    bench.lfo.retrigger();
    const auto out = bench.render (10 * 4410);

    std::vector<int> glideLengths;
    int run = 0;

    for (size_t i = 1; i < out.size(); ++i)
    {
        if (out[i] != out[i - 1])
        {
            ++run;

            if (run >= 2)
            {
                EXPECT_NEAR (out[i] - out[i - 1], out[i - 1] - out[i - 2], 1e-5f) << "linear at " << i;
            }
        }
        else if (run > 0)
        {
            glideLengths.push_back (run);
            run = 0;
        }
    }

    // The first glide began before the first sample that can be compared.
    ASSERT_GE (glideLengths.size(), 8u);
    glideLengths.erase (glideLengths.begin());

    for (auto length : glideLengths)
        EXPECT_EQ (length, 75);

    // The held values cover the range and are not all alike.
    const auto [low, high] = std::minmax_element (out.begin(), out.end());
    EXPECT_GE (*low, -1.0f);
    EXPECT_LE (*high, 1.0f);
    EXPECT_GT (*high - *low, 0.1f);
}

TEST (SynthLFO, BeatRealignmentRestartsWhereABarLongCycleWouldBe)
{
    struct Row { double cyclesPerBeat; float beatPosition; double phase; };
    const Row rows[] = {
        { 0.25, 3.5f, 768.0 },   // a 4-beat cycle, beat 3 of the bar
        { 0.25, 1.9f, 256.0 },
        { 0.5,  3.2f, 512.0 },
        { 1.0,  2.7f, 0.0 },
        { 2.0,  1.0f, 0.0 },
    };

    for (const auto& row : rows)
    {
        LfoBench bench (4, 1.0);   // rising saw: value = phase / 512 - 1
        bench.lfo.setCyclesPerBeat (row.cyclesPerBeat);
        bench.lfo.setBeatPosition (row.beatPosition);
        bench.lfo.requestRestart (10);

        const auto out = bench.render (64);
        EXPECT_NEAR (out[10], row.phase / 512.0 - 1.0, 1e-5) << row.cyclesPerBeat << " / " << row.beatPosition;
        EXPECT_LT (out[9], -0.99f) << "untouched before the offset";
    }

    // Without a tempo the beat is not a number: the LFO runs on.
    LfoBench bench (4, 1.0);
    bench.lfo.setBeatPosition (std::numeric_limits<float>::quiet_NaN());
    bench.lfo.requestRestart (10);
    const auto out = bench.render (64);
    EXPECT_NEAR (out[11] - out[10], out[10] - out[9], 1e-6f);
}

TEST (SynthLFO, RestartBeginsAtTheCycleStartOfItsKind)
{
    struct Row { bool half, quarter; float first; };
    const Row rows[] = { { false, false, 1.0f }, { true, false, -1.0f }, { false, true, 0.0f } };

    for (const auto& row : rows)
    {
        LfoBench bench (2, 1.0);   // triangle
        bench.render (1000);
        bench.lfo.setCycleStart (row.half, row.quarter);
        bench.lfo.retrigger();
        EXPECT_NEAR (bench.render (1)[0], row.first, 1e-5f);
    }
}

TEST (SynthLFO, ModWheelRaisesAmountAndRateWithinTheirLimits)
{
    LfoBench amount (2, 1.0, 0.5f);
    amount.lfo.setModWheelDestination (4);
    amount.lfo.setAmountModulation (false, 0.8f);
    EXPECT_EQ (amount.lfo.getAmount(), 1.0f);

    LfoBench rate (3, 4.0);
    rate.lfo.setModWheelDestination (5);
    rate.lfo.setRateModulation (false, 1.0f);
    const auto out = rate.render (44100);
    EXPECT_NEAR (AudioMeasure::zeroCrossingFrequency (out, 44100.0), 20.0, 0.01) << "20 Hz at most, not 24";

    // Ramped, the wheel's term arrives after exactly 1000 samples.
    LfoBench ramped (2, 1.0, 0.2f);
    ramped.lfo.setModWheelDestination (4);
    ramped.lfo.setAmountModulation (true, 0.6f);
    ramped.render (500);
    EXPECT_NEAR (ramped.lfo.getAmount(), 0.5f, 1e-3f);
    ramped.render (500);
    EXPECT_FLOAT_EQ (ramped.lfo.getAmount(), 0.8f);
}

TEST (SynthLFO, AmountRampsOverOneThousandSamples)
{
    LfoBench bench (1, 1.0, 0.0f);
    auto record = change (40, 1.0f);
    record.current = 0.0f;
    bench.lfo.parameterChanged (record, true);

    bench.render (999);
    EXPECT_LT (bench.lfo.getAmount(), 1.0f);
    bench.render (1);
    EXPECT_EQ (bench.lfo.getAmount(), 1.0f);
}

TEST (SynthLFO, WavesAndRatesFromOutsideStayInsideTheTables)
{
    const float waves[] = { 99.0f, -5.0f, 7.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };

    for (auto wave : waves)
    {
        LfoBench bench (2, 3.0);
        bench.lfo.parameterChanged (change (39, wave), false);
        const auto out = bench.render (4096);
        EXPECT_EQ (AudioMeasure::peak (out), 0.0f) << wave << ": the silent table";
    }

    const float rates[] = { -10.0f, std::numeric_limits<float>::quiet_NaN(), 1.0e9f, 0.0f };

    for (auto rate : rates)
    {
        LfoBench bench (2, 3.0);
        bench.lfo.parameterChanged (change (41, rate), false);
        const auto out = bench.render (4096);
        EXPECT_TRUE (AudioMeasure::allFinite (out)) << rate;
        EXPECT_GE (bench.lfo.getPhase(), 0.0) << rate;
        EXPECT_LT (bench.lfo.getPhase(), 1024.0) << rate;
    }
}

TEST (SynthLFO, ReportsPhaseAndAmountOnlyWithAnOwner)
{
    EngineTestRig::RecordingOwner owner;

    LfoBench voiceLfo (2, 1.0, 0.7f, &owner, 3);
    voiceLfo.render (128);
    EXPECT_EQ (owner.lfoVoice, 3);
    EXPECT_EQ (owner.lfoReports, 2) << "once per rendered block";
    EXPECT_FLOAT_EQ (owner.lfoAmount, 0.7f);

    EngineTestRig::RecordingOwner effectOwner;
    LfoBench effectLfo (2, 1.0, 0.7f, &effectOwner, -1);
    effectLfo.render (128);
    EXPECT_EQ (effectOwner.lfoReports, 0);
    EXPECT_EQ (effectOwner.lfoAmount, -1.0f);
}
