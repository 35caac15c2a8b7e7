#pragma once

#include <juce_core/juce_core.h>

/** Process-wide values the application shell sets and the widget kit, the panel
    and the screens read. They live with the widget kit, the lowest room that reads
    them, so every include runs downwards. Message thread only. */
namespace ShellGlobals
{
    /** Multiplies every layout coordinate, size, radius, stroke width and font height. */
    extern float uiScale;

    /** The main window's width less the scaled sidebar width. */
    extern int moduleAreaWidth;

    /** Names of the MIDI inputs enabled in the audio settings; an empty name stands for all. */
    extern juce::StringArray activeMidiInputNames;

    /** Mirrors the current user's "colorBlindFeedback": marks draw symbols as well as colours. */
    extern bool colorBlindFeedbackOn;
}
