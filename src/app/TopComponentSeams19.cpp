// Stand-ins for what other parts of the shell provide: the pack download window, the
// audio settings dialog and the update check. Each does the least that keeps the
// caller's flow going.
#include "app/TopComponent.h"

void TopComponent::requestLessonPackDownloadInfo (bool namePack, juce::String pack)
{
    log ("requestLessonPackDownloadInfo " + juce::String (namePack ? "launchDownload###" + pack : "launchDownload"));
}

void TopComponent::showAudioSettings (std::function<void()> onClosed)
{
    log ("showAudioSettings");

    if (onClosed)
        onClosed();
}

void TopComponent::launchUpdater (bool fromMenu)
{
    log (fromMenu ? "launchUpdater from the menu" : "launchUpdater");
}
