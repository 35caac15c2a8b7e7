#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Looks that the synth's knobs, faders, combo boxes and toggle buttons share. */

/** Draws a colour-blind mark symbol ("~", "X"), fitted and centred on one line. */
void drawMarkSymbol (juce::Graphics&, const juce::String& symbol, float fontHeight, juce::Rectangle<int> area,
                     juce::Colour colour = juce::Colours::white);

/** Active: full opacity, and enabled again unless a lesson locked the control (lockState != 0).
    Inactive: alpha 0.2 and disabled. Stores the alpha in activeAlpha. */
void setControlActive (juce::Component& control, bool active, int lockState, float& activeAlpha);
