#include "online/URLPoller.h"
#include "platform/WebTransfer.h"
#include "platform/WorkerStop.h"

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
    WorkerStop::stopAndWait (*this, WebTransfer::stopWaitMs);
}

void URLPoller::timerCallback()
{
    // A finished poll whose report is still on its way starts no other request; the
    // report stops the timer, and a later start polls again.
    if (reportPending || isThreadRunning())
        return;

    requestUrl = juce::URL (url);   // moved in: the framework's copy-assignment memcpys from null when there is no post data
    startThread();
}

void URLPoller::run()
{
    int status = 0;
    juce::String body;

    {
        WebTransfer transfer (requestUrl, true, [this] { return threadShouldExit(); });
        transfer.withConnectionTimeout (connectionTimeoutMs).withNumRedirectsToFollow (maxRedirects);

        if (transfer.connect())
        {
            status = transfer.getStatusCode();
            juce::MemoryOutputStream text;
            text.writeFromInputStream (transfer, -1);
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
        reportPending = true;
        juce::MessageManager::callAsync ([target, status, body]
        {
            if (auto a = target.lock(); a != nullptr && a->poller != nullptr)
            {
                a->poller->reportPending = false;
                a->poller->stopTimer();

                if (a->poller->onResult)
                    a->poller->onResult (status, body);
            }
        });
        return;
    }

    if ((elapsedMs += intervalMs) >= timeoutMs)
    {
        reportPending = true;
        juce::MessageManager::callAsync ([target]
        {
            if (auto a = target.lock(); a != nullptr && a->poller != nullptr)
            {
                a->poller->reportPending = false;
                a->poller->stopTimer();

                if (a->poller->onTimeout)
                    a->poller->onTimeout();
            }
        });
    }
}
