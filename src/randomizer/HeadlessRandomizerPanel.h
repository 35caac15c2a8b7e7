#pragma once

#include "patch/SynthParams.h"
#include "randomizer/RandomizerPanel.h"

#include <array>
#include <cstdint>
#include <memory>

/** A synth panel without widgets: every control the panel builds, with its detents, items
    and random-pick list from ControlCatalog, all shown, free and enabled. Lessons and
    tests change it through the setters. */
class HeadlessRandomizerPanel : public RandomizerPanel
{
public:
    HeadlessRandomizerPanel();                              ///< combo engines seeded from the system
    explicit HeadlessRandomizerPanel (std::uint32_t seed);  ///< combo engines seeded from `seed`

    struct ControlState
    {
        bool visible = true;
        bool enabled = true;
        bool parentEnabled = true;      ///< false: a section (an ancestor) is disabled
        int lockState = 0;
        float alpha = 1.0f;
        bool captionEnabled = true;
    };

    ControlState& state (int paramIndex)                    { return controls[(size_t) paramIndex]; }
    const ControlState& state (int paramIndex) const        { return controls[(size_t) paramIndex]; }

    void setFixedValues (int paramIndex, std::vector<float> values);
    void setComboItems (int paramIndex, std::vector<ComboItem> items);
    void setItemEnabled (int paramIndex, int id, bool enabled);

    /** Locks every control (lock state 1) except the listed ones, which are set free. */
    void lockAllExcept (const std::vector<int>& freeParams);

    bool hasControl (int paramIndex) const override;
    std::vector<float> fixedValues (int paramIndex) const override;
    std::vector<ComboItem> comboItems (int paramIndex) const override;
    ComboRandomDeck* comboRandomDeck (int paramIndex) override;
    int lockState (int paramIndex) const override;
    bool isControlEnabled (int paramIndex) const override;
    void setLockState (int paramIndex, int lockState) override;
    void setActive (int paramIndex, bool active) override;
    void setCaptionEnabled (int paramIndex, bool enabled) override;

private:
    void build (std::uint32_t seed, bool seeded);
    static bool isIndex (int paramIndex) noexcept           { return paramIndex >= 0 && paramIndex < SynthParams::numParams; }

    std::array<ControlState, SynthParams::numParams> controls;
    std::array<bool, SynthParams::numParams> present {};
    std::array<std::vector<float>, SynthParams::numParams> detents;
    std::array<std::vector<ComboItem>, SynthParams::numParams> items;
    std::array<std::unique_ptr<ComboRandomDeck>, SynthParams::numParams> decks;
};
