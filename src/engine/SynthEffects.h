#pragma once

#include "engine/ParamChange.h"
#include "engine/SynthLFO.h"
#include "engine/Wavetables.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Two delay lines of four seconds (left and right) with feedback, wet/dry mix and
    click-free ramps of time, spread and mix. Used as the echo; the chorus builds on it.
    Lines are allocated by prepare (never while processing). */
class StereoDelay
{
public:
    static constexpr double lineSeconds = 4.0;

    /** Sizes and clears both lines for a sample rate. */
    void prepare (double sampleRate);

    /** Zeroes every point of both lines. */
    void clear() noexcept;

    /** delayTime, delayFeed, delaySpread, and the mix (chorusMix or delayMix). */
    void parameterChanged (const ParamChange& change, bool ramp) noexcept;

    /** The echo over n samples of both channels, in place. */
    void process (float* left, float* right, int n) noexcept;

    int getSize() const noexcept                    { return size; }
    float getDelaySamples (int channel) const noexcept { return delaySamples[channel & 1]; }
    float getMix() const noexcept                   { return mix; }

    /** The loop gain at the feedback control's maximum: below one, so echoes die away. */
    static constexpr float maxFeedback = 0.95f;

protected:
    void stepMixRamp() noexcept;
    void updateDelays() noexcept;

    bool timeRamping = false, spreadRamping = false, mixRamping = false;
    int size = 0;
    float spread = 0.0f, time = 0.0f, feedback = 0.0f, mix = 0.0f, dry = 1.0f;
    double sampleRate = 48000.0;
    int writeIndex[2] {};
    float delaySamples[2] {};
    std::vector<float> lines[2];
    ParamChange timeRamp, spreadRamp, mixRamp;
};

/** The chorus: a short delay swept by two triangle LFOs half a cycle apart, read with
    linear interpolation, without feedback. */
class StereoChorus : public StereoDelay
{
public:
    static constexpr double baseDelaySeconds = 0.0051020407;
    static constexpr float lfoAmount = 0.14f;

    explicit StereoChorus (const LfoWavetables& tables);

    /** Lines, centre and depth, and both LFOs for a sample rate. */
    void prepareChorus (double sampleRate);

    /** chorusRate goes to both LFOs; chorusMix to the line. */
    void parameterChanged (const ParamChange& change, bool ramp) noexcept;

    void process (float* left, float* right, int n) noexcept;

    int getCentre() const noexcept      { return centre; }
    float getDepth() const noexcept     { return depth; }

private:
    bool wrapFlag = false;
    int centre = 0;
    float depth = 0.0f;
    SynthLFO lfos[2];
    float lfoBuffers[2][64] {};
};

/** Six all-pass stages per channel with feedback, swept between 300 Hz and 5 kHz by two
    sine LFOs a quarter cycle apart at 0.35 Hz. */
class Phaser
{
public:
    static constexpr int numStages = 6;

    explicit Phaser (const LfoWavetables& tables);

    void prepare (double sampleRate) noexcept;

    /** phaserFeed and phaserMix (already halved into the wet level). */
    void parameterChanged (const ParamChange& change) noexcept;

    void process (float* left, float* right, int n) noexcept;

    /** Zeroes the feedback and all-pass states (nothing is playing any more). */
    void resetStates() noexcept;

    float getLowest() const noexcept    { return lowest; }
    float getHighest() const noexcept   { return highest; }
    float getWet() const noexcept       { return wet; }

private:
    double sampleRate = 48000.0;
    float lowest = 0.0f, highest = 0.0f, feedback = 0.0f, wet = 0.0f, dry = 1.0f;
    float feedbackState[2] {};
    float stages[2][numStages + 1] {};   // the coefficient, then the six states
    SynthLFO lfos[2];
    float lfoBuffers[2][64] {};
};

/** The distortion's numbers for an amount (0 to 50) and a count of playing voices. */
struct DistortionGains
{
    float drive, voiceGain, makeUp;

    static DistortionGains forAmount (float amount, int playingVoices) noexcept;

    void process (float* left, float* right, int n) const noexcept;
};

/** The reverb: juce::Reverb's network of eight combs and four all-passes per channel with
    its parameter smoothing, giving the same samples, with the combs worked out four at a
    time, the lines' positions wrapped by a comparison instead of a division and the
    smoothing stepped only while it runs. Lines are allocated by setSampleRate (never while
    processing). */
class SynthReverb
{
public:
    SynthReverb();

    /** Sizes the lines for a rate (allocates when a size changes) and clears them. */
    void setSampleRate (double sampleRate);

    void setParameters (const juce::Reverb::Parameters& newParameters) noexcept;
    const juce::Reverb::Parameters& getParameters() const noexcept     { return parameters; }

    /** Zeroes every line. */
    void reset() noexcept;

    void processStereo (float* left, float* right, int n) noexcept;

    static constexpr int numCombs = 8, numAllPasses = 4, maxBlock = 64;

private:
    struct Line
    {
        std::vector<float> buffer;
        int size = 0, index = 0;
        float last = 0.0f;   // the comb's damping state

        void setSize (int newSize);
        void clear() noexcept;
    };

    void processBlock (float* left, float* right, int n) noexcept;

    juce::Reverb::Parameters parameters;
    float gain = 0.015f;
    Line combs[2][numCombs], allPasses[2][numAllPasses];
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
};
