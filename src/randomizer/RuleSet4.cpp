#include "patch/ParamIndex.h"
#include "randomizer/PatchRandomizer.h"

#include <array>

namespace P = ParamIndex;

namespace
{
    /** The largest amount of the list, from its last position down to position 1, that is not
        above the headroom; 0 when none is. */
    float amountWithin (const std::vector<float>& amounts, float headroom)
    {
        for (int k = (int) amounts.size() - 1; k >= 1; --k)
            if (amounts[(size_t) k] <= headroom)
                return amounts[(size_t) k];

        return 0.0f;
    }
}

void PatchRandomizer::applyRuleSet4 (OscillatorMode mode)
{
    controllerAndFilterFloorRules (mode);
    voicePortamentoAndEffectRules (mode);
}

bool PatchRandomizer::isModWheelDestAllowed (int destination) const
{
    switch (destination)
    {
        case 2:  return ! (tame && valueOf (P::fEnvAmt) > 0.1);                     // the envelope already sweeps the cutoff
        case 3:  return ! (valueOf (P::fEnvAmt) < 0.1 && itemOf (P::lfoDest) != 9);  // resonance needs a moving cutoff
        case 4:
        case 5:  return ! (itemOf (P::lfoDest) == 1 || valueOf (P::lfoRate) > 4.5);  // no LFO, or it is already at full speed
        default: return true;
    }
}

void PatchRandomizer::controllerAndFilterFloorRules (OscillatorMode)
{
    const int wheel = itemOf (P::mwDest);

    if (canRandomize (P::mwDest) && wheel != 1 && ! isModWheelDestAllowed (wheel))
    {
        int destination = 2;

        if (tame && valueOf (P::fEnvAmt) > 0.1)
            destination = isModWheelDestAllowed (4) ? 4 : 3;

        std::vector<RuleEntry> seen;

        switch (wheel)
        {
            case 2:  seen = { { P::mwDest, "== CUTOFF(2)" }, { P::fEnvAmt, "> 0.0" } }; break;
            case 3:  seen = { { P::mwDest, "== RES(3)" }, { P::fEnvAmt, "== 0.0" } }; break;
            case 4:  seen = { { P::mwDest, "== LFO AMT(4)" }, { P::lfoDest, "== 1 or" }, { P::lfoRate, "== max value(5.0)" } }; break;
            default: seen = { { P::mwDest, "== LFO RATE(5)" }, { P::lfoDest, "== 1 or" }, { P::lfoRate, "== max value(5.0)" } }; break;
        }

        addRuleRecord (std::move (seen), { { P::mwDest, integerText (destination) } });
    }

    if (itemOf (P::mwDest) == 3 && valueOf (P::res) < 0.5 && valueOf (P::mwAmt) < 0.26)
        addRuleRecord ({ { P::mwDest, "== RES(3)" }, { P::res, "<= 0.42" }, { P::mwAmt, "== 0.25" } }, { { P::mwAmt, "0.5" } });

    // Velocity on the cutoff collides with whatever else already moves it.
    if (tame && canRandomize (P::velDest) && itemOf (P::velDest) == 3)
    {
        if (itemOf (P::lfoDest) == 9)
            addRuleRecord ({ { P::velDest, "== CUTOFF(3)" }, { P::lfoDest, "== CUTOFF(9)" } }, { { P::velDest, "1.0" } });
        else if (valueOf (P::fEnvAmt) > 0.1)
            addRuleRecord ({ { P::velDest, "== CUTOFF(3)" }, { P::fEnvAmt, "> 0.0" } }, { { P::velDest, "1.0" } });
        else if (itemOf (P::mEnvDest) == 3)
            addRuleRecord ({ { P::velDest, "== CUTOFF(3)" }, { P::mEnvDest, "== PITCH OSC 2" } },
                           { { P::velDest, integerText (isRuleExcluded ("r047opt1") ? 2 : 1) } });
        else if (canRandomize (P::mwDest) && itemOf (P::mwDest) == 2)
        {
            // r071: one controller on the cutoff is enough.
            const bool wheelOff = uniformInt (0, 1) == 1 || isRuleExcluded ("r071opt1");
            addRuleRecord ({ { P::velDest, "== CUTOFF(3)" }, { P::mwDest, "++ CUTOFF(2)" } },
                           { { wheelOff ? P::mwDest : P::velDest, "1.0" } });
        }
    }

    // A routed controller with no amount does nothing.
    for (auto [amount, destination] : { std::pair<int, int> { P::mwAmt, P::mwDest }, std::pair<int, int> { P::velAmt, P::velDest } })
    {
        float drawn;

        if (canRandomize (amount) && valueOf (amount) < 0.1 && itemOf (destination) != 1
            && drawListValue (amount, 1, (int) controlValueList (amount).size() - 1, drawn))
            addRuleRecord ({ { amount, "== 0.0" }, { destination, "!= 1.0" } }, { { amount, numberText (drawn) } });
    }

    float strong;

    if (tame && canRandomize (P::velAmt) && valueOf (P::velAmt) < 0.6 && itemOf (P::velDest) == 2
        && drawListValue (P::velAmt, 3, (int) controlValueList (P::velAmt).size() - 1, strong))
        addRuleRecord ({ { P::velAmt, "< 0.7" }, { P::velDest, "== VOLUME(2)" } }, { { P::velAmt, numberText (strong) } });

    raiseClosedFilter();

    // The controller amount must not push its destination past the top of its range.
    if (canRandomize (P::mwAmt) && itemOf (P::mwDest) != 1)
    {
        const int d = itemOf (P::mwDest);
        int target = -1;
        float headroom = 0.0f;

        if (d == 2)       { target = P::cutoff;  headroom = 1.0f - effectiveValue (P::cutoff); }
        else if (d == 3)  { target = P::res;     headroom = 1.0f - effectiveValue (P::res); }
        else if (d == 4)  { target = P::lfoAmt;  headroom = 1.0f - effectiveValue (P::lfoAmt); }
        else if (d == 5)
        {
            static const std::array<float, 6> rateHeadroom { 0.0f, 0.5f, 0.75f, 0.875f, 0.9375f, 0.96875f };
            const int r = itemOf (P::lfoRate);
            target = P::lfoRate;
            headroom = r >= 0 && r <= 5 ? rateHeadroom[(size_t) r] : 1.0f;
        }

        capControllerAmount (P::mwAmt, P::mwDest, target, headroom, [] (double v) { return v <= 0.00001; }, "!= OFF(1)");
    }

    if (canRandomize (P::velAmt) && itemOf (P::velDest) != 1 && itemOf (P::velDest) != 2)
    {
        const int d = itemOf (P::velDest);
        int target = -1;
        float headroom = 0.0f;

        if (d == 4)       { target = P::fEnvAmt; headroom = 1.0f - (effectiveValue (P::fEnvAmt) + effectiveValue (P::cutoff)); }
        else if (d == 3)  { target = P::cutoff;  headroom = 1.0f - effectiveValue (P::cutoff); }

        capControllerAmount (P::velAmt, P::velDest, target, headroom, [] (double v) { return v < 0.0000001; },
                             "!= OFF(1) and != VOLUME(2)");
    }

    // A wheel on the depth of a pan or tremolo LFO must be able to make it heard.
    if (itemOf (P::mwDest) == 4 && (itemOf (P::lfoDest) == 10 || itemOf (P::lfoDest) == 8)
        && (double) (effectiveValue (P::mwAmt) + effectiveValue (P::lfoAmt)) < 0.59)
    {
        const auto amounts = controlValueList (P::mwAmt);
        const float depth = effectiveValue (P::lfoAmt);

        if (amounts.size() >= 2)
        {
            float amount = amounts[1];

            for (size_t k = 1; k < amounts.size(); ++k)
            {
                if ((double) (amounts[k] + depth) > 0.59)
                {
                    amount = amounts[k];
                    break;
                }
            }

            addRuleRecord ({ { P::mwDest, "== LFO Amount" }, { P::lfoDest, "== Pan || Volume" }, { P::lfoAmt, " + mwAmt < 0.6" },
                             { P::mwAmt, " + lfoAmt < 0.6" } },
                           { { P::mwAmt, numberText (amount) } });
        }
    }
}

void PatchRandomizer::capControllerAmount (int amountParam, int destinationParam, int target, float headroom,
                                           bool (*leavesNothing) (double), const char* destinationText)
{
    const float amount = effectiveValue (amountParam);

    if (target < 0 || headroom < 0.0f || ! (amount > headroom))
        return;

    const float capped = amountWithin (controlValueList (amountParam), headroom);
    std::vector<RuleEntry> targets { { amountParam, numberText (capped) } };

    // Nothing left to move: the controller is switched off.
    if (leavesNothing ((double) capped))
        targets.push_back ({ destinationParam, "1" });

    addRuleRecord ({ { destinationParam, destinationText }, { target, "maxValue = 1.0 -" } }, std::move (targets));
}

void PatchRandomizer::raiseClosedFilter()
{
    // r048: a filter that nothing opens must not be too closed to hear.
    const int velocity = itemOf (P::velDest);

    if (! (valueOf (P::distAmt) < 0.1 && valueOf (P::fEnvAmt) < 0.1 && itemOf (P::lfoDest) != 9
           && velocity != 3 && velocity != 4 && itemOf (P::mwDest) != 2))
        return;

    const int type = itemOf (P::filterType);
    const float cutoff = effectiveValue (P::cutoff);

    auto record = [this] (const char* velocityText, const char* typeText, const char* cutoffText, juce::String target)
    {
        addRuleRecord ({ { P::distAmt, "== 0" }, { P::fEnvAmt, "== 0" }, { P::lfoDest, "== CUTOFF(9)" },
                         { P::velDest, velocityText }, { P::filterType, typeText }, { P::cutoff, cutoffText } },
                       { { P::cutoff, std::move (target) } });
    };

    if (! tame)
    {
        if (type == 1 && (double) cutoff < 0.55)
            record ("++ CUTOFF(3)", "== LOW PASS(1)", "< 0.58", "0.58");
        else if (type == 4 && (double) cutoff < 0.49)
            record ("++ CUTOFF(3)", "== BAND PASS(4)", "< 0.50", "0.50");

        return;
    }

    float threshold = 0.65f, raised = 0.67f;

    if (isRuleExcluded ("r048"))
    {
        threshold = 0.49f;
        raised = 0.5f;
    }

    if (isRuleExcluded ("r048alt"))
        threshold = 0.0f;

    if (type == 1 && cutoff < threshold)
        record ("== CUTOFF(3)", "== LOW PASS(1)", "< 0.67", numberText (raised));
    else if (! isRuleExcluded ("r048band") && type == 4 && (double) cutoff < 0.55)
        record ("++ CUTOFF(3)", "== BAND PASS(4)", "< 0.58", "0.58");
}
