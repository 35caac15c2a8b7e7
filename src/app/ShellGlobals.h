#pragma once

#include <juce_core/juce_core.h>

/** Process-wide values the application shell owns and the widget kit, the panel
    and the screens read. Message thread only. This header includes nothing of
    the shell, so lower layers may read these without depending on it. */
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
