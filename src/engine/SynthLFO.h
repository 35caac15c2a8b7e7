#pragma once

#include "engine/ParamChange.h"
#include "engine/Wavetables.h"
#include "patch/ParamChoices.h"

#include <juce_core/juce_core.h>

class SynthOwner;

/** The low-frequency oscillator: reads one of the LFO tables with linear interpolation,
    or holds a random value that glides to each new one in 75 samples. Restarts on
    request and can realign itself to the beat. Used as the synthesiser's shared mono
    LFO, as each voice's own LFO, and by the chorus and phaser. */
class SynthLFO
{
public:
    static constexpr int sampleAndHoldWave = LfoWave::sampleAndHold;
    static constexpr int sampleAndHoldGlide = 75;

    /** ownerIndex: the voice (0 to 5), 6 for the mono LFO, -1 for effect LFOs, which
        report nothing to the visualizer. The owner may be null. */
    SynthLFO (const LfoWavetables& tables, int ownerIndex, SynthOwner* owner = nullptr);

    void setSampleRate (double sampleRate) noexcept;

    /** lfoWave, lfoAmt (ramped when asked), lfoRate and chorusRate. */
    void parameterChanged (const ParamChange& change, bool ramp) noexcept;

    /** Writes n values (n at most 64 for the visualizer's beat bookkeeping to stay exact). */
    void render (float* buffer, int n) noexcept   { (this->*renderer) (buffer, n); }

    /** Moves the phase on by n samples without rendering (an unused mono LFO). */
    void skip (int n) noexcept;

    /** Restarts the cycle at phase 0 (plus the half- or quarter-cycle start) with a new
        sample-and-hold value. */
    void retrigger() noexcept;

    /** The mod wheel's term on the rate: up to +20 Hz, never above 20 Hz in total. */
    void setRateModulation (bool ramp, float term) noexcept;

    /** The mod wheel's term on the amount (used while its destination is ModWheelDest::lfoAmount). */
    void setAmountModulation (bool ramp, float term) noexcept;

    void setModWheelDestination (int destination) noexcept   { modWheelDestination = destination; }
    void setCyclesPerBeat (double cycles) noexcept            { cyclesPerBeat = cycles; }
    void setBeatPosition (float beats) noexcept               { beatPosition = beats; }

    /** Realigns to the beat at sample `offset` of the next rendered block. */
    void requestRestart (int offset) noexcept                 { restartOffset = offset; samplesSinceRequest = 0; }

    /** The effect LFOs' start points: half a cycle (chorus) or a quarter (phaser) later. */
    void setCycleStart (bool halfCycle, bool quarterCycle) noexcept { halfCycleStart = halfCycle; quarterCycleStart = quarterCycle; }

    /** Recomputes the amount from the base and the mod wheel's term. */
    void updateAmount() noexcept;

    int getWave() const noexcept                { return wave; }
    double getPhase() const noexcept            { return phase; }
    double getRate() const noexcept             { return rate; }
    double getStep() const noexcept             { return step; }
    double getCyclesPerBeat() const noexcept    { return cyclesPerBeat; }
    float getAmount() const noexcept            { return amount; }
    float getLastOutput() const noexcept        { return lastOutput; }

private:
    using Renderer = void (SynthLFO::*) (float*, int) noexcept;

    bool isPlainChunk() const noexcept;
    void renderWavetable (float* buffer, int n) noexcept;
    void renderSampleAndHold (float* buffer, int n) noexcept;
    void beginSample (int i, int n) noexcept;
    void endBlock (int n) noexcept;
    void advancePhase() noexcept;
    void drawNewStep() noexcept;
    void wrapPhase() noexcept;
    double modulatedStep() const noexcept;

    const LfoWavetables& tables;
    const float* table;
    Renderer renderer = &SynthLFO::renderWavetable;

    int wave = LfoWave::silent;
    double phase = 0.0, rate = 0.0, cyclesPerBeat = 1.0;
    double sampleRate = 44100.0, stepFactor = 1024.0 / 44100.0, step = 0.0, maximumStep = 20.0 * 1024.0 / 44100.0;

    float amountBase = 0.0f, amount = 0.0f;
    int modWheelDestination = 0;
    float modWheelTerm = 0.0f;
    ParamChange amountRamp, modWheelRamp;

    float heldValue = 0.0f, newValue = 0.0f, newRawValue = 0.0f, lastOutput = 0.0f;
    int glideSamplesLeft = 0;
    bool newStep = false;

    bool halfCycleStart = false, quarterCycleStart = false;
    int restartOffset = -1, samplesSinceRequest = 0;
    float beatPosition = 0.0f;

    const int ownerIndex;
    SynthOwner* const owner;
    juce::Random random;
};
