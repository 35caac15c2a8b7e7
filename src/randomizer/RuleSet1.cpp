#include "patch/ParamIndex.h"
#include "randomizer/PatchRandomizer.h"

#include <array>
#include <cmath>

namespace P = ParamIndex;

void PatchRandomizer::applyRuleSet1 (OscillatorMode mode)
{
    using M = OscillatorMode;
    const int setting = oscillatorSetting;
    const bool excusedForFree = tame || (mode != M::fm && mode != M::ring);

    // An LFO or mod envelope on oscillator 2's pitch only makes sense where oscillator 2 is heard
    // on its own pitch: in SYNC, and for the free randomizer in FM and RING.
    if (canRandomize (P::lfoDest))
    {
        const bool lfoOnOsc2Pitch = mode != M::sync && itemOf (P::lfoDest) == 4;

        if (lfoOnOsc2Pitch && excusedForFree)
        {
            int destination = 1;

            if (tame && isRuleExcluded ("r012opt1"))
                destination = std::array<int, 4> { 5, 8, 9, 10 }[(size_t) uniformInt (0, 3)];

            addRuleRecord ({ { setting, "!SYNC" }, { P::lfoDest, "== 4" } }, { { P::lfoDest, integerText (destination) } });
        }

        // A pulse-width LFO needs pulse waves, which only TRANSPOSED and SIMPLE leave free.
        if (! lfoOnOsc2Pitch && tame && mode != M::transposed && mode != M::simple && itemOf (P::lfoDest) == 5)
        {
            int destination = 1;

            if (isRuleExcluded ("r013opt1"))
                destination = std::array<int, 3> { 8, 9, 10 }[(size_t) uniformInt (0, 2)];

            addRuleRecord ({ { setting, "!SIMPLE" }, { setting, "!TRANSPOSED" }, { P::lfoDest, "== 5" } },
                           { { P::lfoDest, integerText (destination) } });
        }

        // A short note without sustain ends before an LFO is heard.
        if (tame && valueOf (P::sAmpEnv) < 0.01 && valueOf (P::dAmpEnv) < 1800 && valueOf (P::aAmpEnv) < 990
            && itemOf (P::lfoDest) != 1)
        {
            const RuleEntry target = isRuleExcluded ("r060opt1") ? RuleEntry { P::sAmpEnv, "1" } : RuleEntry { P::lfoDest, "1" };
            addRuleRecord ({ { P::sAmpEnv, "== 0" }, { P::dAmpEnv, "< 1890" }, { P::aAmpEnv, "< 1000" }, { P::lfoDest, "!= 1" } },
                           { target });
        }
    }

    if (canRandomize (P::mEnvDest))
    {
        if (mode != M::fm && itemOf (P::mEnvDest) == 5)
            addRuleRecord ({ { setting, "!FM" }, { P::mEnvDest, "== 5" } },
                           { { P::mEnvDest, integerText (nextFromDeck (P::mEnvDest, 1)) } });

        // Sees a destination that the rule above just drew.
        if (mode != M::sync && itemOf (P::mEnvDest) == 3 && excusedForFree)
            addRuleRecord ({ { setting, "!SYNC" }, { P::mEnvDest, "== 3" } },
                           { { P::mEnvDest, integerText (nextFromDeck (P::mEnvDest, 1)) } });
    }

    // r015: the lowest FM amount is hardly audible.
    if (tame && mode == M::fm && ! isRuleExcluded ("r015") && itemOf (P::mEnvDest) != 5 && canRandomize (P::fm)
        && std::abs (effectiveValue (P::fm) - 280.0f) < 1.0f)
    {
        const int last = (int) controlValueList (P::fm).size() - 1;
        float amount;

        if (drawListValue (P::fm, 2, last, amount))
            addRuleRecord ({ { setting, "== FM" }, { P::mEnvDest, "!= FM(5)" } }, { { P::fm, numberText (amount) } });
    }

    bool unison = itemOf (P::unisonOn) == 1;

    // r019: a pulse-width LFO drowns in distortion, chorus, phaser or unison; one of the two goes.
    if (tame && canRandomize (P::lfoDest) && itemOf (P::lfoDest) == 5)
    {
        const int c = coin();
        bool lfoSwitchedOff = false;

        for (auto [effect, option] : { std::pair<int, const char*> { P::distAmt, "r019opt4" },
                                       std::pair<int, const char*> { P::chorusMix, "r019opt6" },
                                       std::pair<int, const char*> { P::phaserMix, "r019opt8" } })
        {
            if (valueOf (effect) <= 0.0)
                continue;

            const bool switchEffectOff = isRuleExcluded (option) || c == 0;
            addRuleRecord ({ { P::lfoDest, "== PW(5)" }, { effect, "> 0.00" } },
                           { switchEffectOff ? RuleEntry { effect, numberText (0.0f) } : RuleEntry { P::lfoDest, numberText (1.0f) } });

            if (! switchEffectOff)
            {
                lfoSwitchedOff = true;
                break;
            }
        }

        if (! lfoSwitchedOff && unison)
        {
            bool switchUnisonOff;
            juce::String unisonText = "0";

            if (! isRuleExcluded ("r019opt1"))
            {
                switchUnisonOff = c == 0;
                unisonText = "0.00";
            }
            else
            {
                switchUnisonOff = isRuleExcluded ("r019opt2");
            }

            addRuleRecord ({ { P::lfoDest, "== PW(5)" }, { P::unisonOn, "> 0.00" } },
                           { switchUnisonOff ? RuleEntry { P::unisonOn, unisonText } : RuleEntry { P::lfoDest, "1" } });

            if (switchUnisonOff)
                unison = false;
        }
    }

    // r053: unison without stereo spread sounds like one thick voice in the middle.
    if (tame && unison && mode == M::simple && ! isRuleExcluded ("r053") && canRandomize (P::unisonSpread)
        && valueOf (P::unisonSpread) < 0.01)
        addRuleRecord ({ { setting, "== SIMPLE" }, { P::unisonSpread, "== 0" } }, { { P::unisonSpread, "1.0" } });

    if (tame && unison && itemOf (P::start) == 1 && effectiveValue (P::aAmpEnv) == 2.0f)
        addRuleRecord ({ { P::unisonOn, "== On" }, { P::start, "== On" }, { P::aAmpEnv, "== 2" } }, { { P::start, "0" } });

    // Short sustainless unison notes end before a slight detune beats.
    if (tame && unison && canRandomize (P::sAmpEnv) && valueOf (P::sAmpEnv) < 0.001
        && canRandomize (P::dAmpEnv) && valueOf (P::dAmpEnv) < 651
        && canRandomize (P::unisonDetune) && valueOf (P::unisonDetune) < 0.08)
    {
        float detune;

        if (drawListValue (P::unisonDetune, 2, 4, detune))
            addRuleRecord ({ { P::sAmpEnv, "== 0" }, { P::dAmpEnv, "<= 650" }, { P::unisonDetune, "< 0.09" } },
                           { { P::unisonDetune, numberText (detune) } });
    }

    if (canRandomize (P::lfoAmt) && valueOf (P::lfoAmt) < 0.01 && itemOf (P::mwDest) != 4)
        addRuleRecord ({ { P::lfoAmt, "== 0" }, { P::mwDest, "!= LFO Amount" } }, { { P::lfoAmt, "0.3" } });

    if (canRandomize (P::distAmt))
    {
        if (tame && mode != M::transposed && mode != M::simple && valueOf (P::distAmt) > 0.1)
            addRuleRecord ({ { setting, "!SIMPLE" }, { setting, "!TRANSPOSED" } }, { { P::distAmt, "0.00" } });

        if (valueOf (P::distAmt) > 0.9)
            shapeHeavyDistortion();
    }

    // A pulse-width LFO needs pulse waves of a width it can swing both ways.
    if (itemOf (P::lfoDest) == 5)
    {
        for (int wave : { (int) P::osc1Wave, (int) P::osc2Wave })
            if (canRandomize (wave) && itemOf (wave) != 2)
                addRuleRecord ({ { P::lfoDest, "== PW" } }, { { wave, "2.0" } });

        for (int width : { (int) P::osc1PW, (int) P::osc2PW })
            if (canRandomize (width) && std::abs (valueOf (width) - 0.25) > 0.01)
                addRuleRecord ({ { P::lfoDest, "== PW" } }, { { width, "0.25" } });
    }

    if (! tame)
        return;

    if (itemOf (P::lfoDest) == 4)
    {
        float depth;

        if (canRandomize (P::lfoAmt) && valueOf (P::lfoAmt) < 0.29 && drawListValue (P::lfoAmt, 3, 5, depth))
            addRuleRecord ({ { P::lfoDest, "== PITCH OSC2(4)" }, { P::lfoAmt, " < .3" } }, { { P::lfoAmt, numberText (depth) } });

        if (canRandomize (P::phaserMix) && valueOf (P::phaserMix) > 0.1)
            addRuleRecord ({ { P::lfoDest, "== PITCH OSC2(4)" }, { P::phaserMix, " > 0.0" } }, { { P::phaserMix, "0.0" } });
    }

    // r054: a pan LFO moving a chorused sound smears the stereo image.
    if (itemOf (P::lfoDest) == 10 && canRandomize (P::chorusMix) && valueOf (P::chorusMix) > 0.1)
    {
        const int c = coin();
        const bool lfoOff = ! isRuleExcluded ("r054opt1") && c == 0;
        addRuleRecord ({ { P::lfoDest, "== PAN(10)" }, { P::chorusMix, " > 0.0" } },
                       { lfoOff ? RuleEntry { P::lfoDest, numberText (1.0f) } : RuleEntry { P::chorusMix, numberText (0.0f) } });
    }

    // r055: the same for unison's spread voices.
    if (itemOf (P::lfoDest) == 10 && canRandomize (P::unisonOn) && itemOf (P::unisonOn) == 1)
    {
        const int c = coin();
        bool lfoOff;

        if (! isRuleExcluded ("r055opt1"))
            lfoOff = c == 0;
        else
            lfoOff = ! isRuleExcluded ("r055opt2");

        addRuleRecord ({ { P::lfoDest, "== PAN(10)" }, { P::unisonOn, " == 0.0" } },
                       { lfoOff ? RuleEntry { P::lfoDest, numberText (1.0f) } : RuleEntry { P::unisonOn, numberText (0.0f) } });
    }
}

void PatchRandomizer::shapeHeavyDistortion()
{
    const RuleEntry distorted { P::distAmt, "> 0.00" };

    // Pulse waves of a quarter width give distortion a defined, buzzy core.
    if (tame)
    {
        for (int wave : { (int) P::osc1Wave, (int) P::osc2Wave })
            if (canRandomize (wave) && itemOf (wave) != 2)
                addRuleRecord ({ distorted }, { { wave, "2.0" } });

        for (int width : { (int) P::osc1PW, (int) P::osc2PW })
            if (canRandomize (width) && effectiveValue (width) != 0.25f)
                addRuleRecord ({ distorted }, { { width, "0.25" } });

        if (valueOf (P::key) > 0.001)
            addRuleRecord ({ { P::distAmt, "> 0" }, { P::key, " > 0" } }, { { P::key, "0" } });
    }

    int type = itemOf (P::filterType);

    if (canRandomize (P::filterType) && type != 1 && type != 4)
    {
        type = coin() == 1 ? 4 : 1;
        addRuleRecord ({ distorted }, { { P::filterType, integerText (type) } });
    }

    if (valueOf (P::fEnvAmt) > 0.001)
    {
        const double res = valueOf (P::res);

        if (type == 4 && (res < 0.1 || res > 0.9))
            addRuleRecord ({ distorted, { P::filterType, "== BP" }, { P::fEnvAmt, "> 0" } },
                           { { P::res, coin() == 1 ? "0.732" : "0.428" } });
        else if (type == 1 && std::abs (res - 0.732) > 0.0001)
            addRuleRecord ({ distorted, { P::filterType, "== LP" }, { P::fEnvAmt, "> 0" } }, { { P::res, "0.732" } });
    }

    if (! tame)
        return;

    if (itemOf (P::poly) == 1)
    {
        const int voiceMode = coin() == 0 ? P::mono : P::legato;
        addRuleRecord ({ distorted, { P::poly, " On" } }, { { P::poly, "0.0" }, { voiceMode, "1.0" } });
    }

    if (std::abs (effectiveValue (P::aFilEnv) - 75.0f) < 0.00001f)
        addRuleRecord ({ distorted, { P::aFilEnv, " == 75" } }, { { P::aFilEnv, "0" } });

    if (valueOf (P::subVol) > -80)
        addRuleRecord ({ distorted, { P::subVol, " > -82" } }, { { P::subVol, "-82" } });

    if (valueOf (P::aAmpEnv) > 1)
        addRuleRecord ({ distorted, { P::aAmpEnv, " > 0" } }, { { P::aAmpEnv, "0" } });

    if (valueOf (P::sAmpEnv) < 0.9)
        addRuleRecord ({ distorted, { P::sAmpEnv, " < 1" } }, { { P::sAmpEnv, "1" } });

    if (itemOf (P::lfoDest) == 8 && valueOf (P::lfoAmt) < 0.99)
        addRuleRecord ({ distorted, { P::lfoDest, " == Volume" }, { P::lfoAmt, " < 1" } }, { { P::lfoAmt, "1" } });
}
