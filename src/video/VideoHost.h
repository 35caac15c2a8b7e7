#pragma once

#include <juce_core/juce_core.h>

/** What the video player needs of the application around it. The controller implements
    it; tests pass a recorder. Message thread only. */
class VideoHost
{
public:
    virtual ~VideoHost() = default;

    /** Writes the header's status line; the text also becomes the lasting status. */
    virtual void setStatusText (const juce::String& text) = 0;

    /** The name of the audio output device the application plays through; empty when none. */
    virtual juce::String getAudioOutputDeviceName() = 0;

    /** Whether the learner allows usage information to be collected. */
    virtual bool isUsageAnalyticsAllowed() = 0;

    /** Records one analytics event; parameters keep their order. Only called while allowed. */
    virtual void recordAnalyticsEvent (const juce::String& name, const juce::StringPairArray& parameters) = 0;

    /** Opens a web page in the default browser (summary links). */
    virtual void openWebPage (const juce::URL& address) = 0;

    /** Stops the header's busy spinner (a help-video window that closes). */
    virtual void stopSpinner() {}
};
