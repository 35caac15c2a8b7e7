// The user window: its two pages at two scales, Enter and Return, the name checks,
// the language rows and Escape, driven in-process under the test run's display.
#include "app/UserWindow.h"
#include "controls/MyAlertWindow.h"
#include "controls/Screenshots.h"
#include "controls/ShellGlobals.h"
#include "support/DesktopKeys.h"
#include "users/TranslationUtility.h"

#include <gtest/gtest.h>

namespace
{
    void runFor (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** One user window opened at a scale, with its modal result recorded. */
    struct OpenWindow
    {
        OpenWindow (int page, float scale, bool firstRun = false)
        {
            ShellGlobals::uiScale = scale;
            TranslationUtility::currentLanguage = {};
            newUserFirstRun = firstRun;

            auto record = [this] (int r) { result = r; };

            if (page == UserComponent::languagePage)
                window = UserWindow::openLanguagePage ({ "English", juce::String::fromUTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e (Japanese)") }, record);
            else
                window = UserWindow::openNewUserPage (request, record);

            runFor (20);
        }

        ~OpenWindow()
        {
            if (window != nullptr)
                window->exitModalState (0);

            runFor (30);
            ShellGlobals::uiScale = 1.0f;
            TranslationUtility::currentLanguage = {};
            newUserFirstRun = false;
        }

        UserComponent& content() { return *window->getUserComponent(); }

        bool isOpen() { return window != nullptr && window->isCurrentlyModal(); }

        juce::Component::SafePointer<UserWindow> window;
        NewUserRequest request;
        int result = -1;
    };

    void pressEscape (juce::Component& window)
    {
        pressOnDesktop (window, juce::KeyPress (juce::KeyPress::escapeKey));
    }

    MyAlertWindow* openAlert()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        return modal.getNumModalComponents() > 0 ? dynamic_cast<MyAlertWindow*> (modal.getModalComponent (0)) : nullptr;
    }
}

TEST (UserWindow, BothPagesAtScaleOneAndOneAndAHalf)
{
    struct Case { int page; float scale; juce::Rectangle<int> enter, close; };
    const Case cases[] = {
        { UserComponent::newUserPage,  1.0f, { 50, 200, 105, 30 }, { 373, 0, 21, 21 } },
        { UserComponent::languagePage, 1.0f, { 50, 222, 105, 30 }, { 373, 0, 21, 21 } },
        { UserComponent::newUserPage,  1.5f, { 75, 300, 157, 45 }, { 559, 0, 31, 31 } },
        { UserComponent::languagePage, 1.5f, { 75, 333, 157, 45 }, { 559, 0, 31, 31 } },
    };

    for (const auto& c : cases)
    {
        const auto label = "page " + juce::String (c.page) + " at " + juce::String (c.scale, 1);
        OpenWindow open (c.page, c.scale);
        auto& window = *open.window;
        const int side = (int) (400 * c.scale);

        EXPECT_EQ (window.getWidth(), side) << label;
        EXPECT_EQ (window.getHeight(), side) << label;
        EXPECT_EQ (window.getTitleBarHeight(), 0) << label;
        EXPECT_EQ (open.content().getBounds(), juce::Rectangle<int> (0, 15, side, side - 15)) << label;
        EXPECT_EQ (open.content().enterButton->getBounds(), c.enter) << label;
        EXPECT_EQ (open.content().closeButton->getBounds(), c.close) << label;
        EXPECT_TRUE (open.content().closeButton->isVisible()) << label;

        Screenshots::save (Screenshots::of (window), "user-window-" + juce::String (c.page) + "-" + juce::String (c.scale, 1));
    }
}

TEST (UserWindow, TheFirstUsersPageHasNoCloseButtonAndIgnoresEscape)
{
    OpenWindow first (UserComponent::newUserPage, 1.0f, true);
    EXPECT_FALSE (first.content().closeButton->isVisible());
    Screenshots::save (Screenshots::of (*first.window), "user-window-create-a-username");

    pressEscape (*first.window);
    runFor (30);
    EXPECT_TRUE (first.isOpen()) << "no learner yet: Escape does not dismiss the page";
    EXPECT_EQ (first.result, -1);

    // A quit request ends every modal state: this one too.
    first.window->exitModalState (0);
    runFor (30);
    EXPECT_EQ (first.result, 0);
    EXPECT_EQ (first.window, nullptr) << "deleted once dismissed";
}

TEST (UserWindow, EscapeOrCloseEndsTheOtherPagesWithNothingWritten)
{
    for (int page : { (int) UserComponent::languagePage, (int) UserComponent::newUserPage })
    {
        OpenWindow open (page, 1.0f);
        pressEscape (*open.window);
        runFor (30);
        EXPECT_EQ (open.result, 0) << page;
        EXPECT_TRUE (TranslationUtility::currentLanguage.isEmpty()) << page;
        EXPECT_TRUE (open.request.userName.isEmpty()) << page;
    }

    OpenWindow open (UserComponent::newUserPage, 1.0f);
    open.content().closeButton->triggerClick();
    runFor (30);
    EXPECT_EQ (open.result, 0);
}

TEST (UserWindow, TheChosenRowBecomesTheLanguage)
{
    const struct { int row; const char* language; } cases[] = { { 0, "English" }, { 1, "Japanese" } };

    for (const auto& c : cases)
    {
        OpenWindow open (UserComponent::languagePage, 1.0f);
        auto& list = *open.content().languageComponent->listBox;
        EXPECT_EQ (list.getSelectedRow(), 0) << "the first row starts selected";

        list.selectRow (c.row);
        open.content().enterButton->triggerClick();
        runFor (30);

        EXPECT_EQ (open.result, 1);
        EXPECT_EQ (TranslationUtility::currentLanguage, c.language);
    }
}

TEST (UserWindow, ReturnInTheNameFieldAcceptsItAsEnterDoes)
{
    for (bool useReturn : { false, true })
    {
        OpenWindow open (UserComponent::newUserPage, 1.0f);
        auto& field = *open.content().addUserComponent->nameEditor;
        EXPECT_EQ (field.getName(), "userNameText");

        field.setText ("  Ada  ");
        if (useReturn)
            field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        else
            open.content().enterButton->triggerClick();
        runFor (50);

        EXPECT_EQ (open.result, 1) << useReturn;
        EXPECT_EQ (open.request.userName, "  Ada  ") << "kept as typed";
    }
}

TEST (UserWindow, ANameThatLeavesNoFileNameIsRefusedAndThePageStays)
{
    const juce::String refused[] = { "", ".", "..", "/", "//..", "\"?*" };
    const juce::String accepted[] = { "   ", "a/b", "..x" };

    for (const auto& name : refused)
    {
        OpenWindow open (UserComponent::newUserPage, 1.0f);
        open.content().addUserComponent->nameEditor->setText (name);
        open.content().enterButton->triggerClick();
        runFor (50);

        auto* alert = openAlert();
        ASSERT_NE (alert, nullptr) << "\"" << name << "\"";
        EXPECT_EQ (alert->getAlertContent().titleLabel.getText(), "Please enter a username");
        EXPECT_FALSE (alert->getAlertContent().noButton.isVisible()) << "one button";
        alert->exitModalState (0);
        runFor (30);

        EXPECT_TRUE (open.isOpen()) << "\"" << name << "\"";
        EXPECT_EQ (open.result, -1);
        EXPECT_TRUE (open.request.userName.isEmpty());
    }

    for (const auto& name : accepted)
    {
        OpenWindow open (UserComponent::newUserPage, 1.0f);
        open.content().addUserComponent->nameEditor->setText (name);
        open.content().enterButton->triggerClick();
        runFor (50);
        EXPECT_EQ (open.result, 1) << "\"" << name << "\"";
        EXPECT_EQ (open.request.userName, name);
    }
}
