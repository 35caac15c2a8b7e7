#pragma once

#include <juce_core/juce_core.h>

/** What the standalone synth needs of the controller beyond moving between screens: the
    header's status line and the screen's tooltip switch. The controller implements it.
    Message thread only. */
class StandaloneShell
{
public:
    virtual ~StandaloneShell() = default;

    /** Shows text in the header; a text that is not temporary becomes the lasting one. */
    virtual void setStatusText (const juce::String& text, bool flag, bool temporary) = 0;

    /** Flips the user's tooltip preference of the challenge or the standalone screen. */
    virtual void toggleTooltips (bool challenge) = 0;
};
