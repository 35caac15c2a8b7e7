#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** Keeps the Remakes pack current from the content server: compares the published
    version ("Moldrin/RemakesVersion.txt", its leading integer; an optional second line
    carries the archive's SHA-256) with the local copy and, when the pack is missing or
    older, downloads "Moldrin/Remakes.zip" into a staging folder and installs it through
    the safe unpacker. Every step checks the stop flag between chunks and files and
    leaves the old pack or the new one, never a mix. The local version file is written
    only after a complete install.

    The check runs on its own thread; the message thread never waits for the network.
    One check at a time: a request while one runs waits for that one's end. Deleting
    the checker stops a running check (a transfer within one poll interval) and waits
    for it. */
class RemakesUpdater : private juce::Thread
{
public:
    struct Settings
    {
        juce::String server;       ///< the content server's address, without a trailing "/"
        juce::String userAgent;
        juce::File contentRoot;    ///< holds "Remakes" and "RemakesVersion.txt"
        juce::File logFile;
    };

    enum class Outcome { noReply, upToDate, installed, failed, stopped };

    RemakesUpdater();
    ~RemakesUpdater() override;

    /** Starts a check, or joins the running one; `done` runs on the message thread when
        it ends (never after the checker is gone). */
    void check (const Settings& settings, std::function<void()> done);

    bool isChecking() const;
    Outcome getLastOutcome() const noexcept   { return lastOutcome.load(); }

    /** The whole check, on the calling thread; `stop` is polled throughout. */
    static Outcome runCheck (const Settings& settings, const std::atomic<bool>& stop);

    /** A GET with the browser-like headers; true only for a 2xx reply of at most
        `maxBytes` read to its end that is not empty. `stop` ends it, also while it
        connects. */
    static bool fetch (const juce::URL& url, const juce::String& userAgent, juce::MemoryBlock& out,
                       const std::atomic<bool>& stop, juce::int64 maxBytes = maxVersionBytes);

    /** The same into a file, which stops too when the disk's free space falls under
        PackInstaller::freeSpaceFloorBytes. */
    static bool fetchToFile (const juce::URL& url, const juce::String& userAgent, const juce::File& file,
                             const std::atomic<bool>& stop, juce::int64 maxBytes);

    /** The leading integer of the trimmed text; 0 when it has no digits. */
    static int versionOf (const juce::String& text);

    static juce::String defaultUserAgent();

    static constexpr int connectionTimeoutMs = 10000;
    static constexpr juce::int64 maxArchiveBytes = juce::int64 (512) << 20;
    static constexpr juce::int64 maxVersionBytes = 64 * 1024;

private:
    void run() override;

    struct Alive { RemakesUpdater* owner; };

    Settings running;
    std::atomic<bool> stop { false };
    std::atomic<Outcome> lastOutcome { Outcome::noReply };
    std::vector<std::function<void()>> waiting;   // message thread only
    std::shared_ptr<Alive> alive;

    JUCE_DECLARE_NON_COPYABLE (RemakesUpdater)
};
