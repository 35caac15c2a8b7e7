#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** One HTTP(S) request over libcurl, made, read and ended by the one thread that owns it.

    JUCE's WebInputStream is cancelled from another thread by freeing its curl handle
    while the reading thread may be looking at it. Here only the stop question crosses
    threads: every wait lasts at most pollIntervalMs and then asks `shouldStop`, and a
    stop ends the transfer as a failure. An owner thread cancels by signalling
    (Thread::signalThreadShouldExit) and waiting for its worker; the worker's transfer
    ends within one poll interval.

    A stop ends the transfer at once, also while its host's name is still being looked
    up: the look-up is left to finish without it.

    Like WebInputStream, `read`, `getTotalLength` and `getStatusCode` connect first. A
    read waits for data, the end, a failure or a stop and answers what has arrived. */
class WebTransfer : public juce::InputStream
{
public:
    /** With `post`, the URL's parameters and post data are the body of a POST; otherwise
        the parameters go in the address of a GET. `shouldStop` is asked on this thread. */
    WebTransfer (const juce::URL& url, bool post, std::function<bool()> shouldStop);
    ~WebTransfer() override;

    /** Header lines sent with the request; a "Content-Type" here replaces the form's. */
    WebTransfer& withExtraHeaders (const juce::String& headers);

    /** A limit on connecting; a reply that then moves slower than 100 bytes a second for
        as long fails too. */
    WebTransfer& withConnectionTimeout (int milliseconds);

    WebTransfer& withNumRedirectsToFollow (int count);

    /** Sends the request and waits until the reply's body begins or the transfer ends.
        False when it failed or was stopped. */
    bool connect();

    /** The reply's status; 0 when no reply came. */
    int getStatusCode();
    juce::StringPairArray getResponseHeaders();

    /** The transfer failed (no connection, a broken body, an error of curl) or was stopped. */
    bool isError() const noexcept;
    bool wasStopped() const noexcept;

    /** The announced body length, or -1. */
    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    /** Only forwards: skipped bytes are still downloaded. */
    bool setPosition (juce::int64 newPosition) override;

    static constexpr int pollIntervalMs = 20;

    /** How long a worker may take to end once asked to stop (WorkerStop): its transfer
        ends within one poll interval; the rest is slack for a loaded machine. */
    static constexpr int stopWaitMs = 1000;

    //==============================================================================
    // For transfers that may never end by themselves.

    /** Fails the transfer once nothing at all (no header, no body byte) has arrived for
        this long, while connecting or reading. 0, the default: no limit. */
    WebTransfer& withStallLimit (int milliseconds);

    /** Fails the transfer when its announced length is larger than this, or once its
        body grows past it. Negative, the default: no limit. */
    WebTransfer& withMaxBodyBytes (juce::int64 bytes);

    /** Fails the transfer once `freeBytes` (asked on this thread when the body begins and
        after every spaceCheckBytes of it) answers less than `floorBytes`: for a body that
        goes to a disk. */
    WebTransfer& withFreeSpaceFloor (std::function<juce::int64()> freeBytes, juce::int64 floorBytes);

    static constexpr juce::int64 spaceCheckBytes = juce::int64 (1) << 20;

    bool hasStalled() const noexcept  { return stalled; }
    bool wasCutOff() const noexcept   { return cutOff; }
    bool ranOutOfSpace() const noexcept { return outOfSpace; }

private:
    enum class End { notYet, complete, failed, stopped };

    bool start();
    void pumpUntilDataOrEnd();
    void finish (End how);
    size_t bytesWaiting() const noexcept;

    static size_t onBody (char* data, size_t size, size_t count, void* self);
    static size_t onHeader (char* data, size_t size, size_t count, void* self);

    struct Handles;

    const juce::URL url;
    const bool post;
    const std::function<bool()> shouldStop;
    juce::String extraHeaders;
    int connectionTimeoutMs = 0;
    int maxRedirects = 5;

    std::unique_ptr<Handles> handles;
    bool connectCalled = false;
    End end = End::notYet;
    int statusCode = 0;
    juce::int64 totalLength = -1, position = 0;
    juce::StringPairArray responseHeaders;
    juce::MemoryBlock received;
    size_t receivedSize = 0, receivedRead = 0;

    int stallLimitMs = 0;
    juce::int64 maxBodyBytes = -1, bodyBytesArrived = 0;
    double lastArrivalMs = 0.0;
    bool stalled = false, cutOff = false;

    std::function<juce::int64()> freeBytes;
    juce::int64 freeSpaceFloor = 0, nextSpaceCheck = 0;
    bool outOfSpace = false;

    JUCE_DECLARE_NON_COPYABLE (WebTransfer)
};
