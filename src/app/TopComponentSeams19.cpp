// Stand-ins for what other parts of the shell provide: the pack download window and
// the audio settings dialog. Each does the least that keeps the caller's flow going.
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
