#include "RandomizerRig.h"

#include <gtest/gtest.h>

namespace
{
    using M = OscillatorMode;

    void runFamily4 (const std::vector<RuleCase>& cases)
    {
        for (const auto& c : cases)
            c.run (&PatchRandomizer::applyRuleSet4);
    }
}

TEST (RuleSet4, ControllerAndFilterFloorEdgeCases)
{
    runFamily4 ({
        { "a stored wheel amount of 0.26 counts as below 0.26", true, M::simple,
          { { P::mwDest, 3 }, { P::res, 0.4f }, { P::mwAmt, 0.26f }, { P::fEnvAmt, 0.5f } }, { P::mwAmt }, { { 0.5f } } },
        { "0.27 does not", true, M::simple, { { P::mwDest, 3 }, { P::res, 0.4f }, { P::mwAmt, 0.27f }, { P::fEnvAmt, 0.5f } },
          { P::mwAmt }, { { none } } },
        { "a stored envelope depth of 0.1 refuses the wheel on the cutoff; without an LFO it goes to resonance", true, M::simple,
          { { P::mwDest, 2 }, { P::fEnvAmt, 0.1f }, { P::mwAmt, 0.25f } }, { P::mwDest }, { { 3 } } },
        { "with an LFO running, to its depth", true, M::simple,
          { { P::mwDest, 2 }, { P::fEnvAmt, 0.1f }, { P::lfoDest, 2 }, { P::lfoRate, 3 }, { P::lfoAmt, 0.3f }, { P::mwAmt, 0.25f } },
          { P::mwDest }, { { 4 } } },
        { "free: resonance with nothing moving the cutoff goes to the cutoff", false, M::simple,
          { { P::mwDest, 3 }, { P::lfoDest, 2 }, { P::mwAmt, 0.25f }, { P::cutoff, 0.5f } }, { P::mwDest }, { { 2 } } },
        { "an LFO on the cutoff lets it stay", false, M::simple, { { P::mwDest, 3 }, { P::lfoDest, 9 }, { P::mwAmt, 0.25f } },
          { P::mwDest }, { { none } } },
        { "velocity and LFO on the cutoff: velocity goes, once", true, M::simple,
          { { P::velDest, 3 }, { P::lfoDest, 9 }, { P::fEnvAmt, 0.5f }, { P::velAmt, 0.27f } }, { P::velDest }, { { 1 } }, {}, {},
          [] (auto& rig) { EXPECT_EQ (recordsTargeting (rig.randomizer, P::velDest).size(), 1u); } },
        { "velocity on the cutoff under a pitch sweep of oscillator 2 goes off", true, M::simple,
          { { P::velDest, 3 }, { P::mEnvDest, 3 }, { P::velAmt, 0.27f } }, { P::velDest }, { { 1 } } },
        { "or to volume with r047opt1 excluded", true, M::simple, { { P::velDest, 3 }, { P::mEnvDest, 3 }, { P::velAmt, 0.27f } },
          { P::velDest }, { { 2 } }, { "r047opt1" } },
        { "velocity and wheel on the cutoff: either goes", true, M::simple,
          { { P::velDest, 3 }, { P::mwDest, 2 }, { P::cutoff, 0.5f }, { P::velAmt, 0.27f }, { P::mwAmt, 0.25f } }, { P::velDest, P::mwDest },
          { { 1, none }, { none, 1 } } },
        { "with r071opt1 excluded the wheel goes", true, M::simple,
          { { P::velDest, 3 }, { P::mwDest, 2 }, { P::cutoff, 0.5f }, { P::velAmt, 0.27f }, { P::mwAmt, 0.25f } }, { P::velDest, P::mwDest },
          { { none, 1 } }, { "r071opt1" } },
        { "a routed wheel without an amount gets one", false, M::simple, { { P::mwDest, 4 }, { P::lfoDest, 2 }, { P::lfoAmt, 0 } }, { P::mwAmt },
          { { 0.25f }, { 0.5f }, { 0.75f }, { 1 } } },
        { "velocity on volume needs a strong amount", true, M::simple, { { P::velDest, 2 }, { P::velAmt, 0.5f } }, { P::velAmt },
          { { 0.7f }, { 1 } } },
        { "r048: a stored cutoff of exactly 0.65 is open enough", true, M::simple, { { P::cutoff, 0.65f } }, { P::cutoff }, { { none } } },
        { "0.649 is raised to 0.67", true, M::simple, { { P::cutoff, 0.649f } }, { P::cutoff }, { { 0.67f } } },
        { "r048 excluded: raised to 0.5 below 0.49", true, M::simple, { { P::cutoff, 0.38f } }, { P::cutoff }, { { 0.5f } }, { "r048" } },
        { "free: 0.55 is open enough", false, M::simple, { { P::cutoff, 0.55f } }, { P::cutoff }, { { none } } },
        { "free: band pass below 0.49 goes to 0.50", false, M::simple, { { P::cutoff, 0.38f }, { P::filterType, 4 } }, { P::cutoff },
          { { 0.5f } } },
        { "r048alt excluded: a low pass is never raised", true, M::simple, { { P::cutoff, 0.25f } }, { P::cutoff }, { { none } }, { "r048alt" } },
        { "a band pass still is", true, M::simple, { { P::cutoff, 0.25f }, { P::filterType, 4 } }, { P::cutoff }, { { 0.58f } }, { "r048alt" } },
        { "r048band excluded: a band pass is not", true, M::simple, { { P::cutoff, 0.25f }, { P::filterType, 4 } }, { P::cutoff },
          { { none } }, { "r048band" } },
        { "the wheel on the slowest LFO rate has no headroom and is switched off", true, M::simple,
          { { P::mwDest, 5 }, { P::lfoDest, 2 }, { P::lfoRate, 0 }, { P::mwAmt, 0.5f } }, { P::mwAmt, P::mwDest }, { { 0, 1 } } },
        { "the wheel on the cutoff keeps within its headroom", true, M::simple, { { P::mwDest, 2 }, { P::cutoff, 0.7f }, { P::mwAmt, 0.5f } },
          { P::mwAmt, P::mwDest }, { { 0.25f, none } } },
        { "velocity on the filter envelope keeps within the cutoff plus envelope", false, M::simple,
          { { P::velDest, 4 }, { P::cutoff, 0.5f }, { P::fEnvAmt, 0.25f }, { P::velAmt, 1 } }, { P::velAmt, P::velDest }, { { 0.2f, none } },
          {}, [] (auto& rig) { rig.panel.setFixedValues (P::velAmt, { 0, 0.2f, 0.5f, 1 }); } },
        { "the wheel on a pan LFO's depth must be able to lift it; no value does, so the smallest", false, M::simple,
          { { P::mwDest, 4 }, { P::lfoDest, 10 }, { P::lfoAmt, 0.2f }, { P::mwAmt, 0.1f } }, { P::mwAmt }, { { 0.1f } }, {},
          [] (auto& rig) { rig.panel.setFixedValues (P::mwAmt, { 0, 0.1f, 0.2f }); } },
        { "on the standard list the first that lifts it", false, M::simple,
          { { P::mwDest, 4 }, { P::lfoDest, 8 }, { P::lfoAmt, 0.2f }, { P::mwAmt, 0.25f } }, { P::mwAmt }, { { 0.5f } } },
    });
}

TEST (RuleSet4, VoicePortamentoAndEffectEdgeCases)
{
    runFamily4 ({
        { "a transposed triangle an octave up is mixed louder", true, M::transposed,
          { { P::osc2Wave, 4 }, { P::osc2Semi, 0 }, { P::oscMix, 0.5f } }, { P::oscMix }, { { 0.7f } } },
        { "a stored 0.69 counts as below 0.69", true, M::transposed, { { P::osc2Wave, 4 }, { P::osc2Semi, 12 }, { P::oscMix, 0.69f } },
          { P::oscMix }, { { 0.7f } } },
        { "a fifth mixed at 0.2 gets 0.5", true, M::transposed, { { P::osc2Semi, 7 }, { P::oscMix, 0.2f } }, { P::oscMix }, { { 0.5f } } },
        { "a stored 0.31 does not count as below 0.31; the closed-filter step then fires", true, M::transposed,
          { { P::osc2Semi, 7 }, { P::oscMix, 0.31f }, { P::filterType, 3 }, { P::cutoff, 0.5f } }, { P::oscMix }, { { 0.5f } }, {}, {},
          [] (auto& rig) { EXPECT_EQ (recordsTargeting (rig.randomizer, P::oscMix).front()->conditions[1].text, "<= 0.5"); } },
        { "legato on a short note becomes mono", false, M::simple,
          { { P::mono, 0 }, { P::legato, 1 }, { P::sAmpEnv, 0 }, { P::dAmpEnv, 650 } }, { P::legato, P::mono }, { { 0, 1 } } },
        { "not on a decay of 651", false, M::simple, { { P::mono, 0 }, { P::legato, 1 }, { P::sAmpEnv, 0 }, { P::dAmpEnv, 651 } },
          { P::legato, P::mono }, { { none, none } } },
        { "a glide of 0.01 is not tested", false, M::simple, { { P::porta, 0.01f }, { P::poly, 1 }, { P::voiceCount, 4 } }, { P::porta },
          { { none } } },
        { "poly voices do not glide, and the other glide rules wait", true, M::simple,
          { { P::porta, 100 }, { P::poly, 1 }, { P::mono, 0 }, { P::voiceCount, 4 }, { P::aAmpEnv, 1000 } }, { P::porta }, { { 0 } }, {}, {},
          [] (auto& rig) { EXPECT_FALSE (rig.randomizer.portaMatchedToAttack); } },
        { "free: an LFO on pitch keeps the glide", false, M::simple, { { P::porta, 100 }, { P::lfoDest, 2 } }, { P::porta }, { { none } } },
        { "a mod envelope on pitch does not", false, M::simple, { { P::porta, 100 }, { P::mEnvDest, 4 } }, { P::porta }, { { 0 } } },
        { "a slow attack sets the glide, to the first step when none is as long, for the whole generation", false, M::simple,
          { { P::porta, 50 }, { P::aAmpEnv, 500 }, { P::sAmpEnv, 0 }, { P::dAmpEnv, 250 } }, { P::porta }, { { 0 } }, {}, {},
          [] (auto& rig)
          {
              EXPECT_TRUE (rig.randomizer.portaMatchedToAttack);
              EXPECT_EQ (recordsTargeting (rig.randomizer, P::porta).size(), 1u);
          } },
        { "a glide longer than half a sustainless note is shortened", false, M::simple,
          { { P::porta, 300 }, { P::sAmpEnv, 0 }, { P::dAmpEnv, 250 } }, { P::porta }, { { 70 } } },
        { "poly with one voice gets more", false, M::simple, { { P::poly, 1 }, { P::mono, 0 } }, { P::voiceCount },
          { { 2 }, { 3 }, { 4 }, { 5 }, { 6 } } },
        { "from the lesson's deck when it has one", false, M::simple, { { P::poly, 1 }, { P::mono, 0 } }, { P::voiceCount }, { { 4 } }, {},
          [] (auto& rig) { rig.randomizer.valueDecks[P::voiceCount] = { 4 }; } },
        { "mono plays one voice", false, M::simple, { { P::voiceCount, 3 } }, { P::voiceCount }, { { 1 } } },
        { "r023: a long release loses the delay", true, M::simple, { { P::delayMix, 0.3f }, { P::rAmpEnv, 1890 } }, { P::delayMix, P::rAmpEnv },
          { { 0, none } } },
        { "or shortens with r023opt1 excluded", true, M::simple, { { P::delayMix, 0.3f }, { P::rAmpEnv, 1890 } }, { P::delayMix, P::rAmpEnv },
          { { none, 15 }, { none, 200 }, { none, 650 } }, { "r023opt1" } },
        { "nothing with r023 excluded", true, M::simple, { { P::delayMix, 0.3f }, { P::rAmpEnv, 1890 } }, { P::delayMix, P::rAmpEnv },
          { { none, none } }, { "r023" } },
        { "a release of 650.7 counts as 650 for a slow delay", true, M::simple,
          { { P::delayMix, 0.5f }, { P::delayTime, 4 }, { P::rAmpEnv, 650.7f } }, { P::delayTime }, { { 1 }, { 2 }, { 3 } } },
        { "r028: a long release loses the reverb", true, M::simple, { { P::reverbMix, 0.31f }, { P::rAmpEnv, 1890 } }, { P::reverbMix, P::rAmpEnv },
          { { 0, none } } },
        { "with r028opt1 excluded the release is shortened, and at 650 the room is filled in", true, M::simple,
          { { P::reverbMix, 0.17f }, { P::reverbSize, 0 }, { P::rAmpEnv, 1890 } }, { P::rAmpEnv, P::reverbMix, P::reverbSize },
          { { 15, none, none }, { 200, none, none }, { 650, 0.31f, 0.5f }, { 650, 0.31f, 0.7f }, { 650, 0.31f, 0.85f }, { 650, 0.31f, 1 },
            { 650, 0.5f, 0.5f }, { 650, 0.5f, 0.7f }, { 650, 0.5f, 0.85f }, { 650, 0.5f, 1 } },
          { "r028opt1" }, {}, {}, 600 },
        { "r062: a wet reverb is capped", true, M::simple, { { P::reverbMix, 0.75f } }, { P::reverbMix }, { { 0.17f }, { 0.31f }, { 0.5f } } },
        { "not with r062 excluded", true, M::simple, { { P::reverbMix, 0.75f } }, { P::reverbMix }, { { none } }, { "r062" } },
        { "delay under reverb: a small room, short, audible echoes", true, M::simple,
          { { P::reverbMix, 0.17f }, { P::reverbSize, 1 }, { P::delayMix, 0.13f }, { P::delayTime, 5 }, { P::delayFeed, 0.2f } },
          { P::reverbSize, P::delayMix, P::delayFeed }, { { 0, 0.3f, 0.5f }, { 0, 0.3f, 0.75f }, { 0, 0.5f, 0.5f }, { 0, 0.5f, 0.75f },
            { 0.5f, 0.3f, 0.5f }, { 0.5f, 0.3f, 0.75f }, { 0.5f, 0.5f, 0.5f }, { 0.5f, 0.5f, 0.75f },
            { 0.7f, 0.3f, 0.5f }, { 0.7f, 0.3f, 0.75f }, { 0.7f, 0.5f, 0.5f }, { 0.7f, 0.5f, 0.75f } }, {}, {}, {}, 400 },
        { "a full sync phaser on short notes goes to 0.5, then off", true, M::sync,
          { { P::phaserMix, 1 }, { P::dAmpEnv, 250 } }, { P::phaserMix }, { { 0 } }, {}, {},
          [] (auto& rig)
          {
              const auto records = recordsTargeting (rig.randomizer, P::phaserMix);
              ASSERT_EQ (records.size(), 2u);
              EXPECT_EQ (records[0]->targets[0].text, "0.5");
          } },
        { "a half phaser on short notes elsewhere goes full, with more feedback", false, M::simple,
          { { P::phaserMix, 0.5f }, { P::dAmpEnv, 250 }, { P::phaserFeed, 0 } }, { P::phaserMix, P::phaserFeed }, { { 1, 0.8f }, { 1, 0.95f } } },
        { "no phaser with a filter envelope", true, M::simple, { { P::phaserMix, 1 }, { P::fEnvAmt, 0.5f } }, { P::phaserMix }, { { 0 } } },
        { "without a phaser a one-cent detune is left alone", true, M::detuned, { { P::osc1Fine, 1 } }, { P::osc1Fine, P::osc2Fine },
          { { none, none } } },
        { "under one it is widened", true, M::detuned, { { P::osc1Fine, 1 }, { P::phaserMix, 0.3f } }, { P::osc1Fine, P::osc2Fine },
          { { 3, -3 } } },
    });
}

TEST (RuleSet4, ModWheelDestinations)
{
    struct Case { bool tame; std::vector<std::pair<int, float>> settings; int destination; bool allowed; };

    const Case cases[] {
        { true,  { { P::fEnvAmt, 0.1f } }, 2, false },   // 0.1 stored counts as above 0.1
        { false, { { P::fEnvAmt, 0.5f } }, 2, true },
        { true,  { { P::fEnvAmt, 0.05f } }, 3, false },
        { true,  { { P::fEnvAmt, 0.05f }, { P::lfoDest, 9 } }, 3, true },
        { true,  { { P::lfoDest, 1 } }, 4, false },
        { true,  { { P::lfoDest, 2 }, { P::lfoRate, 5 } }, 5, false },
        { true,  { { P::lfoDest, 2 }, { P::lfoRate, 4 } }, 5, true },
        { true,  {}, 1, true },
    };

    for (const auto& c : cases)
    {
        RandomizerRig rig (c.tame);
        rig.resetPatch();

        for (const auto& [p, v] : c.settings)
            rig.randomizer.values[(size_t) p] = v;

        EXPECT_EQ (rig.randomizer.isModWheelDestAllowed (c.destination), c.allowed) << c.destination;
    }
}
