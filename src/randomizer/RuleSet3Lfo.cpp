#include "patch/ParamIndex.h"
#include "randomizer/PatchRandomizer.h"

#include <array>
#include <cmath>
#include <optional>

namespace P = ParamIndex;

void PatchRandomizer::lfoRateDepthVoiceAndNoiseRules (OscillatorMode mode)
{
    const int setting = oscillatorSetting;

    if (tame && canRandomize (P::lfoRate))
    {
        const float rate = effectiveValue (P::lfoRate);

        if (itemOf (P::lfoWave) == 6)
        {
            // Sample and hold steps: too slow is static, too fast is noise.
            if (itemOf (P::ring) == 0 && (rate < 2.5f || rate > 4.5f))
                addRuleRecord ({ { P::lfoWave, "== S & H(6)" }, { P::lfoRate, "< 3 || > 4 " } },
                               { { P::lfoRate, integerText (uniformInt (3, 4)) } });
        }
        else if (itemOf (P::lfoDest) == 2)
        {
            if (itemOf (P::ring) != 1)
            {
                if (rate < 1.5f || rate > 4.5f)
                    addRuleRecord ({ { P::lfoDest, "== PITCH(2)" }, { P::lfoRate, "< 2 || > 4" } },
                                   { { P::lfoRate, integerText (uniformInt (2, 4)) } });
            }
            else if (rate > 1.5f)
            {
                addRuleRecord ({ { P::ring, " is On" }, { P::lfoRate, "> 1/2" } }, { { P::lfoRate, integerText (uniformInt (0, 1)) } });
            }
        }
    }

    // r056: vibrato on detuned unison voices turns into a wobble.
    if (tame && canRandomize (P::lfoDest) && itemOf (P::lfoDest) == 2 && canRandomize (P::unisonOn) && itemOf (P::unisonOn) == 1)
    {
        const int k = uniformInt (0, 1);
        bool unisonOff;

        if (isRuleExcluded ("r056opt1"))
            unisonOff = isRuleExcluded ("r056opt2");
        else
            unisonOff = k == 1;

        addRuleRecord ({ { P::lfoDest, "== PITCH(2)" }, { P::unisonOn, "== OFF" } },
                       { unisonOff ? RuleEntry { P::unisonOn, numberText (0.0f) } : RuleEntry { P::lfoDest, numberText (1.0f) } });
    }

    if (canRandomize (P::lfoAmt))
        lfoDepthRules();

    // An LFO per voice only exists in poly mode, and only makes sense restarted per note.
    if (itemOf (P::lfoPoly) == 1 && itemOf (P::poly) == 0)
        addRuleRecord ({ { P::poly, "OFF" } }, { { P::lfoPoly, "0" } });

    if (canRandomize (P::lfoTrig) && itemOf (P::lfoPoly) == 1 && itemOf (P::lfoTrig) == 0)
        addRuleRecord ({ { P::lfoPoly, "ON(1.0)" } }, { { P::lfoTrig, "1.0" } });

    if (! tame)
        return;

    // Key tracking would fight an LFO sweep, and colours FM sidebands unevenly.
    if (canRandomize (P::key) && effectiveValue (P::key) != 0.0f)
    {
        std::optional<RuleEntry> because;

        if (itemOf (P::lfoDest) == 9)
            because = RuleEntry { P::lfoDest, " == CUTOFF(9)" };
        else if (mode == OscillatorMode::fm)
            because = RuleEntry { setting, " == FM" };

        if (because.has_value())
        {
            addRuleRecord ({ *because }, { { P::key, "0.0" } });
            fixParameter (P::key);
        }
    }

    // Noise only adds mud to distortion, and needs a resonant, moving filter to sound intended.
    if (canRandomize (P::noise) && valueOf (P::noise) > -81 && valueOf (P::distAmt) > 0.1)
    {
        addRuleRecord ({ { P::noise, "!= 0.0" }, { P::distAmt, "!= 0.0" } }, { { P::noise, "-82.0" } });
        fixParameter (P::noise);
    }

    if (canRandomize (P::noise) && valueOf (P::noise) > -81 && (valueOf (P::res) < 0.1 || valueOf (P::fEnvAmt) < 0.1))
    {
        addRuleRecord ({ { P::res, "== 0.0 or" }, { P::fEnvAmt, "== 0.0" } }, { { P::noise, "-82.0" } });
        fixParameter (P::noise);
    }

    if (valueOf (P::noise) > -81 && std::abs (valueOf (P::fEnvAmt) - 0.25) < 0.0001
        && effectiveValue (P::fEnvAmt) + effectiveValue (P::cutoff) < 0.75f)
        addRuleRecord ({ { P::noise, "> -82" }, { P::fEnvAmt, "== 0.25" }, { P::cutoff, " + FENVMATR < 0.75" } },
                       { { P::fEnvAmt, "0.5" } });

    if (std::abs (valueOf (P::noise) + 12.5) < 0.0001 && valueOf (P::res) > 0.9)
        addRuleRecord ({ { P::noise, "== -12.5" }, { P::res, " == Max" } }, { { P::noise, "-8" } });
}

void PatchRandomizer::lfoDepthRules()
{
    const float depth = effectiveValue (P::lfoAmt);
    const bool wheelSetsDepth = itemOf (P::mwDest) == 4;
    const int destination = itemOf (P::lfoDest);
    const auto depths = controlValueList (P::lfoAmt);

    // Without a list there is no depth to set; the rules that follow still run.
    auto at = [&depths] (int position) { return depths[(size_t) std::min (position, (int) depths.size() - 1)]; };
    const bool haveDepths = ! depths.empty();

    if (destination == 10)
    {
        // A pan LFO must swing wide to be heard; with the wheel on the depth it starts at 0.
        std::optional<float> wanted;

        if (! wheelSetsDepth && (double) depth < 0.59)
        {
            const int position = std::array<int, 3> { 4, 5, 5 }[(size_t) uniformInt (0, 2)];

            if (haveDepths)
                wanted = at (position);
        }
        else if (wheelSetsDepth && (double) depth > 0.001 && (double) depth < 0.99)
        {
            uniformInt (0, 2);   // k is drawn either way

            if (haveDepths)
                wanted = at (0);
        }

        if (wanted.has_value() && depth != *wanted)
            addRuleRecord ({ { P::lfoDest, numberText (effectiveValue (P::lfoDest)) }, { P::lfoAmt, "< 0.6" } },
                           { { P::lfoAmt, numberText (*wanted) } });
    }

    if (destination == 2)
    {
        // Vibrato: a few cents, never a siren.
        int k = -1;

        if (! wheelSetsDepth && ((double) depth < 0.02 || (double) depth > 0.13))
            k = uniformInt (1, 2);
        else if (wheelSetsDepth && (double) depth > 0.13)
            k = uniformInt (0, 2);

        if (k >= 0 && haveDepths)
            addRuleRecord ({ { P::lfoDest, "== PITCH(2)" }, { P::lfoAmt, "< 0.03 || > 0.12" } }, { { P::lfoAmt, numberText (at (k)) } });

        // r042: vibrato under chorus sounds seasick.
        if (tame && canRandomize (P::chorusMix) && valueOf (P::chorusMix) > 0)
        {
            const int coinDrawn = uniformInt (0, 1);
            const bool chorusOff = isRuleExcluded ("r042opt1") || coinDrawn == 1;
            addRuleRecord ({ { P::lfoDest, "== PITCH(2)" }, { P::chorusMix, "> 0" } },
                           { chorusOff ? RuleEntry { P::chorusMix, numberText (0.0f) } : RuleEntry { P::lfoDest, numberText (1.0f) } });
        }
    }

    if (destination != 8)
        return;

    // Tremolo needs depth; with the wheel on the depth it may start lower.
    struct VolumeDepths { double above, below; std::array<int, 3> positions; int highestK; };
    const VolumeDepths table = tame ? (wheelSetsDepth ? VolumeDepths { 0.001, 0.59, { 0, 4, 4 }, 1 }
                                                      : VolumeDepths { -1.0, 0.59, { 4, 5, 5 }, 1 })
                                    : (wheelSetsDepth ? VolumeDepths { 0.01, 0.7, { 0, 2, 3 }, 2 }
                                                      : VolumeDepths { -1.0, 0.59, { 3, 4, 5 }, 2 });

    if ((double) depth > table.above && (double) depth < table.below)
    {
        const int position = table.positions[(size_t) uniformInt (0, table.highestK)];

        if (haveDepths)
            addRuleRecord ({ { P::lfoDest, "== VOLUME(8)" } }, { { P::lfoAmt, numberText (at (position)) } });
    }

    if (! tame)
        return;

    // A slow or stepped tremolo needs the note to be there from the start and to stay.
    if (effectiveValue (P::lfoRate) < 2.5f || itemOf (P::lfoWave) == 6)
    {
        if (canRandomize (P::aAmpEnv) && valueOf (P::aAmpEnv) > 3)
            addRuleRecord ({ { P::lfoDest, "== VOLUME(8)" } }, { { P::aAmpEnv, "0" } });

        if (canRandomize (P::sAmpEnv) && valueOf (P::sAmpEnv) < 1)
            addRuleRecord ({ { P::lfoDest, "== VOLUME(8)" } }, { { P::sAmpEnv, "1" } });
    }

    slowLfoUnderRing();
}
