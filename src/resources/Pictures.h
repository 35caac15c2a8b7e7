#pragma once

#include <juce_graphics/juce_graphics.h>

/** The program's own pictures, drawn in code at their design sizes the first time
    they are asked for and kept in the framework's image cache, so both look-and-feels
    and every button share one copy. The look-and-feels scale them down when they draw. */
namespace Pictures
{
    /** Tick boxes, 16 x 16: a filled grey disc (on) and a hollow ring (off). */
    juce::Image tickOn();
    juce::Image tickOff();

    /** The fader thumb, 170 x 183: a dark rounded block with a horizontal groove. */
    juce::Image faderThumb();

    /** Fader tracks by correctness mark: 0 plain dark grey (15 x 302); 1 green (28 x 316),
        2 red (27 x 316) and 3 orange (28 x 316) edged. Other marks give a null image. */
    juce::Image faderTrack (int mark);

    /** The performance wheel, 109 x 222 per frame: frame 0 turned fully down,
        the last frame fully up. */
    constexpr int numWheelFrames = 129;
    juce::Image wheelFrame (int index);

    /** The product wordmark, 1090 x 102, grey letters on transparency. */
    juce::Image wordmark();

    /** The keyboard lock button's padlock, 48 x 54. */
    juce::Image keyboardLock();

    /** The envelope shown in e-mail fields, 80 x 56. */
    juce::Image emailIcon();

    /** The application emblem, 1952 x 1957: a faint ring around a wave, drawn behind dialogs. */
    juce::Image emblem();

    /** The arrow of "go on" buttons, 51 x 46, light grey. */
    juce::Image arrow();

    /** The remove button's can, 95 x 127: grey, or white when highlighted. */
    juce::Image trashCan (bool highlighted);

    /** The download row's pause bars and resume triangle, 24 x 28. */
    juce::Image pauseIcon();
    juce::Image resumeIcon();

    //==============================================================================
    // The home pages, the milestone popup and the certificate (PicturesRewards.cpp)

    /** The core page's level pictures, a keyboard that grows with the level: 0 is
        120 x 108, 1 176 x 108, 2 186 x 120 and 3 186 x 146. Other levels give a null image. */
    juce::Image levelKeyboard (int level);

    /** The arrow between two level tiles, 51 x 46: dark grey, or light blue once lit. */
    juce::Image levelArrow (bool lit);

    /** The Remakes page's picture of the sidebar's list of remakes, 291 x 509. */
    juce::Image remakesList();

    /** A milestone's badge, square: 165, 220 or 440 pixels (other sizes give the nearest
        larger one). Milestone 2 and 3 have their own; any other number shows the fourth. */
    juce::Image milestoneBadge (int milestone, int size);

    /** The certificate's artwork by width: 732 x 734, 976 x 979 or 1171 x 1174. */
    juce::Image certificateArt (int width);

    /** The place of the signature on the certificate, 802 x 204: a plain drawn flourish
        that stands for a signature and is no one's. */
    juce::Image signaturePlaceholder();
}
