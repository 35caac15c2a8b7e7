#include "scoring/HeadlessScoringContext.h"
#include "patch/ControlCatalog.h"

HeadlessScoringContext::HeadlessScoringContext()
    : values (SynthParams::defaultPatch())
{
    for (const auto& spec : ControlCatalog::sliders())
        fixedValues[(size_t) spec.paramIndex] = spec.fixedValues;
}

float HeadlessScoringContext::getParameterValue (int paramIndex) const
{
    if (paramIndex < 0 || paramIndex >= SynthParams::numParams)
        return 0.0f;

    return values[(size_t) paramIndex];
}

DetentList HeadlessScoringContext::getFixedValues (int paramIndex) const
{
    if (paramIndex < 0 || paramIndex >= SynthParams::numParams)
        return {};

    const auto& list = fixedValues[(size_t) paramIndex];
    return { list.data(), (int) list.size() };
}

void HeadlessScoringContext::setFixedValues (int paramIndex, std::vector<float> list)
{
    if (paramIndex >= 0 && paramIndex < SynthParams::numParams)
        fixedValues[(size_t) paramIndex] = std::move (list);
}
