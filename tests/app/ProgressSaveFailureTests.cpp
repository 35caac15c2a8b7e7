// A progress file that cannot be written, in the real controller: every record of progress
// the learner could believe kept (a finished lesson, the milestone, a row unlocked, the
// certificate, a lesson link) shows the one save alert, once per failing streak, while the
// result still shows; the file on disk stays byte for byte as it was.
#include "ControllerRig.h"
#include "app/PrefsWindow.h"
#include "controls/PeerInput.h"
#include "controls/WindowStacking.h"
#include "lessons/Certificate.h"
#include "lessons/LessonComponent.h"
#include "lessons/LessonFinishComponent.h"
#include "navigation/HomeComponent.h"
#include "navigation/HomeOrlimarComponent.h"
#include "navigation/OVTreeRows.h"
#include "navigation/SidebarComponent.h"
#include "support/ScreenWaits.h"
#include "users/StoreTestSupport.h"

#include <optional>

using namespace ControllerRig;
using namespace ShellGlobals;

namespace
{
    const juce::String saveAlert ("Your changes could not be saved");

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data;
    }

    /** The save alerts open now, and what the newest one says. */
    int saveAlerts()
    {
        int count = 0;
        for (const auto& title : alertTitles())
            count += title == saveAlert ? 1 : 0;
        return count;
    }

    juce::String newestAlertMessage()
    {
        const auto alerts = openAlerts();
        return alerts.empty() ? juce::String() : alerts.back()->getAlertContent().messageText.getText();
    }

    HomeOrlimarComponent* corePageOf (TopComponent& top)
    {
        auto* home = dynamic_cast<HomeComponent*> (top.currentModule.get());
        return home != nullptr ? dynamic_cast<HomeOrlimarComponent*> (home->page.get()) : nullptr;
    }

    /** Finishes the core lessons up to `lastLesson` and forgets the celebrated milestones. */
    void finishUpTo (UserStats& user, const juce::String& lastLesson)
    {
        auto* section = StoreFiles::findChild (StoreFiles::findChild (user.userXml.get(), "master"), "section");
        bool finishing = true;

        for (auto* level : section->getChildIterator())
            for (auto* lesson : level->getChildIterator())
            {
                lesson->setAttribute ("finished", finishing ? "true" : "false");
                lesson->setAttribute ("ul", finishing ? "true" : "false");

                if (lesson->getStringAttribute ("name") == lastLesson)
                    finishing = false;
            }

        if (auto* record = StoreFiles::findChild (user.userXml.get(), "lastMilestoneNotified"))
            user.userXml->removeChildElement (record, true);

        user.milestone = 0;
        ASSERT_TRUE (user.save());
    }

    OVTreeLessonComp* lessonRow (SidebarComponent& sidebar, const juce::String& levelName, const juce::String& lessonName)
    {
        for (int i = 0; i < sidebar.getNumLevelItems(); ++i)
        {
            auto* level = sidebar.getLevelItem (i);

            if (level->name != levelName)
                continue;

            level->setOpen (true);

            for (int j = 0; j < level->getNumSubItems(); ++j)
                if (auto* item = dynamic_cast<OVTreeViewItem*> (level->getSubItem (j)); item != nullptr && item->name == lessonName)
                {
                    sidebar.tree->scrollToKeepItemVisible (item);
                    runFor (30);   // the tree makes its row components on its next update
                    auto* holder = sidebar.tree->getItemComponent (item);
                    return holder != nullptr && holder->getNumChildComponents() > 0
                               ? dynamic_cast<OVTreeLessonComp*> (holder->getChildComponent (0)) : nullptr;
                }
        }

        return nullptr;
    }

    /** How a row is brought about: `prepare` runs while the file can be written, `act`
        while it cannot; `result` checks that what the learner earned still shows. */
    struct Row
    {
        const char* name;
        bool needsDevice;
        std::function<void (Controller&)> prepare;
        std::function<void (Controller&)> act;
        std::function<void (Controller&)> result;
    };
}

TEST (ProgressSaveFailures, EveryRecordOfProgressShowsTheOneAlertAndLeavesTheFileAsItWas)
{
    const Row rows[] = {
        { "finishing a lesson", true,
          [] (Controller& rig)
          {
              rig.top().setSize (1000, 700);
              rig.selectLesson ("1. Your Basic Sound", "Saw and Pulse Waveforms");
              rig.top().launchModule (2, true, {});
              ASSERT_TRUE (runUntilHolds ([&] { return rig.top().currentModule != nullptr && rig.top().currentModule->isVisible()
                                                       && ! moduleLoading; }, videoScreenWaitMs));
          },
          [] (Controller& rig)
          {
              auto* lesson = dynamic_cast<LessonComponent*> (rig.top().currentModule.get());
              ASSERT_NE (lesson, nullptr);
              lesson->finishPanel->setScore (3);
              lesson->finishPanel->showPanel();
          },
          [] (Controller& rig)
          {
              auto* lesson = dynamic_cast<LessonComponent*> (rig.top().currentModule.get());
              ASSERT_NE (lesson, nullptr);
              EXPECT_TRUE (lesson->finishPanel->isVisible());
              EXPECT_EQ (lesson->finishPanel->finalScoreLabel.getText(), "Lesson Finished!");
              EXPECT_EQ (currentLessonElement->getStringAttribute ("finished"), "true") << "kept for this session";
          } },

        { "the milestone record", false,
          [] (Controller& rig) { finishUpTo (rig.user(), "Group 3"); },
          [] (Controller& rig) { rig.top().launchModule (1); runUntilHolds ([&] { return corePageOf (rig.top()) != nullptr; }); },
          [] (Controller& rig)
          {
              auto* page = corePageOf (rig.top());
              ASSERT_NE (page, nullptr);
              ASSERT_NE (page->milestonePopup, nullptr);
              EXPECT_TRUE (page->milestonePopup->isVisible()) << "the milestone is still celebrated";
          } },

        { "a row unlock", false,
          [] (Controller& rig)
          {
              rig.top().setupMainWindow();
              rig.top().sideComp->setBounds (0, 0, 328, 600);
              rig.top().sideComp->setCollapsed (false);
          },
          [] (Controller& rig)
          {
              auto* row = lessonRow (*rig.top().sideComp, "11. Moving the Filter", "Group 3");
              ASSERT_NE (row, nullptr);
              OVTreeLessonComp::menuItemChosen (1, row);
          },
          [] (Controller& rig)
          {
              auto* level = UserStats::findCoreLevel (rig.user().userXml.get(), "11. Moving the Filter");
              EXPECT_EQ (level->getChildByAttribute ("name", "Group 3")->getStringAttribute ("ul"), "true");
          } },

        { "the certificate", false,
          [] (Controller& rig) { rig.top().setSize (1000, 700); },
          [] (Controller& rig) { rig.top().finishedCertificate(); },
          [] (Controller& rig)
          {
              ASSERT_NE (rig.top().certificateWindow, nullptr);
              EXPECT_TRUE (rig.top().certificateWindow->isVisible());
          } },

        { "a lesson link", true,
          [] (Controller&) {},
          [] (Controller& rig)
          {
              rig.top().processDeepLink (juce::URL ("kelvora://lesson?lessonPack=The%20Orlimar&level=11.%20Moving%20the%20Filter"
                                                    "&lesson=Group%203"), false);
          },
          [] (Controller& rig) { EXPECT_EQ (rig.user().userXml->getStringAttribute ("currentLesson"), "Group 3"); } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Controller rig;
        rig.loadDemoUser();

        if (row.needsDevice && ! rig.openOutputDevice())
        {
            ADD_FAILURE() << "no audio output device";
            continue;
        }

        row.prepare (rig);
        runFor (50);
        dismissAllAlerts();

        const auto file = rig.user().userFile;
        const auto before = bytesOf (file);

        {
            StoreTest::FolderRefusingWrites refusing (file.getParentDirectory());

            if (! refusing.refusing())
                GTEST_SKIP() << "this file system lets the test write into a read-only folder";

            row.act (rig);
            EXPECT_TRUE (runUntilHolds ([] { return saveAlerts() > 0; }, 5000));
            runFor (100);

            EXPECT_EQ (saveAlerts(), 1) << alertTitles().joinIntoString (" / ");
            EXPECT_TRUE (newestAlertMessage().contains ("Your progress could not be saved")) << newestAlertMessage();
            row.result (rig);
            EXPECT_TRUE (bytesOf (file) == before) << "the file on disk is the last good save";
        }
    }
}

TEST (ProgressSaveFailures, OneAlertForEachFailingStreak)
{
    Controller rig;
    rig.loadDemoUser();
    auto& user = rig.user();
    auto& top = rig.top();
    const auto folder = user.userFile.getParentDirectory();
    std::optional<StoreTest::FolderRefusingWrites> refusing;
    refusing.emplace (folder);

    if (! refusing->refusing())
        GTEST_SKIP() << "this file system lets the test write into a read-only folder";

    // Many failed writes, and the explicit reports of the callers that had their own: one alert.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_FALSE (user.save());
        top.reportSaveFailure (user.userFile);
    }

    runFor (50);
    EXPECT_EQ (saveAlerts(), 1);

    // Dismissed while the streak goes on: the learner has been told.
    dismissAllAlerts();
    EXPECT_FALSE (user.save());
    top.reportSaveFailure (user.userFile);
    runFor (50);
    EXPECT_EQ (saveAlerts(), 0);

    // A save that works ends the streak; the next failure is told again.
    refusing.reset();
    EXPECT_TRUE (user.save());
    refusing.emplace (folder);
    EXPECT_FALSE (user.save());
    runFor (50);
    EXPECT_EQ (saveAlerts(), 1);
    refusing.reset();

    // The settings file keeps its own report.
    dismissAllAlerts();
    top.reportSaveFailure (juce::File ("/nonexistent/UsersMaster2.xml"));
    runFor (50);
    EXPECT_EQ (saveAlerts(), 1);
    EXPECT_FALSE (newestAlertMessage().contains ("progress"));
}

TEST (ProgressSaveFailures, TheAlertOpensInFrontOfPreferencesAndTakesTheKeyboard)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    top.setSize (1000, 700);
    top.showPreferences();
    runFor (50);

    auto* prefs = dynamic_cast<PrefsWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (prefs, nullptr);
    prefs->toFront (true);
    runFor (50);

    {
        StoreTest::FolderRefusingWrites refusing (rig.user().userFile.getParentDirectory());

        if (! refusing.refusing())
            GTEST_SKIP() << "this file system lets the test write into a read-only folder";

        // The learner ticks a box, the save fails, and then clicks Preferences again.
        auto& toggle = *prefs->getPanel().hideVisualizerButton;
        PeerInput::click (toggle);
        ASSERT_TRUE (runUntilHolds ([] { return saveAlerts() == 1; }, 3000));
        const auto ticked = toggle.getToggleState();
        PeerInput::click (toggle);
        runFor (100);
        EXPECT_EQ (toggle.getToggleState(), ticked) << "Preferences waits for the alert";
    }

    // What the framework does whenever a window the alert blocks is clicked or gains the
    // focus, or another modal window closes: on X it restacks the blocked windows above.
    auto* alert = openAlerts().back();
    juce::ModalComponentManager::getInstance()->bringModalComponentsToFront();

    // The display restacks and moves the focus when it gets to it, later on a loaded machine.
    const auto alertHasKeyboard = [alert]
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return focused == alert || alert->isParentOf (focused);
    };
    runUntilHolds ([&] { return alertHasKeyboard() && WindowStacking::positionOf (*alert) > WindowStacking::positionOf (*prefs); },
                   3000);

    const auto alertAt = WindowStacking::positionOf (*alert);
    const auto prefsAt = WindowStacking::positionOf (*prefs);
    ASSERT_GE (prefsAt, 0) << "the display could not be asked";
    EXPECT_GT (alertAt, prefsAt) << "the alert lies above Preferences";
    EXPECT_TRUE (alertHasKeyboard()) << "the alert has the keyboard";

    // Its answer gives Preferences back.
    static_cast<juce::Component&> (*alert).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    runFor (50);
    EXPECT_EQ (saveAlerts(), 0);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getModalComponent (0), prefs);
}
