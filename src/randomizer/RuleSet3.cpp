#include "patch/ParamIndex.h"
#include "randomizer/PatchRandomizer.h"

#include <cmath>
#include <optional>

namespace P = ParamIndex;

namespace
{
    /** The value at the highest position from `lowest` up that is below x. */
    std::optional<float> nextLower (const std::vector<float>& list, float x, int lowest)
    {
        std::optional<float> found;

        for (int k = std::max (lowest, 0); k < (int) list.size(); ++k)
            if (list[(size_t) k] < x)
                found = list[(size_t) k];

        return found;
    }

    /** The value at the lowest position that is above x. */
    std::optional<float> nextHigher (const std::vector<float>& list, float x)
    {
        for (float v : list)
            if (v > x)
                return v;

        return std::nullopt;
    }
}

void PatchRandomizer::applyRuleSet3 (OscillatorMode mode)
{
    envelopeLengthAndLfoTargetRules (mode);
    lfoRateDepthVoiceAndNoiseRules (mode);
}

void PatchRandomizer::keepEnvelopeWithinAmp (int attackParam, int decayParam, bool followsAmp, bool holdAmpAttack,
                                             int lowestDecayPosition, double decayStepMargin)
{
    auto length = [this] (int attack, int decay) { return effectiveValue (attack) + effectiveValue (decay); };
    auto overhang = [&] { return (double) (length (attackParam, decayParam) - length (P::aAmpEnv, P::dAmpEnv)); };

    // Each cycle moves values one list step, so the lists bound it; a cycle that can move
    // nothing more ends the rule with the envelope still longer than the note.
    while (overhang() > 0.1)
    {
        bool moved = false;

        auto step = [&] (int param, std::optional<float> newValue)
        {
            if (! newValue.has_value())
                return;

            addRuleRecord ({ { attackParam, " + " }, { decayParam, numberText (length (attackParam, decayParam)) + " > " },
                             { P::aAmpEnv, " + " }, { P::dAmpEnv, numberText (length (P::aAmpEnv, P::dAmpEnv)) } },
                           { { param, numberText (*newValue) } });
            moved = true;
        };

        if (! followsAmp)
        {
            const float attack = effectiveValue (attackParam);

            if ((double) attack > 0.01)
                step (attackParam, nextLower (controlValueList (attackParam), attack, 0));

            const float decay = effectiveValue (decayParam);

            if (overhang() > decayStepMargin && (double) decay > 0.01)
                step (decayParam, nextLower (controlValueList (decayParam), decay, lowestDecayPosition));
        }
        else
        {
            if (! holdAmpAttack)
                step (P::aAmpEnv, nextHigher (controlValueList (P::aAmpEnv), effectiveValue (P::aAmpEnv)));

            if (overhang() > 0.1)
                step (P::dAmpEnv, nextHigher (controlValueList (P::dAmpEnv), effectiveValue (P::dAmpEnv)));
        }

        if (! moved)
            break;
    }
}

void PatchRandomizer::envelopeLengthAndLfoTargetRules (OscillatorMode)
{
    // A filter or mod envelope still moving after a sustainless note has died is never heard.
    if (tame && std::abs (valueOf (P::sAmpEnv)) < 0.1)
    {
        if (canRandomize (P::aFilEnv) && canRandomize (P::dFilEnv))
            keepEnvelopeWithinAmp (P::aFilEnv, P::dFilEnv, filterEnvFollowsAmp, holdAmpAttackForFilter, 1, 0.01);

        if (canRandomize (P::aModEnv) && canRandomize (P::dModEnv))
            keepEnvelopeWithinAmp (P::aModEnv, P::dModEnv, modEnvFollowsAmp, holdAmpAttackForMod, 0, 0.1);
    }

    // Pitch modulation of oscillator 2 sounds musical from a fifth plus an octave or a sixth.
    if (tame)
    {
        if (itemOf (P::lfoDest) == 4 && effectiveValue (P::osc2Semi) != 19.0f)
            addRuleRecord ({ { P::lfoDest, "== (Pitch Osc 2) 4" }, { P::osc2Semi, "!= 19" } }, { { P::osc2Semi, "19" } });
        else if (itemOf (P::mEnvDest) == 3 && effectiveValue (P::osc2Semi) != 9.0f)
            addRuleRecord ({ { P::mEnvDest, "== (Pitch Osc 2) 3" }, { P::osc2Semi, "!= 9" } }, { { P::osc2Semi, "9" } });
    }

    if (canRandomize (P::cutoff) && itemOf (P::lfoDest) == 9)
    {
        const int type = itemOf (P::filterType);
        float cutoff;

        // An LFO sweeping a filter that is already open moves nothing audible.
        if (type != 3 && valueOf (P::cutoff) > 0.771 && drawListValue (P::cutoff, 2, 5, cutoff))
            addRuleRecord ({ { P::lfoDest, "== CUTOFF(9)" }, { P::filterType, "!= HIGHPASS(3) " }, { P::cutoff, " > 0.67" } },
                           { { P::cutoff, numberText (cutoff) } });
        else if (type == 3 && std::abs (valueOf (P::cutoff) - 0.5) > 0.04)
            addRuleRecord ({ { P::lfoDest, "== CUTOFF(9)" }, { P::filterType, "== HIGHPASS(3) " }, { P::cutoff, " != 0.5" } },
                           { { P::cutoff, "0.5" } });

        if (lfoCutoffSumCheck && canRandomize (P::lfoAmt))
        {
            const auto depths = controlValueList (P::lfoAmt);

            while (effectiveValue (P::lfoAmt) * 0.5f + effectiveValue (P::cutoff) > 1.0f)
            {
                const float depth = effectiveValue (P::lfoAmt);
                const auto lower = nextLower (depths, depth, 1);

                if ((double) depth <= 0.1 || ! lower.has_value())
                    break;

                addRuleRecord ({ { P::cutoff, " + " }, { P::lfoAmt, "* .50 > 1" } }, { { P::lfoAmt, numberText (*lower) } });
            }
        }

        if (canRandomize (P::lfoAmt))
        {
            if (type == 3)
            {
                // A high-pass filter only lets a deep sweep through.
                if (valueOf (P::lfoAmt) < 0.59)
                {
                    addRuleRecord ({ { P::filterType, "== HIGHPASS(3)" }, { P::lfoAmt, "< 0.6" } }, { { P::lfoAmt, "0.6" } });
                    lfoCutoffSumCheck = false;
                }
            }
            else if (tame)
            {
                if (valueOf (P::lfoAmt) < 0.11 && itemOf (P::mwDest) != 4)
                {
                    addRuleRecord ({ { P::filterType, "== BANDPASS(4) or LOWPASS(1)" }, { P::lfoAmt, "< 0.12" }, { P::mwDest, "!= LFO AMT(2)" } },
                                   { { P::lfoAmt, "0.12" } });
                    lfoCutoffSumCheck = false;
                }
                else if (valueOf (P::lfoAmt) > 0.31 && itemOf (P::lfoWave) == 5)
                {
                    // A deep square wave slams the filter open and shut.
                    addRuleRecord ({ { P::filterType, "== BANDPASS(4) or LOWPASS(1)" }, { P::lfoAmt, "> 0.3" }, { P::lfoWave, "== Square" } },
                                   { { P::lfoAmt, "0.3" } });
                    lfoCutoffSumCheck = false;
                }
            }
        }

        if (tame)
            slowLfoUnderRing();
    }

    if (canRandomize (P::lfoDest) && itemOf (P::lfoDest) == 5)
        pulseWidthLfoRules();
}

void PatchRandomizer::slowLfoUnderRing()
{
    // Ring modulation already beats; a fast LFO on top turns it into noise.
    if (itemOf (P::ring) == 1 && effectiveValue (P::lfoRate) > 1.0f)
        addRuleRecord ({ { P::ring, " is On" }, { P::lfoRate, "> 1/2" } }, { { P::lfoRate, integerText (uniformInt (0, 1)) } });
}

void PatchRandomizer::pulseWidthLfoRules()
{
    int wave = itemOf (P::lfoWave);

    // Steps or ramps on the pulse width click; the free randomizer allows S&H as an effect.
    if (! (wave == 2 || (! tame && wave == 6)))
    {
        addRuleRecord ({ { P::lfoDest, "== PW" } }, { { P::lfoWave, "2" } });
        wave = 2;
    }

    float depth = effectiveValue (P::lfoAmt);

    if ((double) depth < 0.29 && drawListValue (P::lfoAmt, 3, 5, depth))
        addRuleRecord ({ { P::lfoDest, numberText (effectiveValue (P::lfoDest)) }, { P::lfoAmt, "< 0.3" } },
                       { { P::lfoAmt, numberText (depth) } });

    // A deep, fast width sweep sounds like a second detuned oscillator.
    if (wave == 2 && canRandomize (P::lfoRate))
    {
        int fastest = 5;

        if (std::abs ((double) depth - 1.0) < 0.00001)
            fastest = tame ? 1 : 2;
        else if (std::abs ((double) depth - 0.75) < 0.0001)
            fastest = tame ? 2 : 3;
        else if (std::abs ((double) depth - 0.5) < 0.0001)
            fastest = tame ? 3 : 4;

        if (fastest < itemOf (P::lfoRate))
            addRuleRecord ({ { P::lfoDest, "== PW(5)" }, { P::lfoRate, "> " + integerText (fastest) } },
                           { { P::lfoRate, integerText (uniformInt (0, fastest)) } });
    }

    if (tame && itemOf (P::filterType) == 1 && valueOf (P::cutoff) < 0.57
        && (effectiveValue (P::fEnvAmt) == 0.0f || valueOf (P::sFilEnv) < 1))
        addRuleRecord ({ { P::lfoDest, "== PW(5)" }, { P::cutoff, "< 0.58" } }, { { P::cutoff, "0.58" } });
}
