#include "engine/SynthEnvelope.h"
#include "EngineTestRig.h"

#include <gtest/gtest.h>

namespace
{
    using EngineTestRig::change;

    struct Times { double attack = 0, decay = 0, sustain = 1, release = 0; };

    SynthEnvelope makeEnvelope (int kind, Times t, double rate = 44100.0, SynthOwner* owner = nullptr)
    {
        SynthEnvelope e (kind, 0, owner);
        e.setSampleRate (rate);
        e.parameterChanged (change (27, (float) t.attack), false);
        e.parameterChanged (change (28, (float) t.decay), false);
        e.parameterChanged (change (29, (float) t.sustain), false);
        e.parameterChanged (change (30, (float) t.release), false);
        return e;
    }

    std::vector<float> render (SynthEnvelope& e, int n)
    {
        std::vector<float> out ((size_t) n);

        for (int start = 0; start < n; start += 64)
            e.render (out.data() + start, std::min (64, n - start));

        return out;
    }

    // Samples from the call until (not including) the first exact 0.
    int samplesUntilSilent (SynthEnvelope& e, int limit)
    {
        const auto out = render (e, limit);
        const auto it = std::find (out.begin(), out.end(), 0.0f);
        return (int) (it - out.begin());
    }
}

TEST (SynthEnvelope, AttackLastsItsLengthPlusOneSampleAndCurvesUp)
{
    struct Row { double rate; double ms; int samples; };
    const Row rows[] = {
        { 44100.0, 1000.0, 44101 },
        { 48000.0, 1000.0, 48001 },
        { 96000.0, 1000.0, 96001 },
        { 96000.0, 10000.0, 441001 },   // lengths are capped at 441000 samples
        { 44100.0, 0.0, 1 },
    };

    for (const auto& row : rows)
    {
        auto e = makeEnvelope (SynthEnvelope::amp, { row.ms, 1000.0, 0.5, 0.0 }, row.rate);
        e.noteOn (1.0f);

        std::vector<float> out ((size_t) row.samples + 1);

        for (int i = 0; i < row.samples; ++i)
        {
            EXPECT_EQ (e.getStage(), SynthEnvelope::attack) << row.rate << " / " << row.ms << " at " << i;
            e.render (&out[(size_t) i], 1);

            if (e.getStage() != SynthEnvelope::attack && i + 1 < row.samples)
            {
                ADD_FAILURE() << "attack ended early at " << i;
                break;
            }
        }

        EXPECT_EQ (e.getStage(), SynthEnvelope::decay) << row.rate << " / " << row.ms;
        EXPECT_EQ (out[(size_t) row.samples - 1], 1.0f);
        e.render (&out[(size_t) row.samples], 1);
        EXPECT_LT (out[(size_t) row.samples], 1.0f) << "decay starts with the next sample";
    }

    auto e = makeEnvelope (SynthEnvelope::amp, { 1000.0, 1000.0, 0.5, 0.0 });
    e.noteOn (1.0f);
    const auto out = render (e, 22050);
    EXPECT_NEAR (out[22049], 2.0 * std::sqrt (1.5) - 2.0, 1e-4);   // 0.449
    EXPECT_NEAR (out[22049], 0.449f, 0.0005f);
    EXPECT_LT (out[11024], 0.25f * 0.95f) << "the curve rises faster towards its end";
}

TEST (SynthEnvelope, ReleaseLengthsAndShapes)
{
    struct Row { const char* what; double releaseMs; bool quick; int samples; int probe; double expectedAtProbe; };

    const auto curve = [] (double c, int n, int length) { return (c + 1.0) * std::pow (c / (c + 1.0), (double) n / length) - c; };

    const Row rows[] = {
        { "0 ms is 100 samples",            0.0,    false, 100,   50,    curve (1.0, 50, 100) },
        { "2 ms is raised to 100 samples",  2.0,    false, 100,   50,    curve (1.0, 50, 100) },
        { "10 ms is nearly linear",         10.0,   false, 441,   220,   curve (1.0, 220, 441) },
        { "1000 ms falls early",            1000.0, false, 44100, 22050, curve (0.01, 22050, 44100) },
        { "quick release is 700 samples",   1000.0, true,  700,   350,   curve (1.0, 350, 700) },
    };

    for (const auto& row : rows)
    {
        auto e = makeEnvelope (SynthEnvelope::amp, { 0.0, 0.0, 1.0, row.releaseMs });
        e.noteOn (1.0f);
        render (e, 128);

        if (row.quick)
            e.startQuickRelease();
        else
            e.noteOff();

        const auto out = render (e, row.samples + 200);
        const auto silentAt = (int) (std::find (out.begin(), out.end(), 0.0f) - out.begin());

        EXPECT_EQ (silentAt, row.samples) << row.what;
        EXPECT_EQ (out[0], 1.0f) << row.what << ": the release starts at the level it had";
        EXPECT_NEAR (out[(size_t) row.probe], row.expectedAtProbe, 1e-4) << row.what;
        EXPECT_EQ (e.getStage(), SynthEnvelope::release) << row.what << ": the amp envelope stays in release at 0";
        EXPECT_TRUE (std::all_of (out.begin() + silentAt, out.end(), [] (float v) { return v == 0.0f; })) << row.what;
    }
}

TEST (SynthEnvelope, StartAfterQuickReleaseRestoresTheNormalRelease)
{
    auto e = makeEnvelope (SynthEnvelope::amp, { 0.0, 0.0, 1.0, 10.0 });
    e.noteOn (1.0f);
    render (e, 64);
    e.startQuickRelease();
    render (e, 800);

    e.noteOn (1.0f);
    EXPECT_EQ (render (e, 64)[0], 1.0f) << "every start begins a fresh attack";
    e.noteOff();
    EXPECT_EQ (samplesUntilSilent (e, 2000), 441);
}

TEST (SynthEnvelope, DecayFallsToSustainAndFilterAndModulationEnvelopesFinish)
{
    auto amp = makeEnvelope (SynthEnvelope::amp, { 0.0, 100.0, 0.25, 0.0 });
    amp.noteOn (1.0f);
    const auto out = render (amp, 4500);
    EXPECT_GT (out[1], 0.25f);
    EXPECT_EQ (out[4411], 0.25f) << "4410 decay steps, then the sustain level";
    EXPECT_EQ (amp.getStage(), SynthEnvelope::sustain);

    std::vector<float> block (64);
    EXPECT_TRUE (amp.render (block.data(), 64)) << "the amp envelope never finishes by itself";

    SynthEnvelope filter (SynthEnvelope::filter, 0);
    filter.setSampleRate (44100.0);
    filter.parameterChanged (change (23, 10.0f), false);
    filter.parameterChanged (change (24, 0.4f), false);
    filter.noteOn (1.0f);
    EXPECT_TRUE (filter.render (block.data(), 64));
    bool running = true;

    for (int i = 0; i < 20 && running; ++i)
        running = filter.render (block.data(), 64);

    EXPECT_FALSE (running) << "the filter envelope finishes at its sustain level";
    EXPECT_FLOAT_EQ (filter.getLastOutput(), 0.4f);
}

TEST (SynthEnvelope, ModulationEnvelopeReleasesOverItsDecayFromWhereItIs)
{
    SynthEnvelope mod (SynthEnvelope::modulation, 0);
    mod.setSampleRate (44100.0);
    mod.parameterChanged (change (32, 500.0f), false);
    mod.noteOn (1.0f);

    const auto decaying = render (mod, 1000);
    mod.noteOff();
    const auto released = render (mod, 30000);

    EXPECT_EQ (released[0], decaying.back()) << "the release starts from the present level";
    EXPECT_EQ ((int) (std::find (released.begin(), released.end(), 0.0f) - released.begin()), 22050);
}

TEST (SynthEnvelope, AmpSustainGlidesWhileHeldAndJumpsOtherwise)
{
    for (bool ramp : { true, false })
    {
        auto e = makeEnvelope (SynthEnvelope::amp, { 0.0, 0.0, 1.0, 0.0 });
        e.noteOn (1.0f);
        render (e, 64);

        auto record = change (29, 0.5f);
        record.current = 1.0f;   // the dispatch's ramp leaves current behind
        e.parameterChanged (record, ramp);

        const auto out = render (e, 1100);

        if (ramp)
        {
            EXPECT_NEAR (out[499], 0.75f, 1e-3f);
            EXPECT_GT (out[998], 0.5f);
            EXPECT_EQ (out[999], 0.5f);
        }
        else
        {
            EXPECT_EQ (out[0], 0.5f);
        }
    }
}

TEST (SynthEnvelope, VelocityMovesTheAttackTowardsItsLimits)
{
    struct Row { float d; double expectedLength; };
    const Row rows[] = {
        { 1.0f, 441000.0 },
        { 0.5f, 4410.0 + 0.5 * (441000.0 - 4410.0) },
        { 0.0f, 4410.0 },
        { -0.5f, 2205.0 },
        { -1.0f, 0.0 },
    };

    for (const auto& row : rows)
    {
        auto e = makeEnvelope (SynthEnvelope::amp, { 100.0, 0.0, 1.0, 0.0 });
        e.setAttackUsesVelocity (true);
        e.applyVelocityToTime (row.d, 6);
        EXPECT_NEAR (e.getAttackLength(), row.expectedLength, 1.0) << row.d;

        // A later change of the attack time keeps the velocity's offset.
        e.parameterChanged (change (27, 100.0f), false);
        EXPECT_NEAR (e.getAttackLength(), row.expectedLength, 1.0) << row.d;
    }
}

TEST (SynthEnvelope, ReportsToTheVisualizerOnlyWhenItIsActive)
{
    for (bool active : { true, false })
    {
        EngineTestRig::RecordingOwner owner;
        owner.active = active;

        auto e = makeEnvelope (SynthEnvelope::amp, { 10.0, 0.0, 1.0, 0.0 }, 44100.0, &owner);
        e.noteOn (0.8f);
        render (e, 512);
        EXPECT_EQ (owner.lastStage[0], active ? SynthEnvelope::sustain : 0);

        e.noteOff();
        render (e, 64);

        if (active)
        {
            EXPECT_EQ (owner.lastStage[0], SynthEnvelope::release);
            EXPECT_NEAR (owner.lastProgress[0], 0.63f, 0.001f);   // 37 of the 101 release counts left
        }

        render (e, 256);

        EXPECT_EQ (owner.envelopeNoteOns[0], active ? 1 : 0);
        EXPECT_EQ (owner.releaseEnds[0], active ? 1 : 0) << "the end of a release is reported once";
    }
}
