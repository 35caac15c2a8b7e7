#include "controls/ButtonKelvora.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"

#include <cmath>

namespace
{
    constexpr juce::uint32 white = 0xffffffff, transparentWhite = 0x00ffffff, darkText = 0xff2e3337;

    const ButtonKelvora::Gradient greyFace   { juce::Colour (0xff4d565a), juce::Colour (0xff474e53) };
    const ButtonKelvora::Gradient greyActive { juce::Colour (0xe64d565a), juce::Colour (0xe6474e53) };
    const ButtonKelvora::Gradient blueFace   { juce::Colour (0xff5cc6ed), juce::Colour (0xff41b4de) };
    const ButtonKelvora::Gradient blueActive { juce::Colour (0xe65cc6ed), juce::Colour (0xe641b4de) };

    bool isUsed (juce::Colour c)  { return c.getARGB() != 0; }

    juce::ColourGradient vertical (const ButtonKelvora::Gradient& gradient, float top, float bottom)
    {
        return juce::ColourGradient (gradient.top, 0.0f, top, gradient.bottom, 0.0f, bottom, false);
    }

    juce::Rectangle<float> insetBy (juce::Rectangle<float> area, float amount)
    {
        return { area.getX() + amount, area.getY() + amount,
                 juce::jmax (0.0f, area.getWidth() - 2.0f * amount), juce::jmax (0.0f, area.getHeight() - 2.0f * amount) };
    }
}

ButtonKelvora::ButtonKelvora (const juce::String& componentName, int newStyle, juce::Button::Listener* newOwner,
                              const juce::String& newText, int newTextJustification,
                              juce::Colour backgroundColour, juce::Colour foregroundColour)
    : juce::DrawableButton (componentName, juce::DrawableButton::ImageOnButtonBackground),
      owner (newOwner),
      textJustification (newTextJustification),
      style (newStyle),
      font (getStyleTypeface ("medium", true))
{
    background.setAll (backgroundColour);
    foreground.setAll (foregroundColour);
    baseColour.setAll ({});
    textColour = { juce::Colour (white), juce::Colour (transparentWhite), juce::Colour (white) };
    gradient.setAll ({});
    text = { newText, {}, newText };

    if (style == 4 || style == 6)
    {
        gradient = { greyFace, greyActive, greyFace };
        auto ink = juce::Colour (text.normal.isEmpty() ? 0xffd4d9da : white);
        foreground.setAll (ink);
        textColour.setAll (ink);
    }
    else if (style == 5)
    {
        background.setAll (juce::Colour (transparentWhite));
        foreground = { juce::Colour (white), juce::Colour (0xaaffffff), juce::Colour (white) };
        textColour = foreground;
    }
}

ButtonKelvora::~ButtonKelvora()
{
    cancelPendingUpdate();
}

//==============================================================================
void ButtonKelvora::setActiveState (int newState)
{
    state = newState;

    if (state == 1 || state == 3)
    {
        background.current = background.active;
        foreground.current = foreground.active;
        baseColour.current = baseColour.active;
        textColour.current = textColour.active;
        gradient.current = gradient.active;

        if (image.active.isValid())       image.current = image.active;
        if (shape.active >= 0)            shape.current = shape.active;
        if (text.active.isNotEmpty())     text.current = text.active;
        if (drawableActive != nullptr)    drawable = drawableActive->createCopy();
    }
    else
    {
        background.current = background.normal;
        foreground.current = foreground.normal;
        baseColour.current = baseColour.normal;
        textColour.current = textColour.normal;
        gradient.current = gradient.normal;
        image.current = image.normal;
        shape.current = shape.normal;
        text.current = text.normal;

        if (drawableNormal != nullptr)    drawable = drawableNormal->createCopy();
    }

    // State changes come in bursts (a pair, a whole tab row): repaint once.
    repaintPending = true;
    triggerAsyncUpdate();
}

void ButtonKelvora::handleAsyncUpdate()
{
    repaint();
    repaintPending = false;
}

void ButtonKelvora::toggleActiveState (bool alsoPartner)
{
    const auto old = state;
    setActiveState (toggleMode ? (old == 2 ? 3 : 2) : (old == 0 ? 1 : 0));

    if (alsoPartner && partner != nullptr)
        partner->setActiveState (old);
}

void ButtonKelvora::press()
{
    if (toggleMode)
        toggleActiveState (true);
    else
        setActiveState (1);
}

void ButtonKelvora::buttonStateChanged()
{
    if (passive)
        return;

    if (getState() == juce::Button::buttonDown)
    {
        // A click released before the pressed look was painted is flashed down once
        // more by the framework; a toggle must not flip back on that flash.
        if (! mouseIsDown && ! (toggleMode && releasingMouse))
            press();

        mouseIsDown = true;
    }
    else if (mouseIsDown)
    {
        mouseIsDown = false;

        if (! toggleMode)
            setActiveState (0);
    }
}

void ButtonKelvora::mouseUp (const juce::MouseEvent& event)
{
    // The click may delete this button: a listener that leaves the screen deletes the
    // screen that owns it.
    const juce::Component::BailOutChecker checker (this);
    const auto wasReleasing = releasingMouse;
    releasingMouse = true;
    juce::DrawableButton::mouseUp (event);

    if (! checker.shouldBailOut())
        releasingMouse = wasReleasing;
}

//==============================================================================
void ButtonKelvora::setToggleMode (bool on)
{
    toggleMode = true;
    setClickingTogglesState (true);
    setToggleState (on, juce::dontSendNotification);

    if (style == 4 || style == 6)
    {
        gradient = { greyFace, blueFace, greyFace };
        foreground = { juce::Colour (white), juce::Colour (darkText), juce::Colour (white) };
        textColour = foreground;
    }

    setActiveState (on ? 3 : 2);
}

void ButtonKelvora::setHighlighted (bool on)
{
    if (style != 4)
        return;

    if (on)
    {
        gradient = { blueFace, blueActive, blueFace };
        foreground.setAll (juce::Colour (darkText));
        textColour.setAll (juce::Colour (darkText));
    }
    else
    {
        gradient = { greyFace, greyActive, greyFace };
        auto ink = juce::Colour (text.normal.isEmpty() ? 0xffd4d9da : white);
        foreground.setAll (ink);
        textColour.setAll (ink);
    }

    repaint();
}

void ButtonKelvora::setWarningStyle()
{
    if (style != 4)
        return;

    gradient = { { juce::Colour (0xfff5b774), juce::Colour (0xffd69f65) },
                 { juce::Colour (0xe6f5b774), juce::Colour (0xe6d69f65) },
                 { juce::Colour (0xfff5b774), juce::Colour (0xffd69f65) } };
    foreground.setAll (juce::Colour (white));
    textColour.setAll (juce::Colour (white));
    repaint();
}

void ButtonKelvora::setBackgroundColours (juce::Colour normal, juce::Colour active)
{
    foreground.current = foreground.normal = normal;

    if (isUsed (active))
        foreground.active = active;
    else
        foreground.active = style == 5 ? normal.withAlpha ((juce::uint8) 0x80) : normal;

    repaint();
}

void ButtonKelvora::setIconMargins (float width, float height, float x, float y)
{
    iconWidth = width;
    iconHeight = height;
    iconX = x;
    iconY = y;

    if (iconJustificationX == juce::Justification::right)
        iconX = x + (float) getWidth() - width;
    else if (iconJustificationX == juce::Justification::centred)
        iconX = ((float) getWidth() - width) * 0.5f;
    else if (textX == 0.0f)
        textX = width + x + 16.0f;      // the caption starts 16 pixels after the icon

    if (y == 0.0f)
    {
        if (iconJustificationY == juce::Justification::bottom)
            iconY = (float) getHeight() - height;
        else if (iconJustificationY == juce::Justification::centred)
            iconY = ((float) getHeight() - height) * 0.5f;
    }

    iconX = juce::jmax (0.0f, iconX);
    iconY = juce::jmax (0.0f, iconY);
}

void ButtonKelvora::setIconData (const void* data, int size, const void* activeData, int activeSize)
{
    drawableNormal = juce::Drawable::createFromImageData (data, (size_t) juce::jmax (0, size));
    drawable = drawableNormal != nullptr ? drawableNormal->createCopy() : nullptr;

    if (activeSize >= 1)
        drawableActive = juce::Drawable::createFromImageData (activeData, (size_t) activeSize);

    repaint();
}

void ButtonKelvora::setImages (juce::Image normal, juce::Image active, int justification)
{
    image.current = image.normal = normal;
    image.active = active;
    imageJustification = iconJustificationX = justification;
    repaint();
}

void ButtonKelvora::fitTextToWidth()
{
    if (text.current.isEmpty())
        return;

    const auto s = ShellGlobals::uiScale;
    auto height = fontHeight;
    auto measured = [&] { return std::ceil (font.withHeight (height).getStringWidthFloat (text.current)); };

    while ((float) (int) measured() * s > (float) getWidth() - 20.0f * s && height - 1.0f > 0.0f)
        height -= 1.0f;

    font.setHeight (height);
    fontHeight = height;
}

//==============================================================================
void ButtonKelvora::paint (juce::Graphics& g)
{
    const auto s = scaleWithUI ? ShellGlobals::uiScale : 1.0f;

    paintOuterLayer (g, s);

    if (progress >= 0.01f)
        paintProgress (g, s);
    else
        paintFace (g, s);

    paintIcon (g, s);
    paintCaption (g);
    paintBorder (g);

    if (isUsed (shadowColour))
    {
        // Within our own bounds a shadow can only darken the rim; the face keeps its middle.
        juce::Graphics::ScopedSaveState saved (g);
        auto bounds = getLocalBounds().toFloat().reduced (0.5f);
        g.excludeClipRegion (bounds.reduced (4.0f).toNearestInt());
        juce::DropShadow (juce::Colour (0x90000000), 4, {}).drawForRectangle (g, bounds.toNearestInt());
    }
}

void ButtonKelvora::paintOuterLayer (juce::Graphics& g, float s)
{
    const auto bounds = getLocalBounds().toFloat();

    if (style == 4 || style == 6)
    {
        cornerRadius = 0.15f * bounds.getHeight();
        g.setGradientFill (vertical ({ shadowTop, shadowBottom }, 0.0f, bounds.getHeight()));
        g.setOpacity (opacity);

        if (style == 4)
            g.fillRoundedRectangle (bounds, cornerRadius);
        else
            g.fillEllipse (bounds);

        return;
    }

    const auto ring = progress >= 0.01f ? baseColour.normal : baseColour.current;

    if (isUsed (ring))
    {
        g.setColour (ring.withMultipliedAlpha (opacity));
        g.fillRoundedRectangle (bounds, cornerRadius * s);
    }
}

void ButtonKelvora::paintProgress (juce::Graphics& g, float s)
{
    const auto width = (float) getWidth(), height = (float) getHeight();
    const auto r = cornerRadius * s;

    g.setColour (background.active.withMultipliedAlpha (opacity));
    g.fillRoundedRectangle (insetBy (getLocalBounds().toFloat(), s), r);

    const auto filled = juce::jmax (0.0f, std::ceil (width * progress) - 2.0f * s);
    g.setColour (background.normal.withMultipliedAlpha (opacity));
    g.fillRoundedRectangle (s, s, filled, height - 2.0f * s, r);

    // Square off the leading edge once the bar is longer than its rounding.
    if (width * progress >= r + 2.0f * s)
        g.fillRect (juce::jmin (width - 4.0f * s - r, filled - r), s, r + 2.0f * s, height - 2.0f * s);
}

void ButtonKelvora::paintFace (juce::Graphics& g, float s)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto r = cornerRadius * s;

    if (style == 4 || style == 6)
    {
        auto face = insetBy (bounds, s);
        g.setGradientFill (vertical (gradient.current, face.getY(), face.getBottom()));
        g.setOpacity (opacity);

        if (style == 4)
            g.fillRoundedRectangle (face, 0.8f * cornerRadius);
        else
            g.fillEllipse (face);

        return;
    }

    g.setColour (background.current.withMultipliedAlpha (opacity));

    if (style == 7)
    {
        g.fillEllipse (bounds);
    }
    else if (style == 1 || style == 12)
    {
        g.fillEllipse (iconX, iconY, bounds.getWidth(), bounds.getHeight());
    }
    else if (roundRightOnly || roundLeftOnly)
    {
        const auto width = getWidth();
        const auto height = (float) getHeight();
        const auto quarter = (float) (width / 4), threeQuarters = (float) (width * 3 / 4);

        if (roundRightOnly)
        {
            g.fillRect (0.0f, 0.0f, threeQuarters - 3.0f, height);
            g.fillEllipse (quarter, 0.0f, threeQuarters, height);
        }
        else
        {
            g.fillEllipse (0.0f, 0.0f, threeQuarters, height);
            g.fillRect (quarter + 3.0f, 0.0f, threeQuarters, height);
        }
    }
    else
    {
        g.fillRoundedRectangle (isUsed (baseColour.current) ? insetBy (bounds, s) : bounds, 0.8f * r);
    }
}

void ButtonKelvora::paintIcon (juce::Graphics& g, float s)
{
    const auto ui = ShellGlobals::uiScale;
    const auto w = iconWidth * ui, h = iconHeight * ui;
    const auto width = (float) getWidth(), height = (float) getHeight();

    if (iconJustificationX == juce::Justification::centred)   iconX = (width - w) * 0.5f;
    if (iconJustificationY == juce::Justification::centred)   iconY = (height - h) * 0.5f;

    g.setColour (foreground.current.withMultipliedAlpha (opacity));
    g.setFont (font.withHeight (fontHeight * s));

    if (image.current.isValid() || drawable != nullptr)
    {
        const auto py = juce::jmax (0.0f, (height - h) * 0.5f);
        const auto px = imageJustification == juce::Justification::centred && text.current.isEmpty()
                            ? (width - w) * 0.5f
                            : juce::jmax (0.0f, iconX * ui);
        const juce::Rectangle<float> area (px, py, w, h);

        if (image.current.isValid())
        {
            g.setOpacity (opacity);
            g.drawImage (image.current, area, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
        }
        else
        {
            drawable->drawWithin (g, area, juce::RectanglePlacement::centred, opacity);
        }

        return;
    }

    if (shape.current >= 0 && shape.current <= 17)
    {
        paintShape (g, { iconX, iconY, w, h });
        return;
    }

    if (iconText.isNotEmpty())
        g.drawText (iconText, juce::Rectangle<float> ((float) (int) iconX, 2.0f, width, height),
                    juce::Justification::centred, true);
}

void ButtonKelvora::paintShape (juce::Graphics& g, juce::Rectangle<float> icon)
{
    const auto ui = ShellGlobals::uiScale;
    const auto x = icon.getX(), y = icon.getY(), w = icon.getWidth(), h = icon.getHeight();

    juce::Path path;
    enum { stroked, lines, filled } kind = stroked;

    auto line = [&path] (float x1, float y1, float x2, float y2)
    {
        path.startNewSubPath (x1, y1);
        path.lineTo (x2, y2);
    };

    auto triangle = [&path] (juce::Point<float> a, juce::Point<float> b, juce::Point<float> c, float rounding)
    {
        juce::Path sharp;
        sharp.addTriangle (a, b, c);
        path.addPath (sharp.createPathWithRoundedCorners (rounding));
    };

    switch (shape.current)
    {
        case 0:  path.startNewSubPath (x + w, y); path.lineTo (x, y + h / 2); path.lineTo (x + w, y + h); break;
        case 1:  path.startNewSubPath (x, y); path.lineTo (x + w, y + h / 2); path.lineTo (x, y + h); break;
        case 4:  path.startNewSubPath (x, y + h); path.lineTo (x + w / 2, y); path.lineTo (x + w, y + h); break;
        case 5:  path.startNewSubPath (x, y); path.lineTo (x + w / 2, y + h); path.lineTo (x + w, y); break;

        case 3:
            kind = filled;
            triangle ({ x, y }, { x + w, y + h / 2 }, { x, y + h }, 0.1f * h);
            break;

        case 6:
            kind = filled;
            triangle ({ x, y + h }, { x + w / 2, y }, { x + w, y + h }, 2.0f * ui);
            break;

        case 7:
            kind = filled;
            triangle ({ x, y }, { x + w / 2, y + h }, { x + w, y }, 2.0f * ui);
            break;

        case 8:
        {
            // Drawn in design units: the exit sign keeps its size whatever the scale.
            kind = lines;
            lineThickness = 1.5f;
            const auto dw = iconWidth, dh = iconHeight;
            const auto top = y + dh / 6 - 5, bottom = y + 5 * dh / 6 + 5, right = x + dw - 4;
            line (x, y + dh / 2, x + dw / 4, y);
            line (x, y + dh / 2, x + dw / 4, y + dh);
            line (x + 2, y + dh / 2, x + 7, y + dh / 2);
            line (x + dw / 4 + 1, top, right, top);
            line (x + dw / 4 + 1, bottom, right, bottom);
            line (right, top, right, bottom);
            break;
        }

        case 9:
            kind = lines;
            lineThickness = 3.0f;
            line (x + ui, y + ui, x + ui, y + h - 2 * ui);
            line (x + w - 2 * ui, y + ui, x + w - 2 * ui, y + h - 2 * ui);
            break;

        case 10:
            kind = filled;
            path.addRoundedRectangle (x, y, w, h, 2.0f);
            break;

        case 11:
            path.startNewSubPath (x + 0.5f * w, y + 0.3f * h);
            path.lineTo (x + 0.7f * w, y + 0.5f * h);
            path.lineTo (x + 0.5f * w, y + 0.7f * h);
            line (x + 0.3f * w, y + 0.5f * h, x + 0.7f * w, y + 0.5f * h);
            path.addEllipse (x, y, w, h);
            break;

        case 12:
        {
            kind = filled;
            const auto d = (float) (int) (0.15f * w);
            const auto dotY = (float) (int) (y + (h - d) / 2);

            for (int i = 1; i <= 3; ++i)
                path.addEllipse ((float) (int) (x + 1.8f * d * (float) i), dotY, d, d);
            break;
        }

        case 14:
            kind = lines;
            lineThickness = 1.2f;
            line (x, y, x + w, y + h);
            line (x + w, y, x, y + h);
            break;

        case 15:
            path.startNewSubPath (x, y + h);
            path.lineTo (x + 0.36f * w, y);
            path.lineTo (x + 0.72f * w, y + h);
            path.lineTo (x + w, y + 0.4f * h);
            break;

        case 16:
        {
            const auto ring = icon.translated (-2.5f * ui, -2.5f * ui);
            g.setColour (juce::Colour (0x33000000));
            g.fillEllipse (ring);
            g.setColour (foreground.current.withMultipliedAlpha (opacity));
            g.drawEllipse (ring, 5.0f * ui);

            kind = filled;
            const auto tx = x + 0.3f * w, ty = y + 0.25f * h, tw = w / 2, th = h / 2;
            triangle ({ tx, ty }, { tx + tw, ty + th / 2 }, { tx, ty + th }, 0.1f * th);
            break;
        }

        case 17:
            kind = lines;
            lineThickness = 1.2f;
            line (x, y + h / 2, x + w, y + h / 2);
            break;

        default:   // 2 and 13 draw nothing
            return;
    }

    if (kind == filled)
        g.fillPath (path);
    else if (kind == stroked)
        g.strokePath (path, juce::PathStrokeType (lineThickness * ui, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    else
        g.strokePath (path, juce::PathStrokeType (lineThickness * ui));
}

void ButtonKelvora::paintCaption (juce::Graphics& g)
{
    const auto& caption = text.current;

    if (caption.isEmpty() || textX + (float) caption.length() >= (float) getWidth())
        return;

    const auto s = scaleWithUI ? ShellGlobals::uiScale : 1.0f;
    const auto captionFont = font.withHeight (fontHeight * s);
    const auto textWidth = (int) std::ceil (captionFont.getStringWidthFloat (caption));
    const auto centredVertically = getName() == "startLessonButton" || getName() == "nextButton";
    const auto y = std::ceil (((float) getHeight() - captionFont.getHeight()) * (centredVertically ? 0.5f : 0.46f));

    float x = textX;

    if (textJustification == juce::Justification::centred)
    {
        x = (float) ((getWidth() - textWidth) / 2);
        textX = x;
    }

    g.setColour (textColour.current);
    g.setFont (captionFont);
    g.drawText (caption, juce::Rectangle<float> (x, y, (float) textWidth, captionFont.getHeight()),
                juce::Justification (textJustification), true);
}

void ButtonKelvora::paintBorder (juce::Graphics& g)
{
    if (! isUsed (borderColour))
        return;

    g.setColour (borderColour.withMultipliedAlpha (opacity));
    auto area = getLocalBounds().toFloat();

    if (style == 1)
    {
        g.drawEllipse (area, 1.0f);
        return;
    }

    if (borderScale > 0.0f)
        area = area.withSizeKeepingCentre (area.getWidth() * borderScale, area.getHeight() * borderScale);

    const auto thickness = ShellGlobals::uiScale;

    if (borderLeft)    g.drawLine (area.getX(), area.getY(), area.getX(), area.getBottom(), thickness);
    if (borderRight)   g.drawLine (area.getRight(), area.getY(), area.getRight(), area.getBottom(), thickness);
    if (borderTop)     g.drawLine (area.getX(), area.getY(), area.getRight(), area.getY(), thickness);
    if (borderBottom)  g.drawLine (area.getX(), area.getBottom(), area.getRight(), area.getBottom(), thickness);
}
