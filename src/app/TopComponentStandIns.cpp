// Stand-ins for what other parts of the shell provide: the update check. Each does the
// least that keeps the caller's flow going.
#include "app/TopComponent.h"

void TopComponent::launchUpdater (bool fromMenu)
{
    log (fromMenu ? "launchUpdater from the menu" : "launchUpdater");
}
