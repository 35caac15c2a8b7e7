#include "engine/ParamChange.h"
#include "patch/SynthParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (ParamChange, ControlValuesBecomeEngineUnits)
{
    struct Row { const char* what; int index; float control; double tempo; float engine; };
    const Row rows[] = {
        { "semitones round half up",      6,  2.5f,   120.0, 3.0f },
        { "semitones round down",         6,  2.4f,   120.0, 2.0f },
        { "cents to semitones",           7,  30.0f,  120.0, 0.3f },
        { "sub level at -82 dB",          13, -82.0f, 120.0, 0.0000794328f },
        { "sub level at +6 dB",           13, 6.0f,   120.0, 1.9952623f },
        { "noise at 0 dB",                14, 0.0f,   120.0, 0.75f },
        { "LFO rate item 2 at 120 bpm",   41, 2.0f,   120.0, 2.0f },
        { "LFO rate item 3 at 120 bpm",   41, 3.0f,   120.0, 4.0f },
        { "LFO rate item 0 at 90 bpm",    41, 0.0f,   90.0,  0.375f },
        { "LFO rate outside the list",    41, 9.0f,   120.0, 0.0f },
        { "unison item 1 is 2 voices",    53, 1.0f,   120.0, 2.0f },
        { "unison item 2 is 4 voices",    53, 2.0f,   120.0, 4.0f },
        { "main volume -2 dB",            56, -2.0f,  120.0, 0.3548134f },
        { "phaser mix halves",            60, 1.0f,   120.0, 0.5f },
        { "delay item 0 at 120 bpm",      63, 0.0f,   120.0, 2.0f },
        { "delay spread ms to s",         65, 100.0f, 120.0, 0.1f },
        { "cutoff unchanged",             20, 0.5f,   120.0, 0.5f },
    };

    for (const auto& row : rows)
        EXPECT_NEAR (ParamChange::toEngineUnits (row.index, row.control, row.tempo), row.engine, std::abs (row.engine) * 1e-5f + 1e-9f) << row.what;
}

TEST (ParamChange, FifteenParametersRampWhileKeysAreHeld)
{
    const int ramped[] = { 9, 10, 11, 13, 14, 20, 26, 29, 40, 55, 56, 62, 63, 65, 66 };

    for (int i = -1; i <= SynthParams::numParams; ++i)
    {
        const auto expected = std::find (std::begin (ramped), std::end (ramped), i) != std::end (ramped);
        EXPECT_EQ (ParamChange::rampsWhenKeysHeld (i), expected) << i;
        EXPECT_EQ (ParamChange::forIndex (i).rampWhenKeysHeld, expected) << i;
    }
}

TEST (ParamChange, RampEndsExactlyOnTheTargetAfterOneThousandSamples)
{
    for (auto [from, to] : { std::pair { 0.0f, 1.0f }, { 0.12f, 0.5f }, { 0.96f, 0.0f }, { 0.3f, 0.3f } })
    {
        auto ramp = ParamChange::withValue (20, to);
        ramp.startRamp (from);

        for (int i = 0; i < 999; ++i)
            ramp.stepRamp();

        EXPECT_TRUE (ramp.isRamping());
        EXPECT_NEAR (ramp.current, to - (to - from) / 1000.0f, 1e-4f);
        EXPECT_EQ (ramp.stepRamp(), to);
        EXPECT_FALSE (ramp.isRamping());
        EXPECT_EQ (ramp.stepRamp(), to) << "a finished ramp stays on its target";
    }
}

TEST (ParamChange, EngineValuesFromOutsideAreBroughtIntoRange)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Row { const char* what; int index; float value; float limited; };
    const Row rows[] = {
        { "pulse width above",        9,  7.0f,    0.5f },
        { "pulse width below",        9,  -1.0f,   0.12f },
        { "wave id is whole",         2,  4.7f,    4.0f },
        { "wave id above",            2,  99.0f,   5.0f },
        { "LFO wave below",           39, -3.0f,   2.0f },
        { "unison voices, engine",    53, 9.0f,    4.0f },
        { "sub gain above +6 dB",     13, 50.0f,   1.9952623f },
        { "fine tuning in semitones", 7,  1.0f,    0.3f },
        { "cutoff not a number",      20, nan,     0.96f },
        { "sub gain not a number",    13, nan,     0.0000794328f },
        { "LFO rate below 0 Hz",      41, -2.0f,   0.0f },
        { "in range stays",           21, 0.5f,    0.5f },
    };

    for (const auto& row : rows)
        EXPECT_NEAR (ParamChange::limitEngineValue (row.index, row.value), row.limited, std::abs (row.limited) * 1e-5f) << row.what;
}
