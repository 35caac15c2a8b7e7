// A lesson's control element: which controls the learner sees, may touch and is scored
// on, which detents and menu items exist, and which graphs the visualizer offers.
#include "panel/SynthComponent.h"
#include "patch/ControlCatalog.h"
#include "patch/ParamIndex.h"

namespace P = ParamIndex;

namespace
{
    /** 0 or missing: hidden (2); 1: shown and scored (0, free); any other: shown, locked (1). */
    int lockStateFor (int visibility) { return visibility == 0 ? 2 : visibility == 1 ? 0 : 1; }

    struct LessonItem
    {
        int id;
        const char* condition = nullptr;   ///< a boolean attribute the item needs; null: always there
        bool unless = false;               ///< the item is there unless the condition holds
    };

    struct RebuiltBox
    {
        int paramIndex;
        bool boolAttribute;                ///< the box's own attribute is read as a boolean
        std::vector<LessonItem> items;     ///< in menu order; the first is selected
    };

    const std::vector<RebuiltBox>& rebuiltBoxes()
    {
        static const std::vector<RebuiltBox> boxes {
            { P::osc1Wave,   false, { { 1 }, { 2 }, { 4, "osc1Tri" }, { 5, "osc1Sine" } } },
            { P::osc2Wave,   false, { { 1 }, { 2 }, { 4, "osc2Tri" }, { 5, "osc2Sine" } } },
            { P::filterType, false, { { 1 }, { 3, "highPass" }, { 4, "bandPass" } } },
            { P::lfoWave,    false, { { 2 }, { 3, "lfoTriOnly", true }, { 5, "lfoTriOnly", true }, { 6, "lfoTriOnly", true } } },
            { P::lfoDest,    false, { { 1 }, { 2 }, { 4, "lfoPitchOsc2" }, { 5 }, { 8 }, { 9 }, { 10 } } },
            { P::mEnvDest,   false, { { 1 }, { 4 }, { 3, "mEnvDestOsc2" }, { 5, "mEnvDestFM" } } },
            { P::mwDest,     true,  { { 1 }, { 2, "mwCutoff" }, { 3, "mwRes" }, { 4, "mwLFOAmt" }, { 5, "mwLFORate" } } },
            { P::velDest,    true,  { { 1 }, { 2, "velDestVol" }, { 3, "velDestCutoff" }, { 4, "velDestEnv" } } },
        };

        return boxes;
    }

    const ControlCatalog::ComboItem* catalogItem (int paramIndex, int id)
    {
        if (const auto* spec = ControlCatalog::comboBoxFor (paramIndex))
            for (const auto& item : spec->items)
                if (item.id == id)
                    return &item;

        return nullptr;
    }

    void refill (MyComboBox& box, const RebuiltBox& rebuilt, const juce::XmlElement& element)
    {
        box.clearItemsAndRecords();
        auto* imageBox = dynamic_cast<ComboImageBox*> (&box);

        for (const auto& item : rebuilt.items)
        {
            if (item.condition != nullptr && element.getBoolAttribute (item.condition, false) == item.unless)
                continue;

            const auto* known = catalogItem (rebuilt.paramIndex, item.id);
            jassert (known != nullptr);

            if (imageBox != nullptr)
                imageBox->setItems (known->icon, known->text, item.id);
            else
                box.addItemWithState (known->text, item.id);
        }

        box.setSelectedId (rebuilt.items.front().id, juce::sendNotificationAsync);
    }
}

void SynthComponent::applyLessonControls (const juce::XmlElement& element,
                                          std::array<int, SynthParams::numParams>& scoredFlags)
{
    auto applyVisibility = [&] (int index, juce::Component& control, int& lockState, juce::Component* caption)
    {
        const auto v = element.getIntAttribute (control.getName(), 0);
        const bool shown = v != 0;

        control.setVisible (shown);

        if (caption != nullptr)
            caption->setVisible (shown);

        scoredFlags[(size_t) index] = v;
        lockState = lockStateFor (v);
    };

    for (auto* slider : sliders)
    {
        applyVisibility (slider->paramIndex, *slider, slider->lockState, slider->caption);

        if (slider->paramIndex == P::oscMix)
        {
            oscMix1Label->setVisible (slider->isVisible());
            oscMix2Label->setVisible (slider->isVisible());
        }
    }

    if (! element.getBoolAttribute ("osc2SemiBetween", false))
    {
        // Octaves and fifths only.
        static const float kept[] = { 0, 7, 12, 19, 24, 31, 36 };
        auto* semi = getSlider (P::osc2Semi);
        const auto values = semi->fixedValues;

        for (auto value : values)
            if (std::find (std::begin (kept), std::end (kept), value) == std::end (kept))
                semi->removeFixedValueNear (value);
    }

    if (! element.getBoolAttribute ("aAmp2", false))
        getSlider (P::aAmpEnv)->removeFixedValueNear (2.0f);

    for (size_t i = 0; i < sectionTitles.size(); ++i)
    {
        const auto v = element.getIntAttribute (sectionTitles[i]->getName(), 0);
        sectionTitles[i]->setVisible (v != 0);
        sectionTitleLockStates[i] = lockStateFor (v);
    }

    for (auto* box : comboBoxes)
        applyVisibility (box->paramIndex, *box, box->lockState, box->caption);

    for (const auto& rebuilt : rebuiltBoxes())
    {
        auto* box = getComboBox (rebuilt.paramIndex);
        const auto& id = box->getName();
        const bool rebuild = rebuilt.boolAttribute ? element.getBoolAttribute (id, false)
                                                   : element.getIntAttribute (id, 0) != 0;

        if (rebuild)
            refill (*box, rebuilt, element);
        else
            box->lockState = 2;
    }

    for (auto* button : buttons)
        applyVisibility (button->paramIndex, *button, button->lockState, button->caption);

    updateDragSensitivities();
    applyLessonToVisualizer (element);
}
