#pragma once

#include "randomizer/HeadlessRandomizerPanel.h"
#include "randomizer/PatchRandomizer.h"
#include "randomizer/ParamIndex.h"

#include <algorithm>
#include <memory>

namespace P = ParamIndex;

/** A headless panel with every control free, and a seeded randomizer working on it. */
struct RandomizerRig
{
    explicit RandomizerRig (bool tame = true, std::uint32_t seed = 1)
        : panel (seed), randomizer (panel, tame, seed)
    {
    }

    /** The patch state a generation starts from, without drawing anything. */
    void resetPatch()
    {
        randomizer.values = SynthParams::defaultPatch();
        randomizer.fixedParameters.clear();
        randomizer.clearRuleLog();
    }

    HeadlessRandomizerPanel panel;
    PatchRandomizer randomizer;
};

inline std::unique_ptr<juce::XmlElement> parseXml (const char* text)
{
    return juce::parseXML (juce::String (text));
}

inline std::vector<int> sorted (std::vector<int> v)
{
    std::sort (v.begin(), v.end());
    return v;
}

/** The position of a value in a detent list; -1 when it is none of them. */
inline int detentPosition (const std::vector<float>& list, float value)
{
    const auto it = std::find (list.begin(), list.end(), value);
    return it == list.end() ? -1 : (int) (it - list.begin());
}
