#include "randomizer/PatchRandomizer.h"

// The rule families that repair implausible patches, run by every rule pass in this order
// after the detune rules and before the effect limits. Each entry is a member declared in
// the rule-families section of PatchRandomizer.h, e.g. &PatchRandomizer::applyRuleSet1.
std::vector<PatchRandomizer::RuleFamily> PatchRandomizer::standardRuleFamilies()
{
    return {};
}
