#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>

/** Short MIDI messages (up to three bytes) with a time, passed from one thread to
    another without a lock. One thread pushes, one thread pops; longer messages (system
    exclusive) are not carried, and a full queue drops new messages. */
class MidiMessageFifo
{
public:
    static constexpr int capacity = 1024;

    struct Entry
    {
        double time = 0.0;
        juce::uint8 bytes[3] {};
        int size = 0;
    };

    /** Returns false when the message was dropped. */
    bool push (const juce::uint8* data, int size, double time) noexcept;
    bool push (const juce::MidiMessage& m, double time) noexcept   { return push (m.getRawData(), m.getRawDataSize(), time); }

    /** Hands every queued entry, oldest first, to f. */
    template <typename Function>
    void popAll (Function&& f)
    {
        const auto scope = fifo.read (fifo.getNumReady());

        for (int i = scope.startIndex1; i < scope.startIndex1 + scope.blockSize1; ++i)
            f (entries[(size_t) i]);

        for (int i = scope.startIndex2; i < scope.startIndex2 + scope.blockSize2; ++i)
            f (entries[(size_t) i]);
    }

    int getNumReady() const noexcept        { return fifo.getNumReady(); }

private:
    juce::AbstractFifo fifo { capacity };
    std::array<Entry, capacity> entries;
};

/** The audio source's MIDI collector: MIDI input devices deliver to it (the device
    manager calls one input callback at a time) and the audio block takes each block's
    messages, placed by arrival time the way juce::MidiMessageCollector places them,
    without the lock that class takes on the audio thread. */
class MidiInputCollector : public juce::MidiInputCallback
{
public:
    /** Drops what is queued and restarts the clock (not while a block renders). */
    void reset (double sampleRate);

    /** A message stamped in seconds on the juce::Time::getMillisecondCounterHiRes clock. */
    void addMessageToQueue (const juce::MidiMessage& message) noexcept;

    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message) override { addMessageToQueue (message); }

    /** Moves the messages that arrived since the last block into dest (audio thread). */
    void removeNextBlockOfMessages (juce::MidiBuffer& dest, int numSamples);

private:
    MidiMessageFifo queue;
    std::atomic<double> sampleRate { 48000.0 };
    double lastCallbackMs = 0.0;
};
