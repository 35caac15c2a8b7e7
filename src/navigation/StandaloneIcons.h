#pragma once

#include <juce_core/juce_core.h>

/** The standalone synth's button icons as small SVG documents in their design view boxes. */
namespace StandaloneIcons
{
    juce::String eraser();                          ///< 13 x 13, white
    juce::String faders (juce::uint32 colour);      ///< 13 x 12, three faders
    juce::String folder();                          ///< 15 x 13, white
    juce::String floppyDisk();                      ///< 14 x 14, white
    juce::String die (int pips);                    ///< 15 x 15, three or six pips
    juce::String exitArrow();                       ///< 57 x 57, white
}
