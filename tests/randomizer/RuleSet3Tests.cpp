#include "RandomizerRig.h"

#include <gtest/gtest.h>

namespace
{
    using M = OscillatorMode;

    void runFamily3 (const std::vector<RuleCase>& cases)
    {
        for (const auto& c : cases)
            c.run (&PatchRandomizer::applyRuleSet3);
    }

    void followAmp (RandomizerRig& rig)
    {
        rig.randomizer.filterEnvFollowsAmp = rig.randomizer.holdAmpAttackForFilter = true;
    }
}

TEST (RuleSet3, EnvelopeLengthAndLfoTargetEdgeCases)
{
    const std::vector<std::pair<int, float>> longFilterEnvelope { { P::sAmpEnv, 0 }, { P::aAmpEnv, 0 }, { P::dAmpEnv, 650 },
                                                                  { P::aFilEnv, 1000 }, { P::dFilEnv, 1890 } };

    runFamily3 ({
        { "a filter envelope outlasting the note is cut back in two cycles", true, M::simple, longFilterEnvelope,
          { P::aFilEnv, P::dFilEnv, P::aAmpEnv, P::dAmpEnv }, { { 0, 250, none, none } }, {}, {},
          [] (auto& rig)
          {
              const auto& log = rig.randomizer.getRuleLog();
              ASSERT_EQ (log.size(), 4u);
              const char* lengths[] { "2890 > ", "1965 > ", "825 > ", "750 > " };
              const float steps[] { 75, 750, 0, 250 };

              for (size_t i = 0; i < 4; ++i)
              {
                  ASSERT_EQ (log[i].conditions.size(), 4u);
                  EXPECT_EQ (log[i].conditions[0].parameterId + log[i].conditions[2].parameterId + log[i].conditions[3].parameterId,
                             "aFilEnvaAmpEnvdAmpEnv");
                  EXPECT_EQ (log[i].conditions[1].text, lengths[i]);
                  EXPECT_EQ (log[i].conditions[3].text, "650");
                  EXPECT_EQ (log[i].targets[0].text.getFloatValue(), steps[i]);
              }
          } },
        { "or, when it follows the amp attack, the amp decay is lengthened", true, M::simple, longFilterEnvelope,
          { P::aFilEnv, P::dFilEnv, P::aAmpEnv, P::dAmpEnv }, { { none, none, none, 5000 } }, {}, followAmp,
          [] (auto& rig) { EXPECT_EQ (rig.randomizer.getRuleLog().size(), 2u); } },
        { "a sustained note is left alone", true, M::simple,
          { { P::sAmpEnv, 0.2f }, { P::dAmpEnv, 650 }, { P::aFilEnv, 1000 }, { P::dFilEnv, 1890 }, { P::aModEnv, 1000 }, { P::dModEnv, 5000 } },
          { P::aFilEnv, P::dFilEnv, P::aModEnv, P::dModEnv }, { { none, none, none, none } } },
        { "a mod decay may drop to 0", true, M::simple,
          { { P::sAmpEnv, 0 }, { P::dAmpEnv, 0 }, { P::aModEnv, 0 }, { P::dModEnv, 650 } }, { P::dModEnv }, { { 0 } } },
        { "an LFO on the cutoff moves an open low pass down", true, M::simple,
          { { P::lfoDest, 9 }, { P::cutoff, 0.96f }, { P::lfoAmt, 1 } }, { P::cutoff, P::lfoAmt },
          { { 0.38f, none }, { 0.5f, none }, { 0.58f, 0.6f }, { 0.67f, 0.6f } } },
        { "a high pass under an LFO gets a deep one", true, M::simple,
          { { P::lfoDest, 9 }, { P::filterType, 3 }, { P::cutoff, 0.5f }, { P::lfoAmt, 0.3f } }, { P::cutoff, P::lfoAmt }, { { none, 0.6f } },
          {}, {}, [] (auto& rig) { EXPECT_FALSE (rig.randomizer.lfoCutoffSumCheck); } },
        { "a shallow cutoff LFO gets some depth", true, M::simple, { { P::lfoDest, 9 }, { P::cutoff, 0.5f }, { P::lfoAmt, 0.03f } },
          { P::lfoAmt }, { { 0.12f } } },
        { "a deep square cutoff LFO is made shallower", true, M::simple,
          { { P::lfoDest, 9 }, { P::cutoff, 0.38f }, { P::lfoAmt, 0.6f }, { P::lfoWave, 5 } }, { P::lfoAmt }, { { 0.3f } } },
        { "a cutoff LFO under ring modulation slows down", true, M::ring,
          { { P::lfoDest, 9 }, { P::cutoff, 0.5f }, { P::ring, 1 }, { P::lfoRate, 4 } }, { P::lfoRate }, { { 0 }, { 1 } } },
        { "the free randomizer accepts S&H on the pulse width, at any rate", false, M::simple,
          { { P::lfoDest, 5 }, { P::lfoWave, 6 }, { P::lfoAmt, 1 }, { P::lfoRate, 4 } }, { P::lfoWave, P::lfoRate }, { { none, none } } },
        { "the tame one makes it a triangle", true, M::simple, { { P::lfoDest, 5 }, { P::lfoWave, 6 } }, { P::lfoWave }, { { 2 } } },
        { "a full-depth width LFO slows to 1 at most", true, M::simple, { { P::lfoDest, 5 }, { P::lfoAmt, 1 }, { P::lfoRate, 4 } },
          { P::lfoRate }, { { 0 }, { 1 } }, {}, {},
          [] (auto& rig) { EXPECT_EQ (recordsTargeting (rig.randomizer, P::lfoRate).front()->conditions[1].text, "> 1"); } },
        { "a shallow width LFO gets depth; only full depth limits its rate", true, M::simple,
          { { P::lfoDest, 5 }, { P::lfoAmt, 0.12f }, { P::lfoRate, 4 } }, { P::lfoAmt, P::lfoRate },
          { { 0.3f, none }, { 0.6f, none }, { 1, 0 }, { 1, 1 } }, {}, {}, {}, 120 },
        { "a closed low pass under a width LFO opens", true, M::simple, { { P::lfoDest, 5 }, { P::cutoff, 0.38f } }, { P::cutoff },
          { { 0.58f } } },
    });
}

TEST (RuleSet3, PitchModulationOfOscillator2AlternatesIntervalsPassAfterPass)
{
    RandomizerRig rig (true);
    rig.resetPatch();
    auto& r = rig.randomizer;
    r.values[P::lfoDest] = 4;
    r.values[P::mEnvDest] = 3;
    r.values[P::osc2Semi] = 7;
    std::vector<float> semis;

    for (int pass = 0; pass < 4; ++pass)
    {
        r.clearRuleLog();
        r.applyRuleSet3 (M::sync);
        r.commitRuleTargets();
        semis.push_back (r.values[P::osc2Semi]);
    }

    EXPECT_EQ (semis, (std::vector<float> { 19, 9, 19, 9 }));
}

TEST (RuleSet3, EnvelopeCyclesThatCannotMoveAnythingEnd)
{
    struct Case { const char* name; std::vector<std::pair<int, float>> settings; bool follows; std::vector<float> ends; size_t records; };

    // aFilEnv, dFilEnv, aAmpEnv, dAmpEnv after the rule.
    const Case cases[] {
        { "the amp decay reaches its top with the filter still longer",
          { { P::sAmpEnv, 0 }, { P::aAmpEnv, 150 }, { P::dAmpEnv, 650 }, { P::aFilEnv, 1000 }, { P::dFilEnv, 10000 } }, true,
          { 1000, 10000, 150, 10000 }, 3 },
        { "the filter decay reaches its lowest step with the amp envelope shorter still",
          { { P::sAmpEnv, 0 }, { P::aAmpEnv, 0 }, { P::dAmpEnv, 0 }, { P::aFilEnv, 0 }, { P::dFilEnv, 750 } }, false,
          { 0, 250, 0, 0 }, 1 },
    };

    for (const auto& c : cases)
    {
        RandomizerRig rig (true);
        rig.resetPatch();
        auto& r = rig.randomizer;

        for (const auto& [p, v] : c.settings)
            r.values[(size_t) p] = v;

        if (c.follows)
            followAmp (rig);

        r.applyRuleSet3 (M::simple);
        EXPECT_EQ (r.getRuleLog().size(), c.records) << c.name;
        r.commitRuleTargets();
        EXPECT_EQ ((std::vector<float> { r.values[P::aFilEnv], r.values[P::dFilEnv], r.values[P::aAmpEnv], r.values[P::dAmpEnv] }), c.ends)
            << c.name;

        // The next pass finds nothing to move and records nothing.
        r.clearRuleLog();
        r.applyRuleSet3 (M::simple);
        EXPECT_TRUE (r.getRuleLog().empty()) << c.name;
    }
}

TEST (RuleSet3, LfoRateDepthVoiceKeyTrackingAndNoiseEdgeCases)
{
    runFamily3 ({
        { "a slow S&H steps faster", true, M::simple, { { P::lfoWave, 6 }, { P::lfoRate, 1 } }, { P::lfoRate }, { { 3 }, { 4 } } },
        { "not under ring modulation, and the vibrato rules are not tried", true, M::ring,
          { { P::lfoWave, 6 }, { P::ring, 1 }, { P::lfoDest, 2 }, { P::lfoRate, 2 } }, { P::lfoRate }, { { none } } },
        { "vibrato under ring modulation slows down", true, M::ring, { { P::lfoDest, 2 }, { P::ring, 1 }, { P::lfoRate, 2 } },
          { P::lfoRate }, { { 0 }, { 1 } } },
        { "vibrato at 2 is fine", true, M::simple, { { P::lfoDest, 2 }, { P::lfoRate, 2 } }, { P::lfoRate }, { { none } } },
        { "vibrato at the slowest rate is sped up", true, M::simple, { { P::lfoDest, 2 }, { P::lfoRate, 0 } }, { P::lfoRate },
          { { 2 }, { 3 }, { 4 } } },
        { "vibrato is gentle", false, M::simple, { { P::lfoDest, 2 }, { P::lfoAmt, 0.6f } }, { P::lfoAmt }, { { 0.03f }, { 0.12f } } },
        { "with the wheel on the depth it may start at 0", false, M::simple, { { P::lfoDest, 2 }, { P::lfoAmt, 0.6f }, { P::mwDest, 4 } },
          { P::lfoAmt }, { { 0 }, { 0.03f }, { 0.12f } } },
        { "r042: vibrato or chorus goes", true, M::simple, { { P::lfoDest, 2 }, { P::chorusMix, 0.5f }, { P::lfoAmt, 0.03f } },
          { P::chorusMix, P::lfoDest }, { { 0, none }, { none, 1 } } },
        { "with r042opt1 excluded the chorus goes", true, M::simple, { { P::lfoDest, 2 }, { P::chorusMix, 0.5f }, { P::lfoAmt, 0.03f } },
          { P::chorusMix, P::lfoDest }, { { 0, none } }, { "r042opt1" } },
        { "a pan LFO swings wide", true, M::simple, { { P::lfoDest, 10 }, { P::lfoAmt, 0.3f } }, { P::lfoAmt }, { { 0.6f }, { 1 } } },
        { "unless the wheel sets its depth", true, M::simple, { { P::lfoDest, 10 }, { P::lfoAmt, 0.3f }, { P::mwDest, 4 } }, { P::lfoAmt },
          { { 0 } } },
        { "free tremolo under the wheel redraws until it lands on 0", false, M::simple,
          { { P::lfoDest, 8 }, { P::mwDest, 4 }, { P::lfoAmt, 0.3f } }, { P::lfoAmt }, { { 0 }, { 0.12f }, { 0.3f } } },
        { "a slow tremolo needs an instant, sustained note", true, M::simple,
          { { P::lfoDest, 8 }, { P::lfoAmt, 1 }, { P::lfoRate, 2 }, { P::aAmpEnv, 1000 }, { P::sAmpEnv, 0.2f } },
          { P::aAmpEnv, P::sAmpEnv }, { { 0, 1 } } },
        { "a faster triangle one does not", true, M::simple,
          { { P::lfoDest, 8 }, { P::lfoAmt, 1 }, { P::lfoRate, 3 }, { P::aAmpEnv, 1000 }, { P::sAmpEnv, 0.2f } },
          { P::aAmpEnv, P::sAmpEnv }, { { none, none } } },
        { "LFO Poly goes without poly voices, even when locked", false, M::simple, { { P::lfoPoly, 1 }, { P::lfoTrig, 0 } },
          { P::lfoPoly, P::lfoTrig }, { { 0, none } }, {}, [] (auto& rig) { rig.panel.state (P::lfoPoly).lockState = 1; } },
        { "LFO Poly triggers per note", false, M::simple, { { P::lfoPoly, 1 }, { P::poly, 1 }, { P::lfoTrig, 0 } },
          { P::lfoPoly, P::lfoTrig }, { { none, 1 } } },
        { "no key tracking in FM", true, M::fm, { { P::key, 0.5f } }, { P::key }, { { 0 } }, {}, {},
          [] (auto& rig)
          {
              const auto& condition = rig.randomizer.getRuleLog().back().conditions.front();
              EXPECT_EQ (condition.parameterId + condition.text, "Oscillator Setting == FM");
              EXPECT_TRUE (rig.randomizer.isFixed (P::key));
          } },
        { "no noise with distortion; the other noise rules then see it silent", true, M::simple,
          { { P::noise, -20 }, { P::distAmt, 5 }, { P::res, 0.951f }, { P::fEnvAmt, 0.25f }, { P::cutoff, 0.25f } }, { P::noise, P::fEnvAmt },
          { { -82, none } }, {}, {},
          [] (auto& rig)
          {
              EXPECT_EQ (recordsTargeting (rig.randomizer, P::noise).size(), 1u);
              EXPECT_TRUE (rig.randomizer.isFixed (P::noise));
          } },
        { "noise without resonance goes", true, M::simple, { { P::noise, -4 }, { P::fEnvAmt, 0.5f } }, { P::noise }, { { -82 } } },
        { "noise at -12.5 under full resonance is raised", true, M::simple,
          { { P::noise, -12.5f }, { P::res, 0.951f }, { P::fEnvAmt, 0.5f } }, { P::noise }, { { -8 } } },
        { "noise over a quarter envelope on a low cutoff doubles the envelope", true, M::simple,
          { { P::noise, -4 }, { P::res, 0.428f }, { P::fEnvAmt, 0.25f }, { P::cutoff, 0.38f } }, { P::noise, P::fEnvAmt }, { { none, 0.5f } } },
    });
}

TEST (RuleSet3, VibratoAgainstUnisonOptionMatrix)
{
    const std::vector<std::pair<int, float>> vibratoAndUnison { { P::lfoDest, 2 }, { P::unisonOn, 1 }, { P::lfoAmt, 0.03f } };
    const std::vector<int> watched { P::lfoDest, P::unisonOn };

    runFamily3 ({
        { "no option: either goes", true, M::simple, vibratoAndUnison, watched, { { 1, none }, { none, 0 } } },
        { "r056opt1 excluded: the LFO goes", true, M::simple, vibratoAndUnison, watched, { { 1, none } }, { "r056opt1" } },
        { "r056opt1 and r056opt2 excluded: unison goes", true, M::simple, vibratoAndUnison, watched, { { none, 0 } }, { "r056opt1", "r056opt2" } },
        { "only r056opt2 excluded: either goes", true, M::simple, vibratoAndUnison, watched, { { 1, none }, { none, 0 } }, { "r056opt2" } },
        { "the free randomizer keeps both", false, M::simple, vibratoAndUnison, watched, { { none, none } } },
        { "a locked LFO destination keeps both", true, M::simple, vibratoAndUnison, watched, { { none, none } }, {},
          [] (auto& rig) { rig.panel.state (P::lfoDest).lockState = 1; } },
    });
}
