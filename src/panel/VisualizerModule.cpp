#include "panel/VisualizerModule.h"
#include "controls/ShellGlobals.h"

const std::array<VisualizerColours, 3> visualizerPalette {{
    { juce::Colour (0xff41bae7), juce::Colour (0x4441bae7), juce::Colour (0xff39515f) },
    { juce::Colour (0xffff76bb), juce::Colour (0x44ff76bb), juce::Colour (0xff755968) },
    { juce::Colour (0xfffeff87), juce::Colour (0x44feff87), juce::Colour (0xff62644a) },
}};

VisualizerModule::VisualizerModule (const juce::String& componentName, Visualizer& ownerPanel, int graphIndex)
    : owner (ownerPanel), index (graphIndex)
{
    setName (componentName);
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

VisualizerModule::~VisualizerModule()
{
    cancelPendingUpdate();
}

void VisualizerModule::addDot (int envelopeIndex, int voice)
{
    auto* node = dots.add (new VisualizerNode (*this, envelopeIndex, voice));
    addChildComponent (node);
}

void VisualizerModule::resized()
{
    for (auto* node : dots)
        node->setBounds (getLocalBounds());
}

void VisualizerModule::useDesignUnits (juce::Graphics& g)
{
    g.addTransform (juce::AffineTransform::scale (ShellGlobals::uiScale));
}
