#include "users/UserStats.h"

#include "users/AppStats.h"
#include "users/KelvoraAnalyticsDestination.h"
#include "users/TranslationUtility.h"
#include "users/UsageAnalytics.h"

namespace
{
    juce::StringPairArray datedNow()
    {
        juce::StringPairArray parameters;
        parameters.set ("dateAndTime", AnalyticsRecord::isoTime (UsageAnalytics::now()));
        return parameters;
    }
}

void UserStats::analyticStartSession (AppStats*, std::function<void()> continuation)
{
    const auto answer = usersMasterXml != nullptr ? usersMasterXml->getStringAttribute ("analyticsOK") : juce::String();

    if (answer.isNotEmpty() || ! askConsent)
    {
        AppStats::isAnalyticsAllowed();
        startAnalytics (std::move (continuation));
        return;
    }

    askConsent ([this, continuation = std::move (continuation)] (bool yes) mutable
    {
        if (yes)
            grantAnalyticsConsent();
        else
            refuseAnalyticsConsent();

        AppStats::saveUsersMaster();
        AppStats::isAnalyticsAllowed();
        startAnalytics (std::move (continuation));
    });
}

void UserStats::startAnalytics (std::function<void()> continuation)
{
    if (! analyticsAllowed)
    {
        analyticsSessionActive = false;

        if (continuation)
            continuation();

        return;
    }

    const auto userId = "demo|" + userName;
    const auto fingerprint = AppStats::getDeviceFingerprint();
    auto& analytics = *juce::Analytics::getInstance();

    if (analytics.getDestinations().isEmpty())
    {
        // Without an endpoint there is nowhere to send to: events are dropped.
        if (auto settings = KelvoraAnalyticsDestination::fromServiceSettings (UsageAnalytics::clock()))
        {
            settings->pendingEventsFile.getParentDirectory().createDirectory();
            auto destination = std::make_unique<KelvoraAnalyticsDestination> (std::move (*settings));
            destination->start();
            analytics.addDestination (destination.release());
        }
    }

    analytics.setUserId (userId);

    juce::StringPairArray properties;
    properties.set ("userName", userName);
    properties.set ("platform", "LINUX");
    analytics.setUserProperties (properties);
    analyticsSessionActive = true;

    juce::StringPairArray startup;
    startup.set ("language", TranslationUtility::currentLanguage);
    startup.set ("machIDHash", fingerprint);
    startup.addArray (datedNow());
    analytics.logEvent ("startup", startup);

    if (continuation)
        continuation();
}

void UserStats::logShutdown (bool active)
{
    if (! active)
        return;

    if (auto* analytics = juce::Analytics::getInstanceWithoutCreating())
        analytics->logEvent ("shutdown", datedNow());
}

void UserStats::logBufferedEvents (const juce::Array<BufferedEvent>& events)
{
    auto* analytics = juce::Analytics::getInstanceWithoutCreating();

    if (analytics == nullptr)
        return;

    auto* destination = analytics->getDestinations().isEmpty()
                          ? nullptr
                          : dynamic_cast<juce::ThreadedAnalyticsDestination*> (analytics->getDestinations().getFirst());

    // A long period keeps the dispatcher from sending half of them; a short one then
    // sends them all at its next check. The next upload sets the period again.
    if (destination != nullptr)
        destination->setBatchPeriod (20000);

    for (const auto& event : events)
        analytics->logEvent (event.name, event.parameters);

    if (destination != nullptr)
        destination->setBatchPeriod (20);
}
