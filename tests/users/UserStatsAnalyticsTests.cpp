// Analytics for the loaded user: the consent question, the start with its "startup"
// event, a screen's buffered events sent as one batch, "shutdown", and the end of
// the session with the store. Uploads go to a loopback server.
#include "users/AnalyticsTestSupport.h"
#include "users/KelvoraAnalyticsDestination.h"
#include "users/StoreTestSupport.h"

using namespace AnalyticsTest;

namespace
{
    /** Settings held in memory and saved to the test's folder, with or without an answer. */
    void seedSettings (const StoreTest::IsolatedStores& stores, const char* analyticsOK)
    {
        usersMasterPath = stores.account ("UsersMaster2.xml").getFullPathName();
        usersMasterXml = std::make_unique<juce::XmlElement> ("users");

        if (analyticsOK != nullptr)
            usersMasterXml->setAttribute ("analyticsOK", analyticsOK);

        AppStats::isAnalyticsAllowed();
    }

    int numDestinations()
    {
        auto* analytics = juce::Analytics::getInstanceWithoutCreating();
        return analytics != nullptr ? analytics->getDestinations().size() : 0;
    }

    juce::var entryOf (const juce::String& record)
    {
        return juce::JSON::parse (record)["QDAnalyticEntry"];
    }

    /** The first uploaded record of that name, decoded; empty when none came. */
    juce::String recordNamed (const LoopbackHttpServer& server, const juce::String& name)
    {
        for (const auto& upload : uploads (server))
            for (const auto& record : upload.records)
                if (entryOf (record)["Name"].toString() == name)
                    return record;

        return {};
    }

    bool arrives (const LoopbackHttpServer& server, const juce::String& name)
    {
        return waitUntil ([&] { return recordNamed (server, name).isNotEmpty(); });
    }
}

TEST (UserAnalytics, TheConsentAnswerDecidesWhetherAnythingIsSent)
{
    struct Case { const char* stored; bool asked; bool answer; bool sends; };
    const Case cases[] {
        { nullptr, true,  true,  true  },
        { nullptr, true,  false, false },
        { "false", false, false, false },
        { "true",  false, false, true  },
    };

    for (const auto& c : cases)
    {
        const auto label = juce::String (c.stored != nullptr ? c.stored : "(unanswered)") + (c.answer ? " yes" : " no");
        StoreTest::IsolatedStores stores;
        LoopbackHttpServer server;
        AnalyticsScope scope (server.address());
        seedSettings (stores, c.stored);

        UserStats store;
        store.userName = "Ann";
        std::function<void (bool)> pendingAnswer;
        store.askConsent = [&] (std::function<void (bool)> answer) { pendingAnswer = std::move (answer); };
        int continued = 0;

        store.analyticStartSession (nullptr, [&] { ++continued; });

        EXPECT_EQ (pendingAnswer != nullptr, c.asked) << label;

        if (pendingAnswer)
        {
            EXPECT_EQ (continued, 0) << label << ": the set-up waits for the answer";
            pendingAnswer (c.answer);
            EXPECT_EQ (usersMasterXml->getStringAttribute ("analyticsOK"), c.answer ? "true" : "false") << label;
            EXPECT_TRUE (StoreTest::bytesOf (juce::File (usersMasterPath)).contains (c.answer ? "analyticsOK=\"true\"" : "analyticsOK=\"false\""))
                << label << ": the answer is saved at once";
        }

        EXPECT_EQ (continued, 1) << label;
        EXPECT_EQ (analyticsAllowed, c.sends) << label;
        EXPECT_EQ (store.analyticsSessionActive, c.sends) << label;
        EXPECT_EQ (numDestinations(), c.sends ? 1 : 0) << label;

        if (c.sends)
        {
            ASSERT_TRUE (arrives (server, "startup")) << label;
            const auto startup = entryOf (recordNamed (server, "startup"));
            EXPECT_EQ (startup["UserId"].toString(), "demo|Ann");
            EXPECT_EQ (startup["UserProp"]["userName"].toString(), "Ann");
            EXPECT_EQ (startup["UserProp"]["platform"].toString(), "LINUX");
            EXPECT_EQ (startup["Parameters"]["machIDHash"].toString(), AnalyticsScope::fingerprint);
            EXPECT_TRUE (startup["Parameters"].hasProperty ("language"));
            EXPECT_TRUE (startup["Parameters"].hasProperty ("dateAndTime"));
        }
        else
        {
            juce::Thread::sleep (300);
            EXPECT_TRUE (server.requests().isEmpty()) << label;
        }
    }
}

TEST (UserAnalytics, WithoutAUsableEndpointNothingIsStartedOrWritten)
{
    for (const juce::String endpoint : { "", "http://analytics.example.com", "ftp://127.0.0.1" })
    {
        StoreTest::IsolatedStores stores;
        AnalyticsScope scope (endpoint);
        seedSettings (stores, "true");

        {
            UserStats store;
            store.userName = "Ann";
            bool continued = false;
            store.analyticStartSession (nullptr, [&] { continued = true; });

            EXPECT_TRUE (continued) << endpoint;
            EXPECT_EQ (numDestinations(), 0) << endpoint;
            store.logShutdown (store.analyticsSessionActive);
        }

        EXPECT_FALSE (stores.account ("Kelvora/analytics_events.xml").exists()) << endpoint;
    }
}

TEST (UserAnalytics, ASecondUserSharesTheDestinationAndStartsWithItsOwnId)
{
    StoreTest::IsolatedStores stores;
    LoopbackHttpServer server;
    AnalyticsScope scope (server.address());
    seedSettings (stores, "true");

    UserStats store;
    store.userName = "Ann";
    store.startAnalytics ({});
    ASSERT_TRUE (arrives (server, "startup"));

    store.userName = "Bo";
    store.startAnalytics ({});
    EXPECT_EQ (numDestinations(), 1);

    ASSERT_TRUE (waitUntil ([&] { return uploads (server).size() >= 2; }));
    const auto second = entryOf (uploads (server)[1].records[0]);
    EXPECT_EQ (second["Name"].toString(), "startup");
    EXPECT_EQ (second["UserId"].toString(), "demo|Bo");
    EXPECT_EQ (second["UserProp"]["userName"].toString(), "Bo");
}

TEST (UserAnalytics, AScreensEventsTravelTogetherFromStartToEnd)
{
    StoreTest::IsolatedStores stores;
    LoopbackHttpServer server;
    AnalyticsScope scope (server.address());
    seedSettings (stores, "true");

    UserStats store;
    store.userName = "Ann";
    store.startAnalytics ({});
    ASSERT_TRUE (arrives (server, "startup"));

    // As after a run of failed uploads: the screen's end must not wait for it.
    auto* destination = dynamic_cast<KelvoraAnalyticsDestination*> (juce::Analytics::getInstance()->getDestinations().getFirst());
    ASSERT_NE (destination, nullptr);
    destination->setBatchPeriod (60000);

    store.bufferEvent ("startLesson", pairs ({ { "moduleType", "2" } }), "start");
    store.bufferEvent ("challengeStart", pairs ({ { "presets", "3" } }), "challenge");
    juce::Thread::sleep (300);
    EXPECT_EQ (uploads (server).size(), 1u) << "nothing goes before the screen's end";
    EXPECT_EQ (store.bufferedEvents.size(), 2);

    store.bufferEvent ("leaveLesson", pairs ({ { "moduleFinished", "true" } }), "end");
    EXPECT_TRUE (store.bufferedEvents.isEmpty());

    ASSERT_TRUE (waitUntil ([&] { return uploads (server).size() >= 2; }, 5000));
    EXPECT_EQ (uploads (server)[1].names(), juce::StringArray ({ "startLesson", "challengeStart", "leaveLesson" }));

    // A new screen's start sends what the last one left behind, then waits again.
    store.bufferEvent ("patchStart", {}, "challenge");
    store.bufferEvent ("startLesson", {}, "start");
    ASSERT_TRUE (waitUntil ([&] { return uploads (server).size() >= 3; }, 3000));
    EXPECT_EQ (uploads (server)[2].names(), juce::StringArray ("patchStart"));
    EXPECT_EQ (store.bufferedEvents.size(), 1);
}

TEST (UserAnalytics, ShutdownIsTheServicesRecordAndNamesRoundTripExactly)
{
    TimeZoneScope zone ("CET-1");
    StoreTest::IsolatedStores stores;
    LoopbackHttpServer server;
    AnalyticsScope scope (server.address());
    UsageAnalytics::setClock ([] { return juce::Time (2025, 2, 4, 10, 11, 12, 345, true); });
    seedSettings (stores, "true");

    UserStats store;
    store.userName = "Anna";
    store.startAnalytics ({});
    store.logShutdown (false);
    store.logShutdown (true);

    ASSERT_TRUE (arrives (server, "shutdown"));
    EXPECT_EQ (recordNamed (server, "shutdown"),
               "{\"QDAnalyticEntry\": {\"TransType\": \"E\",\"UserId\":\"demo|Anna\",\"Name\":\"shutdown\","
               "\"KelvoraVersion\":\"2.3.000\",\"Time\":\"2025-03-04T10:11:12.345+01:00\",\"TimeZone\":\"CET\","
               "\"Type\":\"0\",\"UserProp\": {\"userName\":\"Anna\",\"platform\":\"LINUX\"},"
               "\"Parameters\": {\"dateAndTime\":\"2025-03-04T10:11:12.345+01:00\"}}}");

    // The startup and the shutdown may come in one upload or in two, as the dispatcher's
    // period falls between them.
    const auto sentForAnna = uploads (server).size();
    const auto awkward = juce::String::fromUTF8 ("Ann\"a & B\n\\ Zo\xc3\xab");
    store.userName = awkward;
    store.startAnalytics ({});
    ASSERT_TRUE (waitUntil ([&] { return uploads (server).size() > sentForAnna; }));

    const auto entry = entryOf (uploads (server).back().records[0]);
    EXPECT_EQ (entry["UserId"].toString(), "demo|" + awkward);
    EXPECT_EQ (entry["UserProp"]["userName"].toString(), awkward);

    for (const auto& upload : uploads (server))
        EXPECT_EQ (upload.firstLine(), "v=1&tid=" + testKey + "&aip=1");
}

TEST (UserAnalytics, TheStoreEndsTheSessionAndAnUnreachableServiceLeavesThePendingFile)
{
    StoreTest::IsolatedStores stores;
    juce::String address;
    {
        juce::StreamingSocket probe;   // a port where nothing listens
        probe.createListener (0, "127.0.0.1");
        address = "http://127.0.0.1:" + juce::String (probe.getBoundPort());
    }
    AnalyticsScope scope (address);
    seedSettings (stores, "true");

    {
        UserStats store;
        store.userName = "Ann";
        store.startAnalytics ({});
        store.logShutdown (store.analyticsSessionActive);
    }

    EXPECT_EQ (juce::Analytics::getInstanceWithoutCreating(), nullptr);

    auto pending = juce::parseXML (stores.account ("Kelvora/analytics_events.xml"));
    ASSERT_NE (pending, nullptr);
    juce::StringArray names;

    for (auto* event : pending->getChildIterator())
        names.add (event->getStringAttribute ("name"));

    EXPECT_EQ (names, juce::StringArray ({ "startup", "shutdown" }));
}
