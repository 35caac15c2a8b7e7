#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class Spinner;
class OnlineConnector;

/** Hears the answers of online requests, each by the key it was started with. */
class OnlineConnectorListener
{
public:
    virtual ~OnlineConnectorListener() = default;

    virtual void onlineConnectionCompleted (juce::String key, juce::String result) = 0;
    virtual void setStatusText (const juce::String& text, bool flag, bool temporary) = 0;
};

/** The worker of the connector: one blocking POST per start. Its transfer is its own:
    cancelling asks it to stop and waits, which takes at most a poll of the transfer. */
class OnlineConnectorBackgroundThread : public juce::Thread
{
public:
    explicit OnlineConnectorBackgroundThread (OnlineConnector& owner);
    ~OnlineConnectorBackgroundThread() override;

    /** Cancels the transfer and waits for the thread to end. */
    void cancelAndWait();

    juce::URL url;

private:
    void run() override;
    juce::String fetchReply() const;

    OnlineConnector& owner;
};

/** Runs one online request at a time on its thread, showing "Connecting" in a status
    label and turning a spinner meanwhile, and hands the reply to its listener with the
    key the request was started with. A request that fails (no connection, a status
    other than 2xx, a reply of "error" or one too large) ends in the connection alert
    and the listener hears nothing. A request made while one runs waits for it; only
    the newest waiting request is kept. Message thread only, except the worker. */
class OnlineConnector : private juce::Timer
{
public:
    /** The label and spinner are the defaults for requests that bring none; none of the
        three is owned, and all outlive the connector. */
    OnlineConnector (juce::Label* defaultStatusLabel, Spinner* defaultSpinner, OnlineConnectorListener* listener);
    ~OnlineConnector() override;

    /** Starts the request; label and spinner may be null for the defaults. */
    void connect (const juce::URL& url, const juce::String& key, juce::Label* label, Spinner* spinner);

    bool isBusy() const;

    /** The alert for a request that failed: one button, shown without waiting. */
    static void showConnectionAlert();

    static constexpr int connectionTimeoutMs = 10000;
    static constexpr int maxRedirects = 5;
    static constexpr int maxReplyBytes = 4 * 1024 * 1024;

private:
    friend class OnlineConnectorBackgroundThread;

    struct Request
    {
        juce::URL url;
        juce::String key;
        juce::Label* label;
        Spinner* spinner;
    };

    void timerCallback() override;
    void publish (const juce::String& reply);

    juce::Label* defaultStatusLabel = nullptr;
    juce::Label* statusLabel = nullptr;
    Spinner* defaultSpinner = nullptr;
    Spinner* spinner = nullptr;
    juce::String requestKey, savedStatusText;
    juce::CriticalSection resultLock;
    juce::String result;                 // written by the worker, read after it ended
    juce::String connectingText;
    OnlineConnectorListener* listener = nullptr;
    std::optional<Request> waiting;
    std::unique_ptr<OnlineConnectorBackgroundThread> thread;

    JUCE_DECLARE_NON_COPYABLE (OnlineConnector)
};
