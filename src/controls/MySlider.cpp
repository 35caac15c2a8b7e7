#include "controls/MySlider.h"
#include "controls/ControlLooks.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"

#include <cmath>

namespace
{
    const auto topCentredShrinking = juce::RectanglePlacement (juce::RectanglePlacement::yTop
                                                               | juce::RectanglePlacement::onlyReduceInSize);

    float primaryDisplayScale()
    {
        if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            return (float) display->scale;

        return 1.0f;
    }

    constexpr auto allSides = juce::BubbleComponent::above | juce::BubbleComponent::below
                            | juce::BubbleComponent::left | juce::BubbleComponent::right;
}

//==============================================================================
PopupDisplayComponent::PopupDisplayComponent (MySlider& ownerSlider)
    : owner (ownerSlider),
      font (getStyleTypeface ("bold", true))
{
    setAlwaysOnTop (true);
    setAllowedPlacement (owner.getLookAndFeel().getSliderPopupPlacement (owner));
}

void PopupDisplayComponent::setText (const juce::String& newText)
{
    text = newText;
    setAllowedPlacement (allSides);
    setPosition (&owner);
    repaint();
}

void PopupDisplayComponent::getContentSize (int& width, int& height)
{
    const auto s = ShellGlobals::uiScale;
    font.setHeight (12.0f * s);
    width = juce::jmax ((int) (10.0f * s + std::ceil (font.getStringWidthFloat (text))), (int) (40.0f * s));
    height = (int) (2.0f * font.getHeight());
}

void PopupDisplayComponent::paintContent (juce::Graphics& g, int width, int height)
{
    font.setHeight (12.0f * ShellGlobals::uiScale);
    g.setFont (font);
    g.setColour (juce::Colours::white);
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1);
}

//==============================================================================
MySlider::MySlider (const juce::String& componentName)
    : juce::Slider (componentName)
{
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setBufferedToImage (true);

    // The computer keys belong to the on-screen keyboard: a click here must not take them.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    popup = std::make_unique<PopupDisplayComponent> (*this);
}

MySlider::~MySlider()
{
    cancelPendingUpdate();
    hidePopup();
}

bool MySlider::isWheel() const
{
    const auto& name = getName();
    return name == "pbSlider" || name == "mwSlider";
}

bool MySlider::showsNoBubble() const
{
    return isWheel() || getName() == "responseVolumeKnob";
}

int MySlider::trackIndexFor (int mark) noexcept
{
    return mark >= 0 && mark <= 3 ? mark : 0;
}

//==============================================================================
void MySlider::mouseDown (const juce::MouseEvent& e)
{
    juce::Component::SafePointer<juce::Component> focused (juce::Component::getCurrentlyFocusedComponent());
    isMouseDown = true;

    if (! showsNoBubble() && isEnabled() && showBubble)
        showPopup();

    dragStartedThisPress = dragEnabled;

    if (dragEnabled)
        juce::Slider::mouseDown (e);

    if (focused != nullptr && ! focused->hasKeyboardFocus (false))
        focused->grabKeyboardFocus();
}

void MySlider::mouseDrag (const juce::MouseEvent& e)
{
    if (getName() == "volumeRotary" && isMouseDown)
        setPopupText (getTextFromValue (getValue()));

    // A press that did not start a drag (drags were off) must not move the value.
    if (isEnabled() && dragStartedThisPress)
        juce::Slider::mouseDrag (e);
}

void MySlider::mouseUp (const juce::MouseEvent& e)
{
    isMouseDown = false;
    hidePopup();
    juce::Slider::mouseUp (e);
    dragStartedThisPress = false;
}

void MySlider::showPopup()
{
    popup->setLookAndFeel (&getLookAndFeel());

    if (! popup->isOnDesktop())
        popup->addToDesktop (0);

    popup->setVisible (true);
    setPopupText (getTextFromValue (getValue()));
}

void MySlider::hidePopup()
{
    if (popup == nullptr)
        return;

    popup->setVisible (false);

    if (popup->isOnDesktop())
        popup->removeFromDesktop();
}

void MySlider::setPopupText (const juce::String& text)
{
    popup->setText (text);
}

void MySlider::valueChanged()
{
    if (getName() == "volumeRotary")
    {
        if (auto* listener = dynamic_cast<juce::Slider::Listener*> (getParentComponent()))
            listener->sliderValueChanged (this);

        return;
    }

    if (showsNoBubble())
        return;

    if (isMouseDown && showBubble && popup->isOnDesktop())
        setPopupText (getTextFromValue (getValue()));
}

void MySlider::stoppedDragging()
{
    if (! dragEnabled)
        setValue (restoreValue, juce::sendNotificationAsync);
}

void MySlider::setPendingWheelValue (int value) noexcept
{
    pendingWheelValue.store (value);
    triggerAsyncUpdate();
}

void MySlider::handleAsyncUpdate()
{
    const auto wheel = (double) pendingWheelValue.load();

    if (std::abs (getValue() - wheel) > 0.0001)
        setValue (wheel, juce::dontSendNotification);
}

void MySlider::setActive (bool active)
{
    setControlActive (*this, active, lockState, activeAlpha);
}

//==============================================================================
void MySlider::resized()
{
    juce::Slider::resized();
    renderKnobImage();
}

void MySlider::paint (juce::Graphics& g)
{
    if (! isWheel())
    {
        const auto s = ShellGlobals::uiScale;
        const auto width = (float) getWidth(), height = (float) getHeight();

        if (getSliderStyle() == juce::Slider::LinearVertical)
        {
            if (trackImages != nullptr)
            {
                const juce::Rectangle<int> area ((int) ((width - 12.0f * s) * 0.5f), 0, (int) (13.0f * s), (int) (height - 6.0f * s));
                g.drawImage (trackImages[trackIndexFor (mark)], area.toFloat(), topCentredShrinking);
            }
        }
        else if (getSliderStyle() == juce::Slider::RotaryVerticalDrag)
        {
            if (knobImage.isValid())
                g.drawImage (knobImage, getLocalBounds().toFloat(), topCentredShrinking);

            if (ShellGlobals::colorBlindFeedbackOn)
                paintColourBlindSymbol (g);
        }
    }

    juce::Slider::paint (g);
}

void MySlider::paintColourBlindSymbol (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    const auto width = getWidth();

    if (mark == 3)
    {
        drawMarkSymbol (g, "~", 20.0f * s, { 0, 0, width, (int) (28.0f * s) });
    }
    else if (mark == 2)
    {
        drawMarkSymbol (g, "X", 16.0f * s, { 0, (int) (4.0f * s), width, (int) (28.0f * s) });
    }
    else if (mark == 1)
    {
        const auto x = 0.1125f * (float) width, y = 0.09f * (float) getHeight();
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.fillEllipse (x, y, (float) width - 2.0f * x, (float) getHeight() - 2.5f * y);
    }
}

void MySlider::renderKnobImage()
{
    if (getSliderStyle() != juce::Slider::RotaryVerticalDrag || getWidth() <= 0 || getHeight() <= 0)
    {
        repaint();
        return;
    }

    const auto d = primaryDisplayScale();
    const auto s = ShellGlobals::uiScale;
    const auto ds = d * s;

    knobImage = juce::Image (juce::Image::ARGB, juce::jmax (1, (int) ((float) getWidth() * d)),
                             juce::jmax (1, (int) ((float) getHeight() * d)), true);
    juce::Graphics g (knobImage);

    const auto w = (float) getWidth() * d;
    const auto f = 0.915f * w;             // face circle diameter
    const auto m = (w - f) * 0.5f;
    const auto o = 2.0f * ds;              // ring thickness

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x8c060606), 0.0f, o, juce::Colour (0xff161616), 0.0f, f - o, false));
    g.fillEllipse (m + o, o, f - 2.0f * o, f - 2.0f * o);

    const juce::Rectangle<float> body (m + o + ds, o + ds, f - 3.0f * o, f - 3.0f * o);
    juce::Path bodyPath;
    bodyPath.addEllipse (body);
    juce::DropShadow (juce::Colour (0x40000000), 4, { 0, (int) (4.0f * ds) }).drawForPath (g, bodyPath);

    juce::ColourGradient bodyFill (juce::Colour (0xffa1a7a9), 0.0f, body.getY(), juce::Colour (0xff26292b), 0.0f, body.getBottom(), false);
    bodyFill.addColour (0.5, juce::Colour (0xff616567));
    g.setGradientFill (bodyFill);
    g.fillPath (bodyPath);

    const auto faceSize = f - 3.0f * o - 4.0f * ds;
    const juce::Rectangle<float> face (m + 2.0f * o + ds, 2.0f * o + ds, faceSize, faceSize);
    juce::ColourGradient faceFill (juce::Colour (0xff555b60), face.getCentre(), juce::Colour (0xff9e9e9e), face.getTopLeft(), true);
    faceFill.addColour (0.425, juce::Colour (0xff555c60));
    g.setGradientFill (faceFill);
    g.fillEllipse (face);

    // Other marks keep the face gradient: no visible ring colour.
    static const juce::uint32 ringColours[] = { 0xff292e30, 0xff71dd36, 0xffd22e2e, 0xffffa33f };

    if (mark >= 0 && mark <= 3)
        g.setColour (juce::Colour (ringColours[mark]));

    auto start = 1.3f * juce::MathConstants<float>::pi, end = 2.7f * juce::MathConstants<float>::pi;

    // These two knobs have fixed values on one side of zero only.
    if (fixedValuesEnabled && getName() == "osc1Fine")
        start = juce::MathConstants<float>::twoPi;
    else if (fixedValuesEnabled && getName() == "osc2Fine")
        end = juce::MathConstants<float>::twoPi;

    const auto radius = (f - o) * 0.5f;
    juce::Path ring;
    ring.addCentredArc (m + f * 0.5f, f * 0.5f, radius, radius, 0.0f, start, end, true);
    g.strokePath (ring, juce::PathStrokeType (o, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    repaint();
}
