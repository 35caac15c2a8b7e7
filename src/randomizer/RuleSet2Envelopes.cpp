#include "patch/ParamIndex.h"
#include "randomizer/PatchRandomizer.h"

#include <cmath>
#include <optional>

namespace P = ParamIndex;

namespace
{
    /** The first list value, walking up from position 0, that passes the test. */
    template <typename Test>
    std::optional<float> firstUpward (const std::vector<float>& list, Test test)
    {
        for (float v : list)
            if (test (v))
                return v;

        return std::nullopt;
    }

    /** The first list value, walking down from position `from` to position `to`, that passes the test. */
    template <typename Test>
    std::optional<float> firstDownward (const std::vector<float>& list, int from, int to, Test test)
    {
        for (int k = std::min (from, (int) list.size() - 1); k >= to && k >= 0; --k)
            if (test (list[(size_t) k]))
                return list[(size_t) k];

        return std::nullopt;
    }
}

void PatchRandomizer::envelopeFollowAndReleaseRules (OscillatorMode mode)
{
    if (tame)
    {
        // A slow amp attack would hide a filter or mod envelope that is over before it is heard.
        const float a = effectiveValue (P::aAmpEnv);

        if ((double) a > 2.9)
        {
            const float f = effectiveValue (P::aFilEnv), d = effectiveValue (P::dFilEnv);
            const float m = effectiveValue (P::aModEnv), e = effectiveValue (P::dModEnv);

            // A walk that finds nothing records nothing; the flags stay set all the same.
            auto follow = [this] (int param, const char* seen, const char* amp, std::optional<float> target)
            {
                if (target.has_value())
                    addRuleRecord ({ { P::aAmpEnv, "> 2" }, { param, seen }, { P::aAmpEnv, amp } }, { { param, numberText (*target) } });
            };

            if (canRandomize (P::aFilEnv) && f > 1.0f && (double) (a - f) > 0.1)
            {
                filterEnvFollowsAmp = holdAmpAttackForFilter = true;
                follow (P::aFilEnv, "< ", "value ",
                        firstUpward (controlValueList (P::aFilEnv), [a, f] (float v) { return v >= a && v != f; }));
            }
            else if (canRandomize (P::dFilEnv) && d > 1.0f && a >= d)
            {
                filterEnvFollowsAmp = holdAmpAttackForFilter = true;
                modDecayTrimAllowed = false;
                follow (P::dFilEnv, "<= ", " value  ",
                        firstUpward (controlValueList (P::dFilEnv), [a, d] (float v) { return v > a && v != d; }));
            }

            if (canRandomize (P::aModEnv) && m > 1.0f && a > m)
            {
                modEnvFollowsAmp = holdAmpAttackForMod = true;
                follow (P::aModEnv, "< ", "value",
                        firstUpward (controlValueList (P::aModEnv), [a, m] (float v) { return v >= a && v != m; }));
            }
            else if (canRandomize (P::dModEnv) && e > 1.0f && a >= e)
            {
                modEnvFollowsAmp = holdAmpAttackForMod = true;
                modDecayTrimAllowed = false;
                follow (P::dModEnv, "<= ", "value",
                        firstUpward (controlValueList (P::dModEnv), [a, e] (float v) { return v > a && v != e; }));
            }
        }

        // r059: a mod envelope still moving after the note has died is wasted.
        const float modDecay = effectiveValue (P::dModEnv), ampRelease = effectiveValue (P::rAmpEnv);
        const auto modDecays = controlValueList (P::dModEnv);

        if (modDecayTrimAllowed && ! isRuleExcluded ("r059") && canRandomize (P::dModEnv) && modDecay > ampRelease
            && valueOf (P::sAmpEnv) < 0.1 && modDecays.size() >= 2)
        {
            const float trimmed = firstDownward (modDecays, (int) modDecays.size() - 1, 2, [ampRelease] (float v) { return v <= ampRelease; })
                                      .value_or (modDecays[1]);

            if ((double) std::abs (modDecay - trimmed) > 0.1)
                addRuleRecord ({ { P::dModEnv, " > " }, { P::rAmpEnv, " value" } }, { { P::dModEnv, numberText (trimmed) } });
        }

        releaseRules();

        // Band-pass and high-pass filters thin the sound; a quick sustainless sweep makes it vanish.
        if (itemOf (P::filterType) != 1 && valueOf (P::fEnvAmt) > 0 && effectiveValue (P::sFilEnv) == 0.0f
            && effectiveValue (P::dFilEnv) == 250.0f)
        {
            addRuleRecord ({ { P::filterType, "== BP or HP" }, { P::fEnvAmt, "> 0" }, { P::dFilEnv, "== 250" }, { P::sFilEnv, "== 0" } },
                           { { P::dFilEnv, "1890" } });
            filterEnvFollowsAmp = true;
        }

        // r052: an LFO and an envelope both sweeping the cutoff blur each other.
        if (itemOf (P::lfoDest) == 9 && canRandomize (P::fEnvAmt) && valueOf (P::fEnvAmt) > 0.01)
        {
            const bool lfoOff = isRuleExcluded ("r052opt1") && coin() == 0;
            const RuleEntry target = lfoOff ? RuleEntry { P::lfoDest, "1" } : RuleEntry { P::fEnvAmt, "0.00" };
            addRuleRecord ({ { P::lfoDest, "== CUTOFF" }, { P::fEnvAmt, "> 0.0" } }, { target });
            fixParameter (target.parameterIndex);
        }

        // A sync sweep already moves the timbre.
        if (canRandomize (P::fEnvAmt) && mode == OscillatorMode::sync && itemOf (P::mEnvDest) == 3 && valueOf (P::fEnvAmt) > 0.01)
        {
            addRuleRecord ({ { oscillatorSetting, "SYNC" }, { P::mEnvDest, "==  PITCH OSC 2" } }, { { P::fEnvAmt, "0.00" } });
            fixParameter (P::fEnvAmt);
        }
    }

    // The envelope cannot open the filter beyond its top; distortion lowers that top.
    if (canRandomize (P::fEnvAmt))
    {
        const float ceiling = valueOf (P::distAmt) > 0.1 ? 0.75f : 1.0f;
        const float headroom = ceiling - effectiveValue (P::cutoff);
        const float amount = effectiveValue (P::fEnvAmt);

        if (amount > headroom)
        {
            const auto amounts = controlValueList (P::fEnvAmt);

            if (const auto lower = firstDownward (amounts, (int) amounts.size() - 1, 0, [headroom] (float v) { return v <= headroom; }))
                addRuleRecord ({ { P::fEnvAmt, numberText (amount) + " > " }, { P::cutoff, numberText (headroom) } },
                               { { P::fEnvAmt, numberText (*lower) } });
        }
    }
}

void PatchRandomizer::releaseRules()
{
    // r022: a filter release that outlasts the amp release is never heard.
    const float ampRelease = effectiveValue (P::rAmpEnv);
    const float filterRelease = effectiveValue (P::rFilEnv);

    if (! (canRandomize (P::fEnvAmt) && valueOf (P::fEnvAmt) > 0.01 && filterRelease < 10000.0f && filterRelease > ampRelease))
        return;

    enum class Repair { setFilter10000, lowerFilter, raiseAmp };
    const bool shortAmp = (double) ampRelease < 201;
    Repair repair;

    if (! isRuleExcluded ("r022opt1"))
        repair = shortAmp ? Repair::setFilter10000 : (coin() == 0 ? Repair::lowerFilter : Repair::raiseAmp);
    else if (! isRuleExcluded ("r022opt2"))
        repair = shortAmp ? Repair::raiseAmp : (coin() == 0 ? Repair::lowerFilter : Repair::raiseAmp);
    else
        repair = shortAmp ? Repair::setFilter10000 : Repair::lowerFilter;

    auto record = [this] (juce::String ampText, RuleEntry target)
    {
        addRuleRecord ({ { P::fEnvAmt, " > 0.0" }, { P::rFilEnv, "< 10000" }, { P::rFilEnv, "> RAMPS" }, { P::rAmpEnv, ampText } },
                       { target });
    };

    switch (repair)
    {
        case Repair::setFilter10000:
            record ("<= 200", { P::rFilEnv, "10000" });

            // An instant, fully sustained envelope with an endless release is a constant offset.
            if (valueOf (P::aFilEnv) < 1 && valueOf (P::sFilEnv) > 0.99)
                addRuleRecord ({ { P::fEnvAmt, " > 0.0" }, { P::aFilEnv, "== 0" }, { P::sFilEnv, "== 1" }, { P::rFilEnv, "== 10000" } },
                               { { P::fEnvAmt, "0" } });
            break;

        case Repair::raiseAmp:
        {
            const auto releases = controlValueList (P::rAmpEnv);
            float raised = ampRelease;

            for (int k = 2; k <= (int) releases.size() - 2; ++k)
            {
                const float v = releases[(size_t) k];

                if (v == 5000.0f || ((double) v > 201 && v - filterRelease > 1.0f))
                {
                    raised = v;
                    break;
                }
            }

            record (numberText (ampRelease) + " <= 200 ", { P::rAmpEnv, numberText (raised) });
            break;
        }

        case Repair::lowerFilter:
        {
            const auto releases = controlValueList (P::rFilEnv);
            const float lowered = firstDownward (releases, (int) releases.size() - 2, 1,
                                                 [ampRelease] (float v) { return v < ampRelease - 1.0f; })
                                      .value_or (filterRelease);
            record ("> 200", { P::rFilEnv, numberText (lowered) });
            break;
        }
    }
}
