#include "lessons/ReviewPrompt.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"
#include "controls/WindowUtilities.h"
#include "platform/ServiceSettings.h"
#include "platform/WebPages.h"
#include "users/AppStats.h"
#include "users/StoreFiles.h"

ReviewPrompt::ReviewPrompt (int passed)
    : lessonsPassed (passed),
      textFont (getStyleTypeface ("bold", true))
{
    headline.append (juce::translate (juce::String ("We hope you're enjoying ") + "Kelvora!"), textFont, juce::Colour (0xff5bc6ed));
    headline.setJustification (juce::Justification::centred);

    question.append (juce::translate (juce::String ("Will you do us a HUGE favor and give ") + "Kelvora " + "a quick review" + "?"),
                     textFont, juce::Colours::white);
    question.setJustification (juce::Justification::centred);

    auto makeButton = [this] (const char* name, const char* text)
    {
        auto button = std::make_unique<ButtonKelvora> (name, 4, this, text, juce::Justification::centred,
                                                       juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da));
        button->addListener (this);
        button->setMouseClickGrabsKeyboardFocus (false);
        button->font = textFont.withHeight (21.0f);
        button->fontHeight = 21.0f;
        addAndMakeVisible (*button);
        return button;
    };

    sureButton = makeButton ("sureButton", "Sure!");
    sureButton->setHighlighted (true);
    noButton = makeButton ("noButton", "No");
    laterButton = makeButton ("laterButton", "Later");
}

ReviewPrompt::~ReviewPrompt() = default;

bool ReviewPrompt::isDue (int lessonsPassed)
{
    if (usersMasterXml == nullptr)
        return false;

    auto* review = StoreFiles::findChild (usersMasterXml.get(), "review");

    if (review == nullptr)
    {
        review = usersMasterXml->createNewChildElement ("review");
        review->setAttribute ("doPrompt", 1);
        review->setAttribute ("lessonMinimum", 5);
        review->setAttribute ("lastScore", 0);
        review->setAttribute ("promptcount", 0);
        AppStats::saveUsersMaster();
    }

    return review->getBoolAttribute ("doPrompt")
        && lessonsPassed >= review->getIntAttribute ("lessonMinimum")
        && review->getIntAttribute ("lastScore") > 1;
}

void ReviewPrompt::resized()
{
    const auto s = ShellGlobals::uiScale;
    headline.setFont (textFont.withHeight (36.0f * s));
    question.setFont (textFont.withHeight (24.0f * s));

    const auto x = (int) ((float) getWidth() / 2.0f - 90.0f * s);
    sureButton->setBounds (x, (int) (180.0f * s), (int) (180.0f * s), (int) (50.0f * s));
    laterButton->setBounds (x, (int) (250.0f * s), (int) (180.0f * s), (int) (50.0f * s));
    noButton->setBounds (x, (int) (320.0f * s), (int) (180.0f * s), (int) (50.0f * s));
}

void ReviewPrompt::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    const auto width = (float) getWidth();
    headline.draw (g, { 0.0f, 20.0f * s, width, 30.0f * s });
    question.draw (g, { width / 2.0f - 250.0f * s, 55.0f * s, 500.0f * s, 100.0f * s });
}

void ReviewPrompt::buttonClicked (juce::Button* button)
{
    if (button == sureButton.get())
    {
        AppStats::disableReviewPrompt();

        // No page to open while the product site is not configured.
        if (const auto site = ServiceSettings::address (ServiceSettings::productSite); site.isNotEmpty())
            WebPages::open (site + "/review");
    }
    else if (button == noButton.get())
    {
        AppStats::disableReviewPrompt();
    }
    else if (button == laterButton.get())
    {
        if (auto* review = StoreFiles::findChild (usersMasterXml.get(), "review"))
        {
            review->setAttribute ("lessonMinimum", lessonsPassed + 5);
            AppStats::saveUsersMaster();
        }
    }
    else
    {
        return;
    }

    if (auto* window = findParentComponentOfClass<ReviewPromptWindow>())
        window->answered();
}

//==============================================================================
ReviewPromptWindow::ReviewPromptWindow (int lessonsPassed)
    : juce::DialogWindow ({}, juce::Colour (0xaa000000), true, true, 1.0f),
      prompt (std::make_unique<ReviewPrompt> (lessonsPassed))
{
    const auto s = ShellGlobals::uiScale;
    width = (int) (580.0f * s);
    height = (int) (430.0f * s);
    prompt->setSize (width, height - (int) (20.0f * s));
    setContentNonOwned (prompt.get(), false);   // sized by hand below
    setTitleBarHeight (0);
    setUsingNativeTitleBar (false);
    centreOverMainWindow (*this, (float) width, (float) height);
    setResizable (false, false);
}

ReviewPromptWindow::~ReviewPromptWindow()
{
    // Deleted while up (dismissed from outside): the screen it hid comes back all the same.
    if (isVisible() && popupListener != nullptr)
        popupListener->popupVisibilityChanged (false);

    clearContentComponent();
    prompt = nullptr;
}

ReviewPromptWindow* ReviewPromptWindow::open (int lessonsPassed, PopupListener* listener)
{
    auto* window = new ReviewPromptWindow (lessonsPassed);
    window->popupListener = listener;

    if (auto* active = juce::TopLevelWindow::getActiveTopLevelWindow(); active != nullptr && active->isAlwaysOnTop())
    {
        window->liftedWindow = active;
        window->liftedWasOnTop = true;
        active->setAlwaysOnTop (false);
    }

    window->setAlwaysOnTop (true);
    window->setVisible (true);
    window->setOpaque (false);
    window->toFront (true);
    window->enterModalState (true, nullptr, true);

    if (window->popupListener != nullptr)
        window->popupListener->popupOpened();

    return window;
}

void ReviewPromptWindow::visibilityChanged()
{
    juce::DialogWindow::visibilityChanged();

    if (popupListener != nullptr)
        popupListener->popupVisibilityChanged (isVisible());
}

void ReviewPromptWindow::answered()
{
    if (liftedWindow != nullptr && liftedWasOnTop)
        liftedWindow->setAlwaysOnTop (true);

    exitModalState (1);
    setVisible (false);
}

void ReviewPromptWindow::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff495055), 0.0f, 0.0f, juce::Colour (0xff3c4348), 0.0f, (float) getHeight(), false));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f * s);
}

void ReviewPromptWindow::resized()
{
    juce::DialogWindow::resized();

    if (prompt != nullptr && width > 0)
        prompt->setBounds (0, (int) (20.0f * ShellGlobals::uiScale), width, (int) ((float) height - 20.0f * ShellGlobals::uiScale));
}
