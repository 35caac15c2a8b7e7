#pragma once

// A one-connection-at-a-time HTTP server on 127.0.0.1 for tests of code that asks a web
// service: it records each request and answers with a fixed body, garbage, silence or
// a body that never ends.

#include <juce_core/juce_core.h>

#include <csignal>
#include <mutex>
#include <vector>

class LoopbackHttpServer : private juce::Thread
{
public:
    enum class Mode { body, silence, endless };

    LoopbackHttpServer() : juce::Thread ("LoopbackHttpServer")
    {
        // A client that hangs up on an endless answer must not end the test process.
        std::signal (SIGPIPE, SIG_IGN);

        if (listener.createListener (0, "127.0.0.1"))
            startThread();
    }

    ~LoopbackHttpServer() override
    {
        signalThreadShouldExit();
        listener.close();
        stopThread (6000);
    }

    int port() const                     { return listener.getBoundPort(); }
    juce::String address() const         { return "http://127.0.0.1:" + juce::String (port()); }

    void answer (const juce::String& text) { std::lock_guard<std::mutex> lock (guard); mode = Mode::body; body = text; }
    void answerWith (Mode newMode)         { std::lock_guard<std::mutex> lock (guard); mode = newMode; }

    /** The status of each next answer in turn (a body answer); 200 once they are used up. */
    void answerStatuses (std::initializer_list<int> codes) { std::lock_guard<std::mutex> lock (guard); statuses.assign (codes); }

    /** Every request so far: its request line, headers and body. */
    juce::StringArray requests() const     { std::lock_guard<std::mutex> lock (guard); return received; }

private:
    void run() override
    {
        while (! threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

            if (client == nullptr || threadShouldExit())
                continue;

            serve (*client);
        }
    }

    void serve (juce::StreamingSocket& client)
    {
        juce::MemoryBlock request;
        char buffer[4096];
        int contentLength = -1;
        size_t headerEnd = 0;

        // Headers, then as much body as they announce.
        while (! threadShouldExit() && client.waitUntilReady (true, 2000) == 1)
        {
            const int read = client.read (buffer, (int) sizeof (buffer), false);

            if (read <= 0)
                break;

            request.append (buffer, (size_t) read);
            const auto text = request.toString();

            if (headerEnd == 0 && text.contains ("\r\n\r\n"))
            {
                headerEnd = (size_t) text.indexOf ("\r\n\r\n") + 4;
                const auto lengthLine = text.fromFirstOccurrenceOf ("content-length:", false, true);
                contentLength = lengthLine.isNotEmpty() ? lengthLine.upToFirstOccurrenceOf ("\r\n", false, false).trim().getIntValue() : 0;
            }

            if (headerEnd > 0 && request.getSize() >= headerEnd + (size_t) juce::jmax (0, contentLength))
                break;
        }

        Mode currentMode;
        juce::String currentBody;
        int status = 200;

        {
            std::lock_guard<std::mutex> lock (guard);
            received.add (request.toString());
            currentMode = mode;
            currentBody = body;

            if (! statuses.empty())
            {
                status = statuses.front();
                statuses.erase (statuses.begin());
            }
        }

        if (currentMode == Mode::silence)
        {
            while (! threadShouldExit() && client.isConnected() && client.waitUntilReady (true, 100) == 0) {}
            return;
        }

        if (currentMode == Mode::endless)
        {
            const juce::String head ("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
            client.write (head.toRawUTF8(), (int) head.getNumBytesAsUTF8());
            juce::MemoryBlock chunk (8192);
            chunk.fillWith ('x');

            while (! threadShouldExit() && client.write (chunk.getData(), (int) chunk.getSize()) > 0) {}
            return;
        }

        const auto response = "HTTP/1.1 " + juce::String (status) + (status == 200 ? " OK" : " Status") + "\r\nContent-Type: text/plain\r\nContent-Length: "
                            + juce::String ((int) currentBody.getNumBytesAsUTF8()) + "\r\nConnection: close\r\n\r\n" + currentBody;
        client.write (response.toRawUTF8(), (int) response.getNumBytesAsUTF8());
    }

    juce::StreamingSocket listener;
    mutable std::mutex guard;
    Mode mode = Mode::body;
    juce::String body;
    juce::StringArray received;
    std::vector<int> statuses;
};
