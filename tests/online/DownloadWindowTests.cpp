#include "online/DownloadComponent.h"
#include "controls/Screenshots.h"
#include "support/DownloadRig.h"
#include "support/SourceTree.h"

using namespace OnlineRig;

namespace
{
    /** The download window over the served catalogue, or over one of the test's own. */
    struct Window : DownloadRig::Window
    {
        explicit Window (DownloadRig& home, const juce::String& requested = {}, std::unique_ptr<juce::XmlElement> catalogue = {})
            : DownloadRig::Window (catalogue != nullptr ? std::move (catalogue) : home.catalogue(), requested) {}
    };

    juce::Colour rowFill (DownloadItemComponent& row)
    {
        return row.createComponentSnapshot ({ 0, 0, row.getWidth(), row.getHeight() }).getPixelAt (4, row.getHeight() - 4);
    }
}

TEST (DownloadItemTexts, TimeLeftSizesAndTheWebhookBody)
{
    struct Time { int seconds; const char* text; };
    for (const auto& t : { Time { 59, "~ 59 Sec" }, Time { 60, "~ 2 Min" }, Time { 75, "~ 2 Min" }, Time { 130, "~ 3 Min" } })
        EXPECT_EQ (DownloadItemComponent::timeLeftText (t.seconds), t.text);

    EXPECT_EQ (DownloadItemComponent::megabytesText (12.0), "12.0");
    EXPECT_EQ (DownloadItemComponent::megabytesText (12.3), "12.3");

    const auto body = DownloadItemComponent::webhookBody ("ada@example.com", "Night Drive");
    EXPECT_FALSE (body.containsChar ('\n'));
    EXPECT_TRUE (body.startsWith (R"({"email": "ada@example.com", "eventName": "Kelvora Lesson Pack Downloaded", "eventSource": "Kelvora Application", "eventProperties": ")"))
        << body;
    const auto properties = juce::JSON::parse (juce::JSON::parse (body)["eventProperties"].toString());
    EXPECT_EQ (properties["name"].toString(), "Night Drive");
    EXPECT_EQ (properties["os"].toString(), "linux");
    EXPECT_TRUE (juce::JSON::parse (body)["eventProperties"].toString().containsChar ('\n'));
}

TEST (DownloadWindow, RowsStackEvery103UnitsAndShowEachPacksState)
{
    DownloadRig home;
    ASSERT_TRUE (home.started);

    // Night Drive half there: its master only.
    home.installedByItsDownload ("Night Drive", { "Master" });

    Window w (home);
    auto& list = w.window->getList();
    ASSERT_EQ (list.rows.size(), 3);
    EXPECT_EQ (list.getHeight(), 310);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (list.rows[i]->getY(), i * 103);

    struct Case { const char* pack; PackStatus status; const char* text; juce::uint32 fill; };
    const Case cases[] = {
        { "The Orlimar",    installed, "Installed (1 MB)",  0xff2e3337 },
        { "Bright Corners", installed, "Installed (0 MB)",  0xff2e3337 },
        { "Night Drive",    partial,   "Resume Download",   0xff335d6d },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pack);
        auto& row = w.row (c.pack);
        EXPECT_EQ (row.getStatus(), c.status);
        EXPECT_EQ (row.primaryButton.text.current, c.text);
        EXPECT_EQ (rowFill (row), juce::Colour (c.fill));
    }

    EXPECT_TRUE (w.row ("Night Drive").pauseButton.isVisible());
    const auto progressText = w.row ("Night Drive").progressLabel.getText();
    EXPECT_TRUE (progressText.startsWith ("9%")) << progressText;
    EXPECT_TRUE (progressText.endsWith ("0 / 1 MB")) << progressText;
    EXPECT_EQ (progressText.retainCharacters ("|"), "|");
    Screenshots::save (Screenshots::of (*w.window), "download-window");

    // Removing a pack leaves it not installed: a transparent row offering the download.
    w.row ("Night Drive").buttonClicked (&w.row ("Night Drive").trashButton);
    ASSERT_TRUE (runUntil ([&] { return w.idle ("Night Drive"); }));
    EXPECT_EQ (w.row ("Night Drive").getStatus(), notInstalled);
    EXPECT_EQ (w.row ("Night Drive").primaryButton.text.current, "Download (0 mb)");
    EXPECT_EQ (rowFill (w.row ("Night Drive")).getAlpha(), 0);
    EXPECT_FALSE (home.shared ("Challenges/Night Drive").exists());
    EXPECT_TRUE (home.shared ("Challenges/The Orlimar/Master.xml").exists());
}

TEST (DownloadWindow, ARequestedPackStartsAtOnceAndCloseWaitsForIt)
{
    DownloadRig home;
    ASSERT_TRUE (home.started);
    home.slowLaunchVideo ("Night Drive");

    // The pack named in the request, here under the name "Remakes".
    auto catalogue = home.catalogue();
    StoreFiles::findNamed (catalogue.get(), "Night Drive")->setAttribute ("name", "Remakes");
    Window w (home, "Remakes", std::move (catalogue));

    ASSERT_TRUE (runUntil ([&] { return w.row ("Remakes").isDownloadThreadRunning(); }, 5000));
    EXPECT_EQ (w.row ("Remakes").progressBar.getDisplayText(), "PREPARING");
    EXPECT_FALSE (w.row ("The Orlimar").isDownloadThreadRunning());

    w.window->buttonClicked (&w.window->closeButton);
    EXPECT_FALSE (w.closedWith.has_value());
    ASSERT_EQ (openAlerts().size(), 1u);
    EXPECT_EQ (openAlerts()[0].title, "Please wait until finished downloading");
    dismissAlerts();

    ASSERT_TRUE (runUntil ([&] { return w.idle ("Remakes"); }, 60000));
    EXPECT_EQ (w.row ("Remakes").getStatus(), installed);
    EXPECT_EQ (w.row ("Remakes").primaryButton.text.current, "Installed (0 MB)");
    EXPECT_EQ (packToOpenAfterDownload, "Remakes");   // it has a launch video

    w.window->buttonClicked (&w.window->closeButton);
    EXPECT_EQ (w.closedWith, 0);
}

TEST (DownloadWindow, DownloadsThatMayNotStartAreRefusedWithTheirAlert)
{
    DownloadRig home;
    ASSERT_TRUE (home.started);

    struct Case { const char* name; const char* minimumVersion; juce::int64 freeBytes; bool sizelessMaster; const char* alert; };
    const Case cases[] = {
        { "newer program needed", "2.4.000", juce::int64 (1) << 40, false, "Please update Kelvora" },
        { "little free space",    "2.3.000", 1000,                    false, "You don't have enough disk space" },
        // The four items declare 0.4 MB; what they may take, the master without a size too, is far more.
        { "room for what is declared only", "2.3.000", 2000000,      true,  "You don't have enough disk space" },
        { "allowed",              "2.3.000", juce::int64 (1) << 40, true,  nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DownloadItemComponent::freeBytesProbe = [&c] (const juce::File&) { return c.freeBytes; };
        auto catalogue = home.catalogue();
        StoreFiles::findNamed (catalogue.get(), "Night Drive")->setAttribute ("minimumKelvoraVersion", c.minimumVersion);

        if (c.sizelessMaster)
            StoreFiles::findNamed (catalogue.get(), "Night Drive")->getChildElement (0)->getChildElement (0)->removeAttribute ("size");
        Window w (home, {}, std::move (catalogue));

        w.row ("Night Drive").startDownload();

        if (c.alert == nullptr)
        {
            EXPECT_TRUE (openAlerts().empty());
            EXPECT_TRUE (w.row ("Night Drive").isBusy());
            ASSERT_TRUE (runUntil ([&] { return w.idle ("Night Drive"); }, 60000));
            EXPECT_EQ (w.row ("Night Drive").getStatus(), installed);
        }
        else
        {
            ASSERT_EQ (openAlerts().size(), 1u);
            EXPECT_EQ (openAlerts()[0].title, c.alert);
            EXPECT_FALSE (w.row ("Night Drive").isBusy());
            dismissAlerts();
        }
    }
}

TEST (DownloadWindow, APauseBeforeAnythingIsRecordedForgetsThePack)
{
    DownloadRig home;
    ASSERT_TRUE (home.started);
    home.endlessMaster ("Night Drive");
    Window w (home);
    auto& row = w.row ("Night Drive");

    row.buttonClicked (&row.primaryButton);
    ASSERT_TRUE (runUntil ([&] { return row.downloader->transferBytesRead.load() > 0; }));
    row.buttonClicked (&row.pauseButton);
    ASSERT_TRUE (runUntil ([&] { return w.idle ("Night Drive"); }));

    EXPECT_FALSE (row.record.hasEntry());
    EXPECT_EQ (row.getStatus(), notInstalled);
    EXPECT_EQ (row.primaryButton.text.current, "Download (0 mb)");
    EXPECT_TRUE (openAlerts().empty());
}

TEST (DownloadWindow, AnUpdateTakesTheNewVersionOnlyAfterARunThatFinished)
{
    DownloadRig home;
    ASSERT_TRUE (home.started);
    { Window recordVersionOne (home); }

    auto catalogue = home.catalogue();
    StoreFiles::findNamed (catalogue.get(), "Bright Corners")->setAttribute ("version", "2");
    const auto catalogueText = catalogue->toString();

    // Without a connection the run fails: the update is still offered.
    juce::StreamingSocket closed;
    ASSERT_TRUE (closed.createListener (0, "127.0.0.1"));
    const auto refused = "http://127.0.0.1:" + juce::String (closed.getBoundPort());
    closed.close();
    ServiceSettings::set ({ { ServiceSettings::makerSite, refused } });

    {
        Window w (home, {}, juce::parseXML (catalogueText));
        auto& row = w.row ("Bright Corners");
        ASSERT_EQ (row.getStatus(), updateAvailable);
        EXPECT_EQ (row.primaryButton.text.current, "Update (0 mb)");
        row.buttonClicked (&row.primaryButton);
        ASSERT_TRUE (runUntil ([&] { return w.idle ("Bright Corners"); }, 60000));
        ASSERT_EQ (openAlerts().size(), 1u);
        EXPECT_EQ (openAlerts()[0].title, "There appears to be a problem connecting to the internet");
        dismissAlerts();
        EXPECT_EQ (row.getStatus(), updateAvailable);
    }

    ServiceSettings::set ({ { ServiceSettings::makerSite, home.server.getBaseUrl() } });
    Window w (home, {}, juce::parseXML (catalogueText));
    auto& row = w.row ("Bright Corners");
    row.buttonClicked (&row.primaryButton);
    ASSERT_TRUE (runUntil ([&] { return w.idle ("Bright Corners"); }, 60000));
    EXPECT_TRUE (openAlerts().empty());
    EXPECT_EQ (row.getStatus(), installed);
    EXPECT_EQ (StoreFiles::findNamed (juce::parseXML (RecordStore::getLocalDownloadRecordFile()).get(), "Bright Corners")
                   ->getStringAttribute ("version"), "2");
}

TEST (DownloadWindow, ACatalogueThatNamesAPackTwiceGetsOneRowForIt)
{
    DownloadRig home;
    ASSERT_TRUE (home.started);
    home.installedByItsDownload ("Night Drive", { "Master" });

    auto catalogue = home.catalogue();
    auto twin = std::make_unique<juce::XmlElement> (*StoreFiles::findNamed (catalogue.get(), "Night Drive"));
    twin->setAttribute ("displayName", "Night Drive Again");
    catalogue->addChildElement (twin.release());

    Window w (home, {}, std::move (catalogue));
    const auto& rows = w.window->getList().rows;
    ASSERT_EQ (rows.size(), 3);
    EXPECT_EQ (w.row ("Night Drive").nameLabel.getText(), "Night Drive");

    const auto log = Folders::userDocuments().getChildFile ("Kelvora/Log.txt").loadFileAsString();
    EXPECT_TRUE (log.contains ("\"Night Drive\" twice")) << log;

    // Removing the pack leaves no row pointing at its record entry.
    auto& row = w.row ("Night Drive");
    row.buttonClicked (&row.trashButton);
    ASSERT_TRUE (runUntil ([&] { return w.idle ("Night Drive"); }));
    EXPECT_EQ (row.getStatus(), notInstalled);
    w.window->getList().repaint();
    runFor (50);
    EXPECT_EQ (StoreFiles::findNamed (juce::parseXML (RecordStore::getLocalDownloadRecordFile()).get(), "Night Drive"), nullptr);
}

TEST (DownloadWindow, APartialPackRemovedAndDownloadedAgainCountsFromNothing)
{
    DownloadRig home;
    ASSERT_TRUE (home.started);
    home.endlessMaster ("Night Drive");

    // Sizes large enough to show in whole megabytes: four items of 104 MB each.
    auto catalogue = home.catalogue();

    for (auto* group : StoreFiles::findNamed (catalogue.get(), "Night Drive")->getChildIterator())
        for (auto* item : group->getChildIterator())
            item->setAttribute ("size", 100);

    home.installedByItsDownload ("Night Drive", { "Master" }, catalogue.get());

    Window w (home, {}, std::move (catalogue));
    auto& row = w.row ("Night Drive");
    ASSERT_EQ (row.getStatus(), partial);
    EXPECT_GT (row.recordedAtStartMB, 100.0f);

    row.buttonClicked (&row.trashButton);
    ASSERT_TRUE (runUntil ([&] { return w.idle ("Night Drive"); }));
    ASSERT_EQ (row.getStatus(), notInstalled);
    EXPECT_EQ (row.recordedAtStartMB, 0.0f);

    // The master never finishes: the three items after it are left, a quarter is done.
    row.buttonClicked (&row.primaryButton);
    ASSERT_TRUE (runUntil ([&] { return row.primaryButton.text.current == "Downloading..."; }, 20000));
    const auto text = row.progressLabel.getText();
    EXPECT_TRUE (text.endsWith (" / " + juce::String ((int) row.remainingAtStartMB) + " MB")) << text;
    EXPECT_GT (row.remainingAtStartMB, 400.0f);
    EXPECT_NEAR (row.primaryButton.progress, 0.25f, 0.02f);
}
