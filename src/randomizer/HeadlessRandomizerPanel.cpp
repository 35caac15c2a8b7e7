#include "randomizer/HeadlessRandomizerPanel.h"
#include "patch/ControlCatalog.h"

#include <algorithm>

HeadlessRandomizerPanel::HeadlessRandomizerPanel()                     { build (0, false); }
HeadlessRandomizerPanel::HeadlessRandomizerPanel (std::uint32_t seed)  { build (seed, true); }

void HeadlessRandomizerPanel::build (std::uint32_t seed, bool seeded)
{
    for (const auto& slider : ControlCatalog::sliders())
    {
        present[(size_t) slider.paramIndex] = true;
        detents[(size_t) slider.paramIndex] = slider.fixedValues;
    }

    for (const auto& combo : ControlCatalog::comboBoxes())
    {
        const auto p = (size_t) combo.paramIndex;
        present[p] = true;

        for (const auto& item : combo.items)
            items[p].push_back ({ item.id, true });

        // Each box has an engine of its own, as the widget does.
        decks[p] = seeded ? std::make_unique<ComboRandomDeck> (seed + 7919u * (std::uint32_t) (p + 1))
                          : std::make_unique<ComboRandomDeck>();
        decks[p]->setRandomIds (combo.randomIds);
    }

    for (const auto& button : ControlCatalog::buttons())
        present[(size_t) button.paramIndex] = true;
}

void HeadlessRandomizerPanel::setFixedValues (int paramIndex, std::vector<float> values)
{
    if (isIndex (paramIndex))
        detents[(size_t) paramIndex] = std::move (values);
}

void HeadlessRandomizerPanel::setComboItems (int paramIndex, std::vector<ComboItem> newItems)
{
    if (isIndex (paramIndex))
        items[(size_t) paramIndex] = std::move (newItems);
}

void HeadlessRandomizerPanel::setItemEnabled (int paramIndex, int id, bool enabled)
{
    if (isIndex (paramIndex))
        for (auto& item : items[(size_t) paramIndex])
            if (item.id == id)
                item.enabled = enabled;
}

void HeadlessRandomizerPanel::lockAllExcept (const std::vector<int>& freeParams)
{
    for (int p = 0; p < SynthParams::numParams; ++p)
        controls[(size_t) p].lockState = std::find (freeParams.begin(), freeParams.end(), p) != freeParams.end() ? 0 : 1;
}

bool HeadlessRandomizerPanel::hasControl (int paramIndex) const
{
    return isIndex (paramIndex) && present[(size_t) paramIndex];
}

std::vector<float> HeadlessRandomizerPanel::fixedValues (int paramIndex) const
{
    return isIndex (paramIndex) ? detents[(size_t) paramIndex] : std::vector<float> {};
}

std::vector<RandomizerPanel::ComboItem> HeadlessRandomizerPanel::comboItems (int paramIndex) const
{
    return isIndex (paramIndex) ? items[(size_t) paramIndex] : std::vector<ComboItem> {};
}

ComboRandomDeck* HeadlessRandomizerPanel::comboRandomDeck (int paramIndex)
{
    return isIndex (paramIndex) ? decks[(size_t) paramIndex].get() : nullptr;
}

int HeadlessRandomizerPanel::lockState (int paramIndex) const
{
    return isIndex (paramIndex) ? controls[(size_t) paramIndex].lockState : 2;
}

bool HeadlessRandomizerPanel::isControlEnabled (int paramIndex) const
{
    if (! hasControl (paramIndex))
        return false;

    const auto& c = controls[(size_t) paramIndex];
    return c.visible && c.lockState == 0 && c.enabled && c.parentEnabled;
}

void HeadlessRandomizerPanel::setLockState (int paramIndex, int newLockState)
{
    if (isIndex (paramIndex))
        controls[(size_t) paramIndex].lockState = newLockState;
}

void HeadlessRandomizerPanel::setActive (int paramIndex, bool active)
{
    if (! isIndex (paramIndex))
        return;

    auto& c = controls[(size_t) paramIndex];
    c.alpha = active ? 1.0f : 0.2f;
    c.enabled = active && c.lockState == 0;
}

void HeadlessRandomizerPanel::setCaptionEnabled (int paramIndex, bool enabled)
{
    if (isIndex (paramIndex))
        controls[(size_t) paramIndex].captionEnabled = enabled;
}
