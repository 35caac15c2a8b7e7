// Everything the panel tells the visualizer, in one place. The graph panel is built in its
// own files; until it is part of the program an empty component named "Visualizer" holds
// its place (the toggle shows and hides it over the effect sections), and these calls are
// where the panel's changes, the mod wheel and a lesson's graph choice will reach it.
#include "panel/SynthComponent.h"

void SynthComponent::createVisualizer()
{
    auto placeholder = std::make_unique<juce::Component> ("Visualizer");
    visualizer = own (std::move (placeholder), false);
}

bool SynthComponent::visualizerHasParent() const
{
    return visualizer != nullptr && visualizer->getParentComponent() != nullptr;
}

void SynthComponent::visualizerParameterChanged (int, float) {}
void SynthComponent::visualizerVelocityDestChanged (int) {}
void SynthComponent::visualizerLfoTriggerChanged (bool) {}
void SynthComponent::visualizerModWheelMoved (int) {}
void SynthComponent::applyLessonToVisualizer (const juce::XmlElement&, const juce::String&) {}
