#include "platform/WebTransfer.h"

#include <curl/curl.h>

namespace
{
    void initialiseCurlOnce()
    {
        // curl's global set-up is not safe to race: run it once, first.
        [[maybe_unused]] static const auto code = curl_global_init (CURL_GLOBAL_DEFAULT);
    }

    /** The parameters as a form body: name=value pairs joined by '&', as JUCE sends them. */
    juce::String formOf (const juce::URL& url)
    {
        juce::String form;
        const auto& names = url.getParameterNames();
        const auto& values = url.getParameterValues();

        for (int i = 0; i < names.size(); ++i)
        {
            if (i > 0)
                form << '&';

            form << juce::URL::addEscapeChars (names[i], true);

            if (values[i].isNotEmpty())
                form << '=' << juce::URL::addEscapeChars (values[i], true);
        }

        return form;
    }
}

struct WebTransfer::Handles
{
    Handles() : multi (curl_multi_init()), easy (curl_easy_init()) {}

    ~Handles()
    {
        if (multi != nullptr && easy != nullptr && added)
            curl_multi_remove_handle (multi, easy);

        if (easy != nullptr)
            curl_easy_cleanup (easy);

        if (multi != nullptr)
            curl_multi_cleanup (multi);

        curl_slist_free_all (headerList);
    }

    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    bool added = false;
};

WebTransfer::WebTransfer (const juce::URL& urlToUse, bool usePost, std::function<bool()> stopQuestion)
    : url (urlToUse), post (usePost), shouldStop (std::move (stopQuestion))
{
}

WebTransfer::~WebTransfer() = default;

WebTransfer& WebTransfer::withExtraHeaders (const juce::String& headers)
{
    extraHeaders << headers << "\r\n";
    return *this;
}

WebTransfer& WebTransfer::withConnectionTimeout (int milliseconds)
{
    connectionTimeoutMs = milliseconds;
    return *this;
}

WebTransfer& WebTransfer::withNumRedirectsToFollow (int count)
{
    maxRedirects = count;
    return *this;
}

WebTransfer& WebTransfer::withStallLimit (int milliseconds)
{
    stallLimitMs = milliseconds;
    return *this;
}

WebTransfer& WebTransfer::withMaxBodyBytes (juce::int64 bytes)
{
    maxBodyBytes = bytes;
    return *this;
}

WebTransfer& WebTransfer::withFreeSpaceFloor (std::function<juce::int64()> freeBytesToAsk, juce::int64 floorBytes)
{
    freeBytes = std::move (freeBytesToAsk);
    freeSpaceFloor = floorBytes;
    return *this;
}

//==============================================================================
bool WebTransfer::connect()
{
    if (! connectCalled)
    {
        connectCalled = true;

        if (! start())
        {
            finish (End::failed);
        }
        else
        {
            pumpUntilDataOrEnd();

            if (end != End::stopped)
            {
                long code = 0;

                if (curl_easy_getinfo (handles->easy, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK)
                    statusCode = (int) code;

                curl_off_t length = -1;

                if (curl_easy_getinfo (handles->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
                    totalLength = (juce::int64) length;

                // An announced body too large is refused before any of it is read.
                if (maxBodyBytes >= 0 && totalLength > maxBodyBytes)
                {
                    cutOff = true;
                    finish (End::failed);
                    receivedSize = receivedRead = 0;
                }
            }
        }
    }

    return ! isError();
}

bool WebTransfer::start()
{
    initialiseCurlOnce();
    handles = std::make_unique<Handles>();
    auto* easy = handles->easy;

    if (handles->multi == nullptr || easy == nullptr)
        return false;

    const auto address = url.toString (! post);
    const auto userAgent = juce::String ("curl/") + curl_version_info (CURLVERSION_NOW)->version;

    auto headers = extraHeaders;

    if (post && ! headers.containsIgnoreCase ("Content-Type"))
        headers << "Content-Type: application/x-www-form-urlencoded\r\n";

    for (const auto& line : juce::StringArray::fromLines (headers))
        if (line.isNotEmpty())
            handles->headerList = curl_slist_append (handles->headerList, line.toRawUTF8());

    const auto set = [easy] (CURLoption option, auto value) { return curl_easy_setopt (easy, option, value) == CURLE_OK; };

    // Ending a transfer whose name is still being looked up would otherwise wait for the
    // resolver thread, as long as the name server takes: with this curl leaves that thread
    // to finish on its own. A curl older than 7.87 refuses the option; it then waits.
#if LIBCURL_VERSION_NUM >= 0x075700
    set (CURLOPT_QUICK_EXIT, 1L);
#endif

    auto ok = set (CURLOPT_URL, address.toRawUTF8())
           && set (CURLOPT_NOSIGNAL, 1L)
           && set (CURLOPT_USERAGENT, userAgent.toRawUTF8())
           && set (CURLOPT_FOLLOWLOCATION, maxRedirects > 0 ? 1L : 0L)
           && set (CURLOPT_MAXREDIRS, (long) maxRedirects)
           && set (CURLOPT_WRITEFUNCTION, &WebTransfer::onBody)
           && set (CURLOPT_WRITEDATA, this)
           && set (CURLOPT_HEADERFUNCTION, &WebTransfer::onHeader)
           && set (CURLOPT_HEADERDATA, this)
           && (handles->headerList == nullptr || set (CURLOPT_HTTPHEADER, handles->headerList));

    if (ok && post)
    {
        juce::MemoryOutputStream body;
        body << formOf (url) << url.getPostDataAsMemoryBlock();

        // The size goes first: curl copies as many bytes as it says. An empty body still
        // needs a pointer, or curl would read the body from stdin.
        const auto* bytes = body.getDataSize() > 0 ? static_cast<const char*> (body.getData()) : "";
        ok = set (CURLOPT_POST, 1L)
          && set (CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) body.getDataSize())
          && set (CURLOPT_COPYPOSTFIELDS, bytes);
    }

    if (ok && connectionTimeoutMs > 0)
        ok = set (CURLOPT_CONNECTTIMEOUT_MS, (long) connectionTimeoutMs)
          && set (CURLOPT_LOW_SPEED_LIMIT, 100L)
          && set (CURLOPT_LOW_SPEED_TIME, (long) ((connectionTimeoutMs + 999) / 1000));

    if (! ok || curl_multi_add_handle (handles->multi, easy) != CURLM_OK)
        return false;

    handles->added = true;
    return true;
}

void WebTransfer::pumpUntilDataOrEnd()
{
    // Only the wait counts: a reader that pauses between reads has not stalled the server.
    lastArrivalMs = juce::Time::getMillisecondCounterHiRes();

    while (end == End::notYet && bytesWaiting() == 0)
    {
        if (shouldStop != nullptr && shouldStop())
        {
            finish (End::stopped);
            return;
        }

        if (stallLimitMs > 0 && juce::Time::getMillisecondCounterHiRes() - lastArrivalMs > stallLimitMs)
        {
            stalled = true;
            finish (End::failed);
            return;
        }

        int running = 0;

        if (curl_multi_perform (handles->multi, &running) != CURLM_OK)
        {
            finish (End::failed);
            return;
        }

        if (running == 0)
        {
            auto result = CURLE_OK;
            int left = 0;

            while (auto* message = curl_multi_info_read (handles->multi, &left))
                if (message->msg == CURLMSG_DONE && message->easy_handle == handles->easy)
                    result = message->data.result;

            finish (result == CURLE_OK ? End::complete : End::failed);
            return;
        }

        if (bytesWaiting() == 0 && curl_multi_poll (handles->multi, nullptr, 0, pollIntervalMs, nullptr) != CURLM_OK)
            finish (End::failed);
    }
}

void WebTransfer::finish (End how)
{
    end = how;

    if (how == End::stopped)
        receivedSize = receivedRead = 0;
}

size_t WebTransfer::bytesWaiting() const noexcept
{
    return receivedSize - receivedRead;
}

//==============================================================================
int WebTransfer::getStatusCode()
{
    connect();
    return statusCode;
}

juce::StringPairArray WebTransfer::getResponseHeaders()
{
    connect();
    return responseHeaders;
}

bool WebTransfer::isError() const noexcept
{
    return end == End::failed || end == End::stopped;
}

bool WebTransfer::wasStopped() const noexcept
{
    return end == End::stopped;
}

juce::int64 WebTransfer::getTotalLength()
{
    connect();
    return totalLength;
}

bool WebTransfer::isExhausted()
{
    return end != End::notYet && bytesWaiting() == 0;
}

int WebTransfer::read (void* destBuffer, int maxBytesToRead)
{
    connect();

    if (maxBytesToRead <= 0)
        return 0;

    if (bytesWaiting() == 0)
        pumpUntilDataOrEnd();

    const auto count = juce::jmin ((size_t) maxBytesToRead, bytesWaiting());

    // An empty body never allocated the buffer.
    if (count == 0)
        return 0;

    std::memcpy (destBuffer, juce::addBytesToPointer (received.getData(), receivedRead), count);
    receivedRead += count;
    position += (juce::int64) count;
    return (int) count;
}

juce::int64 WebTransfer::getPosition()
{
    return position;
}

bool WebTransfer::setPosition (juce::int64 newPosition)
{
    if (newPosition < position)
        return false;

    skipNextBytes (newPosition - position);
    return position == newPosition;
}

//==============================================================================
size_t WebTransfer::onBody (char* data, size_t size, size_t count, void* self)
{
    auto& transfer = *static_cast<WebTransfer*> (self);
    const auto bytes = size * count;
    transfer.lastArrivalMs = juce::Time::getMillisecondCounterHiRes();
    transfer.bodyBytesArrived += (juce::int64) bytes;

    // Any other answer than `bytes` makes curl end the transfer as failed.
    if (transfer.maxBodyBytes >= 0 && transfer.bodyBytesArrived > transfer.maxBodyBytes)
    {
        transfer.cutOff = true;
        return 0;
    }

    if (transfer.freeBytes != nullptr && transfer.bodyBytesArrived > transfer.nextSpaceCheck)
    {
        transfer.nextSpaceCheck = transfer.bodyBytesArrived + spaceCheckBytes;

        if (transfer.freeBytes() < transfer.freeSpaceFloor)
        {
            transfer.outOfSpace = true;
            return 0;
        }
    }

    // Reads drain the buffer before curl runs again, so it starts over here.
    if (transfer.bytesWaiting() == 0)
        transfer.receivedSize = transfer.receivedRead = 0;

    const auto needed = transfer.receivedSize + bytes;

    if (needed > transfer.received.getSize())
        transfer.received.setSize (juce::jmax (needed, transfer.received.getSize() * 2), false);

    std::memcpy (juce::addBytesToPointer (transfer.received.getData(), transfer.receivedSize), data, bytes);
    transfer.receivedSize = needed;
    return bytes;
}

size_t WebTransfer::onHeader (char* data, size_t size, size_t count, void* self)
{
    static_cast<WebTransfer*> (self)->lastArrivalMs = juce::Time::getMillisecondCounterHiRes();
    auto& headers = static_cast<WebTransfer*> (self)->responseHeaders;
    const auto bytes = size * count;
    const auto line = juce::String::fromUTF8 (data, (int) bytes).trimEnd();

    // Each response (a redirect, an interim "100 Continue") starts with its status line.
    if (line.startsWithIgnoreCase ("HTTP/"))
    {
        headers.clear();
    }
    else if (line.containsChar (':'))
    {
        const auto key = line.upToFirstOccurrenceOf (":", false, false).trim();
        const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();
        const auto previous = headers[key];
        headers.set (key, previous.isNotEmpty() ? previous + "," + value : value);
    }

    return bytes;
}
