// Everything the panel tells its visualizer, in one place.
#include "panel/SynthComponent.h"
#include "patch/ParamIndex.h"

void SynthComponent::createVisualizer()
{
    // Invisible until shown; having a parent starts its report poll.
    visualizer = own (std::make_unique<Visualizer>(), false);
    synthOwner->setVisualizer (visualizer);
}

bool SynthComponent::visualizerHasParent() const
{
    return visualizer != nullptr && visualizer->getParentComponent() != nullptr;
}

void SynthComponent::visualizerParameterChanged (int index, float value)
{
    if (visualizer != nullptr)
        visualizer->parameterChanged (index, value);
}

void SynthComponent::showControlsOnVisualizer()
{
    // The graphs need every value they draw before they are first shown.
    auto values = SynthParams::defaultPatch();

    for (int index = 0; index < SynthParams::numParams; ++index)
        if (getControl (index) != nullptr)
            values[(size_t) index] = getParameterValue (index);

    visualizer->setPatch (values, [this] (int index, float value)
    {
        return (float) getSlider (index)->valueToProportionOfLength (value);
    });
}

void SynthComponent::applyLessonToVisualizer (const juce::XmlElement& element)
{
    // The graphs on offer default to whether their part of the panel is shown.
    const VisualizerLessonSettings::GraphDefaults defaults {
        getLabel ("aEnvLabel")->isVisible(), getSlider (ParamIndex::fEnvAmt)->isVisible(),
        getLabel ("mEnvLabel")->isVisible(), getLabel ("lfoLabel")->isVisible(),
        getLabel ("filterLabel")->isVisible()
    };

    visualizerButton->setVisible (visualizer->applyLessonControls (element, defaults));
}
