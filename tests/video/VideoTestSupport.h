#pragma once

#include "video/MyVideoComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Records what the player asks of the application. */
struct RecordingVideoHost : VideoHost
{
    void setStatusText (const juce::String& text) override       { statuses.add (text); }
    juce::String getAudioOutputDeviceName() override              { return deviceName; }
    bool isUsageAnalyticsAllowed() override                       { return analyticsAllowed; }
    void openWebPage (const juce::URL& address) override         { opened.add (address.toString (false)); }

    void recordAnalyticsEvent (const juce::String& name, const juce::StringPairArray& parameters) override
    {
        events.add (name);
        lastParameters = parameters;
    }

    juce::StringArray statuses, events, opened;
    juce::StringPairArray lastParameters;
    juce::String deviceName;
    bool analyticsAllowed = true;
};

/** Runs the message loop until the condition holds or the time is up. */
inline bool runUntil (const std::function<bool()>& condition, int timeoutMs)
{
    auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

inline void drainMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
