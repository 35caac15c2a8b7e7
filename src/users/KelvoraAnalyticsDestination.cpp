#include "users/KelvoraAnalyticsDestination.h"

#include "platform/Folders.h"
#include "platform/ServiceSettings.h"
#include "platform/WebTransfer.h"
#include "users/AppStats.h"
#include "users/StoreFiles.h"

namespace
{
    // A request that stalls would otherwise hold every later batch back until the quit.
    constexpr int connectionTimeoutMs = 10000;
}

std::optional<KelvoraAnalyticsDestination::Settings> KelvoraAnalyticsDestination::fromServiceSettings (std::function<juce::Time()> clock)
{
    const auto endpoint = ServiceSettings::address (ServiceSettings::analyticsEndpoint);

    if (endpoint.isEmpty())
        return std::nullopt;

    Settings settings;
    settings.uploadUrl = juce::URL (endpoint + uploadPath);
    settings.accessKey = ServiceSettings::value (ServiceSettings::analyticsKey);
    settings.appVersion = AppStats::getVersionString();
    settings.timeZone = clock().getTimeZone();
    settings.pendingEventsFile = defaultPendingEventsFile();
    settings.clock = std::move (clock);
    return settings;
}

juce::File KelvoraAnalyticsDestination::defaultPendingEventsFile()
{
    return Folders::userApplicationData().getChildFile ("Kelvora").getChildFile (pendingFileName);
}

KelvoraAnalyticsDestination::KelvoraAnalyticsDestination (Settings settingsToUse)
    : juce::ThreadedAnalyticsDestination (threadName),
      settings (std::move (settingsToUse)),
      batchPeriodMs (settings.firstBatchPeriodMs)
{
}

KelvoraAnalyticsDestination::~KelvoraAnalyticsDestination()
{
    // One more period lets the dispatcher send what was queued last.
    if (started)
        juce::Thread::sleep (settings.firstBatchPeriodMs);

    // No time limit: the framework kills a dispatcher that overruns one. Ours ends within
    // one poll of its upload's transfer, or one step of its 100 ms wait.
    stopAnalyticsThread (-1);
}

void KelvoraAnalyticsDestination::start()
{
    if (started)
        return;

    started = true;
    startAnalyticsThread (settings.firstBatchPeriodMs);
}

bool KelvoraAnalyticsDestination::logBatchedEvents (const juce::Array<AnalyticsEvent>& events)
{
    if (stopRequested)
        return false;

    const auto body = AnalyticsRecord::makeBody (events, settings.accessKey,
                                                 { settings.appVersion, settings.timeZone, settings.clock() });

    // The transfer lives and ends on this thread: a stop asks through the flag, so nothing
    // frees a connection this thread is waiting in.
    WebTransfer upload (settings.uploadUrl.withPOSTData (body), true,
                        [this] { return stopRequested.load() || juce::Thread::currentThreadShouldExit(); });
    // An empty "Expect:" keeps curl from waiting for a "100 Continue" before larger bodies.
    upload.withExtraHeaders ("Content-Type: application/x-www-form-urlencoded\r\nExpect:")
          .withConnectionTimeout (connectionTimeoutMs)
          .withNumRedirectsToFollow (0);

    const bool delivered = upload.connect() && upload.getStatusCode() >= 200 && upload.getStatusCode() <= 299;

    const auto period = delivered ? settings.firstBatchPeriodMs
                                  : juce::jmin (maxBatchPeriodMs, batchPeriodMs.load() * 2);
    batchPeriodMs = period;
    setBatchPeriod (period);
    return delivered;
}

void KelvoraAnalyticsDestination::stopLoggingEvents()
{
    stopRequested = true;
}

void KelvoraAnalyticsDestination::saveUnloggedEvents (const std::deque<AnalyticsEvent>& events)
{
    const auto& file = settings.pendingEventsFile;
    auto read = StoreFiles::readOwnXml (file);

    // A file that is not ours to append to is kept aside, never written over.
    if (read.xml != nullptr && ! read.xml->hasTagName ("events") && StoreFiles::moveAside (file) == juce::File())
        return;

    if (read.status == StoreFiles::ReadResult::Status::notSetAside)
        return;

    auto root = read.xml != nullptr && read.xml->hasTagName ("events") ? std::move (read.xml)
                                                                      : std::make_unique<juce::XmlElement> ("events");

    for (const auto& event : events)
        root->addChildElement (AnalyticsRecord::toXml (event).release());

    if (file.getParentDirectory().createDirectory())
        StoreFiles::writeXml (*root, file);
}

void KelvoraAnalyticsDestination::restoreUnloggedEvents (std::deque<AnalyticsEvent>& events)
{
    auto read = StoreFiles::readOwnXml (settings.pendingEventsFile);

    if (read.xml == nullptr || ! read.xml->hasTagName ("events"))
        return;

    for (auto* element : read.xml->getChildIterator())
        events.push_back (AnalyticsRecord::fromXml (*element));

    settings.pendingEventsFile.deleteFile();
}
