#include "patch/ControlOrder.h"
#include "patch/ParamIndex.h"
#include "patch/SynthParams.h"

#include <gtest/gtest.h>
#include <cmath>
#include <set>

TEST (SynthParams, IndexFromIdIsExactAndFallsBackToZero)
{
    struct Row { const char* id; int expected; };

    const Row rows[] = {
        { "osc1On", 0 }, { "osc1Semi", 5 }, { "cutoff", 20 }, { "lfoRate", 41 }, { "reverbMix", 68 },
        { "ReverbMix", 0 }, { "osc1on", 0 }, { "", 0 }, { "kelvora", 0 }, { "reverbMix ", 0 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (SynthParams::indexFromId (row.id), row.expected) << row.id;

    EXPECT_FALSE (SynthParams::isKnownId ("ReverbMix"));
    EXPECT_TRUE (SynthParams::isKnownId ("reverbMix"));
}

TEST (SynthParams, EveryIdMapsBackToItsIndex)
{
    std::set<juce::String> seen;

    for (int i = 0; i < SynthParams::numParams; ++i)
    {
        EXPECT_EQ (SynthParams::indexFromId (SynthParams::ids[(size_t) i]), i);
        EXPECT_TRUE (seen.insert (SynthParams::ids[(size_t) i]).second) << "duplicate " << SynthParams::ids[(size_t) i];
    }
}

TEST (SynthParams, ControlKindsCountAndEdges)
{
    int buttons = 0, combos = 0, sliders = 0;

    for (int i = 0; i < SynthParams::numParams; ++i)
    {
        auto kind = SynthParams::controlTypeFor (i);
        buttons += kind == "button";
        combos  += kind == "comboBox";
        sliders += kind == "slider";
    }

    EXPECT_EQ (buttons, 13);
    EXPECT_EQ (combos, 12);
    EXPECT_EQ (sliders, 44);

    EXPECT_EQ (SynthParams::controlTypeFor (69), "");
    EXPECT_EQ (SynthParams::controlTypeFor (-1), "");
    EXPECT_EQ (SynthParams::controlTypeFor (41), "slider");   // lfoRate selects a list entry but is a slider
    EXPECT_EQ (SynthParams::controlTypeFor (63), "slider");   // delayTime likewise
    EXPECT_EQ (SynthParams::controlTypeFor (5), "slider");    // osc1Semi
}

TEST (SynthParams, StoredStepsAndRanges)
{
    struct Row { const char* id; float min, max; double step; float def; };

    const Row rows[] = {
        { "osc1Wave",     1.0f,   5.0f,     0.0,       1.0f },
        { "osc2Semi",     0.0f,   36.0f,    1.0,       0.0f },
        { "osc1PW",       0.12f,  0.5f,     0.01,      0.5f },
        { "subVol",      -82.0f,  6.0f,     0.05,     -82.0f },
        { "cutoff",       0.0f,   0.96f,    0.001,     0.96f },
        { "res",          0.0f,   0.951f,   0.001,     0.0f },
        { "rFilEnv",      0.0f,   10000.0f, 0.01,      10000.0f },
        { "lfoAmt",       0.0f,   1.0f,     0.0001,    1.0f },
        { "lfoRate",      0.0f,   5.0f,     1.0,       1.0f },
        { "pbRange",      1.0f,   25.0f,    0.0,       3.0f },
        { "unisonDetune", 0.001f, 0.6f,     0.001,     0.09f },
        { "mainVol",     -82.0f,  6.0f,     0.05,     -2.0f },
        { "distAmt",      0.0f,   50.0f,    0.0000001, 0.0f },
        { "phaserFeed",   0.0f,   0.95f,    0.001,     0.8f },
        { "delaySpread",  0.0f,   100.0f,   0.1,       0.0f },
    };

    for (const auto& row : rows)
    {
        const auto& range = SynthParams::ranges[(size_t) SynthParams::indexFromId (row.id)];
        EXPECT_EQ (range.minimum, row.min) << row.id;
        EXPECT_EQ (range.maximum, row.max) << row.id;
        EXPECT_NEAR (range.step(), row.step, row.step * 1e-6) << row.id;
        EXPECT_EQ (range.defaultValue, row.def) << row.id;
    }
}

TEST (SynthParams, SliderStepsGiveTheDetentsAUserCanReach)
{
    auto stepsBetween = [] (const char* id)
    {
        const auto& range = SynthParams::ranges[(size_t) SynthParams::indexFromId (id)];
        return std::llround ((range.maximum - range.minimum) / range.step());
    };

    EXPECT_EQ (stepsBetween ("lfoRate"), 5);            // only 0, 1, 2, 3, 4, 5
    EXPECT_EQ (stepsBetween ("delayTime"), 5);
    EXPECT_EQ (stepsBetween ("distAmt"), 500000000);    // 0 to 50 in steps of 1e-7
}

TEST (SynthParams, DefaultsFormAPlayablePatch)
{
    auto patch = SynthParams::defaultPatch();
    auto value = [&] (const char* id) { return patch[(size_t) SynthParams::indexFromId (id)]; };

    EXPECT_EQ (value ("osc1On"), 1.0f);
    EXPECT_EQ (value ("osc2On"), 1.0f);
    EXPECT_EQ (value ("osc1Wave"), 1.0f);
    EXPECT_EQ (value ("osc2Wave"), 1.0f);
    EXPECT_EQ (value ("mono"), 1.0f);
    EXPECT_EQ (value ("legato"), 0.0f);
    EXPECT_EQ (value ("poly"), 0.0f);
    EXPECT_EQ (value ("cutoff"), 0.96f);
    EXPECT_EQ (value ("mainVol"), -2.0f);

    for (auto mix : { "phaserMix", "chorusMix", "delayMix", "reverbMix", "distAmt" })
        EXPECT_EQ (value (mix), 0.0f) << mix;
}

TEST (SynthParams, SanitiseKeepsOutsideValuesInsideTheTable)
{
    struct Row { const char* id; float in, out; };

    const Row rows[] = {
        { "lfoWave",   9.0f,    6.0f },     // past the last LFO wave
        { "lfoWave",   0.0f,    2.0f },
        { "osc1PW",    3.0f,    0.5f },     // a pulse width of 3
        { "osc1PW",   -1.0f,    0.12f },
        { "osc1Wave",  2.7f,    2.0f },     // item ids are whole numbers
        { "pbRange",   1000.0f, 25.0f },
        { "cutoff",    0.5f,    0.5f },     // inside: unchanged
        { "mainVol",  -200.0f, -82.0f },
        { "sync",      0.4f,    0.0f },
    };

    for (const auto& row : rows)
        EXPECT_EQ (SynthParams::sanitise (SynthParams::indexFromId (row.id), row.in), row.out) << row.id << " " << row.in;

    auto cutoff = SynthParams::indexFromId ("cutoff");
    EXPECT_EQ (SynthParams::sanitise (cutoff, std::nanf ("")), 0.96f);
    EXPECT_EQ (SynthParams::sanitise (cutoff, INFINITY), 0.96f);
    EXPECT_EQ (SynthParams::sanitise (69, 1.0f), 0.0f);
}

TEST (ControlOrder, CoversEveryParameterButOsc1SemiOnceWithTheRightKind)
{
    std::multiset<int> seen;

    for (auto i : ControlOrder::sliders)    { seen.insert (i); EXPECT_EQ (SynthParams::controlTypeFor (i), "slider"); }
    for (auto i : ControlOrder::comboBoxes) { seen.insert (i); EXPECT_EQ (SynthParams::controlTypeFor (i), "comboBox"); }
    for (auto i : ControlOrder::buttons)    { seen.insert (i); EXPECT_EQ (SynthParams::controlTypeFor (i), "button"); }

    EXPECT_EQ (seen.count (5), 0u);

    for (int i = 0; i < SynthParams::numParams; ++i)
    {
        if (i != 5)
        {
            EXPECT_EQ (seen.count (i), 1u) << SynthParams::ids[(size_t) i];
        }
    }
}

TEST (ParamIndex, NamesMatchTheIds)
{
    EXPECT_EQ (SynthParams::ids[ParamIndex::osc1On], "osc1On");
    EXPECT_EQ (SynthParams::ids[ParamIndex::osc1Semi], "osc1Semi");
    EXPECT_EQ (SynthParams::ids[ParamIndex::cutoff], "cutoff");
    EXPECT_EQ (SynthParams::ids[ParamIndex::lfoRate], "lfoRate");
    EXPECT_EQ (SynthParams::ids[ParamIndex::voiceCount], "voiceCount");
    EXPECT_EQ (SynthParams::ids[ParamIndex::reverbMix], "reverbMix");
}
