// The X headers come in only here: the framework keeps them out of every other file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "controls/WindowUtilities.h"

void raiseAboveOtherWindows (juce::Component& window)
{
    auto* peer = window.getPeer();

    if (peer == nullptr || ! window.isVisible())
        return;

   #if JUCE_LINUX || JUCE_BSD
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;

    if (display == nullptr)
        return;

    // On the framework's own connection, so it follows any restacking already queued there.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto& x11 = *juce::X11Symbols::getInstance();
    x11.xMapRaised (display, (::Window) (juce::pointer_sized_uint) peer->getNativeHandle());
    x11.xFlush (display);
   #else
    peer->toFront (true);
   #endif
}
