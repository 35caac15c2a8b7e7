#pragma once

#include <juce_core/juce_core.h>

/** Ends a worker thread the one safe way: by asking. A thread killed by force dies
    wherever it stands, with locks held and objects half freed, and the program with it.

    Every worker of ours checks its stop request at least once per `boundMs` (a transfer
    every poll interval, a file step between files). The owner signals, wakes the thread
    and waits; should a worker overrun its bound, the wait goes on and the log says so. */
namespace WorkerStop
{
    void stopAndWait (juce::Thread& worker, int boundMs);
}
