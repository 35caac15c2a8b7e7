#pragma once

#include "engine/ParamChange.h"
#include "engine/SynthEffects.h"
#include "engine/SynthLFO.h"
#include "engine/SynthVoice.h"
#include "engine/Wavetables.h"
#include "engine/WheelInput.h"
#include "patch/SynthParams.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class SynthOwner;
class VisualizerEndpoint;

/** The synthesiser: voice allocation in mono, legato and poly modes with the held-key
    list, the duplicate-note filter, sustain pedal and wheels; the parameter-change table
    and its dispatch; the shared mono LFO and the effects; and the rendering of a block in
    chunks of at most 64 samples between MIDI events.

    Threads. Everything that changes DSP state runs on the audio thread, inside
    renderBlock. Other threads only queue: parameter values and their pending counts are
    atomics, and the requests (fast release, on-screen wheels, controller values, clearing
    the effect tails, ...) are atomic flags and values served at the start of the next
    block. The audio thread takes no lock and allocates nothing: voices added by a voice
    count change are rebuilt in spare slots made when the synthesiser was built. */
class MySynth : public juce::Synthesiser,
                public WheelInput
{
public:
    static constexpr int maxVoices = 6;
    static constexpr int maxChunk = SynthVoice::maxChunk;
    static constexpr int levelWindow = 1470;
    static constexpr int maxHeldNotes = 256;
    static constexpr double duplicateWindowMs = 100.0;

    MySynth (SynthOwner& owner, const OscillatorWavetables& oscillatorTables);
    ~MySynth() override;

    //==============================================================================
    // Voices. The loader adds the first four before the engine is shared.

    /** Appends a new voice with this index (in a spare slot; no allocation). Null when
        all six slots are in use. */
    SynthVoice* addSynthVoice (int index) noexcept;

    int getNumSynthVoices() const noexcept                  { return numVoices; }

    /** The framework's lock; the audio block never takes it (nothing shares its state). */
    const juce::CriticalSection& getLock() const noexcept   { return lock; }
    SynthVoice* getSynthVoice (int position) const noexcept;

    //==============================================================================
    // Note handling (audio thread).
    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void allNotesOff (int midiChannel, bool allowTailOff) override;
    void handlePitchWheel (int midiChannel, int wheelValue) override;
    void handleController (int midiChannel, int controllerNumber, int controllerValue) override;
    void handleSustainPedal (int midiChannel, bool isDown) override;
    void handleMidiEvent (const juce::MidiMessage&) override;

    /** Not on the audio thread: prepares voices, effects and the mono LFO for a rate. */
    void setCurrentPlaybackSampleRate (double sampleRate) override;

    void releaseVoice (SynthVoice& voice, bool allowTailOff);
    void startVoiceWithMode (SynthVoice* voice, juce::SynthesiserSound* sound, int midiChannel, int note, float velocity);
    void handleControllerValue (int controller, int value);
    void applyModWheelToLfo (bool ramp, double wheelPosition);

    //==============================================================================
    // Parameters (message thread: convert and queue; the next block applies them).

    /** One control value (the panel's units), converted to engine units and queued. */
    void setParameter (int index, float controlValue);

    /** A whole patch; the voice mode and the voice count are queued last. */
    void setAllParameters (const PatchValues& patch);

    /** Queues every stored value again except the voice-mode switches (device reset). */
    void markAllParametersChanged();

    /** Applies what is queued (audio thread, at the start of every sub-block). */
    void applyParameterChanges();

    //==============================================================================
    // Requests from the message thread, served at the start of the next block.

    /** Every voice fades out in 700 samples. */
    void releaseAllVoicesFast() noexcept            { fastReleaseRequested.store (true); }

    /** The on-screen pitch wheel: every voice bends (0 to 16383, centre 8192). */
    void postPitchWheel (int value) noexcept override { pendingPitchWheel.store (juce::jlimit (0, 16383, value)); }

    /** A controller value from the screen (the on-screen mod wheel is controller 1): as
        handleControllerValue, and for controller 1 every voice's controllerMoved too.
        Only the latest value of each controller is kept. */
    void postControllerValue (int controller, int value) noexcept override;

    /** Cuts the echo and reverb tails. */
    void clearEffectTails() noexcept                { effectTailsClearRequested.store (true); }

    /** The next note does not glide from a note played before (playback start and stop). */
    void forgetPreviousNotes() noexcept             { forgetPreviousNotesRequested.store (true); }

    /** The shared mono LFO starts its cycle again (playback start). */
    void restartMonoLfo() noexcept                  { monoLfoRestartRequested.store (true); }

    /** While false no note starts; the challenge closes the gate while it switches
        patches, so no voice sounds while the values change. */
    void setEnvelopesEnabled (bool enabled) noexcept { envelopesEnabled.store (enabled); }
    bool areEnvelopesEnabled() const noexcept       { return envelopesEnabled.load(); }

    /** Voices that were sounding at the end of the last rendered block (any thread). */
    int getSoundingVoiceCount() const noexcept      { return soundingVoices.load (std::memory_order_relaxed); }

    /** While false every MIDI message is ignored (a demonstration plays). */
    void setMidiEnabled (bool enabled) noexcept     { midiEnabled.store (enabled); }
    bool isMidiEnabled() const noexcept             { return midiEnabled.load(); }

    void setVisualizer (VisualizerEndpoint* v) noexcept     { visualizer.store (v); }
    VisualizerEndpoint* getVisualizer() const noexcept      { return visualizer.load(); }

    //==============================================================================
    // The block (audio thread).

    /** Serves the other threads' requests; the audio source calls it first in a block. */
    void serveRequests() noexcept;

    /** Renders numSamples into channels 0 and 1 of out (from startSample), handling each
        MIDI event at its sample; events at negative positions are dropped. */
    void renderBlock (juce::AudioBuffer<float>& out, int startSample, int numSamples, const juce::MidiBuffer& midi);

    /** The beat clock of a playing phrase (bar position 0 to 4 at the start of the block,
        samples per beat), set by the audio block before rendering. */
    void setBeatClock (float barPosition, float samplesPerBeat) noexcept;
    float getBarPosition() const noexcept           { return barPosition; }

    /** The shared and every voice's LFO realign to the beat at this sample of the block. */
    void requestLfoRestarts (int offsetInBlock) noexcept;

    /** Restarts the shared and every voice's LFO now (the metronome's re-phase). */
    void retriggerAllLfos() noexcept;

    //==============================================================================
    // State, for the audio block, the metronome and tests.
    int getVoiceMode() const noexcept               { return voiceMode; }
    int getHeldKeyCount() const noexcept            { return heldKeyCount; }
    int getNumHeldNotes() const noexcept            { return numHeldNotes; }
    int getHeldNote (int i) const noexcept          { return heldNotes[(size_t) juce::jlimit (0, maxHeldNotes - 1, i)]; }
    bool isSustainPedalDown (int channel) const noexcept { return sustainPedals[channel]; }
    bool isLfoSyncOn() const noexcept               { return lfoSyncOn; }
    bool isLfoRetriggerOn() const noexcept          { return lfoRetriggerOn; }
    bool isMonoLfoActive() const noexcept           { return monoLfoActive; }
    int getLfoPanMode() const noexcept              { return lfoPanMode; }
    float getMainVolume() const noexcept            { return mainVolume.current; }
    float getPanGain (int channel) const noexcept   { return panGains[channel & 1]; }
    bool isAnyVoicePlaying() const noexcept;
    int countPlayingVoices() const noexcept;
    double getSampleRate() const noexcept           { return sampleRate; }
    const ParamChange& getParameterRecord (int index) const noexcept { return records[(size_t) juce::jlimit (0, SynthParams::numParams - 1, index)]; }
    int getPendingCount (int index) const noexcept  { return pending[(size_t) juce::jlimit (0, SynthParams::numParams - 1, index)].count.load(); }
    float getQueuedTarget (int index) const noexcept { return pending[(size_t) juce::jlimit (0, SynthParams::numParams - 1, index)].target.load(); }
    bool wereParametersApplied() const noexcept     { return parametersApplied; }

    SynthLFO& getMonoLfo() noexcept                 { return monoLfo; }
    const float* getMonoLfoBuffer() const noexcept  { return monoLfoBuffer; }
    const LfoWavetables& getLfoTables() const noexcept { return lfoTables; }
    StereoDelay& getDelay() noexcept                { return delay; }
    StereoChorus& getChorus() noexcept              { return chorus; }
    Phaser& getPhaser() noexcept                    { return phaser; }
    SynthReverb& getReverb() noexcept               { return reverb; }
    bool isEffectOn (int parameterIndex) const noexcept;

    /** Whether the duplicate-note filter drops a note repeated on another channel within
        duplicateWindowMs. A lesson turns it off while its demonstration tab shows. */
    std::atomic<bool> repeatedNoteFilterOn { true };

    /** The wall clock in milliseconds for the duplicate-note filter (tests set their own). */
    void setClock (std::function<double()> millisecondClock) { clock = std::move (millisecondClock); }

    /** What the last rendered block did, for checking sample accuracy: its steps (0 for a
        parameter pass, -1 for a MIDI event handled, otherwise a chunk's length) and the
        events handled with their positions. */
    struct BlockTrace
    {
        static constexpr int capacity = 256;

        struct Event
        {
            int position;
            juce::uint8 bytes[3];
        };

        std::array<int, capacity> steps {};
        std::array<Event, capacity> events {};
        int count = 0, numEvents = 0;

        void add (int step) noexcept   { if (count < capacity) steps[(size_t) count++] = step; }

        void addEvent (int position, const juce::uint8* data, int size) noexcept
        {
            add (-1);

            if (numEvents < capacity)
            {
                auto& e = events[(size_t) numEvents++];
                e.position = position;
                std::fill (std::begin (e.bytes), std::end (e.bytes), (juce::uint8) 0);
                std::copy (data, data + juce::jmin (size, 3), e.bytes);
            }
        }
    };

    const BlockTrace& getLastBlockTrace() const noexcept { return trace; }

private:
    struct PendingValue
    {
        std::atomic<float> target { 0.0f };
        std::atomic<int> count { 0 };
    };

    SynthVoice* voiceAt (int position) const noexcept      { return voices[(size_t) position]; }
    void queue (int index, float engineValue) noexcept;
    void removeHeldNote (int note, bool onlyLast) noexcept;
    void appendHeldNote (int note) noexcept;
    bool passesDuplicateFilter (const juce::MidiMessage&, bool isNoteOn) noexcept;
    void setVoiceCount (int count) noexcept;
    void removeVoiceAt (int position) noexcept;
    void applySynthRule (const ParamChange& change, bool ramp);
    void checkLfoMode() noexcept;
    void clearMonoLfoModWheelTarget() noexcept;
    void centrePan() noexcept;
    void renderSubBlock (juce::AudioBuffer<float>& out, int start, int length);
    void renderChunk (juce::AudioBuffer<float>& out, int start, int n);
    void advanceBar (int n) noexcept;
    void runEffects (int n) noexcept;
    void writeOutput (juce::AudioBuffer<float>& out, int start, int n) noexcept;

    SynthOwner& owner;
    const OscillatorWavetables& oscillatorTables;
    const LfoWavetables lfoTables;
    const float* const sineTable;
    juce::SynthesiserSound::Ptr sound;

    // Voice slots: all six are built with the synthesiser; `voices` lists those in use,
    // in the order the framework's voice array would hold them.
    std::array<std::unique_ptr<SynthVoice>, maxVoices> slots;
    std::array<bool, maxVoices> slotInUse {};
    std::array<SynthVoice*, maxVoices> voices {};
    int numVoices = 0;

    // Note handling.
    bool stealVoices = true;
    int voiceMode = VoiceMode::mono, heldKeyCount = 0, previousHeldKeyCount = 0;
    std::array<int, maxHeldNotes> heldNotes {};
    int numHeldNotes = 0;
    int lastChannel = 0, lastReleasedKey = 0, noteOnCounter = 0;
    float lastVelocity = 0.0f;
    struct NoteStamp { int channel = 0, note = -1; double timeMs = 0.0; };
    NoteStamp lastNoteOn, lastNoteOff;
    std::function<double()> clock;
    juce::BigInteger sustainPedals;
    int modWheelValue = 0;
    float modWheelAmount = 0.0f, modWheelDepth = 0.0f;
    int modWheelDest = 0;
    double sampleRate = 0.0;

    // Parameters.
    std::array<PendingValue, SynthParams::numParams> pending;
    std::array<ParamChange, SynthParams::numParams> records;
    std::atomic<float> queuedLfoCyclesPerBeat { 1.0f };
    bool parametersApplied = true;

    // Shared parts.
    float monoLfoBuffer[maxChunk] {};
    SynthLFO monoLfo;
    int lfoMode = LfoMode::mono, lfoDestination = 0;
    bool monoLfoActive = false, lfoRetriggerOn = false, lfoSyncOn = false;
    int lfoPanMode = 2;
    float panValue = 0.0f, panGains[2] { 0.70710677f, 0.70710677f };
    ParamChange mainVolume;

    bool distortionOn = false, phaserOn = false, chorusOn = false, delayOn = false, reverbOn = false;
    float distortionAmount = 0.0f;
    Phaser phaser;
    StereoChorus chorus;
    StereoDelay delay;
    SynthReverb reverb;
    juce::Reverb::Parameters reverbParameters;

    // Rendering.
    float mixLeft[maxChunk] {}, mixRight[maxChunk] {};
    float barPosition = 0.0f, samplesPerBeat = 0.0f;
    float levelPeaks[2] {};
    int levelIndex = 0;
    BlockTrace trace;

    // Requests from other threads.
    std::atomic<bool> midiEnabled { true }, envelopesEnabled { true };
    std::atomic<int> soundingVoices { 0 };
    std::atomic<bool> fastReleaseRequested { false }, effectTailsClearRequested { false };
    std::atomic<bool> forgetPreviousNotesRequested { false }, monoLfoRestartRequested { false };
    std::atomic<int> pendingPitchWheel { -1 };
    std::array<std::atomic<int>, 128> pendingControllers;
    std::atomic<bool> anyControllerPending { false };
    std::atomic<VisualizerEndpoint*> visualizer { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MySynth)
};
