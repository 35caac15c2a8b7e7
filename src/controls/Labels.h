#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A caption of the synth panel, the visualizer or the controller strip: white, centred,
    never squeezed, in a style's face whose height follows the UI scale once
    setLabelFontScaled has placed it. */
class SynthLabel : public juce::Label
{
public:
    SynthLabel (const juce::String& componentName, const juce::String& text, const juce::String& style);
    ~SynthLabel() override;

    std::unique_ptr<juce::Font> font;
    float baseFontHeight = 11.0f;     ///< 9 for "bold", 11 for every other style
    juce::String style;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthLabel)
};

/** A new caption in the "roman" style, owned by the caller. */
SynthLabel* makeSynthLabel (const juce::String& componentName, const juce::String& text);

/** Places the label at the (already scaled) rectangle and gives it its font at
    baseFontHeight times the UI scale. */
void setLabelFontScaled (SynthLabel& label, int x, int y, int width, int height);

//==============================================================================
/** The header's status line and the sidebar's rows: a grey prefix before a blue text. */
class ListLabel : public juce::Label
{
public:
    ListLabel (const juce::String& componentName, const juce::String& text, const juce::String& prefix);

    void paint (juce::Graphics&) override;

    juce::String prefix;
    juce::Colour backgroundColour { 0xff313d41 }, prefixColour { 0xff585a5b }, textColour { 0xff7dbcda };
    juce::Font font;
    int prefixGap = 5;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListLabel)
};

//==============================================================================
/** A selector box that a label lying over it hands its clicks to. */
class CustomBox
{
public:
    virtual ~CustomBox() = default;
    virtual void mouseDown (const juce::MouseEvent&) = 0;
};

/** A label over a selector box: a click on it acts as a click on the box. */
class CustomBoxLabel : public juce::Label
{
public:
    CustomBoxLabel (const juce::String& componentName, const juce::String& text, CustomBox* box);

    void mouseDown (const juce::MouseEvent&) override;

    CustomBox* box = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomBoxLabel)
};

/** A label that hands presses, drags and releases to its parent, so a click on a row's
    name acts on the row. */
class PassThruLabel : public juce::Label
{
public:
    PassThruLabel (const juce::String& componentName, const juce::String& text);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    bool passThrough = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PassThruLabel)
};
