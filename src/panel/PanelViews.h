#pragma once

#include "randomizer/RandomizerPanel.h"
#include "scoring/ScoringContext.h"

#include <functional>

class SynthComponent;

/** The synth panel as the patch scorer reads it: live control values, each slider's
    current detents, the engine's tempo and the audio device's sample rate. */
class PanelScoringContext : public ScoringContext
{
public:
    explicit PanelScoringContext (const SynthComponent& panel);

    float getParameterValue (int paramIndex) const override;
    DetentList getFixedValues (int paramIndex) const override;
    double getTempo() const override;
    double getSampleRate() const override;

    /** The device's sample rate, 0 without a device; the host sets it. Unset gives 0. */
    std::function<double()> sampleRateSource;

private:
    const SynthComponent& panel;
};

//==============================================================================
/** The synth panel as the patch randomizer reads and locks it, by parameter index. */
class PanelRandomizerView : public RandomizerPanel
{
public:
    explicit PanelRandomizerView (SynthComponent& panel);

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
    SynthComponent& panel;
};
