#include "online/URLPoller.h"
#include "online/OnlineRig.h"

using namespace OnlineRig;

TEST (URLPoller, TimesOutOnTheThirtiethFailedPollAndAcceptsAnEmptyExpectedReply)
{
    Home home (false);
    ASSERT_TRUE (home.started);

    struct Case { const char* path; int status; bool result; int polls; };
    const Case cases[] = {
        { "/poll/missing", 404, false, 30 },   // 10 ms counted per poll against 300 ms
        { "/poll/ready", 200, true, 1 },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.path);
        home.server.clearRequests();
        ContentServer::Switch change;
        change.status = k.status;
        change.replaceBody = true;   // an empty body
        home.server.setSwitch (k.path, change);

        URLPoller poller (juce::URL (home.server.getBaseUrl() + k.path).withParameter ("job", "7"), 200, 10, 300);
        std::vector<std::pair<int, juce::String>> results;
        int timeouts = 0;
        poller.onResult = [&] (int status, juce::String body) { results.push_back ({ status, body }); };
        poller.onTimeout = [&] { ++timeouts; };
        poller.startTimer (5);

        ASSERT_TRUE (runUntil ([&] { return ! poller.isTimerRunning(); }, 30000));
        runFor (100);

        EXPECT_EQ (home.server.countRequests (k.path), k.polls);
        EXPECT_EQ (timeouts, k.result ? 0 : 1);
        ASSERT_EQ (results.size(), k.result ? 1u : 0u);

        if (k.result)
            EXPECT_EQ (results[0], std::make_pair (200, juce::String()));
        else
            EXPECT_EQ (poller.getElapsedMs(), 300);

        const auto requests = home.server.getRequests();
        ASSERT_FALSE (requests.empty());
        EXPECT_EQ (requests[0].method, "POST");
        EXPECT_EQ (requests[0].bodyText(), "job=7");
    }
}

TEST (URLPoller, DeletedMidRequestItWaitsForItsThreadAndReportsNothing)
{
    Home home (false);
    ASSERT_TRUE (home.started);

    juce::MemoryBlock slowBody;
    slowBody.setSize (64 * 1024, true);
    home.server.setSwitch ("/poll/slow", { 0, ContentServer::Body::slow, true, slowBody });

    bool heard = false;
    auto poller = std::make_unique<URLPoller> (juce::URL (home.server.getBaseUrl() + "/poll/slow"), 200, 10, 20);
    poller->onResult = [&] (int, juce::String) { heard = true; };
    poller->onTimeout = [&] { heard = true; };
    poller->startTimer (5);

    ASSERT_TRUE (runUntil ([&] { return home.server.countRequests ("/poll/slow") == 1; }, 5000));
    runFor (200);
    poller = nullptr;
    runFor (200);

    EXPECT_FALSE (heard);
}

TEST (URLPoller, ARestartAfterASuccessOrATimeOutPollsAgain)
{
    Home home (false);
    ASSERT_TRUE (home.started);

    struct Case { const char* path; int status; };
    const Case cases[] = { { "/poll/again/ready", 200 }, { "/poll/again/missing", 404 } };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.path);
        ContentServer::Switch change;
        change.status = k.status;
        home.server.setSwitch (k.path, change);

        // One poll reaches the time-out; the elapsed time is kept, so a restart times out
        // again after one more poll.
        URLPoller poller (juce::URL (home.server.getBaseUrl() + k.path), 200, 10, 10);
        int results = 0, timeouts = 0;
        poller.onResult = [&] (int, juce::String) { ++results; };
        poller.onTimeout = [&] { ++timeouts; };

        // Ticks far apart: the report arrives before the next one.
        for (int round = 1; round <= 2; ++round)
        {
            SCOPED_TRACE (round);
            poller.startTimer (150);
            ASSERT_TRUE (runUntil ([&] { return results + timeouts == round; }, 10000));
            runFor (400);

            EXPECT_FALSE (poller.isTimerRunning());
            EXPECT_EQ (home.server.countRequests (k.path), round);
            EXPECT_EQ (k.status == 200 ? results : timeouts, round);
        }
    }
}
