#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Spinner;

/** Hears the answers of online requests, each by the key it was started with. */
class OnlineConnectorListener
{
public:
    virtual ~OnlineConnectorListener() = default;

    virtual void onlineConnectionCompleted (juce::String key, juce::String result) = 0;
    virtual void setStatusText (const juce::String& text, bool flag, bool temporary) = 0;
};

/** Runs one online request at a time, showing the wait in a status label and spinner,
    and hands the reply to its listener. No web service is configured yet, so nothing is
    sent: a request is dropped, the label and spinner stay as they are and the listener
    hears nothing, as after a request that failed. */
class OnlineConnector
{
public:
    /** The label and spinner are the defaults for requests that bring none; none of the
        three is owned, and all outlive the connector. */
    OnlineConnector (juce::Label* defaultStatusLabel, Spinner* defaultSpinner, OnlineConnectorListener* listener);

    /** Starts the request; label and spinner may be null for the defaults. */
    void connect (const juce::URL& url, const juce::String& key, juce::Label* label, Spinner* spinner);

private:
    juce::Label* defaultStatusLabel = nullptr;
    Spinner* defaultSpinner = nullptr;
    OnlineConnectorListener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE (OnlineConnector)
};
