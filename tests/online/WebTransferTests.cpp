#include "platform/WebTransfer.h"
#include "ContentServer.h"
#include "support/LoopbackHttpServer.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

namespace
{
    // The path the server sees, and the address that asks for it.
    const juce::String nightDriveMaster ("/packs/Challenges/Night Drive/Master.zip");
    const juce::String nightDriveMasterAddress ("/packs/Challenges/Night%20Drive/Master.zip");

    struct Served
    {
        Served() { started = server.start(); }
        ~Served() { server.stop(); }

        juce::URL at (const juce::String& path) const { return juce::URL (server.getBaseUrl() + path); }

        ContentServer server { SourceTree::content() };
        bool started = false;
    };

    juce::MemoryBlock readToEnd (WebTransfer& transfer)
    {
        juce::MemoryOutputStream out;
        out.writeFromInputStream (transfer, -1);
        return out.getMemoryBlock();
    }

    /** A transfer on a thread of its own, as the program's workers run theirs, asked to
        stop by signalling the thread. */
    class Worker : public juce::Thread
    {
    public:
        Worker (juce::URL address, bool readBody) : juce::Thread ("WebTransfer test"), url (std::move (address)), readsBody (readBody) {}
        ~Worker() override { stopThread (10000); }

        std::atomic<juce::int64> bytesRead { 0 };
        std::atomic<bool> connected { false }, stopped { false };

    private:
        void run() override
        {
            WebTransfer transfer (url, false, [this] { return threadShouldExit(); });
            connected = transfer.connect();

            char buffer[8192];

            while (readsBody && connected)
            {
                const auto n = transfer.read (buffer, (int) sizeof (buffer));

                if (n <= 0)
                    break;

                bytesRead += n;
            }

            stopped = transfer.wasStopped() && transfer.isError();
        }

        const juce::URL url;
        const bool readsBody;
    };
}

TEST (WebTransfer, AGetBringsTheStatusHeadersLengthAndBodyByteForByte)
{
    Served served;
    ASSERT_TRUE (served.started);
    const auto* archive = served.server.findArchive ("Challenges/Night Drive", "Master");
    ASSERT_NE (archive, nullptr);

    WebTransfer transfer (served.at (nightDriveMasterAddress), false, nullptr);

    ASSERT_TRUE (transfer.connect());
    EXPECT_EQ (transfer.getStatusCode(), 200);
    EXPECT_EQ (transfer.getTotalLength(), (juce::int64) archive->getSize());
    EXPECT_EQ (transfer.getResponseHeaders()["Content-Type"], "application/zip");
    EXPECT_EQ (readToEnd (transfer), *archive);
    EXPECT_TRUE (transfer.isExhausted());
    EXPECT_FALSE (transfer.isError());
    EXPECT_EQ (transfer.getPosition(), (juce::int64) archive->getSize());

    const auto requests = served.server.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "GET");
}

TEST (WebTransfer, APostSendsTheParametersOrThePostDataAsItsBody)
{
    Served served;
    ASSERT_TRUE (served.started);

    struct Case
    {
        const char* name;
        juce::URL url;
        juce::String extraHeaders, body, contentType;
    };

    const auto hook = served.at ("/api/v1/webhooks/abc");
    const Case cases[] = {
        { "form", hook.withParameter ("path", "Challenges/Night Drive").withParameter ("installItem", "Master & more"),
          {}, "path=Challenges%2FNight%20Drive&installItem=Master%20%26%20more", "application/x-www-form-urlencoded" },
        { "json", hook.withPOSTData ("{\"os\":\"linux\"}"), "Content-Type: application/json",
          "{\"os\":\"linux\"}", "application/json" },
        { "empty", hook, {}, {}, "application/x-www-form-urlencoded" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        served.server.clearRequests();

        WebTransfer transfer (c.url, true, nullptr);
        transfer.withExtraHeaders (c.extraHeaders);

        ASSERT_TRUE (transfer.connect());
        EXPECT_EQ (readToEnd (transfer).toString(), "ok");

        const auto requests = served.server.getRequests();
        ASSERT_EQ (requests.size(), 1u);
        EXPECT_EQ (requests[0].method, "POST");
        EXPECT_EQ (requests[0].query, "");
        EXPECT_EQ (requests[0].bodyText(), c.body);
        EXPECT_EQ (requests[0].headers.getValue ("Content-Type", {}), c.contentType);
    }
}

TEST (WebTransfer, FailuresAreErrorsAndStatusesAreTheServers)
{
    Served served;
    ASSERT_TRUE (served.started);

    // A port that refuses: one that was listening a moment ago.
    juce::String refusedUrl;
    {
        Served gone;
        refusedUrl = gone.server.getBaseUrl();
    }

    ContentServer::Switch shortBody;
    shortBody.body = ContentServer::Body::shorterThanItsLength;
    served.server.setSwitch (nightDriveMaster, shortBody);

    struct Case
    {
        const char* name;
        juce::String url;
        std::optional<bool> connects;   // a broken reply may arrive whole, with its end
        int status;
        bool errorAfterReading;
    };

    const Case cases[] = {
        { "refused connection", refusedUrl + "/", false, 0, true },
        { "not found", served.server.getBaseUrl() + "/nothing-here", true, 404, false },
        { "body shorter than its length", served.server.getBaseUrl() + nightDriveMasterAddress, std::nullopt, 200, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WebTransfer transfer (juce::URL (c.url), false, nullptr);

        const auto connected = transfer.connect();
        if (c.connects.has_value())
        {
            EXPECT_EQ (connected, *c.connects);
        }
        EXPECT_EQ (transfer.getStatusCode(), c.status);
        readToEnd (transfer);
        EXPECT_EQ (transfer.isError(), c.errorAfterReading);
        EXPECT_FALSE (transfer.wasStopped());
    }
}

TEST (WebTransfer, ItsThreadsStopRequestEndsItWhileWaitingOrReading)
{
    LoopbackHttpServer silent;
    silent.answerWith (LoopbackHttpServer::Mode::silence);

    Served served;
    ASSERT_TRUE (served.started);
    ContentServer::Switch endless;
    endless.body = ContentServer::Body::endless;
    served.server.setSwitch ("/", endless);

    struct Case
    {
        const char* name;
        juce::String url;
        bool readsBody;
        bool connects;
    };

    const Case cases[] = {
        { "waiting for a reply that never comes", silent.address() + "/", false, false },
        { "reading a body that never ends", served.server.getBaseUrl() + "/", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Worker worker (juce::URL (c.url), c.readsBody);
        worker.startThread();

        // Well into the wait, or well into the body.
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        juce::Thread::sleep (300);
        while (c.readsBody && worker.bytesRead < 200000 && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (10);

        ASSERT_TRUE (worker.isThreadRunning());
        worker.signalThreadShouldExit();

        EXPECT_TRUE (worker.waitForThreadToExit (5000));
        EXPECT_EQ (worker.connected.load(), c.connects);
        EXPECT_TRUE (worker.stopped);
    }
}

TEST (WebTransfer, AStopAskedBeforeItStartsSendsNothing)
{
    Served served;
    ASSERT_TRUE (served.started);

    WebTransfer transfer (served.at ("/"), false, [] { return true; });

    EXPECT_FALSE (transfer.connect());
    EXPECT_TRUE (transfer.wasStopped());
    EXPECT_TRUE (transfer.isExhausted());
    juce::Thread::sleep (100);
    EXPECT_TRUE (served.server.getRequests().empty());
}

TEST (WebTransfer, AStallLimitAndABodyCapEndTransfersThatWouldNeverEnd)
{
    LoopbackHttpServer silent;
    silent.answerWith (LoopbackHttpServer::Mode::silence);

    Served served;
    ASSERT_TRUE (served.started);

    juce::MemoryBlock megabyte;
    megabyte.setSize (1 << 20, true);
    served.server.setSwitch ("/stalled", { 200, ContentServer::Body::stalled, true, megabyte });
    served.server.setSwitch ("/endless", { 200, ContentServer::Body::endless, false, {} });
    served.server.setSwitch ("/megabyte", { 200, ContentServer::Body::normal, true, megabyte });

    struct Case
    {
        const char* name;
        juce::String url;
        int stallMs;
        juce::int64 cap;
        bool stalls, cutOff;
        juce::int64 minBytes, maxBytes;
    };

    const auto base = served.server.getBaseUrl();
    const Case cases[] = {
        { "64 KB, then nothing",            base + "/stalled",      800, -1,            true,  false, 65536, 65536 },
        { "no reply at all",                silent.address() + "/", 800, -1,            true,  false, 0, 0 },
        { "an endless body",                base + "/endless",      0,   300000,        false, true,  1, 300000 },
        { "an announced length too large",  base + "/megabyte",     0,   (1 << 20) - 1, false, true,  0, 0 },
        { "a body within both limits",      base + "/megabyte",     800, 1 << 20,       false, false, 1 << 20, 1 << 20 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WebTransfer transfer (juce::URL (c.url), false, nullptr);
        transfer.withStallLimit (c.stallMs).withMaxBodyBytes (c.cap);

        const auto started = juce::Time::getMillisecondCounter();
        transfer.connect();
        const auto bytes = (juce::int64) readToEnd (transfer).getSize();
        const auto elapsed = juce::Time::getMillisecondCounter() - started;

        EXPECT_EQ (transfer.hasStalled(), c.stalls);
        EXPECT_EQ (transfer.wasCutOff(), c.cutOff);
        EXPECT_EQ (transfer.isError(), c.stalls || c.cutOff);
        EXPECT_GE (bytes, c.minBytes);
        EXPECT_LE (bytes, c.maxBytes);
        EXPECT_LT (elapsed, 10000u);

        if (c.stalls)
            EXPECT_GE (elapsed, (juce::uint32) c.stallMs);
    }
}
