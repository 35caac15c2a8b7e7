#include "controls/Labels.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"

#include <cmath>

SynthLabel::SynthLabel (const juce::String& componentName, const juce::String& text, const juce::String& newStyle)
    : juce::Label (componentName, text),
      font (std::make_unique<juce::Font> (getStyleTypeface (newStyle, true))),
      baseFontHeight (newStyle == "bold" ? 9.0f : 11.0f),
      style (newStyle)
{
    setColour (juce::Label::textColourId, juce::Colours::white);
    setJustificationType (juce::Justification::centred);
    setMinimumHorizontalScale (1.0f);
}

SynthLabel::~SynthLabel() = default;

SynthLabel* makeSynthLabel (const juce::String& componentName, const juce::String& text)
{
    return new SynthLabel (componentName, text, "roman");
}

void setLabelFontScaled (SynthLabel& label, int x, int y, int width, int height)
{
    label.setBounds (x, y, width, height);
    label.font->setHeight (label.baseFontHeight * ShellGlobals::uiScale);
    label.setFont (*label.font);
}

//==============================================================================
ListLabel::ListLabel (const juce::String& componentName, const juce::String& text, const juce::String& newPrefix)
    : juce::Label (componentName, text),
      prefix (newPrefix),
      font (getStyleTypeface ("medium", true))
{
    font.setHeight (font.getHeight() * 0.9f);
}

void ListLabel::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    g.setFont (font);

    const auto height = getHeight();
    const auto& text = getText();
    int prefixWidth = 0;

    if (prefix.isNotEmpty() && text.isNotEmpty())
    {
        prefixWidth = (int) std::ceil (font.getStringWidthFloat (prefix));
        g.setColour (prefixColour);
        g.drawText (prefix, 0, 0, prefixWidth, height, juce::Justification::centredLeft, true);
    }

    if (text.isEmpty())
        return;

    g.setColour (textColour);
    g.drawText (text, prefixWidth > 0 ? prefixWidth + prefixGap : 0, 0, getWidth() - prefixWidth, height,
                getJustificationType(), true);
}

//==============================================================================
CustomBoxLabel::CustomBoxLabel (const juce::String& componentName, const juce::String& text, CustomBox* newBox)
    : juce::Label (componentName, text), box (newBox)
{
}

void CustomBoxLabel::mouseDown (const juce::MouseEvent& event)
{
    if (box != nullptr)
        box->mouseDown (event);
}

//==============================================================================
PassThruLabel::PassThruLabel (const juce::String& componentName, const juce::String& text)
    : juce::Label (componentName, text)
{
}

void PassThruLabel::mouseDown (const juce::MouseEvent& event)
{
    if (passThrough)
        if (auto* parent = getParentComponent())
            parent->mouseDown (event);
}

void PassThruLabel::mouseDrag (const juce::MouseEvent& event)
{
    if (passThrough)
        if (auto* parent = getParentComponent())
            parent->mouseDrag (event);
}

void PassThruLabel::mouseUp (const juce::MouseEvent& event)
{
    if (! passThrough)
    {
        juce::Label::mouseUp (event);
        return;
    }

    if (auto* parent = getParentComponent())
        parent->mouseUp (event);
}
