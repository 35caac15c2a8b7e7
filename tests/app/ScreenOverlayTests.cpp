// What lies over the screen (the update popup and the download window, a help video,
// the new-user window and its chooser, the home tour's hints, the About box and the
// review prompt) and what the screen below keeps or gets back, on the real window and
// controller with the demo course.
#include "ControllerRig.h"
#include "app/AboutWindow.h"
#include "app/UserWindow.h"
#include "controls/FileChoosers.h"
#include "lessons/ReviewPrompt.h"
#include "online/PackRecord.h"
#include "online/Updater.h"
#include "support/DownloadRig.h"
#include "support/ScreenWaits.h"
#include "video/VLCComponent.h"

using namespace ControllerRig;
using namespace ShellGlobals;

namespace
{
    bool commandActive (MainWindow& window, int id)
    {
        juce::ApplicationCommandInfo info (id);
        window.getCommandInfo (id, info);
        return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    }

    bool shownAs (TopComponent& top, int type)
    {
        return top.currentModuleType == type && top.currentModule != nullptr && top.currentModule->isVisible() && ! moduleLoading;
    }

    /** Settings of our own, written to a file of the test's folder. */
    struct Settings
    {
        explicit Settings (const TemporaryFolder& folder)
        {
            usersMasterXml = std::make_unique<juce::XmlElement> ("users");
            usersMasterXml->setAttribute ("analyticsOK", "false");
            usersMasterPath = folder.file ("UsersMaster2.xml").getFullPathName();
        }

        ~Settings()
        {
            usersMasterXml = nullptr;
            usersMasterPath = {};
        }
    };
}

//==============================================================================
TEST (ScreenOverlays, ClosingTheUpdatePopupKeepsTheDownloadWindowItsDownloadAndTheSkippedUpdate)
{
    DownloadRig online;
    ASSERT_TRUE (online.started);
    online.endlessMaster ("Night Drive");
    online.server.setUpdateInfo (R"(<updates><kelvora><version number="2.3.000"><note linux="1" text="x"/></version></kelvora>
        <packs><pack name="Bright Corners"><v number="2"/></pack></packs></updates>)");

    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    auto& window = *rig.window;
    const auto recordFile = RecordStore::getLocalDownloadRecordFile();
    ASSERT_TRUE (recordFile.replaceWithText ("<downloads><NewPackTracker><pack name=\"The Orlimar\"/><pack name=\"Bright Corners\"/>"
                                             "<pack name=\"Night Drive\"/></NewPackTracker>"
                                             "<item name=\"Bright Corners\" version=\"1\"/></downloads>"));

    // The start-up check offers the newer Bright Corners.
    top.launchUpdater (false);
    ASSERT_TRUE (runUntilHolds ([&] { return top.updateWindow != nullptr; }, 20000));
    auto* popup = dynamic_cast<Updater*> (top.updateWindow.get());
    ASSERT_EQ (popup->type, "packs");

    // Meanwhile a download window opens over it with a pack downloading (a link's offer).
    top.openDownloadWindow (online.server.getCatalogue(), "Night Drive", true);
    auto* downloads = dynamic_cast<DownloadComponent*> (top.downloadWindow.get());
    ASSERT_NE (downloads, nullptr);
    auto& row = DownloadRig::row (*downloads, "Night Drive");
    ASSERT_TRUE (runUntilHolds ([&] { return row.downloader != nullptr && row.downloader->transferBytesRead.load() > 0; }, 20000));

    popup->buttonClicked (popup->skipButton.get());
    ASSERT_TRUE (runUntilHolds ([&] { return top.updateWindow == nullptr; }));

    EXPECT_FALSE (window.menusEnabled) << "the download window is still up";
    EXPECT_FALSE (commandActive (window, 8230)) << "Download Lesson Packs... stays greyed under it";

    // The skipped version survives the window's own writes of the record.
    downloads->getList().record->save();
    auto record = juce::parseXML (recordFile);
    ASSERT_NE (record, nullptr);
    auto* brightCorners = record->getChildByAttribute ("name", "Bright Corners");
    ASSERT_NE (brightCorners, nullptr);
    EXPECT_EQ (brightCorners->getStringAttribute ("lastNotifiedVersion"), "2");

    // A second catalogue answer (another link's offer) leaves the busy window and its download.
    top.requestLessonPackDownloadInfo (true, "Bright Corners");
    runUntilHolds ([&] { return ! top.onlineConnector->isBusy(); }, 20000);
    runFor (200);
    EXPECT_EQ (top.downloadWindow.get(), downloads);
    EXPECT_TRUE (row.isBusy()) << "its download runs on";

    row.buttonClicked (&row.pauseButton);
    runUntilHolds ([&] { return ! row.isBusy(); });
    downloads->buttonClicked (&downloads->closeButton);
    ASSERT_TRUE (runUntilHolds ([&] { return top.downloadWindow == nullptr; }));
    EXPECT_TRUE (window.menusEnabled);
    dismissAllAlerts();
}

TEST (ScreenOverlays, ASecondHelpVideoDuringTheFirstsPrerollGivesTheStatusBackOnExit)
{
    VLCComponent::extraArguments = { "--aout=dummy" };
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    top.setSize (1000, 700);
    top.setStatusText ("Hi Demo Learner!", false, false);

    ASSERT_TRUE (top.executeCommand (8208));   // Overview
    ASSERT_NE (top.helpVideo, nullptr);
    ASSERT_FALSE (top.helpVideo->isVisible()) << "still pre-rolling";
    ASSERT_TRUE (top.executeCommand (8209));   // Lessons, before Overview shows

    ASSERT_TRUE (runUntilHolds ([&] { return top.helpVideo != nullptr && top.helpVideo->isVisible(); }, videoScreenWaitMs));
    top.helpVideo->buttonClicked (&top.helpVideo->exitButton);
    runFor (100);

    EXPECT_FALSE (top.helpVideo->isVisible());
    EXPECT_EQ (top.statusLabel->getText(), "Hi Demo Learner!");
    EXPECT_FALSE (top.spinner->isRunning());
    EXPECT_TRUE (rig.window->helpVideosEnabled);

    top.helpVideo = nullptr;
    runFor (50);
    VLCComponent::extraArguments.clear();
}

TEST (ScreenOverlays, ANewUserThatCannotBeSavedLeavesTheLearnerWhereTheyWere)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    Settings settings (rig.folder);
    top.launchModule (1, true, {});
    ASSERT_TRUE (runUntilHolds ([&] { return shownAs (top, 1); }));
    auto* home = top.currentModule.get();

    // The last folder a user went to, where a file now stands in the new file's way.
    const auto refusing = rig.folder.file ("Users/Bea.syn");
    ASSERT_TRUE (refusing.getParentDirectory().createDirectory());
    ASSERT_TRUE (refusing.createDirectory()) << "a folder by the new file's name";
    usersMasterXml->setAttribute ("lastSavedDirectory", refusing.getParentDirectory().getFullPathName());

    FileChoosers::setResponder ([refusing] (const FileChoosers::Request&, FileChoosers::Answer reply)
    {
        juce::MessageManager::callAsync ([reply, refusing] { reply (refusing); });
    });

    analyticsAllowed = true;
    RecordedAnalytics analytics;
    rig.user().analyticsSessionActive = true;
    const auto userFile = rig.user().userFile;

    top.triggerNewUser (true, true, false, nullptr);
    auto* page = openModal<UserWindow>();
    ASSERT_NE (page, nullptr);
    page->getUserComponent()->addUserComponent->nameEditor->setText ("Bea");
    page->getUserComponent()->enterButton->triggerClick();

    ASSERT_TRUE (runUntilHolds ([] { return ! alertTitles().isEmpty(); }));
    EXPECT_EQ (alertTitles().joinIntoString (" / "), "The new user could not be saved");
    EXPECT_FALSE (analytics.names().contains ("shutdown")) << "the learner who stays has not left";
    EXPECT_EQ (top.currentModule.get(), home);
    EXPECT_TRUE (home->isVisible()) << "the screen stays under the alert";

    dismissAllAlerts();
    EXPECT_TRUE (home->isVisible());
    EXPECT_EQ (rig.user().userFile, userFile);
    EXPECT_TRUE (rig.window->menusEnabled);

    FileChoosers::setResponder ({});
    rig.user().analyticsSessionActive = false;
    analyticsAllowed = false;
}

TEST (ScreenOverlays, TheHomeToursTableOfContentsHintComesUpAndTheOpenSidebarSendsItAway)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    top.setSize (1000, 700);
    sidebarWidth = 47;
    sidebarClosed = true;
    rig.user().setHintShown ("welcome");

    top.launchModule (1, true, {});
    ASSERT_TRUE (runUntilHolds ([&] { return shownAs (top, 1); }));
    EXPECT_TRUE (rig.user().wasHintShown ("toc"));
    ASSERT_EQ (top.tocHint->getParentComponent(), &top);

    ASSERT_TRUE (runUntilHolds ([&] { return top.tocHint->isVisible() && top.tocHint->getAlpha() > 0.99f; }, 5000))
        << "recorded as shown, so it shows";
    EXPECT_GT (top.tocHint->getWidth(), 0);
    EXPECT_EQ (top.tocHint->getX(), top.sideBarHeader->getRight()) << "beside the sidebar's header";

    top.toggleSidebar();
    EXPECT_FALSE (top.tocHint->isVisible());
    runFor (1500);
    EXPECT_FALSE (top.tocHint->isVisible()) << "nothing brings it back";

    top.toggleSidebar();
    sidebarWidth = 47;
    sidebarClosed = true;
}

TEST (ScreenOverlays, TheScreenGivesWayToTheAboutBoxAndTheReviewPromptAndComesBack)
{
    const struct { const char* name; std::function<void (TopComponent&)> open; std::function<void()> close; } popups[] = {
        { "About", [] (TopComponent& top) { top.executeCommand (MainWindow::aboutItem); },
          [] { pressEscape (*openModal<AboutWindow>()); } },
        { "the review prompt", [] (TopComponent& top) { top.showReviewPrompt(); },
          [] { pressEscape (*openModal<ReviewPromptWindow>()); } },
    };

    for (const auto& popup : popups)
    {
        SCOPED_TRACE (popup.name);
        Controller rig;
        rig.loadDemoUser();
        auto& top = rig.top();
        Settings settings (rig.folder);
        auto* review = usersMasterXml->createNewChildElement ("review");
        review->setAttribute ("doPrompt", 1);
        review->setAttribute ("lessonMinimum", 0);
        review->setAttribute ("lastScore", 3);
        top.setSize (1000, 700);

        if (! rig.openOutputDevice())
            GTEST_SKIP() << "no audio output device";

        top.launchModule (5, true, {});
        ASSERT_TRUE (runUntilHolds ([&] { return shownAs (top, 5); }, 20000));
        auto* synth = top.currentModule.get();

        popup.open (top);
        runFor (100);
        ASSERT_TRUE (openModal<AboutWindow>() != nullptr || openModal<ReviewPromptWindow>() != nullptr);
        EXPECT_FALSE (synth->isVisible()) << "the screen gives way while the pop-up is up";
        EXPECT_FALSE (synth->hasKeyboardFocus (true)) << "and cannot hold the keyboard";

        popup.close();
        runFor (100);
        EXPECT_EQ (openModal<AboutWindow>(), nullptr);
        EXPECT_EQ (openModal<ReviewPromptWindow>(), nullptr);
        EXPECT_TRUE (synth->isVisible()) << "and comes back when it goes";
    }
}
