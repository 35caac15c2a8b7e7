#pragma once

#include "controls/ComboRandomDeck.h"

#include <vector>

/** What the patch randomizer needs of the synth panel, addressed by parameter index.
    The synth panel adapts its controls to this; tests use HeadlessRandomizerPanel.
    A parameter without a control (osc1Semi) has no detents, no items and is never enabled. */
class RandomizerPanel
{
public:
    struct ComboItem
    {
        int id;
        bool enabled;
    };

    virtual ~RandomizerPanel() = default;

    virtual bool hasControl (int paramIndex) const = 0;

    /** The slider's detent values in their stored order (ascending); empty without a slider. */
    virtual std::vector<float> fixedValues (int paramIndex) const = 0;

    /** The combo box's items in menu order; empty without a combo box. */
    virtual std::vector<ComboItem> comboItems (int paramIndex) const = 0;

    /** The combo box's random-pick list, position and engine; null without a combo box. */
    virtual ComboRandomDeck* comboRandomDeck (int paramIndex) = 0;

    /** 0 free, 1 locked, 2 hidden by the lesson. */
    virtual int lockState (int paramIndex) const = 0;

    /** The control's own visible flag is set (its parents' visibility does not count),
        its lock state is 0, and neither it nor any parent is disabled. */
    virtual bool isControlEnabled (int paramIndex) const = 0;

    // The writes that a lesson's control settings make; each repaints what it changes.
    virtual void setLockState (int paramIndex, int lockState) = 0;

    /** Alpha 1.0 and enabled while the lock state is 0, or alpha 0.2 and disabled. */
    virtual void setActive (int paramIndex, bool active) = 0;

    virtual void setCaptionEnabled (int paramIndex, bool enabled) = 0;
};
