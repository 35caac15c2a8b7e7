// Events the window system has read off its connection but the framework has not yet
// delivered. gtest comes before the X headers, whose macros (None) clash with its names.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "controls/WindowUtilities.h"
#include "controls/Mouse.h"

TEST (WindowEventWake, AnEventReadOffTheConnectionByAReplyIsDeliveredWithoutAnotherComing)
{
    // A close request sent while the program waits for a reply is read with the reply and
    // queued; the framework's loop, asleep on the connection, would not look at it again
    // until something else arrived.
    struct Window : juce::DocumentWindow
    {
        Window() : juce::DocumentWindow ("Close me", juce::Colours::black, juce::DocumentWindow::closeButton)
        {
            setUsingNativeTitleBar (true);
            setBounds (100, 100, 200, 150);
            setVisible (true);
        }

        void closeButtonPressed() override  { ++closeRequests; }
        int closeRequests = 0;
    };

    Window window;
    Mouse::settle (200);

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);
    auto& x11 = *juce::X11Symbols::getInstance();
    const auto protocols = x11.xInternAtom (display, "WM_PROTOCOLS", True);
    const auto deleteWindow = x11.xInternAtom (display, "WM_DELETE_WINDOW", True);
    ASSERT_NE (protocols, (Atom) 0) << "no window-manager atoms on this display";

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XEvent request {};
        request.xclient.type = ClientMessage;
        request.xclient.window = (::Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
        request.xclient.message_type = protocols;
        request.xclient.format = 32;
        request.xclient.data.l[0] = (long) deleteWindow;
        x11.xSendEvent (display, request.xclient.window, False, NoEventMask, &request);
        x11.xSync (display, False);   // the round trip reads the request into the queue
        ASSERT_GT (x11.xEventsQueued (display, QueuedAlready), 0);
    }

    // The application's timer calls it every 100 ms; nothing else arrives on a quiet display.
    for (int i = 0; i < 10 && window.closeRequests == 0; ++i)
    {
        wakeForQueuedWindowEvents();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    EXPECT_EQ (window.closeRequests, 1);
}
