// Stand-ins for the screen launching and the lesson links, which land with their own
// branch; each does the least that lets a learner's set-up reach a screen.
#include "app/TopComponent.h"
#include "navigation/LessonPackBox.h"

void TopComponent::launchModule (ModuleType type, bool, juce::File)
{
    launchModule (type);
}

bool TopComponent::launchLessonPack (juce::String pack, bool showLoading, bool)
{
    log ("launchLessonPack " + pack);
    lessonPackBox->label->setText (juce::translate (pack), juce::dontSendNotification);

    if (showLoading)
    {
        setStatusText (juce::translate ("Loading"), false, false);
        spinner->start (1000, this, 4);
    }
    else
    {
        launchModule (1, true, juce::File());
    }

    return true;
}

void TopComponent::processPendingDeepLink()
{
    if (pendingDeepLink.isEmpty())
        return;

    auto link = pendingDeepLink;
    pendingDeepLink = juce::URL();
    processDeepLink (link, true);
}

void TopComponent::launchUpdater (bool fromMenu)
{
    log (fromMenu ? "launchUpdater from the menu" : "launchUpdater");
}
