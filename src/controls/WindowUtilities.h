#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Width and height, in logical pixels, of the primary display's user area (less the
    system's menu bar, panels and dock). Written only by updateDisplayMetrics. */
extern int mainDisplayWidth;
extern int mainDisplayHeight;

/** Reads the primary display's user area into mainDisplayWidth and mainDisplayHeight. */
void updateDisplayMetrics();

/** Sizes the window and centres it over the main window (the first top-level
    component on the desktop, when its name contains "Kelvora" and it is visible);
    otherwise centres it on its display. */
void centreOverMainWindow (juce::Component& window, float width, float height);

/** Puts a shown top-level window above every other window on the display. A raise that
    only asks the window manager (what toFront does on Linux) does nothing without one,
    and the framework's restacking of modal windows there can bury the newest one. */
void raiseAboveOtherWindows (juce::Component& window);

/** Call on the message thread, often (the application's timer does). The framework's
    event loop sleeps on the window system's connection, so events already read off it,
    while waiting for some reply, stay undelivered until more data arrives: a close request
    could wait for the next mouse move. Where events wait so, this makes data arrive. */
void wakeForQueuedWindowEvents();
