#include "online/URLPoller.h"

URLPoller::URLPoller (juce::URL urlToPoll, int expected, int interval, int timeout)
    : juce::Thread ("URLPollerThread"),
      url (std::move (urlToPoll)),
      expectedStatus (expected),
      intervalMs (interval),
      timeoutMs (timeout),
      alive (std::make_shared<Alive> (Alive { this }))
{
}

URLPoller::~URLPoller()
{
    alive->poller = nullptr;
    stopTimer();
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void URLPoller::timerCallback()
{
    // A finished poll whose report is still on its way starts no other request.
    if (finished.exchange (false))
    {
        stopTimer();
        return;
    }

    if (isThreadRunning())
        return;

    requestUrl = juce::URL (url);   // moved in: the framework's copy-assignment memcpys from null when there is no post data
    startThread();
}

void URLPoller::run()
{
    int status = 0;
    juce::String body;

    {
        juce::WebInputStream stream (requestUrl, true);
        stream.withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (maxRedirects);

        if (stream.connect (nullptr))
        {
            status = stream.getStatusCode();
            juce::MemoryOutputStream text;
            char buffer[4096];

            // This thread ends its own stream: a stop request is seen between reads.
            while (! threadShouldExit() && ! stream.isExhausted())
            {
                const auto n = stream.read (buffer, (int) sizeof (buffer));

                if (n <= 0)
                    break;

                text.write (buffer, (size_t) n);
            }

            body = text.toUTF8();
        }
    }

    if (threadShouldExit())
        return;

    // Reports and the timer go through the message thread, where the poller's
    // lifetime is known; `alive` tells them whether it is still there.
    const std::weak_ptr<Alive> target = alive;

    if (status == expectedStatus)
    {
        finished = true;
        juce::MessageManager::callAsync ([target, status, body]
        {
            if (auto a = target.lock(); a != nullptr && a->poller != nullptr)
            {
                a->poller->stopTimer();

                if (a->poller->onResult)
                    a->poller->onResult (status, body);
            }
        });
        return;
    }

    if ((elapsedMs += intervalMs) >= timeoutMs)
    {
        finished = true;
        juce::MessageManager::callAsync ([target]
        {
            if (auto a = target.lock(); a != nullptr && a->poller != nullptr)
            {
                a->poller->stopTimer();

                if (a->poller->onTimeout)
                    a->poller->onTimeout();
            }
        });
    }
}
