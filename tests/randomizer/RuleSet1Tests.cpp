#include "RandomizerRig.h"

#include <gtest/gtest.h>

namespace
{
    using M = OscillatorMode;

    bool anyCondition (const PatchRandomizer& r, int param, const char* text)
    {
        for (const auto& record : r.getRuleLog())
            for (const auto& c : record.conditions)
                if (c.parameterIndex == param && c.text == text)
                    return true;

        return false;
    }

    void runFamily1 (const std::vector<RuleCase>& cases)
    {
        for (const auto& c : cases)
            c.run (&PatchRandomizer::applyRuleSet1);
    }
}

TEST (RuleSet1, ModulationUnisonAndDistortionEdgeCases)
{
    runFamily1 ({
        { "free FM excuses an LFO on oscillator 2's pitch", false, M::fm, { { P::lfoDest, 4 } }, { P::lfoDest }, { { none } } },
        { "tame FM does not", true, M::fm, { { P::lfoDest, 4 } }, { P::lfoDest }, { { 1 } } },
        { "SYNC keeps it, and the pulse-width rule does not apply", true, M::sync, { { P::lfoDest, 4 } }, { P::lfoDest }, { { none } } },
        { "tame DETUNED pulse-width LFO goes off", true, M::detuned, { { P::lfoDest, 5 } }, { P::lfoDest }, { { 1 } } },
        { "or to volume, cutoff or pan with r013opt1 excluded", true, M::detuned, { { P::lfoDest, 5 } }, { P::lfoDest },
          { { 8 }, { 9 }, { 10 } }, { "r013opt1" } },
        { "a short sustainless note loses its LFO", true, M::simple,
          { { P::sAmpEnv, 0 }, { P::dAmpEnv, 650 }, { P::lfoDest, 8 } }, { P::lfoDest, P::sAmpEnv }, { { 1, none } } },
        { "or gets full sustain with r060opt1 excluded", true, M::simple,
          { { P::sAmpEnv, 0 }, { P::dAmpEnv, 650 }, { P::lfoDest, 8 } }, { P::lfoDest, P::sAmpEnv }, { { none, 1 } }, { "r060opt1" } },
        { "a redrawn FM envelope that lands on oscillator 2's pitch is redrawn again in the same call", true, M::detuned,
          { { P::mEnvDest, 5 } }, { P::mEnvDest }, { { 3 } }, {},
          [] (auto& rig) { rig.randomizer.valueDecks[P::mEnvDest] = { 3 }; },
          [] (auto& rig) { EXPECT_EQ (recordsTargeting (rig.randomizer, P::mEnvDest).size(), 2u); } },
        { "r015 lifts the weakest FM amount", true, M::fm, { { P::fm, 280 } }, { P::fm }, { { 560 }, { 850 }, { 1275 }, { 1700 } } },
        { "not when r015 is excluded", true, M::fm, { { P::fm, 280 } }, { P::fm }, { { none } }, { "r015" } },
        { "a pulse-width LFO that distortion switches off leaves chorus, phaser and unison alone", true, M::simple,
          { { P::lfoDest, 5 }, { P::distAmt, 10 }, { P::chorusMix, 0.5f }, { P::phaserMix, 0.5f }, { P::unisonOn, 1 } },
          { P::lfoDest, P::distAmt, P::chorusMix, P::phaserMix, P::unisonOn }, { { 1, none, none, none, none }, { none, 0, 0, 0, 0 } }, {}, {},
          [] (auto& rig)
          {
              // With the LFO off, the pulse-width repair does not apply.
              if (rig.randomizer.getRuleTarget (P::lfoDest) == 1.0f)
              {
                  EXPECT_FALSE (anyCondition (rig.randomizer, P::lfoDest, "== PW"));
              }
          } },
        { "tame DETUNED distortion is switched off before it shapes the patch", true, M::detuned, { { P::distAmt, 0.95f } },
          { P::distAmt, P::osc1Wave }, { { 0, none } } },
        { "TRANSPOSED keeps it and it shapes the patch", true, M::transposed, { { P::distAmt, 0.95f } },
          { P::distAmt, P::osc1Wave }, { { none, 2 } } },
        { "heavy distortion on high pass draws low or band pass, and the resonance follows the drawn type", false, M::simple,
          { { P::distAmt, 10 }, { P::filterType, 3 }, { P::fEnvAmt, 0.5f } }, { P::filterType, P::res },
          { { 1, 0.732f }, { 4, 0.732f }, { 4, 0.428f } } },
        { "tame heavy distortion: pulse waves of a quarter width, one voice, no sub, instant full sustain", true, M::simple,
          { { P::distAmt, 50 }, { P::poly, 1 }, { P::mono, 0 }, { P::osc2PW, 0.25f }, { P::key, 0.5f }, { P::aFilEnv, 75 },
            { P::subVol, -8 }, { P::aAmpEnv, 150 }, { P::sAmpEnv, 0.2f }, { P::lfoDest, 8 }, { P::lfoAmt, 0.3f } },
          { P::osc1Wave, P::osc1PW, P::osc2PW, P::key, P::poly, P::aFilEnv, P::subVol, P::aAmpEnv, P::sAmpEnv, P::lfoAmt },
          { { 2, 0.25f, none, 0, 0, 0, -82, 0, 1, 1 } }, {}, {},
          [] (auto& rig)
          {
              auto& r = rig.randomizer;
              EXPECT_NE (r.getRuleTarget (P::mono) == 1.0f, r.getRuleTarget (P::legato) == 1.0f);   // poly gives way to one of them
          } },
        { "a pan LFO under chorus: the LFO or the chorus goes; unison is then tested against what is left", true, M::simple,
          { { P::lfoDest, 10 }, { P::chorusMix, 0.5f }, { P::unisonOn, 1 } }, { P::lfoDest, P::chorusMix, P::unisonOn },
          { { 1, none, none }, { 1, 0, none }, { none, 0, 0 } }, {}, {},
          [] (auto& rig)
          {
              // When the chorus rule switched the LFO off, the unison rule records nothing.
              const auto& log = rig.randomizer.getRuleLog();

              if (! log.empty() && log.front().targets.front().parameterIndex == P::lfoDest)
              {
                  EXPECT_EQ (log.size(), 1u);
              }
          } },
        { "an LFO needs depth unless the wheel gives it", false, M::simple, { { P::lfoAmt, 0 } }, { P::lfoAmt }, { { 0.3f } } },
        { "the wheel gives it", false, M::simple, { { P::lfoAmt, 0 }, { P::mwDest, 4 } }, { P::lfoAmt }, { { none } } },
    });
}

TEST (RuleSet1, PulseWidthLfoOptionMatrix)
{
    const std::vector<std::pair<int, float>> allOn { { P::lfoDest, 5 }, { P::distAmt, 10 }, { P::chorusMix, 0.5f },
                                                     { P::phaserMix, 0.5f }, { P::unisonOn, 1 } };
    const std::vector<int> watched { P::lfoDest, P::distAmt, P::chorusMix, P::phaserMix, P::unisonOn };

    runFamily1 ({
        { "distortion: either goes", true, M::simple, { { P::lfoDest, 5 }, { P::distAmt, 10 } }, { P::lfoDest, P::distAmt },
          { { 1, none }, { none, 0 } } },
        { "distortion with r019opt4 excluded always goes", true, M::simple, { { P::lfoDest, 5 }, { P::distAmt, 10 } },
          { P::lfoDest, P::distAmt }, { { none, 0 } }, { "r019opt4" } },
        { "chorus with r019opt6 excluded always goes", true, M::simple, { { P::lfoDest, 5 }, { P::chorusMix, 0.5f } },
          { P::lfoDest, P::chorusMix }, { { none, 0 } }, { "r019opt6" } },
        { "phaser with r019opt8 excluded always goes", true, M::simple, { { P::lfoDest, 5 }, { P::phaserMix, 1 } },
          { P::lfoDest, P::phaserMix }, { { none, 0 } }, { "r019opt8" } },
        { "chorus without the option: either goes", true, M::simple, { { P::lfoDest, 5 }, { P::chorusMix, 0.5f } },
          { P::lfoDest, P::chorusMix }, { { 1, none }, { none, 0 } } },
        { "unison: either goes", true, M::simple, { { P::lfoDest, 5 }, { P::unisonOn, 1 } }, { P::lfoDest, P::unisonOn },
          { { 1, none }, { none, 0 } } },
        { "unison with r019opt1 excluded: the LFO goes", true, M::simple, { { P::lfoDest, 5 }, { P::unisonOn, 1 } },
          { P::lfoDest, P::unisonOn }, { { 1, none } }, { "r019opt1" } },
        { "unison with r019opt1 and r019opt2 excluded: unison goes", true, M::simple, { { P::lfoDest, 5 }, { P::unisonOn, 1 } },
          { P::lfoDest, P::unisonOn }, { { none, 0 } }, { "r019opt1", "r019opt2" } },
        { "unison with only r019opt2 excluded: either goes", true, M::simple, { { P::lfoDest, 5 }, { P::unisonOn, 1 } },
          { P::lfoDest, P::unisonOn }, { { 1, none }, { none, 0 } }, { "r019opt2" } },
        { "all three effects always go; then unison decides", true, M::simple, allOn, watched,
          { { none, 0, 0, 0, 0 }, { 1, 0, 0, 0, none } }, { "r019opt4", "r019opt6", "r019opt8" } },
        { "all three effects go and the LFO goes for unison", true, M::simple, allOn, watched,
          { { 1, 0, 0, 0, none } }, { "r019opt4", "r019opt6", "r019opt8", "r019opt1" } },
        { "the free randomizer leaves it all", false, M::simple, allOn, { P::distAmt, P::chorusMix, P::phaserMix, P::unisonOn },
          { { none, none, none, none } } },
    });

    // The unison switch-off is written as the rule gives it, by option.
    for (auto [excluded, text] : { std::pair<const char*, const char*> { "", "0.00" }, { "r019opt1,r019opt2", "0" } })
    {
        for (std::uint32_t seed = 1; seed <= 20; ++seed)
        {
            RandomizerRig rig (true, seed);
            rig.resetPatch();
            auto& r = rig.randomizer;
            r.values[P::lfoDest] = 5;
            r.values[P::unisonOn] = 1;
            r.excludedRules.addTokens (excluded, ",", {});
            r.applyRuleSet1 (M::simple);

            for (const auto* record : recordsTargeting (r, P::unisonOn))
                EXPECT_EQ (record->targets.front().text, text);
        }
    }
}

TEST (RuleSet1, PanLfoAgainstUnisonOptionMatrix)
{
    const std::vector<std::pair<int, float>> panAndUnison { { P::lfoDest, 10 }, { P::unisonOn, 1 } };

    runFamily1 ({
        { "no option: either goes", true, M::simple, panAndUnison, { P::lfoDest, P::unisonOn }, { { 1, none }, { none, 0 } } },
        { "r055opt1 excluded: the LFO goes", true, M::simple, panAndUnison, { P::lfoDest, P::unisonOn }, { { 1, none } }, { "r055opt1" } },
        { "r055opt1 and r055opt2 excluded: unison goes", true, M::simple, panAndUnison, { P::lfoDest, P::unisonOn },
          { { none, 0 } }, { "r055opt1", "r055opt2" } },
        { "only r055opt2 excluded: either goes", true, M::simple, panAndUnison, { P::lfoDest, P::unisonOn },
          { { 1, none }, { none, 0 } }, { "r055opt2" } },
        { "unison locked by the lesson: nothing", true, M::simple, panAndUnison, { P::lfoDest, P::unisonOn }, { { none, none } }, {},
          [] (auto& rig) { rig.panel.state (P::unisonOn).lockState = 1; } },
        { "pan LFO with r054opt1 excluded: the chorus always goes", true, M::simple, { { P::lfoDest, 10 }, { P::chorusMix, 0.5f } },
          { P::lfoDest, P::chorusMix }, { { none, 0 } }, { "r054opt1" } },
    });
}
