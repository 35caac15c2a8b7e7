#pragma once

#include "engine/ParamChange.h"
#include "patch/ParamChoices.h"

class SynthOwner;

/** The voice filter: a state-variable filter run twice per sample with a cubic soft
    limit on its band-pass state, of a FilterType: the 24 dB low-pass (the voice runs a
    second filter after the first), the 12 dB low-pass, high-pass or band-pass. The cutoff
    is a control value 0 to 0.96 that a fixed curve turns into the coefficient g; the
    filter envelope, the LFOs, velocity, the mod wheel and key tracking move it. */
class SynthFilter
{
public:
    static constexpr float maximumCutoff = 0.96f;
    static constexpr float lowPassLimit = 0.8407226f;
    static constexpr float otherLimit = 0.587879f;
    static constexpr float lowestG = 0.00176871f;
    static constexpr float maximumResonance = 0.954f;

    /** The inputs are the voice's 64-sample buffers (filter envelope, mono LFO, own LFO). */
    SynthFilter (int voiceIndex, SynthOwner* owner,
                 const float* envelopeBuffer, const float* monoLfoBuffer, const float* ownLfoBuffer);

    /** The rate factor 44100 / rate, so one cutoff value is one frequency at every rate. */
    void setSampleRate (double sampleRate) noexcept;

    /** filterType, key, cutoff (ramped when asked), res, fEnvAmt (ramped when asked). */
    void parameterChanged (const ParamChange& change, bool ramp) noexcept;

    void updateCutoff() noexcept;
    void updateResonance() noexcept;
    void updateNeedsModulation() noexcept;
    void notifyVisualizer() noexcept;

    /** Velocity's term on the cutoff or the envelope amount (VelocityDest). */
    void setVelocityTerm (float d, int destination) noexcept;
    void clearVelocityTerm (int destination) noexcept  { setVelocityTerm (0.0f, destination); }

    void setModWheelTerm (float value, bool ramp) noexcept;
    void setResonanceModulation (float value, bool ramp) noexcept;

    /** Zeroes the states and the envelope term and recomputes g (every note start). */
    void resetModulations() noexcept;

    /** Clears the states only (channel count changes). */
    void resetStates() noexcept;

    /** The filter envelope drives the cutoff again (note start and release). */
    void setEnvelopeModulation (bool on) noexcept;

    /** The filter envelope finished in this chunk: after it, the term holds its last value. */
    void markEnvelopeEnded() noexcept                  { envelopeEnded = true; }

    void setLfoOnCutoff (bool mono, bool own) noexcept;
    void clearLfoTerms() noexcept;

    /** Key tracking's factor on g and its offset for the visualizer's display. */
    void setKeyFactor (float factor, float displayOffset) noexcept;

    /** The envelope term taken over from filter 1 (the second stage of the 24 dB type). */
    void setEnvelopeTerm (float term) noexcept         { envelopeTerm = term; }

    void setChannels (int numChannels) noexcept        { channels = numChannels == 2 ? 2 : 1; }

    /** How a moving cutoff becomes g on every sample: read from a fine table of the curve
        (what the voices use), or from the power function itself (the reference the table
        is measured against). A cutoff that stands still always gets the power function. */
    enum class Coefficients { fromTable, exactPower };

    void setCoefficients (Coefficients how) noexcept    { coefficients = how; }

    /** Filters n samples of the voice's channels in place (right is used with two channels). */
    void process (float* left, float* right, int n) noexcept;

    /** A voice's filter stages over its samples: `first`, then `second` (may be null). */
    struct Chain
    {
        SynthFilter* first;
        SynthFilter* second;
        float* left;
        float* right;
    };

    static constexpr int maxChains = 6;

    /** Runs up to six chains over n samples: the same result as a process call for each
        stage in turn. Every channel of every chain is a lane of four-wide arithmetic, its
        second stage in the same lane one step behind, so the chains' critical paths overlap. */
    static void processChains (const Chain* chains, int numChains, int n) noexcept;

    int getType() const noexcept                { return type; }
    float getG() const noexcept                 { return g; }
    float getDamping() const noexcept           { return damping; }
    float getDrive() const noexcept             { return drive; }
    float getEnvelopeDepth() const noexcept     { return envelopeDepth; }
    float getEnvelopeTerm() const noexcept      { return envelopeTerm; }
    float getCutoff() const noexcept            { return cutoff; }
    bool needsPerSampleUpdate() const noexcept  { return needsModulation; }

    /** The coefficient curve's x^e for a cutoff sum already limited to 0 ... 0.96. */
    static float curvePower (float x) noexcept;

private:
    struct Lanes;

    /** What moves within a chunk: g, and the resonance's damping and drive. */
    struct Moves
    {
        bool g = false, resonance = false;
    };

    void modulate (int i, bool& gRecomputed) noexcept;

    /** The coefficient, damping and drive for n samples from `start`, the modulation
        stepped as they go. What does not move is given once, in element 0. */
    Moves prepareSamples (int start, int n, float* gs, float* dampings, float* drives, const float* sameGs) noexcept;

    /** True when this stage's coefficients over the next chunk are exactly another's: the
        same cutoff, terms, inputs and limits, moved by the table with no ramp running. */
    bool movesLike (const SynthFilter& other) const noexcept;
    void finishChunk (int n, bool gRecomputed) noexcept;
    float cutoffSum() const noexcept;
    float limitedG (float power) const noexcept;
    float tablePower (float x) const noexcept;
    void updateDepth() noexcept;
    void holdEnvelopeTerm() noexcept;
    float restCutoff() const noexcept;
    /** The envelope and LFO terms of the cutoff as they stand at sample i of this chunk. */
    void holdModulationTermsAt (int i) noexcept;
    float modulatedCutoff() const noexcept;

    const int voiceIndex;
    SynthOwner* const owner;
    const float* const envelopeBuffer;
    const float* const monoLfoBuffer;
    const float* const ownLfoBuffer;
    const float* const curveTable;
    Coefficients coefficients = Coefficients::fromTable;

    int type = FilterType::lowPass24, channels = 1;
    float cutoff = 0.0f, resonance = 0.0f, resonanceModulation = 0.0f;
    float damping = 1.4142140f, drive = 1.1975900f, g = 0.092f, k = 0.092f;
    double rateFactor = 1.0;
    float lastPowerBase = -1.0f, lastPower = 0.0f;
    float envelopeAmount = 0.0f, extraEnvelopeAmount = 0.0f, envelopeDepth = 0.0f;
    float envelopeTerm = 0.0f, lastEnvelopeValue = 0.0f;
    float keyFactor = 1.0f, keyDisplayOffset = 0.0f;
    float velocityTerm = 0.0f, modWheelTerm = 0.0f, monoLfoTerm = 0.0f, ownLfoTerm = 0.0f;

    float lowPass[2] {}, highPass[2] {}, bandPass[2] {};

    bool envelopeModulationOn = false, envelopeEnded = false;
    bool monoLfoOnCutoff = false, ownLfoOnCutoff = false, keyTrackingOn = false;
    bool needsModulation = false, checkPending = false;

    ParamChange cutoffRamp, envelopeAmountRamp, modWheelRamp, resonanceRamp;
};
