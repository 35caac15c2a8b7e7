#include "platform/WorkerStop.h"

void WorkerStop::stopAndWait (juce::Thread& worker, int boundMs)
{
    worker.signalThreadShouldExit();
    worker.notify();

    if (worker.waitForThreadToExit (boundMs))
        return;

    juce::Logger::writeToLog ("\"" + worker.getThreadName() + "\" is still running " + juce::String (boundMs)
                              + " ms after it was asked to stop; waiting for it");
    worker.waitForThreadToExit (-1);
}
