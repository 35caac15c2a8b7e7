#include "controls/MyKeyboardComponent.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"

/** Hands the keys that reached the window unused to the keyboard and the components above
    it, as if the keyboard held the focus: the focused component and its parents have seen
    them already, the keyboard's branch has not. */
class MyKeyboardComponent::WindowKeys : public juce::KeyListener
{
public:
    explicit WindowKeys (MyKeyboardComponent& keyboardToUse) : keyboard (keyboardToUse) {}

    ~WindowKeys() override  { detach(); }

    void attachTo (juce::Component* window)
    {
        if (window == attached.getComponent())
            return;

        detach();
        attached = window;

        if (window != nullptr)
            window->addKeyListener (this);
    }

    bool keyPressed (const juce::KeyPress& key, juce::Component*) override
    {
        // Shortcuts with command or alt stay the window's.
        if (key.getModifiers().isCommandDown() || key.getModifiers().isAltDown())
            return false;

        return forward ([&key] (juce::Component& c) { return c.keyPressed (key); });
    }

    bool keyStateChanged (bool isKeyDown, juce::Component*) override
    {
        return forward ([isKeyDown] (juce::Component& c) { return c.keyStateChanged (isKeyDown); });
    }

private:
    void detach()
    {
        if (auto* window = attached.getComponent())
            window->removeKeyListener (this);

        attached = nullptr;
    }

    template <typename Handler>
    bool forward (Handler&& handler)
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();

        if (! keyboard.isShowing() || ! keyboard.isEnabled())
            return false;

        // Typing into a text field must never play notes.
        if (dynamic_cast<juce::TextInputTarget*> (focused) != nullptr)
            return false;

        auto* window = attached.getComponent();

        for (juce::Component* c = &keyboard; c != nullptr && c != window; c = c->getParentComponent())
        {
            if (focused != nullptr && (c == focused || c->isParentOf (focused)))
                break;

            if (handler (*c))
                return true;
        }

        return false;
    }

    MyKeyboardComponent& keyboard;
    juce::Component::SafePointer<juce::Component> attached;
};

//==============================================================================
MyKeyboardComponent::MyKeyboardComponent (juce::MidiKeyboardState& stateToUse)
    : juce::MidiKeyboardComponent (stateToUse, juce::KeyboardComponentBase::horizontalKeyboard),
      windowKeys (std::make_unique<WindowKeys> (*this))
{
    for (auto& colour : keyDownColours)
        colour.store (defaultKeyColour);
}

MyKeyboardComponent::~MyKeyboardComponent()
{
    windowKeys.reset();
}

void MyKeyboardComponent::parentHierarchyChanged()
{
    juce::MidiKeyboardComponent::parentHierarchyChanged();
    windowKeys->attachTo (getParentComponent() != nullptr ? getTopLevelComponent() : nullptr);
}

bool MyKeyboardComponent::isNoteCharacter (juce::juce_wchar character) noexcept
{
    return character != 0 && juce::CharPointer_ASCII ("asdfghjkl;wetyuopASDFGHJKLWETYUOP").indexOf (character) >= 0;
}

bool MyKeyboardComponent::keyPressed (const juce::KeyPress& key)
{
    return isNoteCharacter (key.getTextCharacter());
}

//==============================================================================
juce::Colour MyKeyboardComponent::colourForVelocity (float velocity)
{
    return juce::Colour::fromHSV (0.5f + 0.08f * velocity, 0.3f + 0.7f * velocity, 1.0f - 0.22f * velocity, 1.0f);
}

juce::Colour MyKeyboardComponent::getKeyDownColour (int note) const noexcept
{
    return juce::Colour (note >= 0 && note < 128 ? keyDownColours[(size_t) note].load() : defaultKeyColour);
}

void MyKeyboardComponent::setVelocityColours (bool on)
{
    velocityMode.store (on);

    if (on)
    {
        setVelocity (fixedVelocity, false);
    }
    else
    {
        for (auto& colour : keyDownColours)
            colour.store (defaultKeyColour);

        repaint();
    }
}

void MyKeyboardComponent::handleNoteOn (juce::MidiKeyboardState*, int, int note, float velocity)
{
    if (velocityMode.load() && note >= 0 && note < 128)
        keyDownColours[(size_t) note].store (colourForVelocity (velocity).getARGB());

    lastNoteVelocity.store (velocity);
    redrawPending.store (true);

    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        applyLastVelocity();
}

void MyKeyboardComponent::applyLastVelocity()
{
    const auto velocity = lastNoteVelocity.exchange (-1.0f);

    if (velocity >= 0.0f)
        setVelocity (velocity, false);
}

void MyKeyboardComponent::timerCallback()
{
    applyLastVelocity();

    // Tells the framework's own redraw check that notes changed.
    if (redrawPending.exchange (false))
        setMidiChannelsToDisplay (getMidiChannelsToDisplay());

    juce::MidiKeyboardComponent::timerCallback();
}

void MyKeyboardComponent::mouseDown (const juce::MouseEvent& e)
{
    applyLastVelocity();
    juce::MidiKeyboardComponent::mouseDown (e);
}

void MyKeyboardComponent::mouseDrag (const juce::MouseEvent& e)
{
    applyLastVelocity();
    juce::MidiKeyboardComponent::mouseDrag (e);
}

void MyKeyboardComponent::mouseUp (const juce::MouseEvent& e)
{
    juce::MidiKeyboardComponent::mouseUp (e);
}

//==============================================================================
void MyKeyboardComponent::drawUpDownButton (juce::Graphics& g, int w, int h, bool, bool, bool)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2c3033), 0.0f, 0.0f, juce::Colour (0xff181e22), 0.0f, (float) h, false));
    g.fillRect (0, 0, w, h);
}

void MyKeyboardComponent::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool,
                                         juce::Colour lineColour, juce::Colour textColour)
{
    const auto s = ShellGlobals::uiScale;
    const juce::Rectangle<float> tile (area.getX() + s, area.getY(), area.getWidth() - 2.0f * s, area.getHeight() - s);

    g.setColour (isDown ? getKeyDownColour (note) : juce::Colours::white);
    g.fillRoundedRectangle (tile, 2.0f * s);

    const auto orientation = getOrientation();
    const auto text = getWhiteNoteText (note);

    if (text.isNotEmpty())
    {
        g.setColour (textColour);
        g.setFont (getStyleTypeface ("roman", true).withHeight (juce::jmin (12.0f, getKeyWidth() * 0.9f)));

        if (orientation == horizontalKeyboard)
            g.drawText (text, tile.withTrimmedLeft (1.0f).withTrimmedBottom (2.0f), juce::Justification::centredBottom, false);
        else
            g.drawText (text, tile.reduced (2.0f), orientation == verticalKeyboardFacingLeft ? juce::Justification::centredLeft
                                                                                             : juce::Justification::centredRight, false);
    }

    if (lineColour.isTransparent())
        return;

    g.setColour (juce::Colours::black);

    if (orientation == verticalKeyboardFacingLeft)
        g.fillRect (tile.withHeight (1.0f));
    else if (orientation == verticalKeyboardFacingRight)
        g.fillRect (tile.withTop (tile.getBottom() - 1.0f));

    if (note == getRangeEnd())
    {
        if (orientation == horizontalKeyboard)
            g.fillRect (tile.getRight(), tile.getY(), juce::jmin (juce::jmax (0.0f, tile.getWidth() + 2.0f * s), s), tile.getHeight());
        else
            g.fillRect (tile.withTop (tile.getBottom() - juce::jmin (1.0f, tile.getHeight())));
    }
}

void MyKeyboardComponent::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool,
                                         juce::Colour noteFillColour)
{
    const auto s = ShellGlobals::uiScale;
    const juce::Rectangle<float> key (area.getX() + s, area.getY(), area.getWidth() - s, area.getHeight());

    g.setColour (isDown ? getKeyDownColour (note) : noteFillColour);
    g.fillRoundedRectangle (key, s);

    if (isDown)
        return;

    g.setColour (juce::Colour (0xff303030));

    if (getOrientation() == horizontalKeyboard)
    {
        const auto inset = 0.2f * (area.getWidth() - s);
        g.fillRect (key.getX() + inset, key.getY(), key.getWidth() - 2.0f * inset, juce::jmin (area.getHeight(), 0.9f * area.getHeight()));
    }
    else
    {
        const auto inset = 0.2f * (area.getHeight() - s);
        g.fillRect (key.getX(), key.getY() + inset, juce::jmin (area.getWidth(), 0.9f * area.getWidth()), key.getHeight() - 2.0f * inset);
    }
}
