#include "controls/SynthLookAndFeel.h"
#include "controls/Fonts.h"
#include "controls/ControlLooks.h"
#include "controls/MySlider.h"
#include "resources/Pictures.h"
#include "controls/ShellGlobals.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <cmath>

namespace
{
    float scale()  { return ShellGlobals::uiScale; }

    juce::Font styleFont (const char* style, float height)
    {
        return getStyleTypeface (style, true).withHeight (height);
    }

    bool isWheelName (const juce::String& name)
    {
        return name == "mwSlider" || name == "pbSlider";
    }

    bool isResponseOrTime (const juce::String& name)
    {
        return name.startsWith ("response") || name.startsWith ("time");
    }

    bool hasSmallComboText (const juce::String& name)
    {
        return name == "videoSpeed" || name == "subtitlePosition" || name == "presetBox";
    }

    void fillRounded (juce::Graphics& g, juce::Colour colour, float x, float y, float w, float h, float corner)
    {
        g.setColour (colour);
        g.fillRoundedRectangle (x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h), corner);
    }

    const auto topCentredShrinking = juce::RectanglePlacement (juce::RectanglePlacement::yTop
                                                               | juce::RectanglePlacement::onlyReduceInSize);
}

SynthLookAndFeel::SynthLookAndFeel()
{
    setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xffeeeeee));
    setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xffaaaaee));
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xff345d6d));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xffffffff));
    setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0x4c000000));
    setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xcc1111ee));
    setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour (0x00ffffff));
    setColour (juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour (0xff000000));
    setColour (juce::ListBox::outlineColourId, juce::Colour (0x00000000));
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff283237));

    tickOnImage = Pictures::tickOn();
    tickOffImage = Pictures::tickOff();
    thumbImage = Pictures::faderThumb();
    thumbFadedImage = thumbImage.createCopy();
    thumbFadedImage.multiplyAllAlphas (0.6f);
    loadWheelImages();
}

SynthLookAndFeel::~SynthLookAndFeel() = default;

void SynthLookAndFeel::loadWheelImages()
{
    wheelFrames.clear();

    for (int i = 0; i < Pictures::numWheelFrames; ++i)
        wheelFrames.push_back (Pictures::wheelFrame (i));
}

int SynthLookAndFeel::wheelFrameFor (float sliderPos, float zeroPos)
{
    if (zeroPos <= 0.0f)
        return 0;

    return juce::jlimit (0, Pictures::numWheelFrames - 1, (int) (129.0f - std::abs (129.0f * sliderPos / zeroPos)));
}

//==============================================================================
void SynthLookAndFeel::drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int, int, int, bool, bool, bool)
{
}

void SynthLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int w, int h, bool,
                                      int thumbStart, int thumbSize, bool, bool)
{
    const auto s = scale();
    const auto& name = bar.getName();
    const auto fx = (float) x, fy = (float) y, fw = (float) w, fh = (float) h;
    const auto t = (float) thumbStart, n = (float) thumbSize;

    if (name == "sidebarScrollbar" || name == "bulletListScrollbar")
    {
        const bool sidebar = name == "sidebarScrollbar";
        const auto corner = (sidebar ? 2.0f : 3.0f) * s;
        const auto barX = (float) (int) (fx + 4.0f * s), barW = (float) (int) (4.0f * s);
        fillRounded (g, juce::Colour (sidebar ? 0xff343b3e : 0xff1b2124), barX, fy, barW, fh, corner);
        fillRounded (g, juce::Colour (sidebar ? 0xff272a2d : 0xff343b3e), barX, t + 1.0f, barW, n, corner);
    }
    else if (name == "downloadScrollbar")
    {
        fillRounded (g, juce::Colour (0x662e3337), fx, fy + 4.0f * s, fw, fh - 8.0f * s, 2.0f * s);
        fillRounded (g, juce::Colour (0xff282c2f), fx, t + 4.0f * s, fw, n - 8.0f * s, 2.0f * s);
    }
    else if (name == "updateScrollbar")
    {
        fillRounded (g, juce::Colour (0xff4a5053), fx, t + 4.0f * s, fw, n - 8.0f * s, 2.0f * s);
    }
    else if (name != "dropboxScrollbar" && name != "popupScrollbar")
    {
        fillRounded (g, juce::Colour (0xff95989b), 0.65f * fw, t + 4.0f * s, 0.25f * fw, n - 6.0f * s, 3.0f * s);
    }
}

int SynthLookAndFeel::getScrollbarButtonSize (juce::ScrollBar&)
{
    return 0;
}

juce::Path SynthLookAndFeel::getTickShape (float)
{
    juce::Path dot;
    dot.addEllipse (20.0f, 13.0f, 10.0f, 10.0f);
    return dot;
}

void SynthLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float, float, bool ticked,
                                    bool, bool, bool)
{
    const auto& image = ticked ? tickOnImage : tickOffImage;
    g.drawImage (image, juce::Rectangle<int> ((int) x, (int) (y + 1.0f), image.getWidth(), image.getHeight()).toFloat(),
                 juce::RectanglePlacement::onlyReduceInSize);
}

//==============================================================================
void SynthLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                        double progress, const juce::String& textToShow)
{
    const auto w = (float) width, h = (float) height;
    const auto foreground = bar.findColour (juce::ProgressBar::foregroundColourId);

    fillRounded (g, bar.findColour (juce::ProgressBar::backgroundColourId), 0.0f, 0.0f, w, h, 6.0f);

    if (progress >= 0.0 && progress < 1.0)
    {
        const auto filled = (int) (progress * w - 1.0);
        fillRounded (g, foreground, 1.0f, 1.0f, (float) (filled < 1 ? 0 : filled), h - 2.0f, 6.0f);
    }
    else
    {
        drawStripes (g, width, height, foreground);
    }

    if (textToShow.isNotEmpty())
    {
        g.setColour (juce::Colour (0xffc8cacc));
        g.setFont (styleFont ("bold", 13.0f * scale()));
        g.drawText (textToShow, 0, 0, width, height, juce::Justification::centred, false);
    }
}

void SynthLookAndFeel::drawStripes (juce::Graphics& g, int width, int height, juce::Colour foreground)
{
    if (width <= 0 || height <= 0)
        return;

    juce::Image bar (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics ig (bar);
        fillRounded (ig, foreground, 1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, 6.0f);
    }

    // The stripes move one pixel every 15 ms.
    const auto h = (float) height;
    const auto period = 2 * height;
    juce::Path stripes;

    for (auto x = -(float) ((juce::Time::getMillisecondCounter() / 15) % (juce::uint32) period);
         x < (float) (width + period); x += (float) period)
        stripes.addQuadrilateral (x, 0.0f, x + h, 0.0f, x, h, x - h, h);

    g.setTiledImageFill (bar, 0, 0, 1.0f);
    g.fillPath (stripes);
}

//==============================================================================
void SynthLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto s = scale();
    const auto w = (float) width, h = (float) height;

    fillRounded (g, editor.findColour (juce::TextEditor::backgroundColourId), 0.0f, 0.0f, w, h, 2.0f * s);

    if (! editor.getName().contains ("email"))
        return;

    const auto icon = Pictures::emailIcon();
    const auto iconHeight = 0.3f * h;
    const auto iconWidth = iconHeight * (float) icon.getWidth() / (float) icon.getHeight();
    const auto x = (float) (int) (w - 10.0f * s - iconWidth);

    g.setOpacity (editor.isEmpty() ? 0.5f : 1.0f);
    g.drawImage (icon, { x, (h - iconHeight) * 0.5f, iconWidth, iconHeight }, juce::RectanglePlacement::centred);
}

void SynthLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&)
{
}

void SynthLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>& tip,
                                   const juce::Rectangle<float>& body)
{
    const auto inner = body.translated (0.5f, 0.5f)
                           .withSize (juce::jmax (0.0f, body.getWidth() - 1.0f), juce::jmax (0.0f, body.getHeight() - 1.0f));
    const auto corner = juce::jmin (0.2f * body.getHeight(), 0.2f * body.getWidth(), 15.0f);

    juce::Path bubble;
    bubble.addBubble (inner, body.getUnion ({ tip.x, tip.y, 1.0f, 1.0f }), tip, corner, body.getHeight());

    g.setColour (juce::Colour (0xff335d6d));
    g.fillPath (bubble);
    g.strokePath (bubble, juce::PathStrokeType (1.0f));
}

//==============================================================================
void SynthLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto s = scale();
    g.setColour (juce::Colour (0xff2d3237));
    g.fillRect (0.0f, s, (float) width, (float) height - 2.0f * s);
}

void SynthLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                          bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                          const juce::String& text, const juce::String& shortcutKeyText,
                                          const juce::Drawable* icon, const juce::Colour* textColour)
{
    const auto s = scale();
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (isSeparator)
    {
        g.setColour (juce::Colour (0xff434e53));
        g.fillRect (x, y + h / 2, w, 1);
        return;
    }

    if (isHighlighted)
    {
        g.setColour (juce::Colour (0xff335d6d));
        g.fillRect (area);
    }

    g.setColour (juce::Colours::white);

    if (icon != nullptr)
    {
        icon->drawWithin (g, { (float) x + 10.0f * s, (float) y, 20.0f * s, (float) h - 4.0f * s },
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto fh = (float) h;
        auto tick = getTickShape (1.0f);
        tick.applyTransform (tick.getTransformToScaleToFit ((float) x + 9.0f * s, (float) y + 0.45f * fh, 0.18f * fh, 0.18f * fh, true));
        g.fillPath (tick);
    }

    auto textWidth = w;

    if (hasSubMenu)
    {
        const auto a = 0.6f * getPopupMenuFont().getAscent();
        const auto arrowWidth = juce::jmin (w, (int) a + 6);
        const auto x0 = (float) (x + w - arrowWidth);
        const auto cy = (float) y + (float) h * 0.5f;

        juce::Path arrow;
        arrow.addTriangle (x0, cy - a * 0.5f, x0, cy + a * 0.5f, x0 + 0.6f * a, cy);
        g.fillPath (arrow);
        textWidth -= arrowWidth;
    }

    auto font = styleFont ("roman", 12.0f * s);
    g.setFont (font);
    g.setColour (textColour != nullptr ? *textColour : juce::Colours::white);

    if (! isActive)
        g.setOpacity (0.3f);

    const juce::Rectangle<int> textArea (x + (int) ((icon != nullptr ? 36.0f : 20.0f) * s),
                                         y + (int) (((float) h - font.getHeight()) * 0.5f),
                                         textWidth - juce::jmin (textWidth, 3), h);
    g.drawText (text, textArea, juce::Justification::topLeft, false);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font.withHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

void SynthLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int,
                                                  int& idealWidth, int& idealHeight)
{
    const auto s = scale();
    idealHeight = isSeparator ? (int) (4.0f * s) : (int) (30.0f * s);

    // Wave menus show icons; their pulse item needs the extra room.
    const auto k = text.toLowerCase().contains ("pulse") ? 3.0f : 2.1f;
    idealWidth = (int) ((float) idealHeight * k + std::ceil (getStyleTypeface ("medium", true).getStringWidthFloat (text)));
}

void SynthLookAndFeel::drawMenuBarBackground (juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.fillAll (juce::Colour (0xffebebeb));
}

int SynthLookAndFeel::getDefaultMenuBarHeight()
{
    return (int) (20.0f * scale());
}

void SynthLookAndFeel::drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex, const juce::String& itemText,
                                        bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent& bar)
{
    auto colour = bar.findColour (juce::PopupMenu::textColourId);

    if (! bar.isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);

    if ((isMouseOverItem || isMenuOpen) && bar.isEnabled())
    {
        g.fillAll (bar.findColour (juce::PopupMenu::highlightedBackgroundColourId));
        colour = bar.findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (colour);
    g.setFont (getMenuBarFont (bar, itemIndex, itemText));
    g.drawFittedText (itemText, 0, 0, width, height, juce::Justification::centred, 1);
}

//==============================================================================
juce::Font SynthLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    const auto factor = hasSmallComboText (box.getName()) ? 0.4f : 0.6f;
    return styleFont ("medium", factor * (float) box.getHeight());
}

void SynthLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto s = scale();
    const auto w = (float) box.getWidth(), h = (float) box.getHeight();

    label.setFont (getComboBoxFont (box));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setBorderSize ({});

    if (hasSmallComboText (box.getName()))
        label.setBounds ((int) (8.0f * s), (int) (0.5f * s), (int) (w - 0.65f * h), (int) h);
    else
        label.setBounds ((int) (5.0f * s), (int) (0.5f * s), (int) (w - h), (int) h);
}

//==============================================================================
void SynthLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style,
                                         juce::Slider& slider)
{
    if (isResponseOrTime (slider.getName()))
    {
        y += 4;
        height -= 8;
    }

    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void SynthLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float, float,
                                                   float, const juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (! slider.isHorizontal())
        return;

    const auto thickness = 0.6f * (float) height;
    fillRounded (g, juce::Colour (0xff424e53), (float) x, (float) y + ((float) height - thickness) * 0.5f,
                 (float) width, thickness, thickness * 0.5f);
}

void SynthLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style,
                                              juce::Slider& slider)
{
    const auto s = scale();
    const auto& name = slider.getName();
    const auto w = (float) width, h = (float) height;

    if (style == juce::Slider::LinearVertical)
    {
        if (isWheelName (name))
        {
            const auto& frame = wheelFrames[(size_t) wheelFrameFor (sliderPos, minSliderPos)];
            g.setOpacity (1.0f);
            g.drawImage (frame, { 0.0f, 0.0f, w, h }, topCentredShrinking);
        }
        else
        {
            const auto span = minSliderPos - (float) y;
            const auto thumbY = span != 0.0f ? (sliderPos - (float) y) / span * (h - 25.0f * s) : 0.0f;
            drawFaderThumb (g, width, height, thumbY, slider);
        }
    }
    else if (style == juce::Slider::LinearHorizontal)
    {
        if (! isResponseOrTime (name))
        {
            fillRounded (g, slider.findColour (juce::Slider::thumbColourId), (float) x + 1.0f, (float) y,
                         juce::jmax (sliderPos - 7.0f, 0.0f), h, 0.2f * h);
            return;
        }

        const auto t = 0.6f * h;
        const auto p = (sliderPos - minSliderPos) * (w - t) / w;
        const auto fx = (float) x, fy = (float) y;

        fillRounded (g, juce::Colour (0xff66bad9), fx, fy + (h - t) * 0.5f, p + t, t, t * 0.5f);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0x55000000), fx + p + t * 0.5f, h * 0.5f,
                                                 juce::Colours::transparentBlack, fx + p - 2.5f * s, h * 0.5f, true));
        g.fillRect (fx + p - 2.5f * s, fy, t + 5.0f * s, h);

        fillRounded (g, juce::Colour (0xffb3ddec), fx + p, fy, t, h, 0.1f * h);
    }
    else
    {
        juce::LookAndFeel_V2::drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    }
}

void SynthLookAndFeel::drawFaderThumb (juce::Graphics& g, int width, int, float thumbY, juce::Slider& slider)
{
    const auto s = scale();
    const auto mark = dynamic_cast<MySlider*> (&slider) != nullptr ? static_cast<MySlider&> (slider).mark : 0;
    const bool colourBlind = ShellGlobals::colorBlindFeedbackOn;
    const juce::Rectangle<int> area (0, (int) thumbY, width, (int) (28.0f * s));

    g.setOpacity (1.0f);
    g.drawImage (colourBlind && mark == 1 ? thumbFadedImage : thumbImage, area.toFloat(), juce::RectanglePlacement::centred);

    if (! colourBlind || (mark != 2 && mark != 3))
        return;

    const juce::Rectangle<int> symbolArea (0, (int) (thumbY - 4.0f * s), width, (int) (28.0f * s));
    drawMarkSymbol (g, mark == 3 ? "~" : "X", (mark == 3 ? 20.0f : 16.0f) * s, symbolArea);
}

void SynthLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int, float proportion, float, float,
                                         juce::Slider&)
{
    const auto s = scale();
    const auto w = (float) width;
    const auto d = 0.915f * w, r = d * 0.5f, m = (w - d) * 0.5f;
    const juce::Point<float> centre ((float) x + m + r, (float) y + r);
    const auto angle = 2.55f + 4.35f * proportion;
    const auto tip = centre + juce::Point<float> (std::cos (angle), std::sin (angle)) * (r - 5.25f * s);

    g.setColour (juce::Colours::white);
    g.drawLine ({ centre + (tip - centre) * 0.68f, tip }, s);
}

int SynthLookAndFeel::getSliderThumbRadius (juce::Slider& slider)
{
    if (isWheelName (slider.getName()))
        return 0;

    const auto r = juce::jmin (slider.getHeight() / 2, slider.getWidth() / 2);
    return r < 7 ? r + 2 : 9;
}

//==============================================================================
juce::TextLayout SynthLookAndFeel::layoutTooltipText (const juce::String& text) const
{
    const auto s = scale();
    const auto colour = findColour (juce::TooltipWindow::textColourId);

    juce::AttributedString tip;
    tip.setJustification (juce::Justification::left);
    tip.append (text, styleFont ("bold", 12.0f * s), colour);
    tip.append ("\n\n(" + TRANS ("Press \"N\" to hide these tips") + ")", styleFont ("light", 10.0f * s), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (tip, 100.0f * s);
    return layout;
}

juce::Rectangle<int> SynthLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> mouse,
                                                         juce::Rectangle<int> parentArea)
{
    const auto s = scale();
    const auto layout = layoutTooltipText (tipText);
    const auto w = (int) (layout.getWidth() + 14.0f * s), h = (int) (layout.getHeight() + 14.0f * s);
    const auto centre = parentArea.getCentre();

    const auto x = mouse.x > centre.x ? mouse.x - (w + 12) : mouse.x + 24;
    const auto y = mouse.y > centre.y ? mouse.y - (h + 6) : mouse.y + 6;

    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void SynthLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto s = scale();
    fillRounded (g, findColour (juce::TooltipWindow::backgroundColourId), 0.0f, 0.0f, (float) width, (float) height, 3.0f * s);

    const auto layout = layoutTooltipText (text);
    layout.draw (g, { 7.0f * s, 7.0f * s, layout.getWidth(), layout.getHeight() });
}

juce::Typeface::Ptr SynthLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    return withCjkFallback (juce::LookAndFeel_V2::getTypefaceForFont (font));
}
