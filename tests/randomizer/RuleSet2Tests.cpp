#include "RandomizerRig.h"

#include <gtest/gtest.h>

namespace
{
    using M = OscillatorMode;

    void runFamily2 (const std::vector<RuleCase>& cases)
    {
        for (const auto& c : cases)
            c.run (&PatchRandomizer::applyRuleSet2);
    }

    void lockCutoff (RandomizerRig& rig)        { rig.panel.state (P::cutoff).lockState = 1; }
}

TEST (RuleSet2, CutoffResonanceSubAndAttackEdgeCases)
{
    runFamily2 ({
        { "band pass leaves the shrill top", false, M::simple, { { P::filterType, 4 }, { P::cutoff, 0.96f } }, { P::cutoff },
          { { 0.38f }, { 0.5f }, { 0.58f }, { 0.67f }, { 0.775f } } },
        { "high pass that nothing moves leaves 0.38", false, M::simple, { { P::filterType, 3 }, { P::cutoff, 0.38f } }, { P::cutoff },
          { { 0.5f }, { 0.58f }, { 0.67f } } },
        { "unless r037opt1 is excluded", false, M::simple, { { P::filterType, 3 }, { P::cutoff, 0.38f } }, { P::cutoff },
          { { none } }, { "r037opt1" } },
        { "high pass under an LFO may sit at 0.25", false, M::simple, { { P::filterType, 3 }, { P::lfoDest, 9 }, { P::cutoff, 0.25f } },
          { P::cutoff }, { { none } } },
        { "a distorted low pass may sit at 0.25", false, M::simple, { { P::cutoff, 0.25f }, { P::distAmt, 0.5f } }, { P::cutoff }, { { none } } },
        { "a clean one may not", false, M::simple, { { P::cutoff, 0.25f } }, { P::cutoff },
          { { 0.38f }, { 0.5f }, { 0.58f }, { 0.67f }, { 0.775f }, { 0.85f }, { 0.96f } } },
        { "unless r049 is excluded", false, M::simple, { { P::cutoff, 0.25f } }, { P::cutoff }, { { none } }, { "r049" } },
        { "heavy distortion closes an open low pass", false, M::simple, { { P::distAmt, 0.95f }, { P::cutoff, 0.85f } }, { P::cutoff },
          { { 0.25f }, { 0.38f }, { 0.5f }, { 0.58f } }, {}, {},
          [] (auto& rig) { EXPECT_EQ (recordsTargeting (rig.randomizer, P::cutoff).front()->conditions[1].text, "== 1"); } },
        { "and an open band pass, to what band pass allows", false, M::simple,
          { { P::filterType, 4 }, { P::distAmt, 0.95f }, { P::cutoff, 0.775f } }, { P::cutoff }, { { 0.38f }, { 0.5f }, { 0.58f } }, {}, {},
          [] (auto& rig) { EXPECT_EQ (recordsTargeting (rig.randomizer, P::cutoff).front()->conditions[1].text, "== 1"); } },
        { "full resonance in TRANSPOSED is pulled back, then switched off with nothing to resonate", true, M::transposed,
          { { P::res, 0.951f } }, { P::res }, { { 0 } }, {}, {},
          [] (auto& rig)
          {
              const auto records = recordsTargeting (rig.randomizer, P::res);
              ASSERT_EQ (records.size(), 2u);
              EXPECT_TRUE (records[0]->targets[0].text == "0.428" || records[0]->targets[0].text == "0.732");
          } },
        { "full resonance elsewhere gets full key tracking and stays", true, M::detuned, { { P::res, 0.951f }, { P::key, 0.5f } },
          { P::key, P::res }, { { 1, none } } },
        { "full resonance under a fed-back phaser is pulled back", true, M::detuned,
          { { P::res, 0.951f }, { P::phaserMix, 0.5f }, { P::phaserFeed, 0.95f }, { P::fEnvAmt, 0.5f }, { P::cutoff, 0.25f } },
          { P::res }, { { 0.428f }, { 0.732f } } },
        { "r036 off: resonance with nothing to resonate stays", false, M::simple, { { P::res, 0.428f } }, { P::res }, { { none } }, { "r036" } },
        { "an FM pulse sub becomes a triangle", false, M::fm, { { P::subWave, 2 }, { P::subVol, -8 } }, { P::subWave, P::subVol },
          { { 4, none } } },
        { "a weak tame FM sound loses its sub", true, M::fm, { { P::subWave, 4 }, { P::subVol, 0 } }, { P::subWave, P::subVol },
          { { none, -82 } } },
        { "a pulse sub sits at -8", false, M::detuned, { { P::subWave, 2 }, { P::subVol, -10 } }, { P::subWave, P::subVol }, { { none, -8 } } },
        { "a silent sub is left alone", false, M::detuned, { { P::subWave, 2 }, { P::subVol, -82 } }, { P::subWave, P::subVol },
          { { none, none } } },
        { "a triangle sub under band pass becomes a pulse at -8", false, M::detuned, { { P::subWave, 4 }, { P::subVol, 0 }, { P::filterType, 4 } },
          { P::subWave, P::subVol }, { { 2, -8 } } },
        { "a quiet triangle sub is brought up", true, M::detuned, { { P::subWave, 4 }, { P::subVol, -8 } }, { P::subVol }, { { 0 }, { 6 } } },
        { "not with r032opt2 excluded", true, M::detuned, { { P::subWave, 4 }, { P::subVol, -8 } }, { P::subVol }, { { none } }, { "r032opt2" } },
        { "a free sine oscillator 1 gets a soft attack", false, M::simple, { { P::osc1Wave, 5 }, { P::oscMix, 0.5f } }, { P::aAmpEnv }, { { 2 } },
          {}, {},
          [] (auto& rig)
          {
              const auto& conditions = recordsTargeting (rig.randomizer, P::aAmpEnv).front()->conditions;
              ASSERT_EQ (conditions.size(), 3u);
              EXPECT_EQ (conditions[0].text, "== 0.0");
              EXPECT_EQ (conditions[1].text, "== 4 or 5");
          } },
        { "tame DETUNED with a pulse sub has no reason for it", true, M::detuned, { { P::osc1Wave, 5 }, { P::oscMix, 0.5f } },
          { P::aAmpEnv }, { { none } } },
        { "a tame SIMPLE saw drops an attack of 2 nothing needs", true, M::simple, { { P::aAmpEnv, 2 } }, { P::aAmpEnv }, { { 0 } }, {}, {},
          [] (auto& rig) { EXPECT_EQ (recordsTargeting (rig.randomizer, P::aAmpEnv).front()->conditions[0].text, "== 2.0, not req"); } },
        { "a locked attack is left alone", true, M::simple, { { P::aAmpEnv, 2 } }, { P::aAmpEnv }, { { none } }, {},
          [] (auto& rig) { rig.panel.state (P::aAmpEnv).lockState = 1; } },
    });
}

TEST (RuleSet2, EnvelopeFollowReleaseAndFilterEnvelopeEdgeCases)
{
    runFamily2 ({
        { "a slow amp attack stretches the filter attack", true, M::simple, { { P::aAmpEnv, 1000 }, { P::aFilEnv, 75 } },
          { P::aFilEnv, P::dFilEnv }, { { 1000, none } }, {}, {},
          [] (auto& rig) { EXPECT_TRUE (rig.randomizer.filterEnvFollowsAmp && rig.randomizer.holdAmpAttackForFilter); } },
        { "or the filter decay, which stops the mod decay trim", true, M::simple,
          { { P::aAmpEnv, 2500 }, { P::aFilEnv, 2500 }, { P::dFilEnv, 750 }, { P::dModEnv, 5000 }, { P::sAmpEnv, 0 } },
          { P::dFilEnv, P::dModEnv }, { { 5000, none } }, {}, {},
          [] (auto& rig) { EXPECT_FALSE (rig.randomizer.modDecayTrimAllowed); } },
        { "a 10 s amp attack stretches the mod attack to 10 s", true, M::simple, { { P::aAmpEnv, 10000 }, { P::aModEnv, 2500 } },
          { P::aModEnv, P::dModEnv }, { { 10000, none } }, {}, {},
          [] (auto& rig) { EXPECT_TRUE (rig.randomizer.modEnvFollowsAmp && rig.randomizer.holdAmpAttackForMod); } },
        { "a mod attack of 1 tests the decay instead, which finds nothing longer", true, M::simple,
          { { P::aAmpEnv, 10000 }, { P::aModEnv, 1 }, { P::dModEnv, 650 } }, { P::aModEnv, P::dModEnv }, { { none, none } }, {}, {},
          [] (auto& rig)
          {
              EXPECT_TRUE (rig.randomizer.modEnvFollowsAmp);
              EXPECT_FALSE (rig.randomizer.modDecayTrimAllowed);
          } },
        { "an amp attack of 2 is not slow", true, M::simple, { { P::aAmpEnv, 2 }, { P::aFilEnv, 75 }, { P::aModEnv, 150 } },
          { P::aFilEnv, P::aModEnv }, { { none, none } }, {}, {},
          [] (auto& rig) { EXPECT_FALSE (rig.randomizer.filterEnvFollowsAmp || rig.randomizer.modEnvFollowsAmp); } },
        { "r059: a mod decay past a short release drops to 188", true, M::simple,
          { { P::dModEnv, 5000 }, { P::rAmpEnv, 15 }, { P::sAmpEnv, 0 } }, { P::dModEnv }, { { 188 } } },
        { "to the release when the list has it", true, M::simple, { { P::dModEnv, 5000 }, { P::rAmpEnv, 1890 }, { P::sAmpEnv, 0 } },
          { P::dModEnv }, { { 1890 } } },
        { "not when the release is longer", true, M::simple, { { P::dModEnv, 5000 }, { P::rAmpEnv, 10000 }, { P::sAmpEnv, 0 } },
          { P::dModEnv }, { { none } } },
        { "not when r059 is excluded", true, M::simple, { { P::dModEnv, 5000 }, { P::rAmpEnv, 15 }, { P::sAmpEnv, 0 } },
          { P::dModEnv }, { { none } }, { "r059" } },
        { "a filter release past a short amp release becomes endless, and an instant full envelope loses its depth", true, M::simple,
          { { P::rAmpEnv, 15 }, { P::rFilEnv, 5000 }, { P::fEnvAmt, 0.5f }, { P::cutoff, 0.25f } }, { P::rFilEnv, P::fEnvAmt }, { { 10000, 0 } },
          {}, lockCutoff },
        { "a sustainless one keeps it", true, M::simple,
          { { P::rAmpEnv, 15 }, { P::rFilEnv, 5000 }, { P::fEnvAmt, 0.5f }, { P::cutoff, 0.25f }, { P::sFilEnv, 0 } },
          { P::rFilEnv, P::fEnvAmt }, { { 10000, none } }, {}, lockCutoff },
        { "a band-pass sweep with a short decay and no sustain gets a longer decay", true, M::simple,
          { { P::filterType, 3 }, { P::fEnvAmt, 0.25f }, { P::sFilEnv, 0 }, { P::dFilEnv, 250 }, { P::cutoff, 0.5f } }, { P::dFilEnv },
          { { 1890 } }, {}, {}, [] (auto& rig) { EXPECT_TRUE (rig.randomizer.filterEnvFollowsAmp); } },
        { "not on low pass", true, M::simple, { { P::fEnvAmt, 0.25f }, { P::sFilEnv, 0 }, { P::dFilEnv, 250 }, { P::cutoff, 0.5f } },
          { P::dFilEnv }, { { none } } },
        { "r052: an LFO on the cutoff takes over from the filter envelope", true, M::simple,
          { { P::lfoDest, 9 }, { P::fEnvAmt, 0.5f }, { P::filterType, 4 }, { P::cutoff, 0.5f } }, { P::lfoDest, P::fEnvAmt },
          { { none, 0 } }, {}, {}, [] (auto& rig) { EXPECT_TRUE (rig.randomizer.isFixed (P::fEnvAmt)); } },
        { "with r052opt1 excluded either one goes and is fixed", true, M::simple,
          { { P::lfoDest, 9 }, { P::fEnvAmt, 0.5f }, { P::filterType, 4 }, { P::cutoff, 0.5f } }, { P::lfoDest, P::fEnvAmt },
          { { 1, none }, { none, 0 } }, { "r052opt1" }, {},
          [] (auto& rig)
          {
              const int changed = rig.randomizer.getRuleTarget (P::lfoDest) == 1.0f ? P::lfoDest : P::fEnvAmt;
              EXPECT_EQ (rig.randomizer.fixedParameters, std::vector<int> { changed });
          } },
        { "a sync sweep takes over from the filter envelope", true, M::sync,
          { { P::mEnvDest, 3 }, { P::fEnvAmt, 0.5f }, { P::cutoff, 0.25f } }, { P::fEnvAmt }, { { 0 } }, {}, lockCutoff,
          [] (auto& rig) { EXPECT_TRUE (rig.randomizer.isFixed (P::fEnvAmt)); } },
        { "the envelope keeps within the cutoff's headroom", false, M::simple, { { P::cutoff, 0.96f }, { P::fEnvAmt, 0.5f } },
          { P::fEnvAmt }, { { 0 } }, {}, lockCutoff },
        { "distortion lowers the top below a high cutoff: nothing fits", false, M::simple,
          { { P::cutoff, 0.96f }, { P::fEnvAmt, 0.5f }, { P::distAmt, 0.5f } }, { P::fEnvAmt }, { { none } }, {}, lockCutoff },
        { "a full envelope from 0.25 drops to 0.74", false, M::simple, { { P::cutoff, 0.25f }, { P::fEnvAmt, 1 } }, { P::fEnvAmt },
          { { 0.74f } }, {}, lockCutoff },
    });
}

TEST (RuleSet2, FilterReleaseOptionMatrix)
{
    const std::vector<std::pair<int, float>> shortAmp { { P::rAmpEnv, 15 }, { P::rFilEnv, 1890 }, { P::fEnvAmt, 0.5f }, { P::cutoff, 0.25f } };
    const std::vector<std::pair<int, float>> longAmp { { P::rAmpEnv, 650 }, { P::rFilEnv, 1890 }, { P::fEnvAmt, 0.5f }, { P::cutoff, 0.25f } };
    const std::vector<int> releases { P::rAmpEnv, P::rFilEnv };

    runFamily2 ({
        { "short amp release: the filter release becomes endless", true, M::simple, shortAmp, releases, { { none, 10000 } }, {}, lockCutoff },
        { "long amp release: the amp release rises or the filter release drops", true, M::simple, longAmp, releases,
          { { 5000, none }, { none, 250 } }, {}, lockCutoff },
        { "r022opt1 excluded, short: the amp release rises past the filter's", true, M::simple, shortAmp, releases, { { 5000, none } },
          { "r022opt1" }, lockCutoff },
        { "r022opt1 excluded, long: either", true, M::simple, longAmp, releases, { { 5000, none }, { none, 250 } }, { "r022opt1" }, lockCutoff },
        { "both excluded, short: endless again", true, M::simple, shortAmp, releases, { { none, 10000 } }, { "r022opt1", "r022opt2" }, lockCutoff },
        { "both excluded, long: the filter release drops", true, M::simple, longAmp, releases, { { none, 250 } },
          { "r022opt1", "r022opt2" }, lockCutoff },
        { "only r022opt2 excluded changes nothing", true, M::simple, longAmp, releases, { { 5000, none }, { none, 250 } }, { "r022opt2" },
          lockCutoff },
        { "the free randomizer leaves releases alone", false, M::simple, longAmp, releases, { { none, none } }, {}, lockCutoff },
    });

    // The amp release condition says which repair was made.
    RandomizerRig rig (true, 3);
    rig.resetPatch();
    auto& r = rig.randomizer;
    lockCutoff (rig);

    for (const auto& [p, v] : shortAmp)
        r.values[(size_t) p] = v;

    r.excludedRules.add ("r022opt1");
    r.applyRuleSet2 (M::simple);
    const auto records = recordsTargeting (r, P::rAmpEnv);
    ASSERT_EQ (records.size(), 1u);
    EXPECT_EQ (records[0]->conditions[3].text, "15 <= 200 ");
}
