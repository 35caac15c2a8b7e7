#pragma once

#include "engine/ParamChange.h"
#include "engine/Wavetables.h"
#include "patch/ParamChoices.h"

/** The band-limited wavetable oscillator. Twelve per voice: oscillator 1, oscillator 2
    and the sub in each of four unison slots. Plays saw, pulse (two saws), triangle or
    sine, crossfading between neighbouring key bands by the fractional pitch, with glide,
    bend, envelope and LFO pitch modulation, unison detune, hard sync (oscillator 2
    follows oscillator 1), FM (oscillator 1 by oscillator 2) and ring modulation
    (oscillator 2 times oscillator 1). Pitch is in key positions: semitones above MIDI
    note 21, which is also the band index. */
class SynthOscillator
{
public:
    enum Role { oscillator1 = 0, oscillator2 = 1, sub = 2 };
    enum Wave { saw = OscWave::saw, pulse = OscWave::pulse, triangle = OscWave::triangle, sine = OscWave::sine };

    static constexpr float tableSize = (float) OscillatorWavetables::tableSize;
    static constexpr float silentStep = 200.0f;   // table points per sample

    /** The inputs are the voice's 64-sample buffers, read at the sample's position in
        the chunk: modulation envelope, mono LFO, own LFO. */
    SynthOscillator (const OscillatorWavetables& tables, int role, int unisonSlot,
                     const float* modEnvelopeBuffer, const float* monoLfoBuffer, const float* ownLfoBuffer);

    /** The other of oscillators 1 and 2 in the slot (for sync, FM and ring). */
    void setPartner (SynthOscillator* other) noexcept    { partner = other; }

    void setSampleRate (double sampleRate) noexcept;

    /** One parameter, by the record's index (the voice decides who receives what). */
    void parameterChanged (const ParamChange& change, bool ramp) noexcept;

    void updatePitch() noexcept;
    void updatePitchModAmount() noexcept;
    void startGlide (int targetKey, int previousKey) noexcept;

    /** Ends a glide at its target (the voice ended). */
    void finishGlide() noexcept;

    /** Moves to a key at once, dropping a glide that is under way. */
    void jumpToKey (int key) noexcept;

    /** Ramps the bend to `semitones` over 1000 samples. */
    void rampBendTo (float semitones) noexcept;

    /** Renders one sample and adds it (times the mix gain) to slotBuffer[position]. */
    void renderSample (float* slotBuffer, int position) noexcept;

    /** Moves the phase on by one step without rendering (an oscillator nobody hears). */
    void advancePhase() noexcept;

    /** True when nothing moves this oscillator's pitch, pulse width or level during the
        next chunk, so its slot may be rendered with renderSlot. */
    bool isSteadyForChunk() const noexcept
    {
        return ! (pitchDirty || gliding || bendSamplesLeft > 0 || envelopePitchOn || monoLfoPitchOn || ownLfoPitchOn
                  || monoLfoWidthOn || ownLfoWidthOn || pulseWidthRamp.isRamping() || mixGainRamp.isRamping());
    }

    /** n samples of one unison slot (oscillator 1, oscillator 2 and the sub, each rendered
        or only advanced) written to out: exactly what renderSample and advancePhase give
        sample by sample, with the slot's state held in registers. Each rendered
        oscillator must be steady for the chunk. */
    static void renderSlot (SynthOscillator& o1, SynthOscillator& o2, SynthOscillator& sub,
                            bool render1, bool render2, bool renderSub, float* out, int n) noexcept;

    /** Up to four unison slots at once, slot s in lane s: for each, exactly what renderSlot
        gives, sample for sample; out[i][s] is slot s's sample i. slots[s] holds the slot's
        oscillator 1, oscillator 2 and sub. The slots must agree on which modulations run
        (see canRenderSlotsTogether) and each rendered oscillator must be steady. */
    static void renderSlots (SynthOscillator* const (*slots)[3], int numSlots,
                             bool render1, bool render2, bool renderSub, float (*out)[4], int n) noexcept;

    /** True when the slots' FM, sync, ring and envelope-FM switches agree, so renderSlots
        may take them together. */
    static bool canRenderSlotsTogether (SynthOscillator* const (*slots)[3], int numSlots) noexcept;

    void setPhase (float newPhase) noexcept;

    /** A phase brought into 0 ... tableSize (not a number gives 0). */
    static float wrap (float phase) noexcept;
    void setNotePitch (float keyPosition) noexcept      { notePitch = keyPosition; }
    void setUnisonOn (bool on) noexcept                 { unisonOn = on; }

    void setEnvelopePitchTarget (bool on) noexcept;
    void setEnvelopeFmTarget (bool on) noexcept;
    void setLfoPitch (bool mono, bool own) noexcept;
    void setLfoWidth (bool mono, bool own) noexcept;

    /** Zeroes the LFO pitch terms and puts the pulse offset back to its base. */
    void resetLfoTargets() noexcept;

    float getPhase() const noexcept             { return phase; }
    float getStep() const noexcept              { return step; }
    double getFrequency() const noexcept        { return frequency; }
    float getPitch() const noexcept             { return pitch; }
    int getBand() const noexcept                { return band; }
    float getCrossfade() const noexcept         { return crossfade; }
    bool hasCrossfade() const noexcept          { return crossfadeOn; }
    float getMixGain() const noexcept           { return mixGain; }
    bool isMixGainRamping() const noexcept      { return mixGainRamp.isRamping(); }
    float getPulseOffset() const noexcept       { return pulseOffset; }
    float getLastRawSample() const noexcept     { return lastRawSample; }
    bool isGliding() const noexcept             { return gliding; }
    float getNotePitch() const noexcept         { return notePitch; }
    float getGlideOffset() const noexcept       { return glideOffset; }

private:
    using Reader = float (SynthOscillator::*) (float) const noexcept;
    using Stage = void (SynthOscillator::*)() noexcept;

    float readInterpolating (float atPhase) const noexcept;
    float readPulse (float atPhase) const noexcept;
    float readSine (float atPhase) const noexcept;

    void noModulation() noexcept {}
    void processFm() noexcept;
    void processHardSync() noexcept;
    void processSyncCrossfade() noexcept;
    void processRing() noexcept;

    void chooseFmStage() noexcept;
    void chooseSyncStage() noexcept;
    void chooseRingStage() noexcept;
    bool isPitchModulated() const noexcept;

    /** The one table a steady oscillator reads: its band itself, or a table made for its
        band pair, crossfade and pulse offset (rebuilt when one of them changes). */
    const float* steadyTableToRead() noexcept;

    const OscillatorWavetables& tables;
    const int role, slot;
    const float* const modEnvelopeBuffer;
    const float* const monoLfoBuffer;
    const float* const ownLfoBuffer;
    SynthOscillator* partner = nullptr;

    Reader reader = &SynthOscillator::readInterpolating;
    Stage fmStage = &SynthOscillator::noModulation;
    Stage syncStage = &SynthOscillator::noModulation;
    Stage ringStage = &SynthOscillator::noModulation;

    int wave = saw;
    const float* tableA;
    const float* tableB;

    float phase = 0.0f, step = 0.0f, stepFactor = 1024.0f / 44100.0f;
    double sampleRate = 44100.0, frequency = 0.0;
    bool wrapped = false;

    int coarse = 0;
    float notePitch = 0.0f, fine = 0.0f, envelopePitch = 0.0f, detuneTerm = 0.0f;
    float monoLfoPitch = 0.0f, ownLfoPitch = 0.0f, glideOffset = 0.0f, bend = 0.0f, pitch = 0.0f;

    int band = 0, bandOffset = 0, nextBandOffset = OscillatorWavetables::bandLength;
    float crossfade = 0.0f;
    bool crossfadeOn = false;

    float pulseWidth = 0.5f, pulseBase = 512.0f, pulseOffset = 512.0f;

    float mixGain = 0.0f;
    float fmAmount = 0.0f, envelopeFmOffset = 0.0f, modEnvelopeAmount = 0.0f, detuneAmount = 0.0f;

    double glideTimeMs = 0.0, glideLength = 0.0;
    float glideTarget = 0.0f, glideStep = 0.0f;
    int glideSamplesLeft = 0;
    bool gliding = false;

    float bendStep = 0.0f, bendTarget = 0.0f;
    int bendSamplesLeft = 0;

    ParamChange pulseWidthRamp, mixGainRamp;

    bool on = true, pitchDirty = false, envelopePitchOn = false, envelopeFmOn = false;
    bool monoLfoPitchOn = false, ownLfoPitchOn = false, monoLfoWidthOn = false, ownLfoWidthOn = false;
    bool unisonOn = false, syncEnabled = false, ringEnabled = false;

    float currentSample = 0.0f, lastRawSample = 0.0f;
    int syncCrossfadeCount = 0;
    float oldPhase = 0.0f;

    // The crossfaded (and, for the pulse, summed) table of a steady oscillator, and what
    // it was made from.
    struct SteadyKey
    {
        const float* a = nullptr;
        const float* b = nullptr;
        int bandOffset = -1, nextBandOffset = -1;
        float crossfade = -1.0f, pulseOffset = -1.0f;
        bool crossfadeOn = false, pulse = false;

        // Asked every chunk, so the fields are compared one by one as values of their own:
        // neighbouring small fields compared as one wide word would be read back from a
        // key just written field by field, and the load would wait on those stores.
        bool matches (const SteadyKey& o) const noexcept
        {
            const auto flags = [] (const SteadyKey& k) noexcept { return (k.crossfadeOn ? 1 : 0) + (k.pulse ? 2 : 0); };

            return a == o.a && b == o.b && ((bandOffset ^ o.bandOffset) | (nextBandOffset ^ o.nextBandOffset)) == 0
                   && crossfade == o.crossfade && pulseOffset == o.pulseOffset && flags (*this) == flags (o);
        }
    };

    SteadyKey steadyKey;
    float steadyTable[OscillatorWavetables::bandLength] {};
};
