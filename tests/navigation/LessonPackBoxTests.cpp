#include "NavigationRig.h"

#include "controls/MyAlertWindow.h"
#include "controls/Screenshots.h"
#include "controls/ShellGlobals.h"
#include "navigation/LessonPackBox.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>

namespace
{
    void runFor (int milliseconds)  { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    std::vector<MyAlertWindow*> openAlerts()
    {
        std::vector<MyAlertWindow*> alerts;
        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int i = modal.getNumModalComponents(); --i >= 0;)
            if (auto* alert = dynamic_cast<MyAlertWindow*> (modal.getModalComponent (i)))
                alerts.push_back (alert);
        return alerts;
    }

    void closeAlerts()
    {
        for (auto* alert : openAlerts())
            alert->exitModalState (1);
        runFor (20);
    }

    struct PackBoxFixture : public ::testing::Test
    {
        void makePacks (std::initializer_list<const char*> folders)
        {
            const juce::File challenges (Folders::sharedDataFolder() + "Challenges");
            challenges.createDirectory();
            for (auto* folder : folders)
                challenges.getChildFile (folder).createDirectory();

            ShellGlobals::uiScale = 1.0f;
            box = std::make_unique<LessonPackBox> ("lessonPackBox", &host);
            box->setBounds (0, 0, 304, 30);
        }

        /** The open menu as "id text" lines, "--" for separators, "*" marking the tick. */
        juce::StringArray menuLines()
        {
            juce::StringArray lines;
            for (juce::PopupMenu::MenuItemIterator it (box->menu); it.next();)
            {
                auto& item = it.getItem();
                lines.add (item.isSeparator ? juce::String ("--")
                                            : juce::String (item.itemID) + " " + item.text + (item.isTicked ? " *" : ""));
            }
            return lines;
        }

        ~PackBoxFixture() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            closeAlerts();
            box = nullptr;
        }

        StoreTest::IsolatedStores stores;
        RecordingHost host;
        std::unique_ptr<LessonPackBox> box;
    };
}

TEST_F (PackBoxFixture, TheMenuListsTheCorePackRemakesTheOtherPacksAndDownloads)
{
    makePacks ({ "The Orlimar", "Pack Abc" });
    EXPECT_TRUE (openAlerts().empty());
    EXPECT_EQ (box->packNames, juce::StringArray ("The Orlimar", "Remakes", "Pack Abc", "Download Lesson Packs..."));

    box->showPopup();
    EXPECT_EQ (menuLines().joinIntoString ("|"),
               "1 The Orlimar *|--|2 Remakes|--|3 Pack Abc|--|4 Download Lesson Packs...");
    box->menuItemChosen (0);
    EXPECT_EQ (box->menu.getNumItems(), 0);
}

TEST_F (PackBoxFixture, TheMenuIsAsWideAsTheBoxOrAtLeast328UnitsAcross)
{
    makePacks ({ "The Orlimar", "Pack Abc" });
    box->addToDesktop (0);
    box->setVisible (true);

    // The open menu's own window, as the learner sees it.
    auto menuWindowWidth = []
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window->getName() == "menu" && window->isShowing())
                return window->getWidth();
        return -1;
    };

    struct Case { float scale; int boxWidth, menuWidth; };
    for (auto c : { Case { 1.0f, 304, 328 }, Case { 1.5f, 200, 492 }, Case { 1.25f, 327, 410 },
                    Case { 1.0f, 400, 400 }, Case { 1.5f, 328, 328 } })
    {
        ShellGlobals::uiScale = c.scale;
        box->setSize (c.boxWidth, 30);
        box->showPopup();

        // The menu's window comes up asynchronously; a busy machine can take a while.
        for (int waited = 0; menuWindowWidth() < 0 && waited < 3000; waited += 10)
            runFor (10);

        EXPECT_EQ (menuWindowWidth(), c.menuWidth) << "scale " << c.scale << ", box " << c.boxWidth;
        juce::PopupMenu::dismissAllActiveMenus();
        runFor (30);
    }

    ShellGlobals::uiScale = 1.0f;
}

TEST_F (PackBoxFixture, WithoutPackFoldersTheAlertShowsAndThreeEntriesRemain)
{
    makePacks ({});
    auto alerts = openAlerts();
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0]->getAlertContent().titleLabel.getText(), "Uh Oh! The Lesson Packs are missing");
    EXPECT_EQ (box->packNames, juce::StringArray ("The Orlimar", "Remakes", "Download Lesson Packs..."));

    box->showPopup();
    EXPECT_EQ (menuLines().joinIntoString ("|"), "1 The Orlimar *|--|2 Remakes|--|3 Download Lesson Packs...");
}

TEST_F (PackBoxFixture, ChoosingDownloadsRunsItsCommandAndAPackAsksFirst)
{
    makePacks ({ "Pack Abc" });

    box->menuItemChosen (4);
    EXPECT_EQ (host.commands, std::vector<int> { 8230 });
    EXPECT_TRUE (host.questions.isEmpty());

    box->menuItemChosen (3);
    ASSERT_EQ (host.questions, juce::StringArray ("Are you sure you want to change Lesson Packs?"));
    host.answer (false);
    EXPECT_TRUE (host.packLaunches.isEmpty());

    box->menuItemChosen (3);
    host.answer (true);
    EXPECT_EQ (host.packLaunches, juce::StringArray ("Pack Abc 1 1"));
    EXPECT_EQ (box->label->getText(), "Pack Abc");
}

TEST_F (PackBoxFixture, OnlyListedNamesLaunchOthersAlertThenTheCorePack)
{
    makePacks ({ "The Orlimar", "Pack Abc" });

    for (auto* name : { "the orlimar", "../Pack Abc", "/tmp/Pack Abc" })
    {
        host.packLaunches.clear();
        box->loadLessonPack (name, true, true);
        EXPECT_TRUE (host.packLaunches.isEmpty()) << name;

        auto alerts = openAlerts();
        ASSERT_EQ (alerts.size(), 1u) << name;
        EXPECT_EQ (alerts[0]->getAlertContent().titleLabel.getText(), juce::String (name) + " has not been downloaded yet");
        closeAlerts();
        EXPECT_EQ (host.packLaunches, juce::StringArray ("The Orlimar 1 1")) << name;
    }

    host.packLaunches.clear();
    host.refusedPacks.add ("Pack Abc");
    box->loadLessonPack ("Pack Abc", true, true);
    EXPECT_EQ (host.packLaunches, juce::StringArray ("Pack Abc 1 1", "The Orlimar 0 1"));
    EXPECT_EQ (box->label->getText(), "The Orlimar");
}

TEST_F (PackBoxFixture, TheNarrowFormShowsTwoLettersOfTheLastLongWord)
{
    for (auto [section, letters] : { std::pair { "The Orlimar", "Or" }, { "Remakes", "Re" }, { "Pack Abc", "" }, { "", "" } })
        EXPECT_EQ (LessonPackBox::abbreviation (section), letters) << section;

    makePacks ({ "The Orlimar" });
    box->setBounds (0, 0, 100, 30);
    auto narrow = Screenshots::of (*box);
    EXPECT_FALSE (box->label->isVisible());

    box->setBounds (0, 0, 304, 30);
    auto wide = Screenshots::of (*box);
    EXPECT_TRUE (box->label->isVisible());

    Screenshots::save (Screenshots::row ({ wide, narrow }), "LessonPackBox");
}
