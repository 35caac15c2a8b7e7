// A network whose name server never answers in time: every owner of a request ends its
// worker at once when it goes, while the worker still waits for a name, and no thread is
// killed. These run with tests/tools/slow_lookup preloaded (a name under ".example" takes
// 20 s to fail); without it they skip.
#include "app/ControllerRig.h"
#include "support/DownloadRig.h"
#include "online/FeedbackComponent.h"
#include "online/OnlineConnector.h"
#include "online/RemakesUpdater.h"
#include "online/URLPoller.h"
#include "platform/WebTransfer.h"
#include "users/KelvoraAnalyticsDestination.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace
{
    // Each worker asks its transfer to stop well inside this, also on a thread-sanitizer
    // build beside other tests; a wait for the look-up would take the rest of its 20 s.
    constexpr double promptMs = 2000.0;

    bool lookupsHang()
    {
        const auto* preload = std::getenv ("LD_PRELOAD");
        return preload != nullptr && juce::String (preload).contains ("slow_lookup");
    }

    double now() { return juce::Time::getMillisecondCounterHiRes(); }

    /** Milliseconds the call took. */
    template <typename Call>
    double timed (Call&& call)
    {
        const auto start = now();
        call();
        return now() - start;
    }

    /** Long enough for a worker to be inside its look-up. */
    void letTheLookupBegin() { OnlineRig::runFor (300); }

    struct NoListener : public OnlineConnectorListener
    {
        void onlineConnectionCompleted (juce::String, juce::String) override { ++heard; }
        void setStatusText (const juce::String&, bool, bool) override {}
        int heard = 0;
    };

    /** A transfer on a thread of its own, as the program's workers run theirs. */
    class Worker : public juce::Thread
    {
    public:
        explicit Worker (juce::URL address) : juce::Thread ("HungLookup worker"), url (std::move (address)) {}
        ~Worker() override { signalThreadShouldExit(); waitForThreadToExit (-1); }

        std::atomic<bool> connected { false };

    private:
        void run() override
        {
            WebTransfer transfer (url, false, [this] { return threadShouldExit(); });
            connected = transfer.connect();
        }

        juce::URL url;
    };
}

#define SKIP_UNLESS_LOOKUPS_HANG() \
    if (! lookupsHang()) GTEST_SKIP() << "needs tests/tools/slow_lookup preloaded"

TEST (HungLookup, ATransferStoppedWhileItLooksUpANameEndsAtOnce)
{
    SKIP_UNLESS_LOOKUPS_HANG();

    Worker worker (juce::URL ("https://transfer.kelvora-test.example/file"));
    worker.startThread();
    letTheLookupBegin();
    ASSERT_TRUE (worker.isThreadRunning());

    const auto took = timed ([&] { worker.signalThreadShouldExit(); worker.waitForThreadToExit (-1); });
    EXPECT_LT (took, promptMs) << "the transfer waited for the name server";
    EXPECT_FALSE (worker.connected.load());
}

TEST (HungLookup, EveryOwnerThatGoesEndsItsRequestAtOnce)
{
    SKIP_UNLESS_LOOKUPS_HANG();

    TemporaryFolder folder;
    ServiceSettings::set ({ { ServiceSettings::feedbackEndpoint, "https://feedback.kelvora-test.example/sendFeedback.php" } });

    struct Owner
    {
        const char* what;
        std::function<std::shared_ptr<void>()> startRequest;   // the request runs while the result lives
    };

    NoListener listener;
    const auto events = folder.file ("analytics_events.xml");

    const Owner owners[] = {
        { "the online connector", [&]
          {
              auto connector = std::make_shared<OnlineConnector> (nullptr, nullptr, &listener);
              connector->connect (juce::URL ("https://service.kelvora-test.example/info"), "launchUpdater", nullptr, nullptr);
              return std::shared_ptr<void> (connector);
          } },
        { "the feedback sender", []
          {
              auto sender = std::make_shared<EmailSender>();
              sender->email = "ada@example.com";
              sender->message = "Sent while the name server is silent";
              sender->startThread();
              return std::shared_ptr<void> (sender);
          } },
        { "the URL poller", []
          {
              auto poller = std::make_shared<URLPoller> (juce::URL ("https://poll.kelvora-test.example/job"), 200, 10, 100000);
              poller->startTimer (10);
              return std::shared_ptr<void> (poller);
          } },
        { "the Remakes check", [&]
          {
              auto updater = std::make_shared<RemakesUpdater>();
              updater->check ({ "https://content.kelvora-test.example", RemakesUpdater::defaultUserAgent(), folder.file ("content"),
                                folder.file ("Log.txt") }, {});
              return std::shared_ptr<void> (updater);
          } },
        { "the analytics dispatcher", [&]
          {
              KelvoraAnalyticsDestination::Settings settings;
              settings.uploadUrl = juce::URL ("https://analytics.kelvora-test.example/api/uploadUserFile");
              settings.pendingEventsFile = events;
              settings.firstBatchPeriodMs = 50;
              auto destination = std::make_shared<KelvoraAnalyticsDestination> (settings);
              destination->start();
              juce::AnalyticsDestination::AnalyticsEvent event { "startup", 0, juce::Time::getMillisecondCounter(), {}, "demo|Ada", {} };
              destination->logEvent (event);
              return std::shared_ptr<void> (destination);
          } },
    };

    for (const auto& owner : owners)
    {
        auto request = owner.startRequest();
        letTheLookupBegin();

        const auto took = timed ([&] { request = nullptr; });
        EXPECT_LT (took, promptMs) << owner.what << " waited for the name server";
    }

    OnlineRig::runFor (50);
    EXPECT_EQ (listener.heard, 0) << "a cancelled request reported";
    EXPECT_TRUE (events.loadFileAsString().contains ("startup")) << "the event that was not sent is kept for the next start";
    ServiceSettings::set ({});
}

TEST (HungLookup, APausedDownloadAndItsWebhookLetTheWindowCloseAtOnce)
{
    SKIP_UNLESS_LOOKUPS_HANG();

    DownloadRig rig;
    ASSERT_TRUE (rig.started);
    ServiceSettings::set ({ { ServiceSettings::makerSite, rig.server.getBaseUrl() },
                            { ServiceSettings::webService, rig.server.getBaseUrl() },
                            { ServiceSettings::webhookAddress, "https://hooks.kelvora-test.example" },
                            { ServiceSettings::webhookId, "abcdefghij0123456789K" } });
    DownloadItemComponent::learnerEmail = "ada@example.com";
    analyticsAllowed = true;   // the webhook is called only then

    // The catalogue comes; its archives lie on a server whose name never resolves.
    auto catalogue = rig.catalogue();
    auto* servers = catalogue->getChildByName ("servers");
    ASSERT_NE (servers, nullptr);
    servers->getChildByName ("primary")->setAttribute ("prefix", "https://packs.kelvora-test.example/packs/");
    servers->getChildByName ("backup")->setAttribute ("url", "https://packs.kelvora-test.example/scripts/app/packRetriever.php");

    std::optional<DownloadRig::Window> w;
    w.emplace (std::move (catalogue));
    auto& row = w->row ("Night Drive");
    row.startDownload();
    letTheLookupBegin();
    ASSERT_TRUE (row.isDownloadThreadRunning());

    const auto paused = now();
    row.buttonClicked (&row.pauseButton);
    EXPECT_TRUE (OnlineRig::runUntil ([&] { return ! row.isBusy(); }, 5000));
    EXPECT_LT (now() - paused, promptMs) << "pausing waited for the name server";

    w->window->buttonClicked (&w->window->closeButton);
    EXPECT_EQ (w->closedWith, std::optional<int> (0)) << "the window refused to close";
    EXPECT_TRUE (OnlineRig::openAlerts().empty());

    // The rows go, and with them the webhook's request.
    const auto took = timed ([&] { w.reset(); });
    EXPECT_LT (took, promptMs) << "the webhook's request held the window";
    analyticsAllowed = false;
}

TEST (HungLookup, ALinkToAPackNobodyHasLeavesTheWindowAnsweringAndIsDroppedAtOnce)
{
    SKIP_UNLESS_LOOKUPS_HANG();

    const juce::URL nightDrive ("kelvora://lesson?lessonPack=Night%20Drive&level=23.%20Echo%20Space&lesson=Slow%20Echo");
    const juce::URL nope ("kelvora://lesson?lessonPack=The%20Orlimar&level=1.%20Your%20Basic%20Sound&lesson=Nope");
    ServiceSettings::set ({ { ServiceSettings::productSite, "https://site.kelvora-test.example" } });

    std::optional<ControllerRig::Controller> rig;
    rig.emplace();
    rig->loadDemoUser();
    auto& top = rig->top();

    // How long a message posted to the message thread at the link's hand-over (then at
    // times while the site is asked) waits before it is handled: what a click meets.
    const auto messageWait = [] (const std::function<void()>& meanwhile)
    {
        auto handledAt = std::make_shared<double> (0.0);
        const auto posted = now();
        juce::MessageManager::callAsync ([handledAt] { *handledAt = now(); });
        meanwhile();
        OnlineRig::runUntil ([handledAt] { return *handledAt > 0.0; }, 10000);
        return *handledAt - posted;
    };

    const auto start = now();
    EXPECT_LT (messageWait ([&] { top.receiveLink (nightDrive); }), 100.0) << "the hand-over waited for the site";
    EXPECT_TRUE (top.isHandlingLink()) << "the site is being asked";

    double slowest = 0.0;

    while (now() - start < 1500.0)
        slowest = std::max (slowest, messageWait ([] { OnlineRig::runFor (30); }));

    EXPECT_LT (slowest, 100.0) << "a message waited while the site was asked";
    EXPECT_TRUE (OnlineRig::openAlerts().empty()) << "an answer before the site gave one";

    // A newer link drops the question: its answer (a "Lesson Not Found" for Night Drive at
    // the deadline) never comes.
    EXPECT_LT (timed ([&] { top.receiveLink (nope); }), promptMs);
    OnlineRig::runUntil ([&] { return ! top.isHandlingLink(); }, 5000);
    OnlineRig::runUntil ([&] { return now() - start > 6000.0; });   // past the question's 5 s deadline
    const auto alerts = OnlineRig::openAlerts();
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0].message, "Missing lesson: The Orlimar -> 1. Your Basic Sound -> Nope");

    // The controller's end drops the question too, and does not wait for the name server.
    top.receiveLink (nightDrive);
    letTheLookupBegin();
    EXPECT_TRUE (top.isHandlingLink());
    EXPECT_LT (timed ([&] { rig.reset(); }), promptMs) << "the controller waited for the site";
    ServiceSettings::set ({});
}
