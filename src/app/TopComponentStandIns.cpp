// Stand-ins for what other parts of the shell provide: the audio settings dialog. It
// does the least that keeps the caller's flow going.
#include "app/TopComponent.h"

void TopComponent::showAudioSettings (std::function<void()> onClosed)
{
    log ("showAudioSettings");

    if (onClosed)
        onClosed();
}
