#include "patch/ParamIndex.h"
#include "randomizer/PatchRandomizer.h"

#include <algorithm>
#include <cmath>

namespace P = ParamIndex;

void PatchRandomizer::applyRules (OscillatorMode mode)
{
    clearRuleLog();

    if (canRandomize (P::osc1Fine) && canRandomize (P::osc2Fine))
        detuneRules (mode);

    if (tame && mode == OscillatorMode::detuned && canRandomize (P::chorusMix) && (double) effectiveValue (P::chorusMix) > 0.01)
        addRuleRecord ({ { oscillatorSetting, "DETUNED" }, { P::chorusMix, "> 0.01" } }, { { P::chorusMix, "0.0" } });

    if (tame && (int) effectiveValue (P::ring) == 1 && (double) effectiveValue (P::chorusMix) > 0.0001)
        addRuleRecord ({ { P::ring, " == On" }, { P::chorusMix, " > 0" } }, { { P::chorusMix, "0.0" } });

    // Without unison, a free-running oscillator start only smears the attack.
    if (canRandomize (P::start) && (int) effectiveValue (P::start) == 0 && mode != OscillatorMode::detuned
        && (int) effectiveValue (P::unisonOn) == 0)
        addRuleRecord ({ { P::unisonOn, "0.0" } }, { { P::start, "1.0" } });

    for (auto& family : ruleFamilies)
        family (*this, mode);

    effectLimits();
}

void PatchRandomizer::detuneRules (OscillatorMode mode)
{
    float x = effectiveValue (P::osc1Fine);
    float y = effectiveValue (P::osc2Fine);
    const auto list1 = controlValueList (P::osc1Fine);
    const auto list2 = controlValueList (P::osc2Fine);

    if (list1.empty() || list2.empty())
        return;

    auto at = [] (const std::vector<float>& list, int position) { return list[(size_t) std::min (position, (int) list.size() - 1)]; };

    int lo1 = 0, hi2 = 5;
    double minimum = 0.0;

    // Short percussive sounds need a wider detune to be heard at all.
    if (tame && mode == OscillatorMode::detuned && (double) effectiveValue (P::sAmpEnv) < 0.0001
        && effectiveValue (P::dAmpEnv) <= 650.0f && effectiveValue (P::rAmpEnv) <= 650.0f)
    {
        if (effectiveValue (P::dAmpEnv) <= 250.0f && effectiveValue (P::rAmpEnv) <= 250.0f)
        {
            lo1 = 3; hi2 = 3; minimum = 9.0;
        }
        else
        {
            lo1 = 2; hi2 = 4; minimum = 3.0;
        }
    }

    juce::String reason1, reason2;

    if ((double) x > 15.9)          reason1 = "> 15.0";
    else if ((double) x < minimum)  reason1 = "< min";

    if (reason1.isNotEmpty())
        x = at (list1, uniformInt (lo1, 4));

    if ((double) y < -15.9)                     reason2 = "< -15.0";
    else if (std::abs ((double) y) < minimum)   reason2 = "< min";

    if (reason2.isNotEmpty())
        y = at (list2, uniformInt (2, hi2));

    // Opposite directions by the same amount; 1 against 0 is left as it is.
    const double magnitudeGap = std::abs (std::abs ((double) y) - std::abs ((double) x));

    if (std::abs ((double) x) < 0.00001 && std::abs ((double) y) < 0.000001)
    {
        x = 1.0f;
        reason1 = "osc1Fine == 0 && osc2Fine == 0";
    }
    else if (magnitudeGap > 0.0000001 && magnitudeGap - 1.0 >= 0.000001)
    {
        if ((double) x < 0.000001)
        {
            x = -y;
            reason1 = "osc1Fine != -osc2Fine";
        }
        else
        {
            y = x == 1.0f ? 0.0f : -x;
            reason2 = "osc1Fine != -osc2Fine";
        }
    }

    if (reason1.isNotEmpty())
        addRuleRecord ({ { P::osc1Fine, reason1 } }, { { P::osc1Fine, numberText (x) } });

    if (reason2.isNotEmpty())
        addRuleRecord ({ { P::osc2Fine, reason2 } }, { { P::osc2Fine, numberText (y) } });
}

void PatchRandomizer::effectLimits()
{
    if (tame)
    {
        // Chorus, phaser and distortion-with-unison blur each other: keep one of them.
        std::vector<int> wide;

        for (int p : { (int) P::chorusMix, (int) P::phaserMix, (int) P::distAmt })
            if ((double) effectiveValue (p) > 0.00001)
                wide.push_back (p);

        if ((int) effectiveValue (P::unisonOn) == 1)
            wide.push_back (P::unisonOn);

        if (wide.size() >= 2)
        {
            const int kept = guaranteedEffect >= 0 ? guaranteedEffect : wide[(size_t) uniformInt (0, (int) wide.size() - 1)];
            const int partner = kept == P::distAmt ? (int) P::unisonOn : kept == P::unisonOn ? (int) P::distAmt : -1;

            for (int p : wide)
                if (p != kept && p != partner)
                    addRuleRecord ({ { P::chorusMix, "> 0.01" }, { P::phaserMix, "> 0.01" }, { P::distAmt, "> 0.01" }, { P::unisonOn, "== 1" } },
                                   { { p, "0" } });
        }
    }

    static const int effects[] = { P::chorusMix, P::phaserMix, P::distAmt, P::delayMix, P::reverbMix };
    std::vector<int> active;

    for (int p : effects)
        if ((double) effectiveValue (p) > 0.00001)
            active.push_back (p);

    const int allowed = tame ? 2 : uniformInt (3, 5);

    if ((int) active.size() <= allowed)
        return;

    shuffle (active);
    int toSwitchOff = (int) active.size() - allowed;

    for (int p : active)
    {
        if (toSwitchOff == 0)
            break;

        if (p == guaranteedEffect)
            continue;

        std::vector<RuleEntry> conditions;

        for (int e : effects)
            conditions.push_back ({ e, numberText (effectiveValue (e)) });

        addRuleRecord (std::move (conditions), { { p, "0.0" } });
        --toSwitchOff;
    }
}
