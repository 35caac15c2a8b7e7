#include "online/OnlineConnector.h"
#include "platform/WebTransfer.h"
#include "platform/WorkerStop.h"
#include "controls/MyAlertWindow.h"
#include "controls/Spinner.h"
#include "controls/TextUtilities.h"
#include "platform/ServiceSettings.h"

OnlineConnectorBackgroundThread::OnlineConnectorBackgroundThread (OnlineConnector& ownerToUse)
    : juce::Thread ("onlineConnector"), owner (ownerToUse)
{
}

OnlineConnectorBackgroundThread::~OnlineConnectorBackgroundThread()
{
    cancelAndWait();
}

void OnlineConnectorBackgroundThread::cancelAndWait()
{
    WorkerStop::stopAndWait (*this, WebTransfer::stopWaitMs);
}

void OnlineConnectorBackgroundThread::run()
{
    owner.publish (fetchReply());
}

juce::String OnlineConnectorBackgroundThread::fetchReply() const
{
    if (! ServiceSettings::isAllowedAddress (url.toString (false)))
    {
        juce::Logger::writeToLog ("onlineConnector: no usable service address; the request is not sent");
        return "error";
    }

    WebTransfer transfer (url, true, [this] { return threadShouldExit(); });
    transfer.withConnectionTimeout (OnlineConnector::connectionTimeoutMs)
            .withNumRedirectsToFollow (OnlineConnector::maxRedirects);

    if (! transfer.connect())
        return "error";

    const auto status = transfer.getStatusCode();

    if (status < 200 || status > 299)
        return "error";

    juce::MemoryOutputStream body;

    if (body.writeFromInputStream (transfer, OnlineConnector::maxReplyBytes + 1) > OnlineConnector::maxReplyBytes
        || transfer.isError())
        return "error";

    // Text up to the first zero byte, as UTF-8.
    const auto* data = static_cast<const char*> (body.getData());
    const auto size = body.getDataSize();
    size_t length = 0;

    while (length < size && data[length] != 0)
        ++length;

    return juce::String::fromUTF8 (data, (int) length);
}

//==============================================================================
OnlineConnector::OnlineConnector (juce::Label* defaultStatusLabelToUse, Spinner* defaultSpinnerToUse,
                                  OnlineConnectorListener* listenerToUse)
    : defaultStatusLabel (defaultStatusLabelToUse),
      defaultSpinner (defaultSpinnerToUse),
      connectingText (juce::translate ("Connecting")),
      listener (listenerToUse),
      thread (std::make_unique<OnlineConnectorBackgroundThread> (*this))
{
}

OnlineConnector::~OnlineConnector()
{
    thread = nullptr;   // cancels a running request and waits for it
    stopTimer();
}

bool OnlineConnector::isBusy() const
{
    return thread->isThreadRunning() || isTimerRunning();
}

void OnlineConnector::connect (const juce::URL& url, const juce::String& key, juce::Label* label, Spinner* spinnerToUse)
{
    if (isBusy())
    {
        waiting = Request { url, key, label, spinnerToUse };
        return;
    }

    statusLabel = label != nullptr ? label : defaultStatusLabel;

    if (statusLabel != nullptr)
    {
        savedStatusText = statusLabel->getText();
        statusLabel->setText (connectingText, juce::dontSendNotification);
    }

    spinner = spinnerToUse != nullptr ? spinnerToUse : defaultSpinner;
    requestKey = key;
    thread->url = juce::URL (url);   // moved in: the framework's copy-assignment memcpys from null when there is no post data
    thread->startThread();

    if (spinner != nullptr)
        spinner->start (-1, nullptr, -1);

    startTimer (100);
}

void OnlineConnector::publish (const juce::String& reply)
{
    const juce::ScopedLock sl (resultLock);
    result = reply;
}

void OnlineConnector::timerCallback()
{
    if (thread->isThreadRunning())
        return;

    stopTimer();

    if (spinner != nullptr)
        spinner->stop();

    if (statusLabel != nullptr)
        statusLabel->setText (savedStatusText, juce::dontSendNotification);

    const auto reply = [this] { const juce::ScopedLock sl (resultLock); return result; }();
    const auto key = requestKey;

    // The waiting request starts before the listener runs, which may connect again.
    if (waiting.has_value())
    {
        auto next = std::move (*waiting);
        waiting.reset();
        connect (next.url, next.key, next.label, next.spinner);
    }

    if (reply == "error")
        showConnectionAlert();
    else if (listener != nullptr)
        listener->onlineConnectionCompleted (key, reply);
}

void OnlineConnector::showConnectionAlert()
{
    auto message = juce::translate ("Please try again. If it continues to fail, contact ")
                   + ServiceSettings::value (ServiceSettings::supportEmail) + ".";
    message = wrapTextToLength (message, message.length() / 2);

    MyAlertWindow::show (0, juce::translate ("There was a problem connecting online"), juce::translate ("Close"),
                         message, {}, nullptr);
}
