#pragma once

#include "patch/ParamIndex.h"
#include "randomizer/HeadlessRandomizerPanel.h"
#include "randomizer/PatchRandomizer.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>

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
        auto& r = randomizer;
        r.values = SynthParams::defaultPatch();
        r.fixedParameters.clear();
        r.clearRuleLog();

        // The rule flags as every generation starts them.
        r.portaMatchedToAttack = r.modEnvFollowsAmp = r.filterEnvFollowsAmp = false;
        r.holdAmpAttackForMod = r.holdAmpAttackForFilter = false;
        r.lfoCutoffSumCheck = r.modDecayTrimAllowed = r.tame;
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

/** Why a value is not one the panel can show for the parameter (out of range, off the slider's
    detents, no enabled combo item, not a toggle state); empty when it is. */
inline std::string panelValueFault (const HeadlessRandomizerPanel& panel, int p, float value)
{
    const auto& range = SynthParams::ranges[(size_t) p];
    const auto id = SynthParams::ids[(size_t) p].toStdString();

    if (! std::isfinite (value) || value < range.minimum || value > range.maximum)
        return id + " out of range: " + std::to_string (value);

    switch (SynthParams::kindOf (p))
    {
        case SynthParams::Kind::slider:
            if (panel.hasControl (p) && detentPosition (panel.fixedValues (p), value) < 0)
                return id + " off its detents: " + std::to_string (value);
            break;

        case SynthParams::Kind::comboBox:
        {
            const auto items = panel.comboItems (p);

            if (std::none_of (items.begin(), items.end(), [value] (const auto& item) { return item.enabled && (float) item.id == value; }))
                return id + " holds no enabled item: " + std::to_string (value);
            break;
        }

        case SynthParams::Kind::button:
            if (value != 0.0f && value != 1.0f)
                return id + " is not a toggle state: " + std::to_string (value);
            break;

        case SynthParams::Kind::none:
            break;
    }

    return {};
}

//==============================================================================
/** One edge case of a rule family: a default patch with a few settings, run through the family
    once per seed. The watched parameters' targets (noTarget where one got none) form an outcome;
    the outcomes seen over all seeds must be exactly the expected ones, so a rule that should
    draw must show every choice, and a rule that should not fire must not. */
struct RuleCase
{
    using Family = void (PatchRandomizer::*) (OscillatorMode);

    std::string name;
    bool tame;
    OscillatorMode mode;
    std::vector<std::pair<int, float>> settings;
    std::vector<int> watched;
    std::set<std::vector<float>> outcomes;
    std::vector<const char*> excluded {};
    std::function<void (RandomizerRig&)> prepare {};
    std::function<void (const RandomizerRig&)> check {};   ///< after each seed's run
    int seeds = 64;

    void run (Family family) const
    {
        std::set<std::vector<float>> seen;

        for (int seed = 1; seed <= seeds; ++seed)
        {
            SCOPED_TRACE (name + ", seed " + std::to_string (seed));
            RandomizerRig rig (tame, (std::uint32_t) seed);
            auto& r = rig.randomizer;
            rig.resetPatch();

            for (const auto& [p, value] : settings)
                r.values[(size_t) p] = value;

            for (auto* id : excluded)
                r.excludedRules.add (id);

            if (prepare)
                prepare (rig);

            (r.*family) (mode);

            std::vector<float> outcome;

            for (int p : watched)
                outcome.push_back (r.getRuleTarget (p));

            seen.insert (outcome);

            if (check)
                check (rig);
        }

        EXPECT_EQ (seen, outcomes) << name;
    }
};

inline constexpr float none = PatchRandomizer::noTarget;

/** The records whose targets include the parameter, in firing order. */
inline std::vector<const RuleRecord*> recordsTargeting (const PatchRandomizer& r, int param)
{
    std::vector<const RuleRecord*> found;

    for (const auto& record : r.getRuleLog())
        for (const auto& t : record.targets)
            if (t.parameterIndex == param)
            {
                found.push_back (&record);
                break;
            }

    return found;
}
