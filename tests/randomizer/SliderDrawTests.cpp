#include "RandomizerRig.h"

#include <gtest/gtest.h>
#include <functional>
#include <set>

namespace
{
    using M = OscillatorMode;
    using Patches = std::vector<PatchValues>;

    /** Draws the sliders of consecutive generations from a reset patch, with no rules. */
    Patches drawSliders (RandomizerRig& rig, M mode, int count, const std::function<void (PatchValues&)>& beforeEach)
    {
        Patches patches;

        for (int g = 0; g < count; ++g)
        {
            rig.resetPatch();

            if (beforeEach)
                beforeEach (rig.randomizer.values);

            rig.randomizer.generation = g;
            rig.randomizer.randomizeControls (mode);
            patches.push_back (rig.randomizer.values);
        }

        return patches;
    }

    std::set<float> valuesOf (const Patches& patches, int p)
    {
        std::set<float> seen;

        for (const auto& v : patches)
            seen.insert (v[(size_t) p]);

        return seen;
    }

    int countOf (const Patches& patches, int p, float value, size_t from = 0, size_t to = SIZE_MAX)
    {
        int n = 0;

        for (size_t i = from; i < std::min (to, patches.size()); ++i)
            n += patches[i][(size_t) p] == value ? 1 : 0;

        return n;
    }
}

TEST (SliderDraw, EachSliderKeepsToItsAllowedDetents)
{
    struct Case
    {
        const char* name;
        bool tame;
        M mode;
        std::function<void (RandomizerRig&)> setup;
        std::function<void (PatchValues&)> beforeEach;
        std::function<void (const Patches&)> check;
    };

    auto nothing = [] (RandomizerRig&) {};

    const std::vector<Case> cases {
        { "a lesson deck overrides the cutoff's own rule", true, M::simple,
          [] (auto& rig) { rig.randomizer.valueDecks[P::cutoff] = { 0 }; }, {},
          [] (auto& ps) { EXPECT_EQ (valuesOf (ps, P::cutoff), (std::set<float> { 0 })); } },
        { "a negative lesson entry draws as usual", true, M::simple,
          [] (auto& rig) { rig.randomizer.valueDecks[P::cutoff] = { -1 }; }, {},
          [] (auto& ps) { EXPECT_EQ (valuesOf (ps, P::cutoff).count (0.0f), 0u); EXPECT_GT (valuesOf (ps, P::cutoff).size(), 6u); } },
        { "tame amp decay is neither instant nor endless", true, M::simple, nothing, {},
          [] (auto& ps) { EXPECT_EQ (valuesOf (ps, P::dAmpEnv), (std::set<float> { 250, 650, 1890, 5000 })); } },
        { "free amp decay is neither instant nor endless", false, M::simple, nothing, {},
          [] (auto& ps) { EXPECT_EQ (valuesOf (ps, P::dAmpEnv), (std::set<float> { 250, 650, 1890, 5000 })); } },
        { "delay mix: never the two highest, dry half the time", true, M::simple, nothing, {},
          [] (auto& ps)
          {
              EXPECT_EQ (valuesOf (ps, P::delayMix), (std::set<float> { 0, 0.13f, 0.3f, 0.5f }));
              EXPECT_NEAR (countOf (ps, P::delayMix, 0) / (double) ps.size(), 0.5, 0.05);
          } },
        { "unison detune: never the ends", false, M::simple, nothing, {},
          [] (auto& ps) { EXPECT_EQ (valuesOf (ps, P::unisonDetune), (std::set<float> { 0.03f, 0.09f, 0.17f, 0.26f })); } },
        { "tame LFO rate: neither stopped nor fastest", true, M::simple, nothing, {},
          [] (auto& ps) { EXPECT_EQ (valuesOf (ps, P::lfoRate), (std::set<float> { 1, 2, 3, 4 })); } },
        { "free LFO rate: never stopped", false, M::simple, nothing, {},
          [] (auto& ps) { EXPECT_EQ (valuesOf (ps, P::lfoRate), (std::set<float> { 1, 2, 3, 4, 5 })); } },
        { "mod envelope amount never 0, delay feedback never full", false, M::simple, nothing, {},
          [] (auto& ps)
          {
              EXPECT_EQ (valuesOf (ps, P::mEnvAmt), (std::set<float> { 0.3f, 0.5f, 0.75f, 1 }));
              EXPECT_EQ (valuesOf (ps, P::delayFeed), (std::set<float> { 0, 0.2f, 0.5f, 0.75f }));
          } },
        { "free portamento never the longest, tame may be", false, M::simple, nothing, {},
          [] (auto& ps) { EXPECT_EQ (valuesOf (ps, P::porta), (std::set<float> { 0, 70, 150 })); } },
        { "tame portamento", true, M::simple, nothing, {},
          [] (auto& ps) { EXPECT_EQ (valuesOf (ps, P::porta), (std::set<float> { 0, 70, 150, 300 })); } },
        { "ring modulation: square oscillator 1", true, M::ring, nothing, {},
          [] (auto& ps) { EXPECT_EQ (valuesOf (ps, P::osc1PW), (std::set<float> { 0.5f })); } },
        { "FM always has some FM", false, M::fm, nothing, {},
          [] (auto& ps) { EXPECT_EQ (valuesOf (ps, P::fm).count (0.0f), 0u); EXPECT_EQ (valuesOf (ps, P::fm).size(), 5u); } },
        { "reverb: three dry patches in every five", true, M::simple, nothing, {},
          [] (auto& ps)
          {
              for (size_t cycle = 0; cycle < ps.size() / 5; ++cycle)
                  ASSERT_EQ (countOf (ps, P::reverbMix, 0, cycle * 5, cycle * 5 + 5), 3) << "cycle " << cycle;
              EXPECT_EQ (valuesOf (ps, P::reverbMix).count (1.0f), 0u);
          } },
        { "reverb without its dry position: always some", true, M::simple,
          [] (auto& rig) { rig.randomizer.excludedPositions[P::reverbMix] = { 0 }; }, {},
          [] (auto& ps) { EXPECT_EQ (valuesOf (ps, P::reverbMix).count (0.0f), 0u); } },
        { "sub oscillator silent in four of six, noise in five of six (free)", false, M::simple, nothing, {},
          [] (auto& ps)
          {
              for (size_t cycle = 0; cycle < ps.size() / 6; ++cycle)
              {
                  ASSERT_EQ (countOf (ps, P::subVol, -82, cycle * 6, cycle * 6 + 6), 4) << "cycle " << cycle;
                  ASSERT_EQ (countOf (ps, P::noise, -82, cycle * 6, cycle * 6 + 6), 5) << "cycle " << cycle;
              }
              EXPECT_EQ (valuesOf (ps, P::subVol), (std::set<float> { -82, -8, 0, 6 }));
              EXPECT_EQ (valuesOf (ps, P::noise), (std::set<float> { -82, -12.5f, -8 }));
          } },
        { "noise silent in two of three (tame)", true, M::simple, nothing, {},
          [] (auto& ps)
          {
              for (size_t cycle = 0; cycle < ps.size() / 3; ++cycle)
                  ASSERT_EQ (countOf (ps, P::noise, -82, cycle * 3, cycle * 3 + 3), 2) << "cycle " << cycle;
          } },
        { "a sub level deck loses the lesson's excluded positions", false, M::simple,
          [] (auto& rig) { rig.randomizer.excludedPositions[P::subVol] = { 0 }; }, {},
          [] (auto& ps) { EXPECT_EQ (valuesOf (ps, P::subVol), (std::set<float> { -8, 0, 6 })); } },
        { "a slider with every position excluded keeps its start value", true, M::simple,
          [] (auto& rig) { rig.randomizer.excludedPositions[P::phaserFeed] = { 0, 1, 2, 3 }; }, {},
          [] (auto& ps) { EXPECT_EQ (valuesOf (ps, P::phaserFeed), (std::set<float> { 0.8f })); } },
        { "detuned: oscillator 2 takes oscillator 1's width", false, M::detuned, nothing, {},
          [] (auto& ps) { for (const auto& v : ps) ASSERT_EQ (v[P::osc2PW], v[P::osc1PW]); } },
        { "tame transposed: equal widths, no square octave", true, M::transposed, nothing, {},
          [] (auto& ps)
          {
              for (const auto& v : ps)
              {
                  ASSERT_EQ (v[P::osc2PW], v[P::osc1PW]);
                  ASSERT_FALSE (v[P::osc2Semi] == 12 && v[P::osc1PW] == 0.5f);
              }
              EXPECT_GT (countOf (ps, P::osc2Semi, 12), 0);
          } },
        { "tame sync: the LFO and the mod envelope never both bend oscillator 2", true, M::sync, nothing,
          [] (PatchValues& v) { v[P::lfoDest] = 4; v[P::mEnvDest] = 3; },
          [] (auto& ps)
          {
              for (const auto& v : ps)
                  ASSERT_FALSE (v[P::lfoDest] == 4 && v[P::mEnvDest] == 3);
              EXPECT_GT (countOf (ps, P::lfoDest, 1), 0);
              EXPECT_GT (countOf (ps, P::mEnvDest, 1), 0);
          } },
        { "tame sync with the option: the mod envelope gives way", true, M::sync,
          [] (auto& rig) { rig.randomizer.excludedRules.add ("r017opt1"); },
          [] (PatchValues& v) { v[P::lfoDest] = 4; v[P::mEnvDest] = 3; },
          [] (auto& ps)
          {
              EXPECT_EQ (valuesOf (ps, P::lfoDest), (std::set<float> { 4 }));
              EXPECT_EQ (valuesOf (ps, P::mEnvDest), (std::set<float> { 1 }));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RandomizerRig rig (c.tame, 17);
        c.setup (rig);
        c.check (drawSliders (rig, c.mode, 600, c.beforeEach));
    }
}

TEST (SliderDraw, DisabledAndFixedSlidersAreNotDrawn)
{
    RandomizerRig rig;
    rig.panel.state (P::cutoff).lockState = 1;
    rig.panel.state (P::res).parentEnabled = false;

    const auto patches = drawSliders (rig, M::simple, 100, [&rig] (PatchValues&) { rig.randomizer.fixParameter (P::fEnvAmt); });

    EXPECT_EQ (valuesOf (patches, P::cutoff), (std::set<float> { 0.96f }));
    EXPECT_EQ (valuesOf (patches, P::res), (std::set<float> { 0 }));
    EXPECT_EQ (valuesOf (patches, P::fEnvAmt), (std::set<float> { 0 }));
    EXPECT_GT (valuesOf (patches, P::lfoAmt).size(), 1u);
}
