#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The challenge screen's button icons and the hidden-patch stamp, drawn in code. Icons are
    small SVG documents in one colour, handed to ButtonKelvora::setIconData. */
namespace ChallengeIcons
{
    enum class Icon { play, stop, question, heart, backArrow, eraser, visiblePatch, hiddenPatch,
                      autoPlay, metronome, loop };

    /** The icon as SVG text filled with the colour. */
    juce::String svg (Icon icon, juce::Colour colour);

    /** A 512 x 512 picture: a dark grey eye crossed out by a diagonal bar. */
    juce::Image stampImage();
}
