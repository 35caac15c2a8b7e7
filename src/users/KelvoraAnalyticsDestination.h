#pragma once

#include "users/AnalyticsRecord.h"

#include <atomic>
#include <functional>
#include <optional>

/** Uploads analytics events in batches to the analytics service and keeps those it
    could not deliver in the pending-events file until the next start.

    The framework's dispatcher thread calls logBatchedEvents, and at its start
    restoreUnloggedEvents; the destruction waits one batch period so queued events
    can go, stops the thread (a hung upload, also one still looking up its server's
    name, ends within one poll of its transfer) and saves what is left. Only the dispatcher touches an upload's transfer; the stop
    reaches it through a flag. */
class KelvoraAnalyticsDestination : public juce::ThreadedAnalyticsDestination
{
public:
    static constexpr const char* threadName = "KelvoraAnalyticsThread";
    static constexpr const char* uploadPath = "/api/uploadUserFile";
    static constexpr const char* pendingFileName = "analytics_events.xml";
    static constexpr int maxBatchPeriodMs = 300000;

    struct Settings
    {
        juce::URL uploadUrl;
        juce::String accessKey;
        juce::String appVersion;
        juce::String timeZone;
        juce::File pendingEventsFile;
        std::function<juce::Time()> clock = [] { return juce::Time::getCurrentTime(); };
        int firstBatchPeriodMs = 1000;
    };

    /** Settings from the service settings (the endpoint and its key), the version,
        the current time zone and the pending file in the application-data folder.
        None when no usable endpoint is configured: then no destination is made. */
    static std::optional<Settings> fromServiceSettings (std::function<juce::Time()> clock);

    /** "Kelvora/analytics_events.xml" in the account's application-data folder. */
    static juce::File defaultPendingEventsFile();

    explicit KelvoraAnalyticsDestination (Settings settings);
    ~KelvoraAnalyticsDestination() override;

    /** Starts the dispatcher thread (which restores the pending file first). */
    void start();

    int getMaximumBatchSize() override { return 100; }

    /** Uploads one batch; true only when the request was answered with a 2xx status. */
    bool logBatchedEvents (const juce::Array<AnalyticsEvent>& events) override;

    /** Refuses further uploads and ends one in flight. Any thread. */
    void stopLoggingEvents() override;

    /** The period the dispatcher waits after the last upload. */
    int currentBatchPeriodMs() const noexcept { return batchPeriodMs.load(); }

    const Settings& getSettings() const noexcept { return settings; }

private:
    void saveUnloggedEvents (const std::deque<AnalyticsEvent>& events) override;
    void restoreUnloggedEvents (std::deque<AnalyticsEvent>& events) override;

    const Settings settings;
    std::atomic<int> batchPeriodMs;
    bool started = false;

    std::atomic<bool> stopRequested { false };

    JUCE_DECLARE_NON_COPYABLE (KelvoraAnalyticsDestination)
};
