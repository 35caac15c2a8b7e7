#include "controls/MyButton.h"
#include "controls/MidiLearn.h"
#include "controls/ControlLooks.h"
#include "controls/ShellGlobals.h"

MyButton::MyButton (const juce::String& componentName)
    : juce::ImageButton (componentName)
{
    // The computer keys belong to the on-screen keyboard: a click here must not take them.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void MyButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        MidiLearn::showMenu (*this, paramIndex, lockState);
    else
        juce::Button::mouseDown (e);
}

void MyButton::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    // The click may delete this button along with the screen that owns it.
    const juce::Component::BailOutChecker checker (this);
    juce::Button::mouseUp (e);

    if (checker.shouldBailOut() || getName() == "tryAgainButton")
        return;

    if (auto* host = findParentComponentOfClass<RadioGroupHost>())
        host->applyRadioGroups (this);
}

void MyButton::paint (juce::Graphics& g)
{
    static const juce::uint32 markColours[] = { 0x00000000, 0xff71dd36, 0xffd22e2e, 0xffffa33f };

    const auto s = ShellGlobals::uiScale;
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto on = getToggleState();

    // Other marks fill with a transparent colour: no ring shows.
    if (mark != 0)
    {
        g.setColour (juce::Colour (mark >= 1 && mark <= 3 ? markColours[mark] : 0x00000000));
        g.fillEllipse (0.0f, 0.0f, w, h);
    }

    if (useCustomColour)
        g.setColour (customColour);
    else
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x8c060606), 0.0f, 1.7f * s, juce::Colour (0xff161616), 0.0f, h - 3.4f * s, false));

    g.fillEllipse (1.7f * s, 1.7f * s, w - 3.4f * s, h - 3.4f * s);

    const juce::Rectangle<float> face (2.7f * s, 2.7f * s, w - 5.4f * s, h - 5.4f * s);

    if (useCustomColour)
        g.setColour (on ? customColour : juce::Colour (0xff272a2e));
    else if (on)
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff49c2ef), 0.0f, 2.7f * s, juce::Colour (0xff38b1de), 0.0f, h - 5.4f * s, false));
    else
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff747b82), 0.0f, 2.7f * s, juce::Colour (0xff545b60), 0.0f, h - 5.4f * s, false));

    g.fillEllipse (face);

    if (! ShellGlobals::colorBlindFeedbackOn)
        return;

    const juce::Rectangle<int> symbolArea ((int) (1.7f * s), (int) (1.7f * s), (int) (w - 3.4f * s), (int) (h - 3.4f * s));
    const auto symbolColour = on ? juce::Colours::black : juce::Colours::white;

    if (mark == 3)
    {
        drawMarkSymbol (g, "~", 18.0f * s, symbolArea);
    }
    else if (mark == 2)
    {
        drawMarkSymbol (g, "X", 12.0f * s, symbolArea, symbolColour);
    }
    else if (mark == 1)
    {
        g.setColour (symbolColour.withAlpha (0.5f));
        g.fillEllipse (face);
    }
}
