#pragma once

#include "engine/EngineRandom.h"
#include "engine/ParamChange.h"
#include "engine/SynthEnvelope.h"
#include "engine/SynthFilter.h"
#include "engine/SynthLFO.h"
#include "engine/SynthOscillator.h"
#include "engine/SynthSound.h"
#include "engine/Wavetables.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>

class SynthOwner;

/** One voice: up to four unison slots of oscillator 1, oscillator 2 and the sub, noise,
    two filters, amp, filter and modulation envelopes, its own LFO, and the routing of
    mod wheel, velocity, key tracking, modulation envelope and LFO.

    It keeps its own note state; of the framework's voice it uses only the sample rate.
    The synthesiser starts and stops notes through noteOn / noteOff / startQuickRelease,
    hands parameter changes to parameterChanged, and renders it chunk by chunk (at most
    64 samples) with renderChunk. Everything here runs on the audio thread and neither
    allocates nor locks. */
class SynthVoice : public juce::SynthesiserVoice
{
public:
    static constexpr int maxChunk = 64;
    static constexpr int numSlots = 4;
    static constexpr float silenceThreshold = 0.0001f;

    /** monoLfoBuffer and monoLfo are the synthesiser's shared mono LFO and the 64 values
        it renders per chunk; the owner (may be null) receives visualizer reports. */
    SynthVoice (double sampleRate, int voiceIndex,
                const LfoWavetables& lfoTables, const OscillatorWavetables& oscillatorTables,
                const float* monoLfoBuffer, SynthLFO& monoLfo, SynthOwner* owner);

    //==============================================================================
    // juce::SynthesiserVoice
    bool canPlaySound (juce::SynthesiserSound*) override;
    bool isPlayingChannel (int midiChannel) const override;
    bool isVoiceActive() const override                     { return currentNote >= 0; }
    void pitchWheelMoved (int wheelValue) override;
    void controllerMoved (int controller, int value) override;
    void setCurrentPlaybackSampleRate (double sampleRate) override;
    void startNote (int, float, juce::SynthesiserSound*, int) override {}
    void stopNote (float, bool) override {}
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}

    //==============================================================================
    /** Starts a note (or, during a quick release, stores it until the fade has ended). */
    void noteOn (int midiNote, juce::SynthesiserSound* sound, int pitchWheelValue, bool legato, float velocity);

    /** Releases the envelopes; keep = true releases nothing. */
    void noteOff (bool allowTailOff, bool keep) noexcept;

    /** A 700-sample fade before a deferred start (voice stealing, mono restarts). */
    void startQuickRelease() noexcept;

    /** A 700-sample fade with no deferred note (the synthesiser's fast release of all). */
    void releaseFast() noexcept                             { ampEnvelope.startQuickRelease(); }

    /** The dispatch of one parameter change (osc1On to unisonSpread; others are ignored). ramp is
        the dispatch's decision; a change ramps only while the voice is playing. Values
        are brought into their engine range first, so no index read from a patch can
        leave a table. */
    void parameterChanged (const ParamChange& change, bool ramp);

    void applyModWheel() noexcept;
    void clearModWheelTarget() noexcept;
    void applyVelocity() noexcept;
    void clearVelocityTarget() noexcept;
    void applyKeyTracking() noexcept;
    void setLfoVoiceMode (int mode) noexcept;
    void routeLfo (bool on) noexcept;
    void resetLfoTarget() noexcept;
    void updateUnisonSpread() noexcept;

    /** Renders n (1 to 64) samples and adds them to the chunk's mix buffers. */
    void renderChunk (float* mixLeft, float* mixRight, int n) noexcept;

    /** renderChunk in three steps, so the synthesiser can run its voices' filters side by
        side: the sources (false for an idle voice, which is then done with the chunk), the
        filters of up to six voices, and the amp stage adding to the mix. */
    bool renderSources (int n) noexcept;
    static void renderFilters (SynthVoice* const* voices, int count, int n) noexcept;
    void finishChunk (float* mixLeft, float* mixRight, int n) noexcept;

    //==============================================================================
    // What the synthesiser reads and writes of the note state.
    int getCurrentNote() const noexcept                     { return currentNote; }
    void setCurrentNote (int note) noexcept                 { currentNote = note; }
    bool isKeyDown() const noexcept                         { return keyDown; }
    void setKeyDown (bool down) noexcept                    { keyDown = down; }
    int getAge() const noexcept                             { return age; }
    void setAge (int newAge) noexcept                       { age = newAge; }
    juce::SynthesiserSound* getSound() const noexcept       { return sound.get(); }
    void setSound (juce::SynthesiserSound* newSound) noexcept { sound = newSound; }
    bool isPlaying() const noexcept                         { return playing; }
    bool isDeferredStartPending() const noexcept            { return deferredStartPending; }
    int getVoiceMode() const noexcept                       { return voiceMode; }
    int getIndex() const noexcept                           { return index; }

    /** Forgets the previous note, so the next one does not glide from it. */
    void clearPreviousKeyPosition() noexcept                { previousKeyPosition = -1; }

    /** The voice's own LFO (beat position, restarts, cycles per beat). */
    SynthLFO& getOwnLfo() noexcept                          { return ownLfo; }

    SynthOscillator& getOscillator (int slot, int role) noexcept { return oscillators[(size_t) (slot & 3)][(size_t) juce::jlimit (0, 2, role)]; }
    SynthEnvelope& getEnvelope (int kind) noexcept;
    SynthFilter& getFilter (int which) noexcept             { return which == 0 ? filter1 : filter2; }

private:
    struct DeferredNote
    {
        int note = -1, pitchWheel = 8192;
        juce::SynthesiserSound* sound = nullptr;
        bool legato = false;
        float velocity = 0.0f;
    };

    template <typename Function> void forEachOscillator (Function&& f);
    template <typename Function> void forEachRenderedOscillator (Function&& f);
    template <typename Function> void forEachFilter (Function&& f);

    void applyVoiceRule (const ParamChange& change, bool ramp);
    void setModulationEnvelopeTargets() noexcept;
    void setChannels (int numChannels) noexcept;
    void setMixFlagsFromTarget (float mixTarget) noexcept;
    void setVelocityDestinationFlag (bool on) noexcept;
    void startFilterEnvelopeAgainIfHeld() noexcept;
    void endVoice() noexcept;
    void renderOscillators (int n) noexcept;
    void addSlots (const float (*slotSamples)[4], int n) noexcept;
    void renderNoise (int n) noexcept;
    void applyAmpStage (int n) noexcept;
    void addToMix (float* mixLeft, float* mixRight, int n, bool ownLfoPan) noexcept;

    const int index;
    SynthOwner* const owner;
    const float* const monoLfoBuffer;
    SynthLFO& monoLfo;
    const float* const sineTable;

    float modEnvelopeBuffer[maxChunk] {}, ampEnvelopeBuffer[maxChunk] {}, filterEnvelopeBuffer[maxChunk] {}, ownLfoBuffer[maxChunk] {};
    float left[maxChunk] {}, right[maxChunk] {}, slotBuffer[maxChunk] {};

    std::array<std::array<SynthOscillator, 3>, numSlots> oscillators;
    SynthFilter filter1, filter2;
    SynthEnvelope ampEnvelope, filterEnvelope, modEnvelope;
    SynthLFO ownLfo;

    // Noise.
    bool noiseStereo = false;
    int noiseChannels = 1;
    float noiseGains[4] { 0.70710677f, 0.70710677f, 0.70710677f, 0.70710677f };
    ParamChange noiseGainRamp;
    EngineRandom noiseRandom;

    // Note state.
    int currentNote = -1, keyPosition = 0, previousKeyPosition = -1, age = 0;
    juce::SynthesiserSound::Ptr sound;
    bool keyDown = false, playing = false;
    int voiceMode = VoiceMode::poly;
    float velocity = 0.0f, velocityGain = 1.0f;

    // Unison.
    int unisonVoices = 1, unisonSetting = 2, channels = 1;
    float unisonSpread = 0.0f;
    float panGains[numSlots][2] {};
    ParamChange spreadRamp;

    // Performance.
    int bendRange = 2, lastWheelValue = 8192;
    bool bendActive = false;
    float keyTracking = 0.0f;
    int modEnvelopeDestination = 0, lfoDestination = 0, lfoVoiceMode = LfoMode::mono;
    int modWheelDestination = 0, modWheelValue = 0;
    float modWheelAmount = 0.0f, modWheelDepth = 0.0f;
    int velocityDestination = 0;
    float velocityAmount = 0.0f;
    int filterStages = 2;

    // Deferred start during a quick release.
    DeferredNote deferred;
    bool deferredStartPending = false, nonLegatoDeferred = false;
    int deferredNoteOffCount = 0;
    bool deferredAllowTailOff = false, deferredKeep = false;

    // Flags set by the parameter dispatch.
    bool osc1On = true, osc2On = true, osc1InMix = true, osc2InMix = false, subOn = false;
    bool phaseReset = true, syncOn = false, fmOn = false, modEnvelopeOnFm = false, ringOn = false;
    bool portamentoOn = false, keyTrackingOn = false, velocityRouted = false, velocityToVolume = false;
    bool lfoRouted = false, lfoRetrigger = false, lfoVolumeMono = false, lfoVolumeOwn = false;
    bool modEnvelopeRouted = false, unisonOn = false;
    bool modEnvelopeRunning = false, filterEnvelopeRunning = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthVoice)
};
