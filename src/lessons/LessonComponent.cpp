#include "lessons/LessonComponent.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"

void drawScreenName (juce::Graphics& g, const juce::Component& screen, const juce::String& name)
{
    g.fillAll (juce::Colour (0xff2f3639));
    g.setColour (juce::Colour (0xffd4d9da));
    g.setFont (getStyleTypeface ("bold", true).withHeight (19.0f * ShellGlobals::uiScale));
    g.drawText (name, screen.getLocalBounds(), juce::Justification::centred);
}

LessonComponent::LessonComponent (ModuleOwner* ownerToKeep, ModuleType type)
    : owner (ownerToKeep), moduleType (type)
{
}

void LessonComponent::paint (juce::Graphics& g)
{
    drawScreenName (g, *this, "LessonComponent " + juce::String (moduleType));
}
