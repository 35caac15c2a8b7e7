#include "controls/ControlLooks.h"
#include "controls/Fonts.h"

void drawMarkSymbol (juce::Graphics& g, const juce::String& symbol, float fontHeight, juce::Rectangle<int> area, juce::Colour colour)
{
    g.setColour (colour);
    g.setFont (getStyleTypeface ("bold", true).withHeight (fontHeight));
    g.drawFittedText (symbol, area, juce::Justification::centred, 1);
}

void setControlActive (juce::Component& control, bool active, int lockState, float& activeAlpha)
{
    activeAlpha = active ? 1.0f : 0.2f;
    control.setAlpha (activeAlpha);

    if (! active)
        control.setEnabled (false);
    else if (lockState == 0)
        control.setEnabled (true);
}
