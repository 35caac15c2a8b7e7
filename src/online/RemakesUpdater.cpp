#include "online/RemakesUpdater.h"
#include "online/PackFolders.h"
#include "online/PackInstaller.h"
#include "platform/WebTransfer.h"
#include "platform/WorkerStop.h"
#include "users/AppStats.h"

namespace
{
    constexpr const char* versionFileName = "RemakesVersion.txt";
    constexpr const char* packFolderName = "Remakes";

    /** The downloaded archive checked and moved into the content root; `staging` holds it. */
    PackInstaller::Outcome install (const RemakesUpdater::Settings& settings, const juce::File& archive, const juce::File& staging,
                                    const juce::String& expectedSha256, const std::atomic<bool>& stop)
    {
        if (expectedSha256.isNotEmpty())
        {
            const auto sha256 = PackInstaller::sha256Of (archive, &stop);

            if (stop)
                return { juce::Result::fail ("stopped"), false };

            if (! sha256.equalsIgnoreCase (expectedSha256))
                return { juce::Result::fail ("the archive's sha256 does not match"), false };
        }

        // The archive may only fill the pack's own folder.
        juce::String why;

        if (PackFolders::confined (settings.contentRoot, { packFolderName }, packFolderName, &why) == juce::File())
            return { juce::Result::fail (why), false };

        return PackInstaller::install (archive, settings.contentRoot, packFolderName, staging, &stop);
    }

    /** Reads a transfer's body into `out` in chunks, stopping on `stop`; false when it
        failed, came short of its announced length or was stopped. */
    bool readBody (WebTransfer& transfer, juce::OutputStream& out, const std::atomic<bool>& stop, bool reportChunks)
    {
        juce::HeapBlock<char> buffer (8192);
        juce::int64 total = 0;

        for (int chunk = 0; ! transfer.isExhausted(); ++chunk)
        {
            if (reportChunks ? ! PackInstaller::carryOn (PackInstaller::Step::download, chunk, &stop) : stop.load())
                return false;

            const auto n = transfer.read (buffer, 8192);

            if (n < 0 || transfer.isError())
                return false;

            if (n == 0)
                break;

            if (! out.write (buffer, (size_t) n))
                return false;

            total += n;
        }

        out.flush();
        const auto expected = transfer.getTotalLength();
        return ! stop && ! transfer.isError() && (expected < 0 || total == expected) && total > 0;
    }

    bool connectForBody (WebTransfer& transfer, const juce::String& userAgent, juce::int64 maxBytes)
    {
        transfer.withExtraHeaders ("User-Agent: " + userAgent + "\r\nAccept: */*\r\nConnection: keep-alive\r\nCache-Control: no-cache")
                .withConnectionTimeout (RemakesUpdater::connectionTimeoutMs)
                .withNumRedirectsToFollow (5)
                .withMaxBodyBytes (maxBytes);

        if (! transfer.connect())
            return false;

        const auto status = transfer.getStatusCode();
        return status >= 200 && status <= 299;
    }
}

RemakesUpdater::RemakesUpdater()
    : juce::Thread ("Remakes Check"), alive (std::make_shared<Alive> (Alive { this }))
{
}

RemakesUpdater::~RemakesUpdater()
{
    alive->owner = nullptr;
    stop = true;
    WorkerStop::stopAndWait (*this, WebTransfer::stopWaitMs);
}

bool RemakesUpdater::isChecking() const
{
    return ! waiting.empty();
}

void RemakesUpdater::check (const Settings& settings, std::function<void()> done)
{
    const bool idle = waiting.empty();
    waiting.push_back (done ? std::move (done) : [] {});

    if (! idle)
        return;

    // A check whose end is still being posted has left run(); its thread is ending.
    waitForThreadToExit (-1);
    running = settings;
    stop = false;
    startThread();
}

void RemakesUpdater::run()
{
    lastOutcome = runCheck (running, stop);

    const std::weak_ptr<Alive> target = alive;
    juce::MessageManager::callAsync ([target]
    {
        auto a = target.lock();

        if (a == nullptr || a->owner == nullptr)
            return;

        auto callbacks = std::move (a->owner->waiting);
        a->owner->waiting.clear();

        for (auto& callback : callbacks)
            callback();
    });
}

juce::String RemakesUpdater::defaultUserAgent()
{
    return "Kelvora/" + AppStats::getVersionString();
}

int RemakesUpdater::versionOf (const juce::String& text)
{
    const auto trimmed = text.trim();
    auto digits = trimmed.getCharPointer();
    const bool negative = *digits == '-';

    if (*digits == '-' || *digits == '+')
        ++digits;

    juce::int64 value = 0;

    while (digits.isDigit() && value < std::numeric_limits<int>::max())
        value = value * 10 + (*digits++ - '0');

    value = juce::jmin<juce::int64> (value, std::numeric_limits<int>::max());
    return (int) (negative ? -value : value);
}

bool RemakesUpdater::fetch (const juce::URL& url, const juce::String& userAgent, juce::MemoryBlock& out,
                            const std::atomic<bool>& stopFlag, juce::int64 maxBytes)
{
    out.reset();

    // The stop flag reaches the transfer while it connects and waits, not only between reads.
    WebTransfer transfer (url, false, [&stopFlag] { return stopFlag.load(); });

    if (! connectForBody (transfer, userAgent, maxBytes))
        return false;

    juce::MemoryOutputStream body (out, false);
    return readBody (transfer, body, stopFlag, false);
}

bool RemakesUpdater::fetchToFile (const juce::URL& url, const juce::String& userAgent, const juce::File& file,
                                  const std::atomic<bool>& stopFlag, juce::int64 maxBytes)
{
    WebTransfer transfer (url, false, [&stopFlag] { return stopFlag.load(); });
    const auto folder = file.getParentDirectory();
    transfer.withFreeSpaceFloor ([folder] { return folder.getBytesFreeOnVolume(); }, PackInstaller::freeSpaceFloorBytes);

    if (! connectForBody (transfer, userAgent, maxBytes))
        return false;

    juce::FileOutputStream out (file);

    if (! out.openedOk() || ! out.truncate())
        return false;

    return readBody (transfer, out, stopFlag, true) && out.getStatus().wasOk();
}

RemakesUpdater::Outcome RemakesUpdater::runCheck (const Settings& settings, const std::atomic<bool>& stopFlag)
{
    settings.logFile.getParentDirectory().createDirectory();
    juce::FileLogger logger (settings.logFile, "Download Remakes", 128 * 1024);

    juce::MemoryBlock reply;

    if (! fetch (juce::URL (settings.server + "/Moldrin/RemakesVersion.txt"), settings.userAgent, reply, stopFlag))
        return stopFlag ? Outcome::stopped : Outcome::noReply;

    const auto remoteText = reply.toString().trim();
    const auto remoteVersion = versionOf (remoteText);
    const auto expectedSha = juce::StringArray::fromLines (remoteText)[1].trim();

    const auto versionFile = settings.contentRoot.getChildFile (versionFileName);
    const auto pack = settings.contentRoot.getChildFile (packFolderName);
    settings.contentRoot.createDirectory();

    // A pack without its version file counts as version 0.
    if (pack.isDirectory())
    {
        const auto localVersion = versionFile.existsAsFile() ? versionOf (versionFile.loadFileAsString()) : 0;

        if (localVersion >= remoteVersion)
            return Outcome::upToDate;
    }

    const auto staging = PackInstaller::makeStagingFolder (settings.contentRoot);
    const auto archive = staging.getChildFile ("Remakes.zip");
    PackInstaller::Outcome installed { juce::Result::fail ("the archive could not be downloaded"), false };

    if (fetchToFile (juce::URL (settings.server + "/Moldrin/Remakes.zip"), settings.userAgent, archive, stopFlag, maxArchiveBytes))
        installed = install (settings, archive, staging, expectedSha, stopFlag);

    if (const auto line = PackInstaller::endStaging (staging, installed.backupsKept); line.isNotEmpty())
        logger.logMessage (line);

    if (! installed.wasOk())
    {
        if (stopFlag)
            return Outcome::stopped;

        logger.logMessage ("the archive was not installed: " + installed.result.getErrorMessage());
        return Outcome::failed;
    }

    if (! versionFile.replaceWithText (remoteText, false, false, "\r\n"))
        logger.logMessage ("cannot write " + versionFile.getFullPathName());

    return Outcome::installed;
}
