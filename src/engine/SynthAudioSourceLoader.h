#pragma once

#include <juce_core/juce_core.h>

class SynthAudioSourceHost;

/** Builds the engine on its own thread while the screen waits, then stores it in the
    host and raises the host's `loaded` flag. Destroying the loader asks the thread to
    stop and waits for it: the build gives up between its steps, and once the stop is asked
    for the host gets no engine at all (one already built is freed by the thread), so a
    host that goes away is never handed one and no thread is killed. */
class SynthAudioSourceLoader : public juce::Thread
{
public:
    explicit SynthAudioSourceLoader (SynthAudioSourceHost& host);
    ~SynthAudioSourceLoader() override;

    void run() override;

private:
    SynthAudioSourceHost& host;
    juce::CriticalSection handOverLock;   // a stop request and the hand-over never interleave

    JUCE_DECLARE_NON_COPYABLE (SynthAudioSourceLoader)
};
