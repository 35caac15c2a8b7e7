#include "navigation/SidebarComponent.h"

SidebarComponent::SidebarComponent (UserStats* store)
{
    setName ("sideComp");
    setUserStats (store);
    setCollapsed (true);
}

void SidebarComponent::setCollapsed (bool shouldBeCollapsed)
{
    collapsed = shouldBeCollapsed;
    repaint();
}

void SidebarComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff3c4348));
}
