#include "controls/MIDIAudioLookAndFeel.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"
#include "users/TranslationUtility.h"

namespace
{
    void fillVertical (juce::Graphics& g, juce::Colour top, juce::Colour bottom, float height)
    {
        g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, height, false));
    }
}

MIDIAudioLookAndFeel::MIDIAudioLookAndFeel()
{
    setColour (juce::ListBox::outlineColourId, juce::Colour (0x00000000));
}

bool MIDIAudioLookAndFeel::areScrollbarButtonsVisible()
{
    return false;
}

void MIDIAudioLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int, int, int width, int,
                                          bool, int thumbStart, int thumbSize, bool, bool)
{
    g.setColour (juce::Colour (0xff95989b));
    g.fillRoundedRectangle (0.1f * (float) width, (float) thumbStart + 4.0f, 0.75f * (float) width, (float) thumbSize - 6.0f, 3.0f);
}

juce::Path MIDIAudioLookAndFeel::getTickShape (float)
{
    juce::Path dot;
    dot.addEllipse (9.0f, 7.0f, 8.0f, 8.0f);
    return dot;
}

void MIDIAudioLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
{
    const auto width = (float) button.getWidth(), height = (float) button.getHeight();
    const auto r = 0.15f * height;
    const auto alpha = isDown ? 0.85f : 1.0f;

    fillVertical (g, juce::Colour (0xff060606), juce::Colour (0xff161616), height);
    g.setOpacity (alpha);
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, r);

    fillVertical (g, juce::Colour (0xff4d565a), juce::Colour (0xff474e53), height);
    g.setOpacity (alpha);
    g.fillRoundedRectangle (1.0f, 1.0f, width - 2.0f, height - 2.0f, 0.8f * r);

    g.setColour (juce::Colour (0xaaffffff).withMultipliedAlpha (alpha));
    g.setFont (getStyleTypeface (isJapaneseOrChinese() ? "normal" : "medium", true).withHeight (12.0f));
    g.drawText (button.getButtonText(), 0, 0, button.getWidth(), (int) (1.1f * height), juce::Justification::centred, true);
}

void MIDIAudioLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                        bool ticked, bool isEnabled, bool, bool)
{
    // The gradient runs from y to the height taken as a y coordinate, as the settings window always drew it.
    auto gradient = [&] (juce::Colour top, juce::Colour bottom)
    {
        g.setGradientFill (juce::ColourGradient (top, 0.0f, y, bottom, 0.0f, h, false));
        g.setOpacity (isEnabled ? 1.0f : 0.5f);
    };

    gradient (juce::Colour (0xff060606), juce::Colour (0x80161616));
    g.drawEllipse (x, y, w, h, 1.0f);

    if (ticked)
        gradient (juce::Colour (0xff49c2ef), juce::Colour (0xff38b1de));
    else
        gradient (juce::Colour (0xff747b82), juce::Colour (0xff545b60));

    g.fillEllipse (x + 1.0f, y + 1.0f, w - 2.0f, h - 2.0f);
}

void MIDIAudioLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (juce::Colour (0xff2d3237));
}

void MIDIAudioLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                              bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                              const juce::String& text, const juce::String& shortcutKeyText,
                                              const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        juce::LookAndFeel_V2::drawPopupMenuItem (g, area, true, isActive, isHighlighted, isTicked, hasSubMenu,
                                                 text, shortcutKeyText, icon, textColour);
        return;
    }

    const auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (juce::Colour (0xff335d6d));
        g.fillRect (r);
    }

    g.setColour (colour);

    if (! isActive)
        g.setOpacity (0.3f);

    const auto menuFont = getPopupMenuFont();
    auto font = menuFont;

    if (font.getHeight() > fontHeight)
        font.setHeight (fontHeight);

    g.setFont (font);

    const auto leftBorder = juce::jmin (r.getWidth(), r.getHeight() * 5 / 4);

    if (icon != nullptr)
    {
        icon->drawWithin (g, juce::Rectangle<int> (area.getX() + 4, area.getY() + 4,
                                                   juce::jmax (leftBorder, 6) - 6, juce::jmax (r.getHeight(), 6) - 6).toFloat(),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        g.fillPath (getTickShape (1.0f));
    }

    auto space = r.getWidth() - leftBorder;

    if (hasSubMenu)
    {
        // The arrow follows the unscaled menu font, as the framework's does.
        const auto a = 0.6f * menuFont.getAscent();
        const auto arrowWidth = juce::jmin (space, (int) a);
        const auto xr = (float) (r.getRight() - arrowWidth);
        const auto cy = (float) r.getY() + (float) r.getHeight() / 2.0f;

        juce::Path arrow;
        arrow.addTriangle (xr, cy - a / 2.0f, xr, cy + a / 2.0f, xr + 0.6f * a, cy);
        g.fillPath (arrow);
        space -= arrowWidth;
    }

    space -= juce::jmin (3, space);
    const juce::Rectangle<int> textArea (r.getX() + leftBorder, r.getY(), space, r.getHeight());
    g.drawText (text, textArea, juce::Justification::centredLeft, true);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font.withHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

void MIDIAudioLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    if (! box.isEnabled())
        return;

    const auto w = (float) width, h = (float) height;

    fillVertical (g, juce::Colour (0xff222527), juce::Colour (0xff161717), h);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);
    fillVertical (g, juce::Colour (0xff4d565a), juce::Colour (0xff474e53), h);
    g.fillRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, 2.0f);

    const auto a = 0.25f * h, b = 0.15f * h;
    const auto x0 = (float) (int) (w - 2.5f * a), y0 = (float) (int) (0.5f * h - 0.5f * b);

    juce::Path chevron;
    chevron.startNewSubPath (x0, y0);
    chevron.lineTo (x0 + 0.5f * a, y0 + b);
    chevron.lineTo (x0 + a, y0);
    g.setColour (juce::Colours::white);
    g.strokePath (chevron, juce::PathStrokeType (ShellGlobals::uiScale, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void MIDIAudioLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (1, 2, box.getWidth() - box.getHeight() + 3, box.getHeight() - 2);
}

void MIDIAudioLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        auto font = isJapaneseOrChinese() ? getStyleTypeface ("normal", true) : getLabelFont (label);
        font.setHeight (fontHeight);

        g.setColour (juce::Colour (0xffd9d9d9));
        g.setFont (font);

        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

juce::Typeface::Ptr MIDIAudioLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    return withCjkFallback (juce::LookAndFeel_V4::getTypefaceForFont (font));
}
