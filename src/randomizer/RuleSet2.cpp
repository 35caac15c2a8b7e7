#include "patch/ParamIndex.h"
#include "randomizer/PatchRandomizer.h"

#include <cmath>
#include <limits>
#include <optional>

namespace P = ParamIndex;

void PatchRandomizer::applyRuleSet2 (OscillatorMode mode)
{
    rebuildExcludedCutoffValues (mode);
    cutoffResonanceSubAndAttackRules (mode);
    envelopeFollowAndReleaseRules (mode);
}

void PatchRandomizer::rebuildExcludedCutoffValues (OscillatorMode mode)
{
    // Cutoffs at which the filter type is silent, shrill or does nothing audible.
    auto& excluded = excludedCutoffValues;
    excluded.clear();
    const bool keepHighPassEdges = isRuleExcluded ("r037opt1");

    switch (itemOf (P::filterType))
    {
        case 4:
            excluded = { 0.0f, 0.25f, 0.85f, 0.96f };
            break;

        case 3:
        {
            if (! keepHighPassEdges)
                excluded.push_back (0.775f);

            excluded.insert (excluded.end(), { 0.85f, 0.96f });

            const bool cutoffMoved = valueOf (P::fEnvAmt) >= 0.0001 || itemOf (P::lfoDest) == 9
                                     || itemOf (P::mwDest) == 2 || itemOf (P::velDest) == 3;

            if (! cutoffMoved)
            {
                excluded.insert (excluded.end(), { 0.0f, 0.25f });

                if (! keepHighPassEdges)
                    excluded.push_back (0.38f);
            }
            else if (valueOf (P::fEnvAmt) > 0.001 || itemOf (P::mwDest) == 2 || itemOf (P::velDest) == 3)
            {
                excluded.insert (excluded.end(), { 0.0f, 0.25f, 0.67f });
            }
            break;
        }

        case 1:
            if (tame && mode == OscillatorMode::transposed)
            {
                excluded = { 0.0f, 0.25f, 0.38f };
            }
            else
            {
                excluded = { 0.0f };

                if (! isRuleExcluded ("r049") && valueOf (P::distAmt) < 0.001)
                    excluded.push_back (0.25f);
            }
            break;

        default:
            break;
    }
}

void PatchRandomizer::cutoffResonanceSubAndAttackRules (OscillatorMode mode)
{
    using M = OscillatorMode;
    const int setting = oscillatorSetting;

    // Allowed cutoffs up to (not including) the first one above `ceiling`, shuffled; the first is taken.
    auto allowedCutoff = [this] (double ceiling, float& cutoff)
    {
        std::vector<float> allowed;

        for (float v : controlValueList (P::cutoff))
        {
            if ((double) v > ceiling)
                break;

            if (! isExcludedValue (v))
                allowed.push_back (v);
        }

        if (allowed.empty())
            return false;

        shuffle (allowed);
        cutoff = allowed.front();
        return true;
    };

    float cutoff;

    if (canRandomize (P::cutoff) && isExcludedValue (effectiveValue (P::cutoff)) && allowedCutoff (std::numeric_limits<double>::infinity(), cutoff))
        addRuleRecord ({ { P::cutoff, "excluded value" } }, { { P::cutoff, numberText (cutoff) } });

    // Heavy distortion through an open filter is harsh.
    if (canRandomize (P::distAmt) && valueOf (P::distAmt) > 0.9 && canRandomize (P::cutoff) && valueOf (P::cutoff) > 0.6
        && allowedCutoff (0.6, cutoff))
        addRuleRecord ({ { P::distAmt, "> 0.00" }, { P::filterType, "== 1" }, { P::cutoff, "> 0.60" } },
                       { { P::cutoff, numberText (cutoff) } });

    float r = effectiveValue (P::res);

    // Full resonance whistles; pull it back where something else already colours the sound.
    if (tame && canRandomize (P::res) && (double) r > 0.9)
    {
        const int k = uniformInt (1, 2);
        std::optional<RuleEntry> because;

        if (mode == M::transposed)
            because = { setting, "== TRANSPOSED" };
        else if (canRandomize (P::phaserMix) && valueOf (P::phaserMix) > 0 && valueOf (P::phaserFeed) > 0.9)
            because = { P::phaserFeed, "== max" };
        else if (canRandomize (P::distAmt) && valueOf (P::distAmt) > 0)
            because = { P::distAmt, "> 0" };

        float lower;

        if (because.has_value())
        {
            if (listValue (P::res, k, lower))
            {
                addRuleRecord ({ { P::res, "== max" }, *because }, { { P::res, numberText (lower) } });
                r = lower;
            }
        }
        else if (canRandomize (P::key) && valueOf (P::key) < 1)
        {
            addRuleRecord ({ { P::res, "== max" }, { P::key, "< max" } }, { { P::key, "1.0" } });
        }
    }

    // r036: resonance with nothing moving the cutoff just colours one frequency.
    const bool somethingResonates = (canRandomize (P::fEnvAmt) && valueOf (P::fEnvAmt) > 0.001)
                                    || (canRandomize (P::lfoDest) && itemOf (P::lfoDest) == 9)
                                    || (canRandomize (P::distAmt) && valueOf (P::distAmt) > 1);

    if ((double) r > 0.01 && (double) r < 0.9 && ! isRuleExcluded ("r036") && ! somethingResonates)
        addRuleRecord ({ { P::res, "> 0" }, { P::fEnvAmt, "== 0" }, { P::lfoDest, " != Cutoff" }, { P::distAmt, " == 0" } },
                       { { P::res, numberText (0.0f) } });

    const float sub = effectiveValue (P::subVol);

    if ((double) sub > -81)
    {
        if (mode == M::fm)
        {
            // A weak FM sound is buried under the sub oscillator; a pulse sub fights the sidebands.
            if (tame && valueOf (P::fm) < 550 && itemOf (P::mEnvDest) != 5)
                addRuleRecord ({ { setting, "== FM" }, { P::fm, "< 550" }, { P::mEnvDest, "!= FM" } }, { { P::subVol, "-82.0" } });

            if (itemOf (P::subWave) == 2)
                addRuleRecord ({ { setting, "== FM" }, { P::subWave, "== Pulse" } }, { { P::subWave, "4" } });
        }
        else
        {
            // A triangle sub has nothing for a high-pass or band-pass filter to work on.
            const int type = itemOf (P::filterType);

            if (itemOf (P::subWave) == 4 && (type == 3 || type == 4))
                addRuleRecord ({ { P::subWave, "== TRIANGLE" }, { P::filterType, " == BAND OR HIGH" } }, { { P::subWave, "2" } });

            if (itemOf (P::subWave) != 2)
            {
                if (tame && (double) sub < -1 && ! isRuleExcluded ("r032opt2"))
                    addRuleRecord ({ { P::subWave, "== 4" }, { P::subVol, " < 0" } },
                                   { { P::subVol, numberText (coin() == 1 ? 6.0f : 0.0f) } });
            }
            else if ((double) std::abs (sub + 8.0f) > 0.001)
            {
                addRuleRecord ({ { P::subWave, "== 2" }, { P::subVol, "!= -8.0" } }, { { P::subVol, "-8.0" } });
            }
        }
    }

    // Sine and triangle waves click when they start at full level; a 2 ms attack hides it.
    const float attack = effectiveValue (P::aAmpEnv);
    const bool attackAtTwo = (double) std::abs (attack - 2.0f) < 0.0001;

    if (! canRandomize (P::aAmpEnv) || ! ((double) attack < 0.01 || attackAtTwo))
        return;

    auto isSoft = [this] (int wave) { return itemOf (wave) == 5 || itemOf (wave) == 4; };
    std::vector<RuleEntry> reason;

    if (! tame)
    {
        if (isSoft (P::osc1Wave) && valueOf (P::oscMix) < 0.99)
            reason = { { P::osc1Wave, "== 4 or 5" }, { P::oscMix, "< 1.00" } };
        else if (isSoft (P::osc2Wave) && valueOf (P::oscMix) > 0.1)
            reason = { { P::osc2Wave, "== 4 or 5" }, { P::oscMix, "> 0.00" } };
        else if (itemOf (P::subWave) == 4 && valueOf (P::subVol) > -8)
            reason = { { P::subWave, "== 4" }, { P::subVol, "> -82.00" } };
        else if (mode == M::fm && itemOf (P::osc1Wave) == 5 && itemOf (P::osc2Wave) == 5)
            reason = { { setting, "== FM" }, { P::osc1Wave, "== SINE" } };
    }
    else
    {
        if (mode == M::transposed && isSoft (P::osc2Wave))
            reason = { { setting, "TRANSPOSED" }, { P::osc2Wave, "== 4 or 5" } };
        else if (mode == M::simple && isSoft (P::osc1Wave))
            reason = { { setting, "SIMPLE" }, { P::osc1Wave, "== 4 or 5" } };
        else if (itemOf (P::subWave) == 4 && valueOf (P::subVol) > -7)
            reason = { { P::subWave, "== 4" }, { P::subVol, "< 0.00" } };
        else if (mode == M::fm)
            reason = { { setting, "FM" }, { setting, "" } };
    }

    if (! reason.empty())
    {
        if ((double) attack < 0.01)
        {
            reason.insert (reason.begin(), { P::aAmpEnv, "== 0.0" });
            addRuleRecord (std::move (reason), { { P::aAmpEnv, "2.0" } });
        }
    }
    else if (attackAtTwo)
    {
        addRuleRecord ({ { P::aAmpEnv, "== 2.0, not req" } }, { { P::aAmpEnv, "0.0" } });
    }
}
