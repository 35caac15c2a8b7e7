#include "controls/MyAlertWindow.h"
#include "controls/Fonts.h"
#include "controls/TextUtilities.h"
#include "controls/WindowUtilities.h"
#include "controls/ShellGlobals.h"
#include "users/TranslationUtility.h"

#include <cmath>

namespace
{
    constexpr juce::uint32 alertBlue = 0xff5bc6ed;

    /** A text that outside input (a link, a file, a server) made longer than the alert can
        show ends in "..." there, and a word longer than a line keeps its two ends around a
        "...": the editor lays such a word out a character at a time, and tens of thousands
        of characters held the message thread for minutes. A file path keeps its name. */
    juce::String cutToReadableLength (const juce::String& text, int maxLength)
    {
        constexpr int maxWordLength = 60;
        constexpr int wordEndLength = (maxWordLength - 3) / 2;
        juce::String result;
        int length = 0;

        // One pass that stops past the limit: the text itself may be of any length.
        for (auto p = text.getCharPointer(); ! p.isEmpty() && length <= maxLength;)
        {
            if (p.isWhitespace())
            {
                result << juce::String::charToString (p.getAndAdvance());
                ++length;
                continue;
            }

            const auto start = p;
            int wordLength = 0;

            while (! p.isEmpty() && ! p.isWhitespace())
            {
                ++p;
                ++wordLength;
            }

            if (wordLength > maxWordLength)
            {
                auto headEnd = start, tailStart = p;
                headEnd += wordEndLength;
                tailStart -= wordEndLength;
                result << juce::String (start, headEnd) << "..." << juce::String (tailStart, p);
                length += 2 * wordEndLength + 3;
            }
            else
            {
                result << juce::String (start, p);
                length += wordLength;
            }
        }

        if (length <= maxLength)
            return result;

        result = result.substring (0, maxLength - 3).trimEnd();
        return result.endsWith ("...") ? result : result + "...";
    }

    void setUpButton (ButtonKelvora& button, MyAlertComponent& owner)
    {
        button.setVisible (true);
        button.addListener (&owner);
        button.setMouseClickGrabsKeyboardFocus (false);
        button.font = getStyleTypeface ("bold", true);
        button.fontHeight = 12.0f;
        owner.addChildComponent (button);
    }
}

//==============================================================================
MyAlertComponent::MyAlertComponent (bool showSecond, const juce::String& title, const juce::String& firstText,
                                    const juce::String& message, const juce::String& secondText)
    : showSecondButton (showSecond),
      firstButtonText (capitalizeFirstLetter (firstText, true)),
      secondButtonText (capitalizeFirstLetter (secondText, true)),
      titleFont (getStyleTypeface ("bold", true)),
      messageFont (getStyleTypeface ("roman", true)),
      yesButton ("yesButton", 4, this, firstButtonText, juce::Justification::centred, juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da)),
      noButton ("noButton", 4, this, secondButtonText, juce::Justification::centred, juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da))
{
    setUpButton (yesButton, *this);
    yesButton.setHighlighted (true);
    setUpButton (noButton, *this);
    noButton.setVisible (showSecondButton);

    titleLabel.setText (cutToReadableLength (title, maxTitleLength), juce::dontSendNotification);
    titleLabel.setFont (titleFont);
    titleLabel.setJustificationType (juce::Justification::centredBottom);
    titleLabel.setEditable (false);
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (alertBlue));
    titleLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (titleLabel);

    messageText.setReadOnly (true);
    messageText.setMultiLine (true, true);
    messageText.setJustification (juce::Justification::centredTop);
    messageText.setCaretVisible (false);
    messageText.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    messageText.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    messageText.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    messageText.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    messageText.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    messageText.setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    messageText.setLineSpacing (1.1f);
    messageText.setFont (messageFont);
    messageText.setText (cutToReadableLength (message, maxMessageLength), false);
    addAndMakeVisible (messageText);
}

MyAlertComponent::~MyAlertComponent()
{
    yesButton.removeListener (this);
    noButton.removeListener (this);
}

bool MyAlertComponent::titleHasTwoLines() const
{
    return titleLabel.getText().contains ("\n");
}

void MyAlertComponent::resized()
{
    const auto s = ShellGlobals::uiScale;
    const auto w = (float) getWidth();
    const auto down = titleHasTwoLines() ? 21.0f * s : 0.0f;

    titleFont.setHeight (21.0f * s);
    titleLabel.setFont (titleFont);
    titleLabel.setBounds (0, (int) (2.0f * s), (int) w, (int) (titleHasTwoLines() ? 45.0f * s : 24.0f * s));

    // The editor keeps the font its text was added with: re-apply it at the new size.
    messageFont.setHeight (14.0f * s);
    messageText.applyFontToAllText (messageFont);
    messageText.setBounds ((int) (9.0f * s), (int) (36.0f * s + down), (int) (w - 30.0f * s), (int) (50.0f * s));

    const auto buttonX = (int) ((w - 103.0f * s) / 2.0f);
    yesButton.setBounds (buttonX, (int) (102.0f * s + down), (int) (103.0f * s), (int) (30.0f * s));
    noButton.setBounds (buttonX, (int) (138.0f * s + down), (int) (103.0f * s), (int) (30.0f * s));
}

void MyAlertComponent::buttonClicked (juce::Button* button)
{
    if (auto* window = findParentComponentOfClass<MyAlertWindow>())
    {
        window->restoreLoweredWindow();
        window->exitModalState (button == &yesButton ? 1 : 0);
        window->setVisible (false);
    }
}

//==============================================================================
MyAlertWindow::MyAlertWindow (int showSecondButton, const juce::String& title, const juce::String& firstButtonText,
                              const juce::String& message, const juce::String& secondButtonText)
    : juce::DialogWindow ({}, juce::Colour (0xaa000000), true)
{
    setTitleBarHeight (0);

    content = new MyAlertComponent (showSecondButton != 0, title, firstButtonText, message, secondButtonText);
    setContentOwned (content, false);

    const auto s = ShellGlobals::uiScale;
    alertWidth = (int) (500.0f * s);
    alertHeight = (int) (260.0f * s);

    // Translations run longer than English.
    if (getCurrentLanguage() != "English")
        alertWidth += (int) (150.0f * s);

    if (showSecondButton != 0)
        alertHeight += (int) (21.0f * s);

    if (title.contains ("\n"))
        alertHeight += (int) (21.0f * s);

    centreOverMainWindow (*this, (float) alertWidth, (float) alertHeight);
    setResizable (false, false);

    // An always-on-top window would hide the alert: lower it while the alert is open.
    if (auto* active = juce::TopLevelWindow::getActiveTopLevelWindow())
    {
        if (active != this && active->isAlwaysOnTop())
        {
            loweredWindow = active;
            lowered = true;
            active->setAlwaysOnTop (false);
        }
    }

    setAlwaysOnTop (true);
    setVisible (true);
    setOpaque (false);
    toFront (true);
    raiseAboveOtherWindows (*this);
}

MyAlertWindow::~MyAlertWindow()
{
    // Escape and cancelled modal states do not pass through a button.
    restoreLoweredWindow();
}

MyAlertWindow* MyAlertWindow::show (int showSecondButton, const juce::String& title, const juce::String& firstButtonText,
                                    const juce::String& message, const juce::String& secondButtonText,
                                    std::function<void (int)> onResult)
{
    auto* window = new MyAlertWindow (showSecondButton, title, firstButtonText, message, secondButtonText);

    window->enterModalState (false,
                             juce::ModalCallbackFunction::create ([onResult = std::move (onResult)] (int result)
                             {
                                 if (onResult)
                                     onResult (result == 1 ? 1 : 0);
                             }),
                             true);
    return window;
}

void MyAlertWindow::broughtToFront()
{
    juce::DialogWindow::broughtToFront();
    raiseAgainSoon();
}

void MyAlertWindow::inputAttemptWhenModal()
{
    juce::DialogWindow::inputAttemptWhenModal();
    raiseAgainSoon();
}

void MyAlertWindow::raiseAgainSoon()
{
    // The framework restacks the other modal windows right after it brings this one
    // forward; on X that can put them above it, so the raise waits until it has done so.
    juce::Component::SafePointer<MyAlertWindow> self (this);
    juce::MessageManager::callAsync ([self]
    {
        if (self != nullptr)
            raiseAboveOtherWindows (*self);
    });
}

void MyAlertWindow::restoreLoweredWindow()
{
    if (! lowered)
        return;

    lowered = false;

    if (loweredWindow != nullptr)
        loweredWindow->setAlwaysOnTop (true);
}

void MyAlertWindow::resized()
{
    juce::DialogWindow::resized();

    if (content != nullptr)
    {
        const auto top = (int) (95.0f * ShellGlobals::uiScale);
        content->setBounds (0, top, getWidth(), juce::jmax (0, getHeight() - top));
    }
}

void MyAlertWindow::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    const auto bounds = getLocalBounds().toFloat();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff495055), 0.0f, 0.0f,
                                             juce::Colour (0xff3c4348), 0.0f, bounds.getHeight(), false));
    g.fillRoundedRectangle (bounds, 4.0f * s);

    // The warning sign: an equilateral triangle pointing up with an exclamation mark.
    const auto side = 65.0f * s;
    const auto height = std::sqrt (side * side - (side / 2.0f) * (side / 2.0f));
    const auto apexY = 23.0f * s;
    const auto left = (bounds.getWidth() - side) / 2.0f;

    juce::Path triangle;
    triangle.addTriangle (left + side / 2.0f, apexY, left + side, apexY + height, left, apexY + height);
    g.setColour (juce::Colour (alertBlue));
    g.fillPath (triangle.createPathWithRoundedCorners (6.0f * s));

    g.setColour (juce::Colour (0xff474e53));
    g.setFont (getStyleTypeface ("medium", true).withHeight (height / 2.0f));
    g.drawText ("!", juce::Rectangle<float> (left, 1.29f * 23.0f * s, side, height), juce::Justification::centred, false);
}
