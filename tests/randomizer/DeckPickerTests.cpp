#include "RandomizerRig.h"

#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <numeric>
#include <set>

TEST (ValueDecks, NextFromDeckDealsEachEntryOncePerCycleInANewOrderOrGivesTheFallback)
{
    RandomizerRig rig;
    auto& r = rig.randomizer;
    r.valueDecks[P::lfoDest] = { 4, 5, 6 };
    std::set<std::vector<int>> orders;

    for (int cycle = 0; cycle < 30; ++cycle)
    {
        std::vector<int> dealt;

        for (int i = 0; i < 3; ++i)
        {
            r.generation = cycle * 3 + i;
            dealt.push_back (r.nextFromDeck ("lfoDest", -7));
        }

        orders.insert (dealt);
        ASSERT_EQ (sorted (dealt), (std::vector<int> { 4, 5, 6 })) << "cycle " << cycle;
    }

    EXPECT_GT (orders.size(), 3u);

    for (r.generation = 0; r.generation < 10; ++r.generation)
    {
        EXPECT_EQ (r.nextFromDeck ("cutoff", 77), 77);
        EXPECT_EQ (r.nextFromDeck (P::cutoff, 78), 78);
    }
}

TEST (ValueDecks, RemoveListedValuesTakesOutEveryEqualEntry)
{
    struct Case { std::vector<int> list; std::vector<int> deck; std::vector<int> expected; };

    const Case cases[] {
        { { 2 },       { 2, 5, 2, 7 }, { 5, 7 } },
        { { 2, 5, 7 }, { 2, 5, 2, 7 }, {} },
        { { 2, 5, 7 }, {},             {} },
        { { 9 },       { 1, -1 },      { 1, -1 } },
        { { -1 },      { 0, -1, 0 },   { 0, 0 } },
    };

    for (auto c : cases)
    {
        PatchRandomizer::removeListedValues (c.list, c.deck);
        EXPECT_EQ (c.deck, c.expected);
    }
}

//==============================================================================
namespace
{
    using Picker = std::function<int (PatchRandomizer&)>;

    std::vector<float> listOf (PatchRandomizer& r, int p) { return r.controlValueList (p); }

    /** Positions a picker gives over whole cycles, starting at generation 0. */
    std::vector<std::vector<int>> runCycles (PatchRandomizer& r, int period, int cycles, const Picker& pick)
    {
        std::vector<std::vector<int>> result;

        for (int cycle = 0; cycle < cycles; ++cycle)
        {
            result.emplace_back();

            for (int i = 0; i < period; ++i)
            {
                r.generation = cycle * period + i;
                result.back().push_back (pick (r));
            }
        }

        return result;
    }
}

TEST (DeckPickers, EachCycleDealsTheRecipeExactlyOnceWithOneWeightedDraw)
{
    using M = OscillatorMode;

    struct Case
    {
        const char* name;
        int period;
        Picker pick;
        std::map<int, int> fixedCounts;     // exact, per cycle
        std::map<int, double> drawnShares;  // the one drawn entry per cycle: how often each comes up
    };

    const std::vector<Case> cases {
        { "amp attack", 4, [] (auto& r) { return r.pickAmpAttack ({}, listOf (r, P::aAmpEnv)); },
          { { 0, 3 } }, { { 1, 3.0 / 8 }, { 2, 3.0 / 8 }, { 3, 1.0 / 8 }, { 4, 1.0 / 8 } } },
        { "filter attack", 4, [] (auto& r) { return r.pickFilterAttack ({}, listOf (r, P::aFilEnv)); },
          { { 0, 3 } }, { { 1, 1.0 / 3 }, { 2, 1.0 / 3 }, { 3, 1.0 / 3 } } },
        { "mod attack", 4, [] (auto& r) { return r.pickModAttack ({}, listOf (r, P::aModEnv)); },
          { { 0, 3 } }, { { 1, 3.0 / 5 }, { 2, 1.0 / 5 }, { 3, 1.0 / 5 } } },
        { "distortion", 5, [] (auto& r) { return r.pickDistortion ({}, listOf (r, P::distAmt)); },
          { { 0, 4 } }, { { 1, 0.5 }, { 2, 0.5 } } },
        { "key tracking", 7, [] (auto& r) { return r.pickKeyTracking ({}, listOf (r, P::key)); },
          { { 0, 6 } }, { { 1, 1.0 / 3 }, { 2, 1.0 / 3 }, { 3, 1.0 / 3 } } },
        { "delay time", 12, [] (auto& r) { return r.pickDelayTime ({}); },
          { { 0, 1 }, { 1, 1 }, { 2, 3 }, { 3, 3 }, { 4, 3 }, { 5, 1 } }, {} },
        { "delay spread", 7, [] (auto& r) { return r.pickDelaySpread ({}); },
          { { 0, 3 }, { 1, 3 }, { 2, 1 } }, {} },
        { "resonance", 10, [] (auto& r) { return r.pickResonance ({}); },
          { { 0, 5 }, { 1, 2 }, { 2, 2 }, { 3, 1 } }, {} },
        { "chorus mix", 4, [] (auto& r) { return r.pickChorusMix ({}, M::simple); },
          { { 0, 3 }, { 1, 1 } }, {} },
        { "phaser mix", 5, [] (auto& r) { return r.pickPhaserMix ({}, listOf (r, P::phaserMix), M::simple); },
          { { 0, 4 } }, { { 1, 0.5 }, { 2, 0.5 } } },
    };

    const int cycles = 2000;

    for (const auto& c : cases)
    {
        RandomizerRig rig (true, 21);
        std::map<int, int> drawnCounts;

        for (const auto& dealt : runCycles (rig.randomizer, c.period, cycles, c.pick))
        {
            std::map<int, int> counts;

            for (int position : dealt)
                ++counts[position];

            for (const auto& [position, count] : c.fixedCounts)
            {
                ASSERT_EQ (counts[position], count) << c.name << " position " << position;
                counts.erase (position);
            }

            if (c.drawnShares.empty())
            {
                ASSERT_TRUE (counts.empty()) << c.name;
                continue;
            }

            ASSERT_EQ (counts.size(), 1u) << c.name;
            ASSERT_EQ (counts.begin()->second, 1) << c.name;
            ++drawnCounts[counts.begin()->first];
        }

        for (const auto& [position, share] : c.drawnShares)
            EXPECT_NEAR (drawnCounts[position] / (double) cycles, share, 0.04) << c.name << " position " << position;

        EXPECT_EQ (drawnCounts.size(), c.drawnShares.size()) << c.name;
    }
}

TEST (DeckPickers, ModDecayDealsItsDeckOnlyForAPitchEnvelope)
{
    RandomizerRig rig;
    auto& r = rig.randomizer;
    r.values[P::mEnvDest] = 4.0f;

    for (const auto& dealt : runCycles (r, 4, 300, [] (auto& rr) { return rr.pickModDecay ({}); }))
    {
        // Four of the six entries 1, 1, 2, 2, 3, 4.
        std::map<int, int> counts;

        for (int position : dealt)
            ++counts[position];

        ASSERT_LE (counts[1], 2);
        ASSERT_LE (counts[2], 2);
        ASSERT_LE (counts[3], 1);
        ASSERT_LE (counts[4], 1);
        ASSERT_EQ (counts[1] + counts[2] + counts[3] + counts[4], 4);
    }

    r.values[P::mEnvDest] = 1.0f;
    r.modDecayDeck.clear();
    std::set<int> seen;

    for (r.generation = 0; r.generation < 200; ++r.generation)
        seen.insert (r.pickModDecay ({}));

    EXPECT_EQ (seen, (std::set<int> { 1, 2, 3, 4 }));
    EXPECT_TRUE (r.modDecayDeck.empty());
}

TEST (DeckPickers, ExclusionsShortenTheDeckOrForceAFreshDraw)
{
    RandomizerRig rig;
    auto& r = rig.randomizer;

    // Without position 5 the delay deck has 11 entries; the twelfth patch repeats the last.
    r.generation = 0;
    r.pickDelayTime ({ 5 });
    ASSERT_EQ (r.delayTimeDeck.size(), 11u);
    r.generation = 11;
    EXPECT_EQ (r.pickDelayTime ({ 5 }), r.delayTimeDeck.back());

    for (const auto& dealt : runCycles (r, 12, 50, [] (auto& rr) { return rr.pickDelayTime ({ 5 }); }))
        ASSERT_EQ (std::count (dealt.begin(), dealt.end(), 5), 0);

    // With no instant attack the amp attack keeps one draw per cycle; the filter attack draws anew.
    bool filterVaries = false;

    for (const auto& dealt : runCycles (r, 4, 100, [] (auto& rr) { return rr.pickAmpAttack ({ 0 }, listOf (rr, P::aAmpEnv)); }))
    {
        ASSERT_GE (dealt[0], 1);
        ASSERT_EQ (std::set<int> (dealt.begin(), dealt.end()).size(), 1u);
    }

    for (const auto& dealt : runCycles (r, 4, 100, [] (auto& rr) { return rr.pickFilterAttack ({ 0 }, listOf (rr, P::aFilEnv)); }))
    {
        for (int position : dealt)
            ASSERT_TRUE (position >= 1 && position <= 3);

        filterVaries = filterVaries || std::set<int> (dealt.begin(), dealt.end()).size() > 1;
    }

    EXPECT_TRUE (filterVaries);
}

TEST (DeckPickers, ATameDetunedPatchDrawsChorusAndPhaserFromTheWholeRecipeEveryTime)
{
    struct Case { const char* name; int period; Picker pick; double share; };

    const Case cases[] {
        { "chorus", 4, [] (auto& r) { return r.pickChorusMix ({}, OscillatorMode::detuned); }, 1.0 / 4 },
        { "phaser", 5, [] (auto& r) { return r.pickPhaserMix ({}, listOf (r, P::phaserMix), OscillatorMode::detuned); }, 1.0 / 5 },
    };

    const int cycles = 2000;

    for (const auto& c : cases)
    {
        for (bool tame : { true, false })
        {
            RandomizerRig rig (tame, 8);
            std::vector<int> onByPhase ((size_t) c.period, 0);

            for (const auto& dealt : runCycles (rig.randomizer, c.period, cycles, c.pick))
                for (int i = 0; i < c.period; ++i)
                    onByPhase[(size_t) i] += dealt[(size_t) i] > 0 ? 1 : 0;

            // Tame: the same chance at every phase of the cycle; free: one per cycle, exactly.
            if (tame)
            {
                for (int i = 0; i < c.period; ++i)
                    EXPECT_NEAR (onByPhase[(size_t) i] / (double) cycles, c.share, 0.04) << c.name << " phase " << i;
            }
            else
            {
                EXPECT_EQ (std::accumulate (onByPhase.begin(), onByPhase.end(), 0), cycles) << c.name;
            }
        }
    }
}

TEST (DeckPickers, NothingLeftToDealGivesNoPosition)
{
    RandomizerRig rig;
    auto& r = rig.randomizer;

    for (r.generation = 0; r.generation < 12; ++r.generation)
    {
        EXPECT_EQ (r.pickDistortion ({ 0, 1, 2 }, listOf (r, P::distAmt)), -1);
        EXPECT_EQ (r.pickResonance ({ 0, 1, 2, 3 }), -1);
        EXPECT_EQ (r.pickDelaySpread ({ 0, 1, 2 }), -1);
        EXPECT_EQ (r.pickAmpAttack ({ 0, 1, 2, 3, 4, 5 }, listOf (r, P::aAmpEnv)), -1);
        EXPECT_EQ (r.pickPhaserMix ({ 0, 1, 2 }, listOf (r, P::phaserMix), OscillatorMode::detuned), -1);
    }

    r.values[P::mEnvDest] = 4.0f;

    for (r.generation = 0; r.generation < 12; ++r.generation)
    {
        const int position = r.pickModDecay ({ 0 });
        EXPECT_TRUE (position >= 1 && position <= 4) << position;
    }
}

//==============================================================================
TEST (ModePickers, Osc2SemiDrawsTheModesIntervals)
{
    using M = OscillatorMode;
    const std::vector<float> reduced { 0, 7, 12, 19, 24, 31, 36 };

    struct Case
    {
        const char* name;
        M mode;
        std::function<void (RandomizerRig&)> setup;
        bool reducedList;
        std::set<float> semitones;
        bool fixesOsc2Semi;
    };

    const std::vector<Case> cases {
        { "transposed", M::transposed, [] (auto&) {}, false, { 7, 12, 19, 24, 31, 36 }, true },
        { "transposed wide pulses avoid the octave", M::transposed,
          [] (auto& rig) { auto& v = rig.randomizer.values; v[P::osc1Wave] = v[P::osc2Wave] = 2; v[P::osc1PW] = v[P::osc2PW] = 0.5f; },
          false, { 7, 19, 24, 31, 36 }, true },
        { "transposed narrow pulses", M::transposed,
          [] (auto& rig) { auto& v = rig.randomizer.values; v[P::osc1Wave] = v[P::osc2Wave] = 2; v[P::osc1PW] = 0.25f; },
          false, { 7, 12, 19, 24, 31, 36 }, true },
        { "transposed with unison allowed", M::transposed, [] (auto& rig) { rig.randomizer.excludedRules.add ("s014opt1"); },
          false, { 0, 7, 12, 19, 24, 31, 36 }, true },
        { "fm", M::fm, [] (auto&) {}, false, { 0, 7, 12, 16, 19, 22, 24, 26, 28, 31, 36 }, true },
        { "sync", M::sync, [] (auto&) {}, false, { 9, 14, 15, 16, 17, 18, 22, 26, 27, 28, 29, 30, 33 }, false },
        { "ring", M::ring, [] (auto&) {}, false, { 5, 9, 14, 16, 17, 22, 26, 28, 29, 30 }, true },
        { "sync on a lesson's reduced list falls to the top", M::sync, [] (auto&) {}, true, { 36 }, false },
    };

    for (const auto& c : cases)
    {
        RandomizerRig rig;
        rig.resetPatch();
        c.setup (rig);
        auto& r = rig.randomizer;
        const auto list = c.reducedList ? reduced : listOf (r, P::osc2Semi);
        std::set<float> seen;

        for (int i = 0; i < 600; ++i)
        {
            const int position = r.pickOsc2Semi (list, c.mode);
            ASSERT_LE (position, (int) list.size()) << c.name;
            seen.insert (list[(size_t) std::min (position, (int) list.size() - 1)]);
        }

        EXPECT_EQ (seen, c.semitones) << c.name;
        EXPECT_EQ (r.isFixed (P::osc2Semi), c.fixesOsc2Semi) << c.name;
    }

    RandomizerRig rig;
    EXPECT_EQ (rig.randomizer.pickOsc2Semi (reduced, M::sync), 7);   // the list size; the caller clamps
}

TEST (ModePickers, OscMixFollowsTheMode)
{
    using M = OscillatorMode;

    struct Case
    {
        const char* name;
        bool tame;
        M mode;
        float osc2Wave;
        std::vector<int> excluded;
        std::set<int> positions;
    };

    const Case cases[] {
        { "detuned",              true,  M::detuned,    1, {},     { 2 } },
        { "fm",                   true,  M::fm,         1, {},     { 0 } },
        { "simple",               false, M::simple,     1, {},     { 0 } },
        { "sync",                 true,  M::sync,       1, {},     { 4 } },
        { "ring",                 false, M::ring,       1, {},     { 4 } },
        { "transposed",           true,  M::transposed, 1, {},     { 1, 2 } },
        { "transposed triangle",  true,  M::transposed, 4, {},     { 2, 3 } },
        { "transposed free",      false, M::transposed, 4, {},     { 1, 2, 3 } },
        { "one excluded",         true,  M::transposed, 1, { 1 },  { 2 } },
        { "both excluded",        true,  M::transposed, 1, { 1, 2 }, { 0 } },
    };

    for (const auto& c : cases)
    {
        RandomizerRig rig (c.tame);
        rig.resetPatch();
        auto& r = rig.randomizer;
        r.values[P::osc2Wave] = c.osc2Wave;
        r.excludedPositions[P::oscMix] = c.excluded;
        std::set<int> seen;

        for (int i = 0; i < 200; ++i)
            seen.insert (r.pickOscMix (c.mode));

        EXPECT_EQ (seen, c.positions) << c.name;
    }
}

TEST (ModePickers, Osc2PulseWidthFollowsOscillatorOneWhereTheModeTiesThem)
{
    using M = OscillatorMode;

    struct Case { M mode; float osc1PW; int general; int expected; };

    const Case cases[] {
        { M::transposed, 0.25f, 0, 1 },
        { M::detuned,    0.12f, 2, 0 },
        { M::detuned,    0.3f,  2, 0 },    // not a detent: the first position
        { M::sync,       0.12f, 0, 2 },
        { M::ring,       0.12f, 0, 2 },
        { M::fm,         0.12f, 1, 1 },
        { M::simple,     0.5f,  0, 0 },
    };

    for (const auto& c : cases)
    {
        RandomizerRig rig;
        rig.resetPatch();
        rig.randomizer.values[P::osc1PW] = c.osc1PW;
        EXPECT_EQ (rig.randomizer.pickOsc2PW (listOf (rig.randomizer, P::osc2PW), c.general, c.mode), c.expected)
            << oscillatorModeName (c.mode) << " " << c.osc1PW;
    }
}
