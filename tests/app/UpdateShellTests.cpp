#include "app/MainWindow.h"
#include "app/TopComponent.h"
#include "controls/ShellGlobals.h"
#include "online/OnlineRig.h"
#include "support/LoopbackHttpServer.h"
#include "online/PackRecord.h"
#include "online/Updater.h"
#include "platform/WebPages.h"
#include "users/TranslationUtility.h"

using namespace OnlineRig;

namespace
{
    /** The real window and controller in a temporary home whose server answers the
        update request with `reply`. */
    struct Shell
    {
        explicit Shell (Home& homeToUse) : home (homeToUse)
        {
            ShellGlobals::sidebarWidth = 35;
            ShellGlobals::sidebarClosed = true;
            TranslationUtility::currentLanguage = {};
            window = std::make_unique<MainWindow>();
            top().cancelPendingUpdate();   // no first run: its windows would keep the menus off
            runFor (100);
            usersMasterXml = std::make_unique<juce::XmlElement> ("users");
            usersMasterPath = home.root().getChildFile ("UsersMaster2.xml").getFullPathName();
        }

        ~Shell()
        {
            dismissAlerts();
            window = nullptr;
            runFor (20);
            usersMasterXml = nullptr;
            usersMasterPath = {};
        }

        TopComponent& top() { return *window->topComponent; }
        Updater* popup()    { return dynamic_cast<Updater*> (top().updateWindow.get()); }

        /** Runs the check and waits for its request to be answered. */
        void check (bool fromMenu)
        {
            const auto before = home.server.countRequests ("/scripts/app/infoRetriever.php");
            top().launchUpdater (fromMenu);
            runUntil ([&] { return home.server.countRequests ("/scripts/app/infoRetriever.php") > before
                                   && ! top().onlineConnector->isBusy(); }, 10000);
            runFor (100);
        }

        void press (juce::Button& button)
        {
            popup()->buttonClicked (&button);
            runUntil ([&] { return popup() == nullptr; }, 2000);
            runFor (50);
        }

        juce::StringArray alerts()
        {
            juce::StringArray titles;
            for (const auto& alert : openAlerts())
                titles.add (alert.title);
            return titles;
        }

        Home& home;
        std::unique_ptr<MainWindow> window;
    };

    const juce::String newerApp = R"(<updates><kelvora>
        <version number="2.3.001"><note linux="true" text="Faster sync"/><note mac="true" text="Mac only"/></version>
        <version number="2.3.000"><note linux="true" text="Old"/></version></kelvora></updates>)";

    const juce::String newPack = R"(<updates><kelvora><version number="2.3.000"><note linux="1" text="x"/></version></kelvora>
        <packs><pack name="The Orlimar"><v number="1"/></pack><pack name="Night Drive"><v number="2"/></pack></packs></updates>)";
}

TEST (UpdateShell, FromTheMenuNothingNewSaysUpToDateAndFromStartUpNothing)
{
    Home home;
    ASSERT_TRUE (home.started);
    Shell shell (home);

    shell.check (false);
    EXPECT_TRUE (shell.alerts().isEmpty());
    EXPECT_EQ (shell.popup(), nullptr);

    shell.check (true);
    ASSERT_EQ (shell.alerts(), juce::StringArray ({ "You're up-to-date!" }));

    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
    {
        if (auto* alert = dynamic_cast<MyAlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
        {
            // The alert shows "close" with its first letter capitalised.
            EXPECT_EQ (alert->getAlertContent().yesButton.text.normal, "Close");
        }
    }

    const auto requests = home.server.getRequests();
    ASSERT_FALSE (requests.empty());
    EXPECT_EQ (requests.back().method, "POST");
    EXPECT_EQ (requests.back().bodyText(), "filePrefix=update");
}

TEST (UpdateShell, ANewerVersionIsOfferedUntilSkippedAndTheMenuOffersItAgain)
{
    Home home;
    ASSERT_TRUE (home.started);
    home.server.setUpdateInfo (newerApp);
    Shell shell (home);

    shell.check (false);
    ASSERT_NE (shell.popup(), nullptr);
    EXPECT_EQ (shell.popup()->type, "app");
    EXPECT_EQ (shell.popup()->getBounds(), shell.top().getLocalBounds());
    EXPECT_FALSE (shell.window->menusEnabled);
    EXPECT_EQ (shell.popup()->installerURL,
               home.server.getBaseUrl() + "/downloader?category=installer&app=Kelvora&os=linux&version=2");

    shell.press (*shell.popup()->skipButton);
    EXPECT_TRUE (shell.window->menusEnabled);
    EXPECT_EQ (usersMasterXml->getIntAttribute ("lastUpdateNotificationVersion"), 23001);
    EXPECT_TRUE (juce::File (usersMasterPath).loadFileAsString().contains ("lastUpdateNotificationVersion=\"23001\""));
    // The pack check that follows never ends in the up-to-date alert.
    EXPECT_TRUE (shell.alerts().isEmpty());

    shell.check (false);
    EXPECT_EQ (shell.popup(), nullptr);

    shell.check (true);
    ASSERT_NE (shell.popup(), nullptr);
    shell.press (*shell.popup()->remindButton);
    EXPECT_EQ (usersMasterXml->getIntAttribute ("lastUpdateNotificationVersion", -1), 0);
    EXPECT_TRUE (shell.alerts().isEmpty());

    // Download opens the installer page and stores nothing.
    juce::StringArray opened;
    WebPages::setOpener ([&] (const juce::String& address) { opened.add (address); return true; });
    usersMasterXml->setAttribute ("lastUpdateNotificationVersion", 5);
    shell.check (true);
    ASSERT_NE (shell.popup(), nullptr);
    const auto installer = shell.popup()->installerURL;
    shell.press (*shell.popup()->downloadButton);
    WebPages::setOpener ({});
    EXPECT_EQ (opened, juce::StringArray ({ installer }));
    EXPECT_EQ (usersMasterXml->getIntAttribute ("lastUpdateNotificationVersion"), 5);
    EXPECT_TRUE (shell.alerts().isEmpty());
}

TEST (UpdateShell, ThePacksPopupsDownloadsSendsExactlyOneCatalogueRequest)
{
    Home home;
    ASSERT_TRUE (home.started);
    home.server.setUpdateInfo (newPack);
    Shell shell (home);
    RecordStore::getLocalDownloadRecordFile().replaceWithText (
        "<downloads><NewPackTracker><pack name=\"Bright Corners\"/></NewPackTracker></downloads>");

    shell.check (false);
    ASSERT_NE (shell.popup(), nullptr);
    EXPECT_EQ (shell.popup()->type, "packs");
    EXPECT_EQ (shell.popup()->announcement.newPacks, juce::StringArray ({ "Night Drive" }));

    home.server.clearRequests();
    shell.press (*shell.popup()->downloadButton);
    runUntil ([&] { return shell.top().downloadWindow != nullptr; }, 10000);

    EXPECT_EQ (home.server.countRequests ("/scripts/app/infoRetriever3.php"), 1);
    EXPECT_EQ (home.server.getRequests().size(), 1u);
    EXPECT_NE (shell.top().downloadWindow, nullptr);
}

TEST (UpdateShell, AReplyThatIsNotUpdateInformationEndsInTheConnectionAlert)
{
    Home home;
    ASSERT_TRUE (home.started);

    for (const bool fromMenu : { false, true })
    {
        SCOPED_TRACE (fromMenu);
        home.server.setSwitch ("/scripts/app/infoRetriever.php",
                               { 0, ContentServer::Body::normal, true, juce::MemoryBlock ("<html>oops", 10) });
        Shell shell (home);

        shell.check (fromMenu);
        EXPECT_EQ (shell.alerts(), juce::StringArray ({ "There was a problem connecting online" }));
        EXPECT_EQ (shell.popup(), nullptr);
    }
}

TEST (UpdateShell, QuittingWhileTheServersStaySilentTakesUnderASecond)
{
    Home home;
    ASSERT_TRUE (home.started);
    LoopbackHttpServer silent;
    silent.answerWith (LoopbackHttpServer::Mode::silence);
    ServiceSettings::set ({ { ServiceSettings::contentServer, silent.address() },
                            { ServiceSettings::webService, silent.address() },
                            { ServiceSettings::supportEmail, "help@example.com" } });

    // The Remakes check starts with the controller; the update request follows it.
    Shell shell (home);
    shell.top().launchUpdater (false);
    ASSERT_TRUE (runUntil ([&] { return silent.requests().size() == 1; }, 5000));
    runFor (200);
    ASSERT_TRUE (shell.top().onlineConnector->isBusy());

    const auto started = juce::Time::getMillisecondCounterHiRes();
    shell.window = nullptr;
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0);
}

TEST (UpdateShell, ThePopupKeepsItsNotesWhenALaterReplyReplacesTheUpdateInformation)
{
    Home home;
    ASSERT_TRUE (home.started);
    home.server.setUpdateInfo (newerApp);
    Shell shell (home);

    const auto notesText = [&]
    {
        auto* notes = dynamic_cast<UpdateReleaseNotes*> (shell.popup()->viewport.getViewedComponent());
        juce::String text;

        if (notes != nullptr)
            for (const auto& run : notes->getRuns())
                text << run.text;

        return text;
    };

    shell.check (false);
    ASSERT_NE (shell.popup(), nullptr);
    auto* shown = shell.popup();
    const auto before = notesText();
    EXPECT_TRUE (before.contains ("Faster sync")) << before;

    // A later answer offers nothing, so it shows no popup; the visible one stays.
    shell.top().onlineConnectionCompleted ("launchUpdater",
        R"(<updates><kelvora><version number="2.3.000"><note linux="true" text="Nothing newer"/></version></kelvora></updates>)");
    std::vector<std::unique_ptr<juce::XmlElement>> later;

    for (int i = 0; i < 20; ++i)
        later.push_back (juce::parseXML (newerApp.replace ("Faster sync", "Other notes")));

    ASSERT_EQ (shell.popup(), shown);
    EXPECT_EQ (notesText(), before);
    const auto image = shown->createComponentSnapshot (shown->getLocalBounds());
    EXPECT_EQ (image.getWidth(), shown->getWidth());

    shell.press (*shown->remindButton);
    EXPECT_EQ (shell.popup(), nullptr);
}
