#include "RandomizerRig.h"

#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <set>

namespace
{
    using M = OscillatorMode;

    /** A patch state with the given values and no effects or rules of its own firing. */
    void setUp (RandomizerRig& rig, std::initializer_list<std::pair<int, float>> settings)
    {
        rig.resetPatch();

        for (const auto& [p, value] : settings)
            rig.randomizer.values[(size_t) p] = value;
    }

    std::vector<juce::String> conditionTexts (const PatchRandomizer& r, int target)
    {
        std::vector<juce::String> texts;

        for (const auto& record : r.getRuleLog())
            for (const auto& t : record.targets)
                if (t.parameterIndex == target)
                    for (const auto& c : record.conditions)
                        texts.push_back (c.text);

        return texts;
    }
}

TEST (DetuneRules, TheTwoOscillatorsEndDetunedOppositeByTheSameAmount)
{
    const float none = PatchRandomizer::noTarget;

    struct Case { float osc1, osc2; float target1, target2; const char* reason; };

    const Case cases[] {
        { 9, -3,   none, -9,   "osc1Fine != -osc2Fine" },
        { 0, -9,   9,    none, "osc1Fine != -osc2Fine" },
        { 1, -15,  none, 0,    "osc1Fine != -osc2Fine" },
        { 1, 0,    none, none, nullptr },                    // magnitudes 1 apart are left alone
        { 0, 0,    1,    none, "osc1Fine == 0 && osc2Fine == 0" },
        { 9, -9,   none, none, nullptr },
        { 15, -15, none, none, nullptr },
    };

    for (const auto& c : cases)
    {
        RandomizerRig rig (false);
        setUp (rig, { { P::osc1Fine, c.osc1 }, { P::osc2Fine, c.osc2 } });
        auto& r = rig.randomizer;
        r.applyRules (M::detuned);

        EXPECT_EQ (r.getRuleTarget (P::osc1Fine), c.target1) << c.osc1 << " " << c.osc2;
        EXPECT_EQ (r.getRuleTarget (P::osc2Fine), c.target2) << c.osc1 << " " << c.osc2;

        if (c.reason != nullptr)
        {
            const auto texts = conditionTexts (r, c.target1 != none ? P::osc1Fine : P::osc2Fine);
            ASSERT_EQ (texts.size(), 1u);
            EXPECT_EQ (texts[0], c.reason);
        }

        // The repaired pair is stable: the next pass leaves it alone.
        r.commitRuleTargets();
        r.applyRules (M::detuned);
        EXPECT_EQ (r.getRuleTarget (P::osc1Fine), none) << c.osc1 << " " << c.osc2;
        EXPECT_EQ (r.getRuleTarget (P::osc2Fine), none) << c.osc1 << " " << c.osc2;
    }
}

TEST (DetuneRules, OutOfRangeOrTooNarrowDetuneIsRedrawn)
{
    // Oscillator 1 above 15 is redrawn from 0, 1, 3, 9, 15; a drawn 0 then mirrors oscillator 2.
    std::set<std::pair<juce::String, float>> osc1Repairs;

    for (std::uint32_t seed = 1; seed <= 100; ++seed)
    {
        RandomizerRig rig (false, seed);
        setUp (rig, { { P::osc1Fine, 22 }, { P::osc2Fine, -9 } });
        auto& r = rig.randomizer;
        r.applyRules (M::detuned);

        const auto texts = conditionTexts (r, P::osc1Fine);
        ASSERT_EQ (texts.size(), 1u);
        osc1Repairs.insert ({ texts[0], r.getRuleTarget (P::osc1Fine) });

        const float x = r.effectiveValue (P::osc1Fine), y = r.effectiveValue (P::osc2Fine);
        EXPECT_TRUE (x == -y || (x == 1 && y == 0)) << x << " " << y;
    }

    EXPECT_EQ (osc1Repairs, (std::set<std::pair<juce::String, float>> {
                                { "> 15.0", 1 }, { "> 15.0", 3 }, { "> 15.0", 9 }, { "> 15.0", 15 },
                                { "osc1Fine != -osc2Fine", 9 } }));

    // A short percussive tame patch gets at least 9 cents each way.
    std::set<std::pair<float, float>> pairs;

    for (std::uint32_t seed = 1; seed <= 60; ++seed)
    {
        RandomizerRig rig (true, seed);
        setUp (rig, { { P::osc1Fine, 1 }, { P::osc2Fine, -3 }, { P::sAmpEnv, 0 }, { P::dAmpEnv, 250 }, { P::rAmpEnv, 15 } });
        rig.randomizer.applyRules (M::detuned);
        pairs.insert ({ rig.randomizer.effectiveValue (P::osc1Fine), rig.randomizer.effectiveValue (P::osc2Fine) });
    }

    EXPECT_EQ (pairs, (std::set<std::pair<float, float>> { { 9, -9 }, { 15, -15 } }));

    // Fixed oscillators are not touched.
    RandomizerRig fixed;
    setUp (fixed, { { P::osc1Fine, 22 }, { P::osc2Fine, -3 } });
    fixed.randomizer.fixParameter (P::osc2Fine);
    fixed.randomizer.applyRules (M::detuned);
    EXPECT_EQ (fixed.randomizer.getRuleTarget (P::osc1Fine), PatchRandomizer::noTarget);
}

TEST (PassRules, ChorusAndOscillatorStartRules)
{
    struct Case
    {
        const char* name;
        bool tame;
        M mode;
        std::initializer_list<std::pair<int, float>> settings;
        int target;
        float expected;
    };

    const float none = PatchRandomizer::noTarget;

    const Case cases[] {
        { "tame detuned loses its chorus",  true,  M::detuned, { { P::chorusMix, 0.5f } }, P::chorusMix, 0.0f },
        { "free detuned keeps it",          false, M::detuned, { { P::chorusMix, 0.5f } }, P::chorusMix, none },
        { "tame ring modulation loses it",  true,  M::ring,    { { P::ring, 1 }, { P::chorusMix, 0.5f } }, P::chorusMix, 0.0f },
        { "free ring modulation keeps it",  false, M::ring,    { { P::ring, 1 }, { P::chorusMix, 0.5f } }, P::chorusMix, none },
        { "start without unison",           false, M::simple,  { { P::start, 0 } }, P::start, 1.0f },
        { "start with unison stays",        true,  M::simple,  { { P::start, 0 }, { P::unisonOn, 1 } }, P::start, none },
        { "start in a detuned patch stays", true,  M::detuned, { { P::start, 0 } }, P::start, none },
    };

    for (const auto& c : cases)
    {
        RandomizerRig rig (c.tame);
        setUp (rig, c.settings);
        rig.randomizer.applyRules (c.mode);
        EXPECT_EQ (rig.randomizer.getRuleTarget (c.target), c.expected) << c.name;
    }
}

//==============================================================================
namespace
{
    std::vector<int> effectsOn (const PatchRandomizer& r)
    {
        std::vector<int> on;

        for (int p : { P::chorusMix, P::phaserMix, P::distAmt, P::delayMix, P::reverbMix })
            if (r.effectiveValue (p) > 0.00001f)
                on.push_back (p);

        return on;
    }
}

TEST (EffectLimits, ATamePatchKeepsOneWideEffectCountingDistortionWithUnisonAsOne)
{
    std::map<int, int> kept;

    for (std::uint32_t seed = 1; seed <= 300; ++seed)
    {
        RandomizerRig rig (true, seed);
        setUp (rig, { { P::chorusMix, 0.5f }, { P::phaserMix, 0.5f }, { P::distAmt, 10 }, { P::unisonOn, 1 } });
        auto& r = rig.randomizer;
        r.applyRules (M::simple);

        const auto on = effectsOn (r);
        ASSERT_EQ (on.size(), 1u) << seed;
        ++kept[on.front()];

        // Unison survives exactly when distortion does.
        EXPECT_EQ (r.effectiveValue (P::unisonOn) == 1.0f, on.front() == P::distAmt) << seed;
    }

    EXPECT_EQ (kept.size(), 3u);   // each of chorus, phaser and distortion-with-unison can be the one
}

TEST (EffectLimits, TheGuaranteedEffectIsAlwaysKept)
{
    for (std::uint32_t seed = 1; seed <= 100; ++seed)
    {
        // A guaranteed delay switches off both chorus and phaser.
        RandomizerRig delay (true, seed);
        setUp (delay, { { P::chorusMix, 0.5f }, { P::phaserMix, 0.5f }, { P::delayMix, 0.3f } });
        delay.randomizer.guaranteedEffect = P::delayMix;
        delay.randomizer.applyRules (M::simple);
        ASSERT_EQ (effectsOn (delay.randomizer), (std::vector<int> { P::delayMix })) << seed;

        // All five on: at most two survive, the guaranteed reverb among them.
        RandomizerRig all (true, seed);
        setUp (all, { { P::chorusMix, 0.5f }, { P::phaserMix, 0.5f }, { P::distAmt, 10 }, { P::delayMix, 0.3f }, { P::reverbMix, 0.31f } });
        all.randomizer.guaranteedEffect = P::reverbMix;
        all.randomizer.applyRules (M::simple);
        const auto on = effectsOn (all.randomizer);
        ASSERT_LE (on.size(), 2u) << seed;
        ASSERT_NE (std::find (on.begin(), on.end(), P::reverbMix), on.end()) << seed;
    }
}

TEST (EffectLimits, AFreePatchKeepsThreeToFiveEffects)
{
    std::set<size_t> counts;

    for (std::uint32_t seed = 1; seed <= 200; ++seed)
    {
        RandomizerRig rig (false, seed);
        setUp (rig, { { P::chorusMix, 0.5f }, { P::phaserMix, 0.5f }, { P::distAmt, 10 }, { P::delayMix, 0.3f }, { P::reverbMix, 0.31f } });
        rig.randomizer.applyRules (M::simple);
        counts.insert (effectsOn (rig.randomizer).size());

        // Each switch-off records the five effect levels it saw.
        for (const auto& record : rig.randomizer.getRuleLog())
        {
            if (record.targets[0].parameterId.endsWith ("Mix") || record.targets[0].parameterId == "distAmt")
            {
                ASSERT_EQ (record.conditions.size(), 5u);
            }
        }
    }

    EXPECT_EQ (counts, (std::set<size_t> { 3, 4, 5 }));
}

//==============================================================================
TEST (RuleFamilies, RunInOrderWithThePassesModeBetweenThePassRulesAndTheEffectLimits)
{
    RandomizerRig rig (true);
    setUp (rig, { { P::start, 0 }, { P::chorusMix, 0.5f }, { P::phaserMix, 0.5f }, { P::delayMix, 0.3f } });
    auto& r = rig.randomizer;
    r.fixParameter (P::osc1Fine);   // no detune rules
    std::vector<std::string> calls;

    r.ruleFamilies = {
        [&] (PatchRandomizer& self, M mode)
        {
            calls.push_back ("first " + oscillatorModeName (mode).toStdString());
            EXPECT_EQ (self.effectiveValue (P::start), 1.0f);   // the pass's own rules ran before
            self.addRuleRecord ({ { P::chorusMix, "> 0" } }, { { P::chorusMix, "0" } });
        },
        [&] (PatchRandomizer& self, M)
        {
            calls.push_back ("second");
            EXPECT_EQ (self.effectiveValue (P::chorusMix), 0.0f);   // and sees the first family's repair
            self.addRuleRecord ({ { P::phaserMix, "> 0" } }, { { P::phaserMix, "0" } });
        },
    };

    r.applyRules (M::transposed);
    EXPECT_EQ (calls, (std::vector<std::string> { "first TRANSPOSED", "second" }));

    // With chorus and phaser off, delay is the only effect: the limits record nothing more.
    EXPECT_EQ (r.getRuleLog().size(), 3u);
}

TEST (RuleFamilies, ACycleThatKeepsFiringStopsAfterElevenPasses)
{
    struct Case { const char* name; int firingPasses; int expectedPasses; };

    // Every control locked: nothing but the test family can fire.
    const Case cases[] { { "never", 0, 1 }, { "three passes", 3, 4 }, { "forever", 1000, 11 } };

    for (const auto& c : cases)
    {
        RandomizerRig rig;
        rig.panel.lockAllExcept ({});
        auto& r = rig.randomizer;
        int passes = 0;

        r.ruleFamilies = { [&] (PatchRandomizer& self, M)
        {
            ++passes;

            if (passes <= c.firingPasses)
                self.addRuleRecord ({ { P::velAmt, "pass" } }, { { P::velAmt, PatchRandomizer::integerText (passes) } });
        } };

        const auto& v = r.generate();
        EXPECT_EQ (passes, c.expectedPasses) << c.name;
        EXPECT_EQ (v[P::velAmt], (float) std::min (c.firingPasses, 11)) << c.name;
        EXPECT_TRUE (r.getRuleLog().empty()) << c.name;
    }
}
