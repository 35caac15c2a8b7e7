// What asks the window system itself. The X headers come in only here: the framework keeps
// them out of every other file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "controls/WindowUtilities.h"

#if JUCE_LINUX || JUCE_BSD
namespace
{
    /** The framework's own connection, or null before it has one. */
    ::Display* frameworkDisplay()
    {
        auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
        return system != nullptr ? system->getDisplay() : nullptr;
    }
}
#endif

void raiseAboveOtherWindows (juce::Component& window)
{
    auto* peer = window.getPeer();

    if (peer == nullptr || ! window.isVisible())
        return;

   #if JUCE_LINUX || JUCE_BSD
    auto* display = frameworkDisplay();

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

void wakeForQueuedWindowEvents()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* display = frameworkDisplay();
    auto* peer = juce::ComponentPeer::getNumPeers() > 0 ? juce::ComponentPeer::getPeer (0) : nullptr;

    if (display == nullptr || peer == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto& x11 = *juce::X11Symbols::getInstance();

    // The framework's loop waits on the connection, and drains the queue only when data
    // arrives there. An event that a reply's read already took off the connection (a close
    // request read among a repaint's replies) would wait for the next event to come in,
    // which on a quiet display may be never. A message of no meaning to ourselves wakes it.
    if (x11.xEventsQueued (display, QueuedAlready) == 0)
        return;

    static const auto wakeAtom = x11.xInternAtom (display, "KELVORA_WAKE", False);

    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    wake.xclient.message_type = wakeAtom;
    wake.xclient.format = 32;
    x11.xSendEvent (display, wake.xclient.window, False, NoEventMask, &wake);
    x11.xFlush (display);
   #endif
}
