#include "online/PackListRequest.h"
#include "platform/WebTransfer.h"
#include "platform/WorkerStop.h"

PackListRequest::PackListRequest (const juce::String& site, std::function<void (const juce::String&)> answered)
    : juce::Thread ("PackListRequest"),
      url (juce::URL (site + "/scripts/app/infoRetriever.php").withParameter ("filePrefix", "downloadAll")),
      onAnswer (std::move (answered))
{
    startThread();
}

PackListRequest::~PackListRequest()
{
    WorkerStop::stopAndWait (*this, WebTransfer::stopWaitMs);
    cancelPendingUpdate();
}

void PackListRequest::run()
{
    juce::String text;

    {
        // An answer that never comes, never ends or never stops growing is cut off at the
        // deadline and then refused.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        WebTransfer transfer (url, true, [this, deadline]
        {
            return threadShouldExit() || juce::Time::getMillisecondCounter() >= deadline;
        });
        transfer.withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (5);

        if (transfer.connect())
        {
            juce::MemoryOutputStream body;
            body.writeFromInputStream (transfer, maxBytes + 1);

            if (transfer.isExhausted() && ! transfer.isError() && body.getDataSize() <= (size_t) maxBytes)
                text = body.toUTF8();
        }
    }

    if (threadShouldExit())
        return;

    answer = text;
    triggerAsyncUpdate();
}

void PackListRequest::handleAsyncUpdate()
{
    // The thread asked for this as its last step: once it has ended, its answer is whole.
    waitForThreadToExit (-1);

    // Copies: the owner may delete this request from the callback.
    const auto text = answer;
    const auto callback = onAnswer;

    if (callback)
        callback (text);
}
