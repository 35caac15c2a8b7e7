#pragma once

#include "engine/Metronome.h"
#include "engine/MidiHandOver.h"
#include "engine/MidiPhrase.h"
#include "engine/MySynth.h"
#include "engine/SynthOwner.h"
#include "engine/VisualizerMailbox.h"
#include "engine/Wavetables.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

class SynthAudioSourceHost;

/** The synthesizer as the audio device sees it: renders the synthesiser, the MIDI-file
    player and the metronome, gathers MIDI from the input devices, the on-screen keyboard
    and the phrase, and answers the engine interface (SynthOwner) for the panel and the
    patch manager.

    Threads. getNextAudioBlock runs on the audio thread and takes no lock. The message
    thread only writes atomic flags and values (and hands a new phrase over through an
    atomic pointer); what the block reports back (end of phrase, notes for the on-screen
    keyboard) is picked up by a message-thread timer, and what it reports to the
    visualizer goes into the visualizer's lock-free mailbox.

    Offline use (no device, no host): create a source at a rate, setSynthEnabled (true),
    setAllParameters / setParameter, feed notes with addMidi or the synthesiser's MIDI,
    and call getNextAudioBlock on a buffer of your own. */
class SynthAudioSource : public juce::AudioSource,
                         public SynthOwner,
                         private juce::MidiKeyboardState::Listener,
                         private juce::Timer
{
public:
    static constexpr double fallbackSampleRate = 48000.0;
    static constexpr double defaultTempo = 120.0;
    static constexpr int numVoicesAtStart = 4;

    /** Builds the whole engine: the source, the oscillator wavetables, the synthesiser with
        four voices and its sound, the metronome with its voice and click. A rate of 0 (no
        device) or less builds for 48000 Hz. shouldStop is asked between the steps; when it
        answers true the parts built so far are freed and null is returned. */
    static std::unique_ptr<SynthAudioSource> create (double sampleRate,
                                                     SynthAudioSourceHost* host = nullptr,
                                                     const juce::File& clickFile = defaultClickFile(),
                                                     const std::function<bool()>& shouldStop = {});

    /** "<shared data folder>/Audio/Woodblock.wav". */
    static juce::File defaultClickFile();

    ~SynthAudioSource() override;

    //==============================================================================
    // juce::AudioSource
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override {}
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    //==============================================================================
    // The phrase player and its switches (message thread).

    /** Starts or stops the player; tells the play button 3 or 2 when asked. Ignored while
        the source is not playable. */
    void togglePlayback (bool notifyPlayButton);

    /** Makes a file's phrase the one to play and takes its tempo when it has one. A phrase
        from a file without tracks changes nothing. */
    void setPhrase (const MidiPhrase& phrase);

    /** Beats per minute; zero, negative or non-finite keep 120, and it stays within 1 to 1000. */
    void setTempo (double beatsPerMinute) noexcept;

    /** Recomputes the loop length and samples per beat from the phrase, tempo and rate. */
    void updateLoopLength() noexcept;

    void setLoopEnabled (bool on) noexcept          { loopEnabled.store (on); }
    bool isLoopEnabled() const noexcept             { return loopEnabled.load(); }
    void setPlayable (bool on) noexcept             { playable.store (on); }
    bool isPlayable() const noexcept                { return playable.load(); }

    /** Set once the panel exists; until then blocks render no synthesizer sound. */
    void setSynthEnabled (bool on);
    bool isSynthEnabled() const noexcept            { return synthEnabled.load(); }

    /** The next block sends all-notes-off on every channel; a running phrase restarts. */
    void requestAllNotesOff() noexcept              { allNotesOffRequested.store (true); }

    /** Queues MIDI for the next block (offline use and tests), at its sample in the block. */
    void addMidi (const juce::MidiMessage& message, int sampleInNextBlock = 0);

    /** Counts block starts and ends: odd while a block renders (any thread). */
    juce::uint32 getBlockCount() const noexcept     { return blockCount.load(); }

    int getLoopLength() const noexcept              { return loopLength.load(); }
    int getSamplesPerBeat() const noexcept          { return samplesPerBeat.load(); }
    double getSampleRate() const noexcept           { return sampleRate.load(); }
    float getLfoCyclesPerBeat() const noexcept      { return lfoCyclesPerBeat.load(); }

    /** The player's clock (the audio thread's; for tests between blocks). */
    juce::int64 getPlayPosition() const noexcept    { return playPosition; }

    MySynth& getSynth() noexcept                    { return *synth; }
    Metronome& getMetronome() noexcept              { return metronome; }
    MidiInputCollector& getMidiCollector() noexcept { return midiCollector; }
    const OscillatorWavetables& getWavetables() const noexcept { return *wavetables; }

    //==============================================================================
    // SynthOwner (message thread, except applyParameterChanges, which is the audio block's)
    void setParameter (int index, float value) override;
    void applyParameterChanges() override;
    double getTempo() override                      { return tempo.load(); }
    void setWheelValue (const juce::String& name, int value) override;
    void handleMidiController (int controller, int value) override;
    void releaseAllVoicesFast() override;
    void restartAudioDevice() override;
    void setAllParameters (const float* values) override;
    void setLfoCyclesPerBeat (float cycles) override    { lfoCyclesPerBeat.store (cycles); }
    void setKeyboardVelocityColours (bool on) override;
    void setOutputLevels (float leftDecibels, float rightDecibels) override;
    void setVisualizer (VisualizerEndpoint* visualizer) override;
    bool isPlaying() override                       { return playing.load(); }

    //==============================================================================
    // SynthOwner: the engine's reports to the visualizer. From the audio thread they go
    // into the visualizer's mailbox (no lock, no allocation), and only while a visualizer
    // is set that sits in a parent component; its message thread takes them from there.
    void visualizerEnvelopeNoteOn (int envelopeIndex, int voice, float velocity) override;
    void visualizerTrackEnvelope (int envelopeIndex, int voice, int stage, float progress,
                                  float levelInverse, bool finished) override;
    void visualizerSetLevelAtRelease (int voice, float level) override;
    void visualizerVoiceStolen (int voice) override;
    void visualizerFilterCutoff (int voice, float restCutoff, float currentCutoff) override;
    void visualizerFilterResonance (int voice, float resonance) override;
    void visualizerLfoPhase (int voice, float phase, float value, float beatPosition) override;
    void visualizerLfoAmount (float amount) override;
    void visualizerNoteStarted (int note) override;
    void visualizerLfoNoteOn() override;
    void visualizerVoiceRemoved (int voice) override;
    void visualizerPlaybackChanged (bool playing) override;
    void visualizerBarPosition (float barPosition) override;

private:
    SynthAudioSource (double sampleRate, SynthAudioSourceHost* host);

    struct PlayerSequence
    {
        std::vector<MidiPhrase::Event> events;
    };

    void adoptNewSequence() noexcept;
    void resetPositions() noexcept;
    void addAllNotesOff() noexcept;
    void runClickClock (int numSamples) noexcept;
    void playPhrase (int numSamples) noexcept;
    void alignBeat (int numSamples) noexcept;
    void addKeyboardNotes (int numSamples) noexcept;
    void showNotesOnKeyboard() noexcept;
    void startReportTimer();
    void postToVisualizer (const VisualizerReport& report) noexcept;
    void waitForBlockToEnd() const noexcept;

    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void timerCallback() override;

    SynthAudioSourceHost* const host;
    juce::MidiKeyboardState* const keyboardState;
    std::atomic<double> sampleRate;   // set by prepareToPlay, which may run on the device's thread

    MidiInputCollector midiCollector;
    MidiMessageFifo keyboardNotes, notesToShow, queuedMidi;
    std::atomic<bool> showingEngineNotes { false };

    Metronome metronome;
    std::unique_ptr<OscillatorWavetables> wavetables;
    std::unique_ptr<MySynth> synth;

    // Switches (message thread writes, audio thread reads).
    std::atomic<bool> loopEnabled { false }, playing { false }, stopPending { false };
    std::atomic<bool> allNotesOffRequested { false }, playable { true }, synthEnabled { false };
    std::atomic<bool> controllerResetPending { false }, beatSyncPending { false };
    std::atomic<bool> positionResetRequested { false };
    std::atomic<double> tempo { defaultTempo };
    std::atomic<float> lfoCyclesPerBeat { 1.0f };
    std::atomic<int> loopLength { 0 }, samplesPerBeat { 1 };
    std::atomic<int> phraseEndsToReport { 0 };

    // The phrase: built on the message thread, adopted by the audio thread at the start
    // of a block, handed back for deletion.
    std::atomic<PlayerSequence*> incomingSequence { nullptr }, retiredSequence { nullptr };
    PlayerSequence* sequence = nullptr;
    std::atomic<double> phraseEndSeconds { 0.0 };

    // The player's clock (audio thread).
    juce::int64 playPosition = 0, nextClick = 0, clickClock = 0;
    int nextEventIndex = 0;

    juce::MidiBuffer synthMidi, clickMidi;

    // The visualizer's mailbox (set on the message thread) and the audio thread's copy of
    // it for the block being rendered. The block count is odd while a block renders, so
    // that a new mailbox is only taken into use, and an old one only let go, between blocks.
    std::atomic<VisualizerMailbox*> visualizerMailbox { nullptr }, blockMailbox { nullptr };
    std::atomic<juce::uint32> blockCount { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthAudioSource)
};
