#include "controls/ControllerComponent.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"
#include "resources/Pictures.h"
#include "users/UserStats.h"

void grabFocusIfWanted (juce::Component& component)
{
    if (! component.getWantsKeyboardFocus() || ! component.isEnabled() || ! component.isShowing()
        || component.hasKeyboardFocus (false))
        return;

    // Repaints happen while the learner types (a phrase lights the keys): never take a text field's keys.
    if (dynamic_cast<juce::TextInputTarget*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr)
        return;

    component.grabKeyboardFocus();
}

void PBSlider::stoppedDragging()
{
    setValue (8192.0, juce::sendNotificationAsync);
}

//==============================================================================
namespace
{
    juce::XmlElement* userRoot()
    {
        return currentUserStats != nullptr ? currentUserStats->userXml.get() : nullptr;
    }

    void saveUser()
    {
        if (currentUserStats != nullptr)
            currentUserStats->save();
    }
}

ControllerComponent::ControllerComponent (WheelInput* synthToUse, juce::MidiKeyboardState& stateToUse)
    : synth (synthToUse),
      keyboardState (stateToUse),
      keyboard (stateToUse),
      labelFont (getStyleTypeface ("roman", true)),
      keyWidthLeftButton ("keyWidthLeftButton", 4, this, {}, 12, {}, {}),
      keyWidthRightButton ("keyWidthRightButton", 4, this, {}, 12, {}, {}),
      keyLockButton ("keyLockButton", 4, this, {}, 12, {}, {})
{
    // The narrowest keys the width buttons allow; the framework's own default is narrower.
    keyboard.setKeyWidth (baseKeyWidth);
    addAndMakeVisible (keyboard);

    pitchWheel.setSliderStyle (juce::Slider::LinearVertical);
    pitchWheel.setRange (0.0, 16383.0, 1.0);
    pitchWheel.setValue (8192.0, juce::dontSendNotification);
    modWheel.setSliderStyle (juce::Slider::LinearVertical);
    modWheel.setRange (0.0, 127.0);
    modWheel.setValue (0.0, juce::dontSendNotification);

    for (auto* wheel : { static_cast<MySlider*> (&pitchWheel), &modWheel })
    {
        wheel->addListener (this);
        addAndMakeVisible (wheel);
    }

    addAndMakeVisible (pbLabel);
    addAndMakeVisible (mwLabel);

    keyWidthLeftButton.shape.setAll (5);
    keyWidthRightButton.shape.setAll (4);

    for (auto* label : { &keyWidthLabel, &keyLockLabel })
    {
        label->setColour (juce::Label::textColourId, juce::Colour (0xd9ffffff));
        label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    }

    keyLockButton.setImages (Pictures::keyboardLock(), {}, 12);
    keyLockButton.setIconMargins (13.0f, 13.0f, 0.0f, 0.0f);
    keyLockButton.setToggleMode (false);

    // Present but never shown: the width and lock settings have no visible place on the strip.
    for (auto* child : std::initializer_list<juce::Component*> { &keyWidthLeftButton, &keyWidthRightButton, &keyWidthLabel,
                                                                 &keyLockButton, &keyLockLabel })
        addChildComponent (child);

    for (auto* button : { &keyWidthLeftButton, &keyWidthRightButton, &keyLockButton })
        button->addListener (this);

    // The learner's stored key width and lock apply once the strip is in place.
    triggerAsyncUpdate();
}

ControllerComponent::~ControllerComponent()
{
    cancelPendingUpdate();
}

//==============================================================================
void ControllerComponent::sliderValueChanged (juce::Slider* slider)
{
    if (synth == nullptr)
        return;

    // The engine applies both at its next block: every voice bends; controller 1 sets the
    // mod wheel's depth, its LFO and every voice's wheel.
    const auto v = (int) slider->getValue();

    if (slider == &pitchWheel)
        synth->postPitchWheel (v);
    else if (slider == &modWheel)
        synth->postControllerValue (1, v);
}

bool ControllerComponent::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    if (code >= '1' && code <= '9')
    {
        keyboard.setKeyPressBaseOctave (code - '0');
        keyboardState.allNotesOff (0);
        return true;
    }

    if (code == ',' || code == '.')
    {
        if (keyboard.velocityMode.load())
        {
            keyboard.fixedVelocity = juce::jlimit (0.0f, 1.0f, keyboard.fixedVelocity + (code == ',' ? -0.2f : 0.2f));
            keyboard.setVelocity (keyboard.fixedVelocity, false);
        }

        return true;
    }

    if (code == '[' || code == ']')
    {
        nudgeWheel ("pbSlider", code == '[' ? "down" : "up");
        return true;
    }

    if (code == '-' || code == '=')
    {
        nudgeWheel ("mwSlider", code == '-' ? "down" : "up");
        return true;
    }

    return keyboard.keyPressed (key);
}

bool ControllerComponent::keyStateChanged (bool isKeyDown)
{
    if (! isKeyDown && pitchDirection != "center"
        && ! juce::KeyPress::isKeyCurrentlyDown ('[') && ! juce::KeyPress::isKeyCurrentlyDown (']'))
        nudgeWheel ("pbSlider", "center");

    return false;
}

void ControllerComponent::nudgeWheel (const juce::String& wheelName, const juce::String& direction)
{
    if (wheelName == "pbSlider")
    {
        pitchDirection = direction;
        const auto target = direction == "down" ? pitchWheel.getMinimum()
                          : direction == "up"   ? pitchWheel.getMaximum()
                                                : (double) pitchCentre;
        pitchWheel.setValue (target, juce::sendNotificationAsync);
    }
    else if (wheelName == "mwSlider")
    {
        // The keys step from their own last value; a mouse move of the wheel does not change it.
        const auto maximum = (float) modWheel.getMaximum();
        modValue = juce::jlimit (0.0f, maximum, modValue + (direction == "up" ? maximum : -maximum) / 3.0f);
        modWheel.setValue (modValue, juce::sendNotificationAsync);
    }
}

//==============================================================================
void ControllerComponent::setKeyWidth (float width)
{
    baseKeyWidth = width;
    keyboard.setKeyWidth (baseKeyWidth * ShellGlobals::uiScale);
}

void ControllerComponent::buttonClicked (juce::Button* button)
{
    if (button == &keyWidthLeftButton || button == &keyWidthRightButton)
    {
        const auto step = button == &keyWidthLeftButton ? -5.0f : 5.0f;
        const auto width = juce::jmax ((float) minimumKeyWidth, baseKeyWidth + step);
        setKeyWidth (width);

        if (auto* root = userRoot())
        {
            root->setAttribute ("keyWidth", juce::String ((int) width));
            saveUser();
        }
    }
    else if (button == &keyLockButton)
    {
        const auto locked = keyLockButton.getToggleState();
        keyboard.locked = locked;

        if (auto* root = userRoot())
        {
            UserStats::setBoolAttribute (root, "isKeyboardLocked", locked);
            saveUser();
        }
    }
}

void ControllerComponent::handleAsyncUpdate()
{
    const auto* root = userRoot();

    if (root == nullptr)
        return;

    setKeyWidth ((float) juce::jmax (minimumKeyWidth, root->getIntAttribute ("keyWidth", minimumKeyWidth)));

    if (root->getStringAttribute ("isKeyboardLocked") == "true")
    {
        keyLockButton.setToggleState (true, juce::dontSendNotification);
        keyLockButton.setActiveState (3);
    }
}

//==============================================================================
void ControllerComponent::paint (juce::Graphics& g)
{
    grabFocusIfWanted (keyboard);

    const auto s = ShellGlobals::uiScale;
    const auto h = (float) getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3f454a), 0.0f, 0.0f, juce::Colour (0xff3c4348), 0.0f, h, false));
    g.fillAll();

    g.setColour (juce::Colour (0xff343c41));
    g.fillRect (0.0f, 0.0f, s, h);
    g.fillRect (119.0f * s, 0.0f, s, h);
}

void ControllerComponent::resized()
{
    const auto s = ShellGlobals::uiScale;
    auto scaled = [s] (float v) { return (int) (v * s); };

    labelFont.setHeight (9.0f * s);

    keyboard.setBounds (scaled (122), scaled (4), scaled (546), scaled (63));
    keyboard.setScrollButtonWidth ((int) (baseKeyWidth * s));
    keyboard.setKeyWidth (baseKeyWidth * s);
    keyboard.setLowestVisibleKey (28);

    pitchWheel.setBounds (scaled (34), scaled (8), scaled (24), scaled (50));
    modWheel.setBounds (scaled (67), scaled (8), scaled (24), scaled (50));
    setLabelFontScaled (pbLabel, scaled (31), scaled (54), scaled (30), scaled (12));
    setLabelFontScaled (mwLabel, scaled (64), scaled (54), scaled (30), scaled (12));

    keyWidthLeftButton.setBounds (scaled (28), scaled (11), scaled (30), scaled (30));
    keyWidthRightButton.setBounds (scaled (60), scaled (11), scaled (30), scaled (30));

    for (auto* button : { &keyWidthLeftButton, &keyWidthRightButton })
        button->setIconMargins (13.0f * s, 12.0f * s, 0.0f, 0.0f);

    keyWidthLabel.setBounds (scaled (25), scaled (45), scaled (70), scaled (12));
    keyLockButton.setBounds (scaled (28), scaled (58), scaled (15), scaled (15));
    keyLockLabel.setBounds (scaled (45), scaled (60), scaled (50), scaled (12));

    for (auto* label : { &keyWidthLabel, &keyLockLabel })
        label->setFont (labelFont);
}
