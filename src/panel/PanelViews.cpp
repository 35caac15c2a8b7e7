#include "panel/PanelViews.h"
#include "panel/SynthComponent.h"
#include "controls/ControlLooks.h"

PanelScoringContext::PanelScoringContext (const SynthComponent& p) : panel (p) {}

float PanelScoringContext::getParameterValue (int paramIndex) const
{
    return panel.getParameterValue (paramIndex);
}

DetentList PanelScoringContext::getFixedValues (int paramIndex) const
{
    if (auto* slider = panel.getSlider (paramIndex))
        return { slider->fixedValues.data(), (int) slider->fixedValues.size() };

    return {};
}

double PanelScoringContext::getTempo() const
{
    return panel.synthOwner->getTempo();
}

double PanelScoringContext::getSampleRate() const
{
    return sampleRateSource != nullptr ? sampleRateSource() : 0.0;
}

//==============================================================================
PanelRandomizerView::PanelRandomizerView (SynthComponent& p) : panel (p) {}

bool PanelRandomizerView::hasControl (int paramIndex) const
{
    return panel.getControl (paramIndex) != nullptr;
}

std::vector<float> PanelRandomizerView::fixedValues (int paramIndex) const
{
    if (auto* slider = panel.getSlider (paramIndex))
        return slider->fixedValues;

    return {};
}

std::vector<RandomizerPanel::ComboItem> PanelRandomizerView::comboItems (int paramIndex) const
{
    std::vector<ComboItem> items;

    if (auto* box = panel.getComboBox (paramIndex))
        for (int i = 0; i < box->getNumItems(); ++i)
            items.push_back ({ box->getItemId (i), box->isItemEnabled (box->getItemId (i)) });

    return items;
}

ComboRandomDeck* PanelRandomizerView::comboRandomDeck (int paramIndex)
{
    auto* box = panel.getComboBox (paramIndex);
    return box != nullptr ? &box->randomDeck : nullptr;
}

int PanelRandomizerView::lockState (int paramIndex) const
{
    if (auto* slider = panel.getSlider (paramIndex))  return slider->lockState;
    if (auto* box = panel.getComboBox (paramIndex))   return box->lockState;
    if (auto* button = panel.getButton (paramIndex))  return button->lockState;
    return 0;
}

bool PanelRandomizerView::isControlEnabled (int paramIndex) const
{
    auto* control = panel.getControl (paramIndex);

    // isEnabled() is false when the control or any of its parents is disabled.
    return control != nullptr && control->isVisible() && lockState (paramIndex) == 0 && control->isEnabled();
}

void PanelRandomizerView::setLockState (int paramIndex, int newState)
{
    if (auto* slider = panel.getSlider (paramIndex))        slider->lockState = newState;
    else if (auto* box = panel.getComboBox (paramIndex))    box->lockState = newState;
    else if (auto* button = panel.getButton (paramIndex))   button->lockState = newState;

    if (auto* control = panel.getControl (paramIndex))
        control->repaint();
}

void PanelRandomizerView::setActive (int paramIndex, bool active)
{
    if (auto* slider = panel.getSlider (paramIndex))        slider->setActive (active);
    else if (auto* box = panel.getComboBox (paramIndex))    box->setActive (active);
    else if (auto* button = panel.getButton (paramIndex))   setControlActive (*button, active, button->lockState, button->activeAlpha);
}

void PanelRandomizerView::setCaptionEnabled (int paramIndex, bool enabled)
{
    juce::Component* caption = nullptr;

    if (auto* slider = panel.getSlider (paramIndex))        caption = slider->caption;
    else if (auto* box = panel.getComboBox (paramIndex))    caption = box->caption;
    else if (auto* button = panel.getButton (paramIndex))   caption = button->caption;

    if (caption != nullptr)
    {
        caption->setEnabled (enabled);
        caption->repaint();
    }
}
