#include "RandomizerRig.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

TEST (PatchRandomizerState, FreshRandomizersHoldTheirSmallDecks)
{
    for (bool tame : { true, false })
    {
        RandomizerRig rig (tame, 3);
        auto& r = rig.randomizer;

        EXPECT_EQ (sorted (r.noiseDeck), tame ? (std::vector<int> { -1, 0, 0 }) : (std::vector<int> { -1, 0, 0, 0, 0, 0 }));
        EXPECT_EQ (sorted (r.subVolDeck), (std::vector<int> { -1, -1, 0, 0, 0, 0 }));
        EXPECT_EQ (sorted (r.voiceModeDeck), (std::vector<int> { 0, 0, 1, 2, 2 }));
        EXPECT_EQ (sorted (r.lfoVoiceModeDeck), (std::vector<int> { 0, 1, 1 }));
        EXPECT_EQ (sorted (r.unisonDeck), (std::vector<int> { 0, 0, 0, 1 }));
        EXPECT_EQ (r.osc2WaveTransposedDeck, (std::vector<int> { 0, 0, 0, 0, 1 }));   // in order, not shuffled
        EXPECT_TRUE (r.oscModeDeck.empty());
        EXPECT_TRUE (r.reverbDeck.empty());
        EXPECT_EQ (r.generation, -1);
        EXPECT_EQ (r.guaranteedEffect, -1);
        EXPECT_EQ (r.tame, tame);
    }
}

TEST (PatchRandomizerState, TheFirstPatchIsGenerationZero)
{
    RandomizerRig rig;
    rig.randomizer.generate();
    EXPECT_EQ (rig.randomizer.generation, 0);
    rig.randomizer.generate();
    EXPECT_EQ (rig.randomizer.generation, 1);
    EXPECT_TRUE (rig.randomizer.getRuleLog().empty());
}

namespace
{
    std::vector<PatchValues> patches (std::uint32_t seed, bool tame, int count)
    {
        RandomizerRig rig (tame, seed);
        std::vector<PatchValues> result;

        for (int i = 0; i < count; ++i)
            result.push_back (rig.randomizer.generate());

        return result;
    }
}

TEST (PatchRandomizerState, EqualSeedsGiveIdenticalPatchSequencesAndDifferentSeedsDiffer)
{
    for (bool tame : { true, false })
    {
        EXPECT_EQ (patches (1234, tame, 300), patches (1234, tame, 300));
        EXPECT_NE (patches (1234, tame, 300), patches (1235, tame, 300));
    }
}

TEST (PatchRandomizerState, RandomizersSeededByTheSystemDrawIndependentSequences)
{
    HeadlessRandomizerPanel panel (5);
    PatchRandomizer first (panel, true), second (panel, true);
    bool differ = false;

    for (int i = 0; i < 50 && ! differ; ++i)
    {
        const auto a = first.generate();
        differ = a != second.generate();
    }

    EXPECT_TRUE (differ);
}

//==============================================================================
TEST (OscModeDeck, HoldsModesOfTheUsableOscillatorControls)
{
    using M = OscillatorMode;

    struct Case
    {
        const char* name;
        bool tame;
        std::vector<int> lockedControls;
        std::map<int, int> expected;   // mode -> copies
    };

    const Case cases[] {
        { "tame, all usable", true,  {}, { { (int) M::detuned, 2 }, { (int) M::transposed, 3 }, { (int) M::fm, 1 },
                                           { (int) M::sync, 1 }, { (int) M::ring, 1 }, { (int) M::simple, 3 } } },
        { "free, all usable", false, {}, { { (int) M::detuned, 2 }, { (int) M::transposed, 3 }, { (int) M::fm, 2 },
                                           { (int) M::sync, 2 }, { (int) M::ring, 1 }, { (int) M::simple, 3 } } },
        { "all five locked",  true,  { P::osc1Fine, P::osc2Semi, P::fm, P::sync, P::ring }, { { (int) M::simple, 3 } } },
        { "no ring, no fm",   false, { P::fm, P::ring }, { { (int) M::detuned, 2 }, { (int) M::transposed, 3 },
                                                           { (int) M::sync, 2 }, { (int) M::simple, 3 } } },
    };

    for (const auto& c : cases)
    {
        RandomizerRig rig (c.tame);

        for (int p : c.lockedControls)
            rig.panel.state (p).lockState = 1;

        rig.randomizer.buildOscModeDeck();
        std::map<int, int> counts;

        for (int mode : rig.randomizer.oscModeDeck)
            ++counts[mode];

        EXPECT_EQ (counts, c.expected) << c.name;
    }
}

TEST (OscModeDeck, ADisabledSectionCountsAsUnusableAndAFilledDeckStaysAsItIs)
{
    RandomizerRig rig (true);
    rig.panel.state (P::fm).parentEnabled = false;     // visible and free, but its section is disabled
    rig.panel.state (P::ring).visible = false;
    rig.randomizer.buildOscModeDeck();

    const auto deck = rig.randomizer.oscModeDeck;
    EXPECT_EQ (deck.size(), 9u);
    EXPECT_EQ (std::count (deck.begin(), deck.end(), (int) OscillatorMode::fm), 0);
    EXPECT_EQ (std::count (deck.begin(), deck.end(), (int) OscillatorMode::ring), 0);

    rig.panel.state (P::fm).parentEnabled = true;
    rig.randomizer.buildOscModeDeck();
    EXPECT_EQ (rig.randomizer.oscModeDeck, deck);
}

TEST (OscModeDeck, EveryPatchOfALessonWithoutOscillatorControlsIsSimple)
{
    RandomizerRig rig (true);
    rig.randomizer.ruleFamilies.clear();   // the draw alone: a pulse-width LFO rule may set osc2Wave

    for (int p : { P::osc1Fine, P::osc2Semi, P::fm, P::sync, P::ring })
        rig.panel.state (p).lockState = 2;

    rig.randomizer.buildOscModeDeck();

    // SIMPLE mixes oscillator 1 alone and leaves oscillator 2's wave at its start value.
    std::set<float> osc1Waves;

    for (int i = 0; i < 40; ++i)
    {
        const auto& v = rig.randomizer.generate();
        EXPECT_EQ (v[P::oscMix], 0.0f);
        EXPECT_EQ (v[P::osc2Wave], 1.0f);
        osc1Waves.insert (v[P::osc1Wave]);
    }

    EXPECT_EQ (osc1Waves, (std::set<float> { 1.0f, 2.0f }));
}
