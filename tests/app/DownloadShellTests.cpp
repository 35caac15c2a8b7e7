#include "app/MainWindow.h"
#include "app/TopComponent.h"
#include "controls/ShellGlobals.h"
#include "navigation/LessonPackBox.h"
#include "online/DownloadComponent.h"
#include "support/DownloadRig.h"
#include "support/DemoUser.h"
#include "users/TranslationUtility.h"

using namespace OnlineRig;

namespace
{
    /** The real window and controller in a temporary home, with a learner whose
        current pack is given. */
    struct Shell
    {
        explicit Shell (const juce::String& currentPack)
        {
            ShellGlobals::sidebarWidth = 35;
            ShellGlobals::sidebarClosed = true;
            TranslationUtility::currentLanguage = {};
            window = std::make_unique<MainWindow>();
            top().cancelPendingUpdate();   // no first run: its windows would keep the menus off
            runFor (100);

            auto& stats = *top().userStats;
            // A learner of the demo course, as the first run makes one.
            stats.userXml = std::make_unique<juce::XmlElement> ("props");
            stats.userXml->addChildElement (juce::parseXML (DemoUser::courseMaster()).release());
            stats.userXml->setAttribute ("currentSection", currentPack);
        }

        ~Shell()
        {
            window = nullptr;
            runFor (20);
            usersMasterXml = nullptr;
            usersMasterPath = {};
            ShellGlobals::uiScale = 1.0f;
            ShellGlobals::sidebarWidth = 35;
            ShellGlobals::sidebarClosed = true;
        }

        TopComponent& top() { return *window->topComponent; }
        DownloadComponent* downloads() { return dynamic_cast<DownloadComponent*> (top().downloadWindow.get()); }
        juce::String currentPack() { return top().userStats->userXml->getStringAttribute ("currentSection"); }

        std::unique_ptr<MainWindow> window;
    };
}

TEST (DownloadShell, TheWindowCoversTheControllerAndClosingFallsBackToTheCorePackWhenTheCurrentOneIsGone)
{
    DownloadRig home;
    ASSERT_TRUE (home.started);
    Shell shell ("Night Drive");

    shell.top().openDownloadWindow (home.server.getCatalogue(), {}, false);
    ASSERT_NE (shell.downloads(), nullptr);
    EXPECT_EQ (shell.downloads()->getBounds(), shell.top().getLocalBounds());
    EXPECT_FALSE (shell.window->menusEnabled);
    EXPECT_TRUE (Folders::userDocuments().getChildFile ("Kelvora/Log.txt").loadFileAsString().contains ("DownloadDisplay"));

    shell.downloads()->buttonClicked (&shell.downloads()->closeButton);
    ASSERT_TRUE (runUntil ([&] { return shell.top().downloadWindow == nullptr; }, 2000));

    EXPECT_TRUE (shell.window->menusEnabled);
    EXPECT_EQ (shell.currentPack(), "The Orlimar");
    EXPECT_TRUE (shell.top().lessonPackBox->packNames.contains ("Bright Corners"));
    EXPECT_FALSE (shell.top().lessonPackBox->packNames.contains ("Night Drive"));
}

TEST (DownloadShell, AReplyThatIsNotACatalogueEndsInTheConnectionAlert)
{
    DownloadRig home;
    Shell shell ("The Orlimar");

    for (const auto* reply : { "", "<html>oops", "Error" })
    {
        SCOPED_TRACE (reply);
        shell.top().onlineConnectionCompleted ("launchDownload", reply);
        EXPECT_EQ (shell.top().downloadWindow, nullptr);
        ASSERT_EQ (openAlerts().size(), 1u);
        EXPECT_EQ (openAlerts()[0].title, "There was a problem connecting online");
        dismissAlerts();
    }
}

TEST (DownloadShell, ARequestedPackDownloadsAndOpensWhenTheWindowCloses)
{
    DownloadRig home;
    ASSERT_TRUE (home.started);
    Shell shell ("The Orlimar");
    // The row notices the launch video on a progress tick: let it take a few.
    home.slowLaunchVideo ("Night Drive");

    // The start-up's Remakes check asks the server too; only what follows is looked at.
    ASSERT_TRUE (runUntil ([&] { return ! shell.top().remakesUpdater->isChecking(); }, 10000));
    home.server.clearRequests();

    shell.top().requestLessonPackDownloadInfo (true, "Night Drive");
    ASSERT_TRUE (runUntil ([&] { return shell.downloads() != nullptr; }));

    ASSERT_EQ (shell.downloads()->getList().rows.size(), 3);
    auto& row = DownloadRig::row (*shell.downloads(), "Night Drive");
    ASSERT_TRUE (runUntil ([&] { return row.isBusy(); }, 5000));
    ASSERT_TRUE (runUntil ([&] { return DownloadRig::idle (*shell.downloads(), "Night Drive"); }, 60000));
    EXPECT_EQ (row.getStatus(), installed);

    const auto requests = home.server.getRequests();
    ASSERT_FALSE (requests.empty());
    EXPECT_EQ (requests[0].bodyText(), "filePrefix=downloadAll");

    shell.downloads()->buttonClicked (&shell.downloads()->closeButton);
    ASSERT_TRUE (runUntil ([&] { return shell.top().downloadWindow == nullptr; }, 2000));
    EXPECT_TRUE (runUntil ([&] { return shell.currentPack() == "Night Drive"; }, 3000)) << shell.currentPack();
    EXPECT_TRUE (shell.top().lessonPackBox->packNames.contains ("Night Drive"));
    EXPECT_EQ (packToOpenAfterDownload, "");
}

TEST (DownloadShell, QuittingMidDownloadCancelsTheTransferAndWaits)
{
    DownloadRig home;
    ASSERT_TRUE (home.started);
    home.endlessMaster ("Night Drive");

    auto shell = std::make_unique<Shell> ("The Orlimar");
    shell->top().openDownloadWindow (home.server.getCatalogue(), "Night Drive", true);
    auto& row = DownloadRig::row (*shell->downloads(), "Night Drive");
    ASSERT_TRUE (runUntil ([&] { return row.downloader->transferBytesRead.load() > 0; }));

    const auto before = juce::Time::getMillisecondCounter();
    shell = nullptr;
    EXPECT_LT (juce::Time::getMillisecondCounter() - before, 5000u);
    EXPECT_FALSE (home.shared ("Challenges/Night Drive/Master.xml").exists());
    EXPECT_TRUE (home.shared().findChildFiles (juce::File::findDirectories, false, ".kelvora-staging*").isEmpty());
}
