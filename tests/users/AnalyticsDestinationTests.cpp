// The upload destination against a loopback server: what it posts, when an upload
// counts as delivered, the back-off, the pending-events file across a restart, and
// how long a hung endpoint can hold the quit.
#include "support/TemporaryFolder.h"
#include "users/AnalyticsTestSupport.h"
#include "users/KelvoraAnalyticsDestination.h"

using namespace AnalyticsTest;

namespace
{
    const juce::Time fixedNow (2030, 0, 2, 3, 4, 5, 6, false);

    /** An address on the loopback where nothing listens. */
    juce::String closedAddress()
    {
        juce::StreamingSocket socket;
        socket.createListener (0, "127.0.0.1");
        const auto port = socket.getBoundPort();
        socket.close();
        return "http://127.0.0.1:" + juce::String (port);
    }

    KelvoraAnalyticsDestination::Settings settingsFor (const juce::String& address, const juce::File& pending)
    {
        KelvoraAnalyticsDestination::Settings settings;
        settings.uploadUrl = juce::URL (address + KelvoraAnalyticsDestination::uploadPath);
        settings.accessKey = testKey;
        settings.appVersion = "2.3.000";
        settings.timeZone = "CET";
        settings.pendingEventsFile = pending;
        settings.clock = [] { return fixedNow; };
        return settings;
    }

    juce::String bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data.toString();
    }

    juce::Array<juce::File> setAsideFiles (const juce::File& folder)
    {
        return folder.findChildFiles (juce::File::findFiles, false, "*.bad");
    }
}

TEST (AnalyticsDestination, PostsTheFormBodyToTheUploadPath)
{
    LoopbackHttpServer server;
    TemporaryFolder folder;
    KelvoraAnalyticsDestination destination (settingsFor (server.address(), folder.file ("pending.xml")));

    const juce::Array<Event> batch { makeEvent ("startup"), makeEvent ("shutdown", pairs ({ { "dateAndTime", "t" } })) };
    ASSERT_TRUE (destination.logBatchedEvents (batch));

    const auto sent = uploads (server);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].requestLine, "POST /api/uploadUserFile HTTP/1.1");
    EXPECT_TRUE (sent[0].headers.containsIgnoreCase ("Content-Type: application/x-www-form-urlencoded"));
    EXPECT_EQ (sent[0].body, AnalyticsRecord::makeBody (batch, testKey, { "2.3.000", "CET", fixedNow }));
    EXPECT_EQ (sent[0].names(), juce::StringArray ({ "startup", "shutdown" }));
}

TEST (AnalyticsDestination, OnlyA2xxAnswerDeliversAndFailuresBackOffToACap)
{
    LoopbackHttpServer server;
    TemporaryFolder folder;
    KelvoraAnalyticsDestination destination (settingsFor (server.address(), folder.file ("pending.xml")));
    EXPECT_EQ (destination.currentBatchPeriodMs(), 1000);

    server.answerStatuses ({ 500, 404, 204, 302, 299 });

    struct Step { bool delivered; int period; };
    const Step steps[] { { false, 2000 }, { false, 4000 }, { true, 1000 }, { false, 2000 }, { true, 1000 } };
    const juce::Array<Event> batch { makeEvent ("hint") };

    for (const auto& step : steps)
    {
        EXPECT_EQ (destination.logBatchedEvents (batch), step.delivered);
        EXPECT_EQ (destination.currentBatchPeriodMs(), step.period);
    }

    // No server at all: doubling stops at five minutes, never overflows.
    KelvoraAnalyticsDestination unreachable (settingsFor (closedAddress(), folder.file ("other.xml")));

    for (int i = 0; i < 30; ++i)
        EXPECT_FALSE (unreachable.logBatchedEvents (batch));

    EXPECT_EQ (unreachable.currentBatchPeriodMs(), KelvoraAnalyticsDestination::maxBatchPeriodMs);
}

TEST (AnalyticsDestination, UnsentEventsWaitInThePendingFileAndGoFirstAfterARestart)
{
    TemporaryFolder folder;
    const auto pending = folder.file ("Kelvora/analytics_events.xml");
    pending.getParentDirectory().createDirectory();

    {
        KelvoraAnalyticsDestination offline (settingsFor (closedAddress(), pending));
        offline.start();
        offline.logEvent (makeEvent ("startup"));
        offline.logEvent (makeEvent ("shutdown", pairs ({ { "dateAndTime", "t" } })));
    }

    const auto saved = bytesOf (pending);
    ASSERT_TRUE (saved.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << saved;
    auto tree = juce::parseXML (saved);
    ASSERT_NE (tree, nullptr);
    ASSERT_EQ (tree->getNumChildElements(), 2);
    EXPECT_EQ (tree->getChildElement (0)->getTagName(), "analytics_event");
    EXPECT_EQ (tree->getChildElement (1)->getStringAttribute ("name"), "shutdown");

    LoopbackHttpServer server;
    {
        KelvoraAnalyticsDestination online (settingsFor (server.address(), pending));
        online.logEvent (makeEvent ("appLanguage"));   // queued before the thread restores the file
        online.start();

        ASSERT_TRUE (waitUntil ([&] { return ! uploads (server).empty(); }));
        EXPECT_FALSE (pending.exists());
    }

    const auto sent = uploads (server);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].names(), juce::StringArray ({ "startup", "shutdown", "appLanguage" }));
    EXPECT_FALSE (pending.exists());
}

TEST (AnalyticsDestination, APendingFileThatIsNotOursIsSetAsideNeverOverwritten)
{
    struct Case { const char* what; juce::String text; };
    const Case cases[] {
        { "cut off",       "<?xml version=\"1.0\"?><events><analytics_event name=\"a\"" },
        { "another root",  "<settings keep=\"me\"/>" },
        { "not XML",       "\x01\x02 binary" },
    };

    for (const auto& c : cases)
    {
        TemporaryFolder folder;
        const auto pending = folder.file ("analytics_events.xml");
        pending.replaceWithText (c.text);

        {
            KelvoraAnalyticsDestination offline (settingsFor (closedAddress(), pending));
            offline.start();
            offline.logEvent (makeEvent ("shutdown"));
        }

        const auto aside = setAsideFiles (folder.get());
        ASSERT_EQ (aside.size(), 1) << c.what;
        EXPECT_EQ (bytesOf (aside[0]), c.text) << c.what;

        auto tree = juce::parseXML (pending);
        ASSERT_NE (tree, nullptr) << c.what;
        EXPECT_EQ (tree->getNumChildElements(), 1) << c.what;
    }
}

TEST (AnalyticsDestination, AHungEndpointHoldsTheQuitTwoSecondsAtMost)
{
    LoopbackHttpServer server;
    server.answerWith (LoopbackHttpServer::Mode::silence);
    TemporaryFolder folder;
    const auto pending = folder.file ("analytics_events.xml");

    auto destination = std::make_unique<KelvoraAnalyticsDestination> (settingsFor (server.address(), pending));
    destination->start();
    destination->logEvent (makeEvent ("shutdown"));
    ASSERT_TRUE (waitUntil ([&] { return ! server.requests().isEmpty(); }));

    const auto started = juce::Time::getMillisecondCounterHiRes();
    destination.reset();
    const auto held = juce::Time::getMillisecondCounterHiRes() - started;

    EXPECT_LT (held, 2000.0 + 300.0);   // the final period, then a cancel; slack for a busy machine
    auto tree = juce::parseXML (pending);
    ASSERT_NE (tree, nullptr);
    EXPECT_EQ (tree->getChildElement (0)->getStringAttribute ("name"), "shutdown");
}
