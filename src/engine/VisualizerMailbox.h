#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

class SynthOwner;

/** One report of the engine to the visualizer: plain numbers that the audio thread can
    copy into a queue without allocating. Which fields a kind uses is noted beside it. */
struct VisualizerReport
{
    enum Kind : juce::uint8
    {
        envelopeNoteOn,     // envelope, voice, a = velocity
        envelopeTrack,      // envelope, voice, stage, finished, a = progress, b = 1 - level
        levelAtRelease,     // voice, a = level the amp envelope's release now starts from
        voiceStolen,        // voice
        filterCutoff,       // voice, a = rest cutoff, b = modulated cutoff
        filterResonance,    // voice, a = resonance
        lfoPhase,           // voice, a = phase, b = output, c = beat position
        lfoAmount,          // a = amount
        noteStarted,        // note
        lfoNoteOn,
        voiceRemoved,       // voice
        barPosition         // a = bar position in beats
    };

    Kind kind = lfoNoteOn;
    juce::uint8 envelope = 0, voice = 0, stage = 0, note = 0;
    bool finished = false;
    float a = 0.0f, b = 0.0f, c = 0.0f;
};

/** Where the engine leaves its reports for one visualizer. The audio thread posts into a
    lock-free queue (one producer, one consumer); the visualizer's message thread takes
    them out. Nothing here allocates after construction or takes a lock.

    The visualizer owns its mailbox. The engine that feeds it registers itself as the
    feeder, so that whichever of the two goes first can disconnect the other. */
class VisualizerMailbox
{
public:
    static constexpr int capacity = 16384;

    VisualizerMailbox();

    //==============================================================================
    // Audio thread (one thread at a time).

    /** Queues a report; a full queue drops it and remembers that it did. */
    void post (const VisualizerReport& report) noexcept;

    //==============================================================================
    // Message thread.

    /** Hands every queued report, oldest first, to f. */
    template <typename Function>
    void takeAll (Function&& f)
    {
        const auto scope = fifo.read (fifo.getNumReady());

        for (int i = scope.startIndex1; i < scope.startIndex1 + scope.blockSize1; ++i)
            f (reports[(size_t) i]);

        for (int i = scope.startIndex2; i < scope.startIndex2 + scope.blockSize2; ++i)
            f (reports[(size_t) i]);
    }

    int getNumReady() const noexcept                { return fifo.getNumReady(); }

    /** True once after reports were dropped. */
    bool takeOverflow() noexcept                    { return overflowed.exchange (false); }

    /** Whether the visualizer sits in a parent component; the engine reports only then. */
    void setAttached (bool isAttached) noexcept     { attached.store (isAttached); }
    bool isAttached() const noexcept                { return attached.load (std::memory_order_relaxed); }

    /** The phrase player started or stopped (the last change since the visualizer looked). */
    void postPlaybackChange (bool playing) noexcept { playbackChange.store (playing ? 1 : 0); }
    /** 1 started, 0 stopped, -1 no change. */
    int takePlaybackChange() noexcept               { return playbackChange.exchange (-1); }

    /** The engine that posts here, or null. */
    void setFeeder (SynthOwner* owner) noexcept     { feeder = owner; }
    SynthOwner* getFeeder() const noexcept          { return feeder; }

private:
    juce::AbstractFifo fifo { capacity };
    std::unique_ptr<VisualizerReport[]> reports;
    std::atomic<bool> overflowed { false }, attached { false };
    std::atomic<int> playbackChange { -1 };
    SynthOwner* feeder = nullptr;

    JUCE_DECLARE_NON_COPYABLE (VisualizerMailbox)
};

/** What the engine knows of a visualizer: the mailbox it reports into. The panel's
    Visualizer is one; the engine never sees a widget. */
class VisualizerEndpoint
{
public:
    virtual ~VisualizerEndpoint() = default;
    virtual VisualizerMailbox& getMailbox() noexcept = 0;
};
