#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** Asks a web address again and again (one POST per timer tick) until it answers with
    the expected status or the time-out is reached, and reports on the message thread.
    The owner sets the members and starts the timer; deleting the poller ends a running
    request and waits for it, and no posted report reaches a deleted poller. */
class URLPoller : public juce::Timer,
                  private juce::Thread
{
public:
    URLPoller (juce::URL url, int expectedStatus, int intervalMs, int timeoutMs);
    ~URLPoller() override;

    juce::URL url;
    std::function<void (int, juce::String)> onResult;
    std::function<void()> onTimeout;
    int expectedStatus = 200;
    int intervalMs = 10000;
    int timeoutMs = 300000;

    int getElapsedMs() const noexcept   { return elapsedMs; }

    static constexpr int connectionTimeoutMs = 10000;
    static constexpr int maxRedirects = 5;

private:
    void timerCallback() override;
    void run() override;

    /** The message-thread side's lifetime, checked by posted reports. */
    struct Alive { URLPoller* poller; };

    std::atomic<int> elapsedMs { 0 };
    std::atomic<bool> reportPending { false };   // set by the thread, cleared by its report
    juce::URL requestUrl;   // copied on the message thread before each start
    std::shared_ptr<Alive> alive;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (URLPoller)
};
