#pragma once

#include <juce_core/juce_core.h>

/** Process-wide values the application shell sets and the widget kit, the panel
    and the screens read. They live with the widget kit, the lowest room that reads
    them, so every include runs downwards. Message thread only. */
namespace ShellGlobals
{
    /** Multiplies every layout coordinate, size, radius, stroke width and font height. */
    extern float uiScale;

    /** Width of the synth area in design units; the synth host multiplies it by the scale. */
    extern int moduleAreaWidth;

    /** Names of the MIDI inputs enabled in the audio settings; an empty name stands for all. */
    extern juce::StringArray activeMidiInputNames;

    /** Mirrors the current user's "colorBlindFeedback": marks draw symbols as well as colours. */
    extern bool colorBlindFeedbackOn;

    //==============================================================================
    // The window's layout, kept by the shell's controller at every layout.

    /** The sidebar's width in design units: 328 open, 47 narrowed; 48 or more is open. */
    extern int sidebarWidth;
    extern bool sidebarClosed;

    /** Design width over design height. */
    extern double designAspect;

    /** The screen area's left edge in design units (the sidebar width at the last layout). */
    extern int contentLeft;

    /** The screen area's width in pixels. */
    extern int contentWidth;

    /** The content's design height: 641 and, above scale 1, a share of the title bar. */
    extern float contentHeight;

    /** Pixels that centre the 672-unit synth area in the screen area. */
    extern int synthAreaMargin;

    /** The window is as tall as the usable display. */
    extern bool windowFillsScreen;

    /** The main window's title-bar height in pixels (28 when the desktop does not say). */
    extern double titleBarHeight;

    extern bool layoutSynthAreaOn, layoutNarrowWidthOn;
    extern float standaloneLayoutRatio;

    /** The stars the header draws (0 to 3, halves light a star). */
    extern float headerPatchStars;

    /** A screen is being launched and not yet shown. */
    extern bool moduleLoading, moduleStarting;

    /** The lesson's star score on show, -1 when none. */
    extern float headerScoreStars;

    /** A lesson, quiz, task or folder lesson is running; a bonus round is. */
    extern bool lessonInProgress, bonusRoundActive;

    /** The running lesson was started from the sidebar; the sidebar's tree is collapsed.
        Either keeps a home launch from reopening the current level. */
    extern bool lessonLaunchedFromSidebar, sidebarTreeCollapsed;
}
