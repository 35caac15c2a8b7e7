#pragma once

#include <juce_core/juce_core.h>

/** When each step of a start-up happened, in milliseconds since the process was
    launched (as the kernel recorded its start, so the time the loader and the
    libraries' own start-up took is counted too). Steps are marked from the start
    until the first screen shows; the start-up log then keeps them as one block.
    Message thread only. */
namespace StartupTimeline
{
    /** Milliseconds since this process was started; since this module was first
        used when the system does not tell the process's start. */
    double millisecondsSinceLaunch();

    /** Records a step at the current time, unless the timeline has been finished. */
    void mark (const juce::String& step);

    bool isRecording();

    /** Ends the recording and answers the block for the log: a heading, then one line
        per step with the time since launch and the time since the step before. Empty
        once finished. */
    juce::StringArray finish();

    /** Forgets every step and records again (for a controller built anew in tests). */
    void restart();

    /** The block for a list of steps, as `finish` writes it. */
    juce::StringArray format (const juce::Array<std::pair<double, juce::String>>& steps);
}
