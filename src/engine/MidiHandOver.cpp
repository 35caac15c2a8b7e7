#include "engine/MidiHandOver.h"

#include <cmath>

bool MidiMessageFifo::push (const juce::uint8* data, int size, double time) noexcept
{
    if (size <= 0 || size > 3)
        return false;

    const auto scope = fifo.write (1);

    if (scope.blockSize1 + scope.blockSize2 == 0)
        return false;

    auto& entry = entries[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    entry.time = time;
    entry.size = size;
    std::copy (data, data + size, entry.bytes);
    return true;
}

//==============================================================================
void MidiInputCollector::reset (double newRate)
{
    sampleRate.store (newRate > 0.0 ? newRate : 48000.0);
    queue.popAll ([] (const MidiMessageFifo::Entry&) {});
    lastCallbackMs = juce::Time::getMillisecondCounterHiRes();
}

void MidiInputCollector::addMessageToQueue (const juce::MidiMessage& message) noexcept
{
    queue.push (message, message.getTimeStamp());
}

void MidiInputCollector::removeNextBlockOfMessages (juce::MidiBuffer& dest, int numSamples)
{
    if (numSamples <= 0)
        return;

    const auto nowMs = juce::Time::getMillisecondCounterHiRes();
    const auto elapsedMs = nowMs - lastCallbackMs;
    const auto previousMs = lastCallbackMs;
    lastCallbackMs = nowMs;

    if (queue.getNumReady() == 0)
        return;

    const auto rate = sampleRate.load();
    auto sourceSamples = juce::jmax (1, juce::roundToInt (elapsedMs * 0.001 * rate));
    int startSample = 0;
    int scale = 1 << 10;

    // Messages spread over more time than the block are squeezed in; fewer go to its end.
    if (sourceSamples > numSamples)
    {
        const auto longest = numSamples << 5;

        if (sourceSamples > longest)
        {
            startSample = sourceSamples - longest;
            sourceSamples = longest;
        }

        scale = (numSamples << 10) / sourceSamples;
    }
    else
    {
        startSample = sourceSamples - numSamples;   // negative: shifts the messages later
    }

    queue.popAll ([&] (const MidiMessageFifo::Entry& e)
    {
        // A message stamped far from now (or not at all) lands at the block's edge.
        const auto offset = (e.time - 0.001 * previousMs) * rate;
        const auto arrival = std::isfinite (offset) ? (int) juce::jlimit (-1.0e6, 1.0e6, offset) : 0;

        if (arrival < startSample && startSample > 0)
            return;   // older than the window that fits the block

        const auto position = ((arrival - startSample) * scale) >> 10;
        dest.addEvent (e.bytes, e.size, juce::jlimit (0, numSamples - 1, position));
    });
}
