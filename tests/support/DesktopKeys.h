#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A key as the desktop delivers it: to the focused component first, then up through its
    parents until one takes it. Calling a window's keyPressed directly would skip a field
    that swallows the key. False when the window is not on the desktop or nothing took it. */
inline bool pressOnDesktop (juce::Component& window, const juce::KeyPress& key)
{
    auto* peer = window.getPeer();
    return peer != nullptr && peer->handleKeyPress (key);
}
