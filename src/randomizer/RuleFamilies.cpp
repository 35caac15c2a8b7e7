#include "randomizer/PatchRandomizer.h"

#include <algorithm>

// The rule families that repair implausible patches, run by every rule pass in this order
// after the detune rules and before the effect limits. Each entry is a member declared in
// the rule-families section of PatchRandomizer.h, e.g. &PatchRandomizer::applyRuleSet1.
std::vector<PatchRandomizer::RuleFamily> PatchRandomizer::standardRuleFamilies()
{
    return { &PatchRandomizer::applyRuleSet1, &PatchRandomizer::applyRuleSet2,
             &PatchRandomizer::applyRuleSet3, &PatchRandomizer::applyRuleSet4 };
}

namespace
{
    float clampedAt (const std::vector<float>& list, int position)
    {
        return list[(size_t) std::clamp (position, 0, (int) list.size() - 1)];
    }
}

bool PatchRandomizer::listValue (int paramIndex, int position, float& value) const
{
    const auto list = controlValueList (paramIndex);

    if (list.empty())
        return false;

    value = clampedAt (list, position);
    return true;
}

bool PatchRandomizer::drawListValue (int paramIndex, int lo, int hi, float& value)
{
    const auto list = controlValueList (paramIndex);

    if (list.empty())
        return false;

    value = clampedAt (list, uniformInt (lo, hi));
    return true;
}
