#include "controls/MyAlertWindow.h"
#include "controls/LanguageScope.h"
#include "controls/Mouse.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"

#include <gtest/gtest.h>
#include <optional>

namespace
{
    /** Shows an alert through the usual path and records what its callback got. */
    struct ShownAlert
    {
        ShownAlert (int second, const juce::String& title, const juce::String& first = "OK", const juce::String& secondText = "cancel")
        {
            window = MyAlertWindow::show (second, title, first, "The Challenge file is corrupt", secondText,
                                          [this] (int r) { result = r; });
            Mouse::settle();
        }

        ~ShownAlert()
        {
            if (window != nullptr)
                window->exitModalState (0);

            Mouse::settle (40);
        }

        juce::Component::SafePointer<MyAlertWindow> window;
        std::optional<int> result;
    };
}

TEST (MyAlertWindow, SizeFollowsScaleLanguageSecondButtonAndTwoLineTitle)
{
    struct Case { float scale; const char* language; int second; const char* title; int width, height; };
    const Case cases[] = {
        { 1.0f,  "English", 0, "Uh Oh!",            500, 260 },
        { 1.0f,  "",        0, "Uh Oh!",            500, 260 },      // no language yet reads as English
        { 1.0f,  "German",  0, "Uh Oh!",            650, 260 },
        { 1.0f,  "English", 1, "Uh Oh!",            500, 281 },
        { 1.0f,  "English", 1, "Are you sure\nyou want to quit?", 500, 302 },
        { 1.5f,  "Spanish", 1, "Two\nlines",        975, 452 },
        { 1.25f, "Japanese", 0, "Two\nlines",       812, 351 },      // 625 + 187, 325 + 26
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.language) + " " + juce::String (c.scale) + " " + juce::String (c.second) + " " + c.title);
        LanguageScope scope (c.language, c.scale);
        ShownAlert alert (c.second, c.title);
        ASSERT_NE (alert.window, nullptr);

        EXPECT_EQ (alert.window->getWidth(), c.width);
        EXPECT_EQ (alert.window->getHeight(), c.height);
        EXPECT_TRUE (alert.window->isVisible());
        EXPECT_TRUE (alert.window->isAlwaysOnTop());

        // Buttons stay 103 x 30 (scaled), centred, stacked; the title moves them down.
        auto& content = alert.window->getAlertContent();
        const auto s = c.scale;
        const auto down = juce::String (c.title).contains ("\n") ? 21.0f * s : 0.0f;
        const juce::Rectangle<int> yes ((int) ((c.width - 103.0f * s) / 2.0f), (int) (102.0f * s + down), (int) (103.0f * s), (int) (30.0f * s));

        EXPECT_EQ (content.getY(), (int) (95.0f * s));
        EXPECT_EQ (content.yesButton.getBounds(), yes);
        EXPECT_EQ (content.noButton.getBounds(), yes.withY ((int) (138.0f * s + down)));
        EXPECT_EQ (content.noButton.isVisible(), c.second != 0);
        EXPECT_TRUE (content.yesButton.isVisible());
        EXPECT_EQ (content.messageText.getY(), (int) (36.0f * s + down));
    }
}

TEST (MyAlertWindow, ButtonTextsShowWithOnlyTheirFirstLetterInCapitals)
{
    ShownAlert alert (1, "Uh Oh!", "OK", "cLOSE");
    auto& content = alert.window->getAlertContent();

    EXPECT_EQ (content.yesButton.text.current, "Ok");
    EXPECT_EQ (content.noButton.text.current, "Close");
    EXPECT_EQ (content.yesButton.gradient.normal.top, juce::Colour (0xff5cc6ed));     // the first answer is blue
    EXPECT_EQ (content.noButton.gradient.normal.top, juce::Colour (0xff4d565a));
    EXPECT_EQ (content.titleLabel.findColour (juce::Label::textColourId), juce::Colour (0xff5bc6ed));
}

TEST (MyAlertWindow, AnswersOneForTheFirstButtonAndZeroForAnyOtherWayOut)
{
    enum Way { firstButton, secondButton, escape };
    struct Case { Way way; int expected; };
    const Case cases[] = { { firstButton, 1 }, { secondButton, 0 }, { escape, 0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.way);
        ShownAlert alert (1, "Leave the lesson?", "Leave", "stay");
        auto& content = alert.window->getAlertContent();

        switch (c.way)
        {
            case firstButton:  Mouse::click (content.yesButton); break;
            case secondButton: Mouse::click (content.noButton); break;
            case escape:       static_cast<juce::Component&> (*alert.window).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); break;
        }

        EXPECT_FALSE (alert.result.has_value());      // answers arrive through the message loop
        Mouse::settle (60);

        ASSERT_TRUE (alert.result.has_value());
        EXPECT_EQ (*alert.result, c.expected);
        EXPECT_EQ (alert.window, nullptr);              // deleted once dismissed
    }
}

TEST (MyAlertWindow, LowersAnAlwaysOnTopWindowWhileOpenAndRaisesItAfter)
{
    juce::DocumentWindow other ("Help video", juce::Colours::black, 0, true);
    other.setBounds (50, 50, 300, 200);
    other.setAlwaysOnTop (true);
    other.setVisible (true);
    int checked = 0;

    for (bool byButton : { true, false })
    {
        other.toFront (true);
        Mouse::settle (100);

        // Other programs' windows on the test display may hold the focus; the check
        // and the alert's own look-up happen in one turn of the message loop.
        if (juce::TopLevelWindow::getActiveTopLevelWindow() != &other)
            continue;

        {
            ShownAlert alert (0, "Uh Oh!");
            EXPECT_FALSE (other.isAlwaysOnTop());

            if (byButton)
                Mouse::click (alert.window->getAlertContent().yesButton);
            else
                static_cast<juce::Component&> (*alert.window).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

            Mouse::settle (60);
        }

        EXPECT_TRUE (other.isAlwaysOnTop()) << byButton;
        other.setAlwaysOnTop (true);
        ++checked;
    }

    if (checked == 0)
        GTEST_SKIP() << "the test display never handed the keyboard focus to the window";
}

TEST (MyAlertWindow, TextsFromOutsideAreCutToWhatTheAlertShowsAndOpenAtOnce)
{
    // What fits stays whole (and the fonts are loaded before anything is timed).
    {
        ShownAlert whole (0, "Lesson Not Found");
        EXPECT_EQ (whole.window->getAlertContent().titleLabel.getText(), "Lesson Not Found");
        EXPECT_EQ (whole.window->getAlertContent().messageText.getText(), "The Challenge file is corrupt");
    }

    const struct { const char* name; juce::String title, message, kept; } cases[] = {
        { "one long word", juce::String::repeatedString ("T", 60000), "Missing lesson: " + juce::String::repeatedString ("L", 60000) + " -> Nope",
          "Missing lesson: LLLLLLLLLLLLLLLLLLLLLLLLLLLL...LLLLLLLLLLLLLLLLLLLLLLLLLLLL -> Nope" },
        { "many words", juce::String::repeatedString ("title ", 10000), juce::String::repeatedString ("level name ", 6000), "level name level" },
        { "a long path", "Your changes could not be saved",
          "Kelvora could not write " + juce::String::repeatedString ("/folder", 20) + "/Ada.syn", "/folder/folder/folder/folder...folder/folder/folder/Ada.syn" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Uncut, such a text kept the message thread for minutes; the bound is generous for a
        // loaded machine (the benchmark holds the real target).
        const auto started = juce::Time::getMillisecondCounterHiRes();
        juce::Component::SafePointer<MyAlertWindow> window (MyAlertWindow::show (0, c.title, "OK", c.message, {}, nullptr));
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0) << "built and laid out";

        bool answered = false;
        juce::MessageManager::callAsync ([&answered] { answered = true; });
        Mouse::settle (20);
        EXPECT_TRUE (answered) << "the message thread is free again";

        ASSERT_NE (window, nullptr);
        auto& content = window->getAlertContent();
        EXPECT_LE (content.titleLabel.getText().length(), MyAlertComponent::maxTitleLength);
        EXPECT_LE (content.messageText.getText().length(), MyAlertComponent::maxMessageLength);
        EXPECT_TRUE (content.messageText.getText().contains (c.kept)) << content.messageText.getText();
        EXPECT_TRUE (content.messageText.getText().startsWith (c.message.substring (0, 16)));

        window->exitModalState (0);
        Mouse::settle (40);
    }
}

TEST (MyAlertWindow, Screenshots)
{
    struct Case { const char* name; const char* language; int second; const char* title; const char* message; };
    const Case cases[] = {
        { "alert-one-button", "English", 0, "Uh Oh!", "The reset file is missing" },
        { "alert-two-buttons", "German", 1, "Are you sure you want\nto quit Kelvora?", "Your progress in this challenge will be lost." },
    };

    for (const auto& c : cases)
    {
        LanguageScope scope (c.language);
        auto* window = new MyAlertWindow (c.second, c.title, "OK", c.message, "cancel");
        window->enterModalState (false, nullptr, true);
        Mouse::settle (60);

        auto shot = Screenshots::of (*window);
        Screenshots::save (shot, c.name);

        // The warning sign is blue at the top centre, the first button blue lower down.
        EXPECT_TRUE (PixelProbes::near (shot.getPixelAt (window->getWidth() / 2 - 15, 68), juce::Colour (0xff5bc6ed), 10));
        auto& yes = window->getAlertContent().yesButton;
        auto yesCentre = yes.getBounds().getCentre() + juce::Point<int> (0, window->getAlertContent().getY());
        EXPECT_TRUE (PixelProbes::near (shot.getPixelAt (yes.getX() + 4, yesCentre.y), juce::Colour (0xff4bbde6), 30));

        window->exitModalState (0);
        Mouse::settle (40);
    }
}
