// What the lesson and task screens and their challenge tab ask of the controller.
#include "app/TopComponent.h"
#include "controls/ShellGlobals.h"
#include "navigation/SidebarComponent.h"

void TopComponent::setStatusText (const juce::String& text)
{
    setStatusText (text, false, false);
}

float TopComponent::getHeaderScoreStars()
{
    return ShellGlobals::headerScoreStars;
}

void TopComponent::setSubmittedDisplay (bool shown)
{
    headerStarsVisible = shown;
    repaint();
}

// The header draws a patch result as its three stars, lit up to the count.
void TopComponent::showPatchResult (int stars)
{
    headerPatchResult = juce::jlimit (0, 3, stars);
    ShellGlobals::headerPatchStars = (float) headerPatchResult;
    repaint();
}

void TopComponent::clearPatchResult()
{
    headerPatchResult = -1;
    ShellGlobals::headerPatchStars = -1.0f;
    repaint();
}

bool TopComponent::isBonusRoundActive()
{
    return ShellGlobals::bonusRoundActive;
}

bool TopComponent::isUsageAnalyticsAllowed()
{
    return analyticsAllowed;
}

void TopComponent::bufferEvent (const juce::String& name, const juce::StringPairArray& parameters, const juce::String& marker)
{
    userStats->bufferEvent (name, parameters, marker);
}

void TopComponent::refreshSidebarItems()
{
    if (sideComp != nullptr)
        sideComp->refreshItems();
}
