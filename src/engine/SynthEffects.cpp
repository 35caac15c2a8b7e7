#include "engine/SynthEffects.h"
#include "engine/Float4.h"
#include "patch/ParamChoices.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace P = ParamIndex;

namespace
{
    double validRate (double sampleRate) noexcept
    {
        return (std::isfinite (sampleRate) && sampleRate > 0.0) ? sampleRate : 48000.0;
    }

    float finiteOr (float value, float fallback) noexcept
    {
        return std::isfinite (value) ? value : fallback;
    }

    // An effect LFO's fixed wave, rate and amount, given the way the parameters set them.
    void setUpEffectLfo (SynthLFO& lfo, int wave, float rateHz, float amount)
    {
        lfo.parameterChanged (ParamChange::withValue (P::lfoWave, (float) wave), false);
        lfo.parameterChanged (ParamChange::withValue (P::chorusRate, rateHz), false);
        lfo.parameterChanged (ParamChange::withValue (P::lfoAmt, amount), false);
    }
}

//==============================================================================
void StereoDelay::prepare (double newRate)
{
    sampleRate = validRate (newRate);
    size = (int) (sampleRate * lineSeconds);

    for (auto& line : lines)
        line.assign ((size_t) size + 1, 0.0f);

    writeIndex[0] = writeIndex[1] = 0;
    updateDelays();
}

void StereoDelay::clear() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
}

void StereoDelay::updateDelays() noexcept
{
    // Times past the lines' length read the oldest point instead of wrapping into the future.
    const auto limit = (float) juce::jmax (0, size - 1);
    const auto left = (float) (time * sampleRate);
    const auto right = (float) (spread * sampleRate + left);

    delaySamples[0] = juce::jlimit (0.0f, limit, finiteOr (left, 0.0f));
    delaySamples[1] = juce::jlimit (0.0f, limit, finiteOr (right, 0.0f));
}

void StereoDelay::parameterChanged (const ParamChange& change, bool ramp) noexcept
{
    switch (change.index)
    {
        case P::chorusMix: case P::delayMix:
        {
            const auto target = juce::jlimit (0.0f, 1.0f, finiteOr (change.target, 0.0f));
            mix = mixRamp.take (change, target, mix, ramp);
            mixRamping = ramp;

            if (! ramp)
                dry = 1.0f - mix;
            break;
        }

        case P::delayTime:
            time = timeRamp.take (change, juce::jmax (0.0f, finiteOr (change.target, 0.0f)), time, ramp);
            timeRamping = ramp;

            if (! ramp)
                updateDelays();
            break;

        case P::delayFeed:
            // A loop gain of one would keep every echo (and the sum of all of them) for
            // ever: at the control's top the echoes still fall away, as the phaser's do.
            feedback = juce::jlimit (0.0f, maxFeedback, finiteOr (change.current, 0.0f));
            break;

        case P::delaySpread:
            spread = spreadRamp.take (change, juce::jmax (0.0f, finiteOr (change.target, 0.0f)), spread, ramp);
            spreadRamping = ramp;

            if (! ramp)
                updateDelays();
            break;

        default:
            break;
    }
}

void StereoDelay::stepMixRamp() noexcept
{
    mix = mixRamp.stepRamp();
    dry = 1.0f - mix;
    mixRamping = mixRamp.isRamping();
}

void StereoDelay::process (float* left, float* right, int n) noexcept
{
    if (size <= 0)
        return;

    float* channels[2] { left, right };
    float* line[2] { lines[0].data(), lines[1].data() };

    for (int i = 0; i < n; ++i)
    {
        if (timeRamping || spreadRamping)
        {
            if (timeRamping)
            {
                time = timeRamp.stepRamp();
                timeRamping = timeRamp.isRamping();
            }

            if (spreadRamping)
            {
                spread = spreadRamp.stepRamp();
                spreadRamping = spreadRamp.isRamping();
            }

            updateDelays();
        }

        if (mixRamping)
            stepMixRamp();

        for (int c = 0; c < 2; ++c)
        {
            auto& w = writeIndex[c];
            auto r = w - (int) delaySamples[c];

            if (r < 0)
                r += size;

            const auto input = channels[c][i];
            const auto y = line[c][r];
            channels[c][i] = mix * y * 0.5f + dry * input;
            line[c][w] = y * feedback + input;

            if (++w >= size)
                w = 0;
        }
    }
}

//==============================================================================
StereoChorus::StereoChorus (const LfoWavetables& tables)
    : lfos { { tables, -1 }, { tables, -1 } }
{
    for (auto& lfo : lfos)
        setUpEffectLfo (lfo, LfoWave::triangle, 10.0f, lfoAmount);

    lfos[0].setCycleStart (true, false);

    for (auto& lfo : lfos)
        lfo.retrigger();
}

void StereoChorus::prepareChorus (double newRate)
{
    prepare (newRate);
    wrapFlag = false;
    // In single precision, as the numbers were made: 226 samples at 44.1 kHz (double gives 225).
    centre = (int) std::floor ((float) baseDelaySeconds * (float) sampleRate + 1.0f);
    depth = (float) (centre - 1);

    for (auto& lfo : lfos)
        lfo.setSampleRate (sampleRate);
}

void StereoChorus::parameterChanged (const ParamChange& change, bool ramp) noexcept
{
    if (change.index == P::chorusRate)
    {
        for (auto& lfo : lfos)
            lfo.parameterChanged (change, false);
    }
    else
    {
        StereoDelay::parameterChanged (change, ramp);
    }
}

void StereoChorus::process (float* left, float* right, int n) noexcept
{
    if (size <= 0)
        return;

    n = juce::jmin (n, 64);
    lfos[0].render (lfoBuffers[0], n);
    lfos[1].render (lfoBuffers[1], n);

    float* channels[2] { left, right };
    float* line[2] { lines[0].data(), lines[1].data() };
    const auto lastPoint = size - 1;

    for (int i = 0; i < n; ++i)
    {
        if (mixRamping)
            stepMixRamp();

        bool wrapped = false;

        for (int c = 0; c < 2; ++c)
        {
            auto& w = writeIndex[c];
            const auto d = lfoBuffers[c][i] * depth + (float) centre;
            auto r = (float) w - d;

            if (r < 0.0f)
                r += (float) size;

            const auto index = juce::jmin ((int) r, lastPoint);
            const auto* p = line[c] + index;
            const auto input = channels[c][i];
            const auto y = dry * input + mix * (p[0] + (p[1] - p[0]) * (r - (float) index));

            line[c][w] = input;

            // The point past the end repeats point 0, so the interpolation can read it.
            if (wrapFlag)
                line[c][size] = input;

            if (++w >= size)
            {
                w = 0;
                wrapped = true;
            }

            channels[c][i] = y;
        }

        wrapFlag = wrapped;
    }
}

//==============================================================================
Phaser::Phaser (const LfoWavetables& tables)
    : lfos { { tables, -1 }, { tables, -1 } }
{
    for (auto& lfo : lfos)
        setUpEffectLfo (lfo, LfoWave::sine, 0.35f, 1.0f);

    lfos[0].setCycleStart (false, true);

    for (auto& lfo : lfos)
        lfo.retrigger();
}

void Phaser::prepare (double newRate) noexcept
{
    sampleRate = validRate (newRate);
    const auto nyquist = (float) (sampleRate / 2.0);
    lowest = 300.0f / nyquist;
    highest = 5000.0f / nyquist;

    for (auto& lfo : lfos)
        lfo.setSampleRate (sampleRate);
}

void Phaser::parameterChanged (const ParamChange& change) noexcept
{
    if (change.index == P::phaserFeed)
    {
        feedback = juce::jlimit (0.0f, 0.95f, finiteOr (change.current, 0.0f));
    }
    else if (change.index == P::phaserMix)
    {
        wet = juce::jlimit (0.0f, 0.5f, finiteOr (change.current, 0.0f));
        dry = 1.0f - wet;
    }
}

void Phaser::resetStates() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        feedbackState[c] = 0.0f;

        for (int k = 1; k <= numStages; ++k)
            stages[c][k] = 0.0f;
    }
}

void Phaser::process (float* left, float* right, int n) noexcept
{
    n = juce::jmin (n, 64);
    lfos[0].render (lfoBuffers[0], n);
    lfos[1].render (lfoBuffers[1], n);

    // Each channel's coefficients first; then both channels' all-pass chains side by side,
    // so the two recursions overlap.
    const auto range = highest - lowest;
    float coefficients[2][64];

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < n; ++i)
        {
            const auto f = (lfoBuffers[c][i] + 1.0f) * 0.5f * range + lowest;
            coefficients[c][i] = (1.0f - f) / (1.0f + f);
        }
    }

    auto* stageL = stages[0];
    auto* stageR = stages[1];
    auto fbL = feedbackState[0], fbR = feedbackState[1];

    for (int i = 0; i < n; ++i)
    {
        const auto aL = coefficients[0][i], aR = coefficients[1][i];
        auto uL = left[i] + fbL * feedback;
        auto uR = right[i] + fbR * feedback;

        for (int k = 1; k <= numStages; ++k)
        {
            const auto wL = uL * -aL + stageL[k];
            const auto wR = uR * -aR + stageR[k];
            stageL[k] = wL * aL + uL;
            stageR[k] = wR * aR + uR;
            uL = wL;
            uR = wR;
        }

        fbL = uL;
        fbR = uR;
        left[i] = left[i] * dry + uL * wet;
        right[i] = right[i] * dry + uR * wet;
    }

    if (n > 0)
    {
        stageL[0] = coefficients[0][n - 1];
        stageR[0] = coefficients[1][n - 1];
    }

    feedbackState[0] = fbL;
    feedbackState[1] = fbR;
}

//==============================================================================
DistortionGains DistortionGains::forAmount (float amount, int playingVoices) noexcept
{
    amount = juce::jlimit (0.0f, 50.0f, finiteOr (amount, 0.0f));

    DistortionGains gains;
    gains.drive = amount + 1.0f;
    gains.voiceGain = 1.0f + 0.3f * (float) playingVoices;
    gains.makeUp = 1.0f - 0.5f * std::pow (amount * 0.05f, 0.1f);
    return gains;
}

namespace
{
    // tanh as a rational function of x (odd numerator of degree 13 over an even
    // denominator of degree 6): within 4e-7 of std::tanh, exactly +-1 from 7.9 on, not a
    // number for not a number. No branch, so the loop vectorises.
    inline float rationalTanh (float x) noexcept
    {
        constexpr float clampAt = 7.90531110763549805f;
        x = x > clampAt ? clampAt : (x < -clampAt ? -clampAt : x);

        const auto x2 = x * x;
        auto p = -2.76076847742355e-16f;
        p = p * x2 + 2.00018790482477e-13f;
        p = p * x2 + -8.60467152213735e-11f;
        p = p * x2 + 5.12229709037114e-08f;
        p = p * x2 + 1.48572235717979e-05f;
        p = p * x2 + 6.37261928875436e-04f;
        p = p * x2 + 4.89352455891786e-03f;
        p = p * x;

        auto q = 1.19825839466702e-06f;
        q = q * x2 + 1.18534705686654e-04f;
        q = q * x2 + 2.26843463243900e-03f;
        q = q * x2 + 4.89352518554385e-03f;

        return p / q;
    }
}

void DistortionGains::process (float* left, float* right, int n) const noexcept
{
    const auto gain = voiceGain, trim = makeUp, d = drive;

    for (auto* x : { left, right })
    {
        for (int i = 0; i < n; ++i)
            x[i] = rationalTanh (x[i] * d) * gain * trim;
    }
}

//==============================================================================
void SynthReverb::Line::setSize (int newSize)
{
    newSize = juce::jmax (1, newSize);

    if (newSize != size)
    {
        buffer.assign ((size_t) newSize, 0.0f);
        size = newSize;
        index = 0;
    }

    clear();
}

void SynthReverb::Line::clear() noexcept
{
    last = 0.0f;
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

SynthReverb::SynthReverb()
{
    setParameters (juce::Reverb::Parameters());
    setSampleRate (44100.0);
}

void SynthReverb::setParameters (const juce::Reverb::Parameters& p) noexcept
{
    const auto wet = p.wetLevel * 3.0f;
    dryGain.setTargetValue (p.dryLevel * 2.0f);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + p.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - p.width));

    const auto frozen = p.freezeMode >= 0.5f;
    gain = frozen ? 0.0f : 0.015f;
    parameters = p;

    damping.setTargetValue (frozen ? 0.0f : p.damping * 0.4f);
    feedback.setTargetValue (frozen ? 1.0f : p.roomSize * 0.28f + 0.7f);
}

void SynthReverb::setSampleRate (double sampleRate)
{
    sampleRate = (std::isfinite (sampleRate) && sampleRate > 0.0) ? sampleRate : 44100.0;

    // The tunings at 44.1 kHz; the right channel's lines are 23 samples longer.
    static constexpr short combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
    static constexpr short allPassTunings[] = { 556, 441, 341, 225 };
    constexpr int stereoSpread = 23;
    const auto rate = (int) sampleRate;

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < numCombs; ++i)
            combs[c][i].setSize ((rate * (combTunings[i] + c * stereoSpread)) / 44100);

        for (int i = 0; i < numAllPasses; ++i)
            allPasses[c][i].setSize ((rate * (allPassTunings[i] + c * stereoSpread)) / 44100);
    }

    for (auto* smoothed : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        smoothed->reset (sampleRate, 0.01);
}

void SynthReverb::reset() noexcept
{
    for (auto& channel : combs)
        for (auto& line : channel)
            line.clear();

    for (auto& channel : allPasses)
        for (auto& line : channel)
            line.clear();
}

void SynthReverb::processStereo (float* left, float* right, int n) noexcept
{
    for (int start = 0; start < n; start += maxBlock)
        processBlock (left + start, right + start, juce::jmin (maxBlock, n - start));
}

void SynthReverb::processBlock (float* left, float* right, int n) noexcept
{
    // The smoothed values for every sample: stepped while they move, held otherwise.
    float dampings[maxBlock], feedbacks[maxBlock], dries[maxBlock], wets1[maxBlock], wets2[maxBlock];

    for (auto [smoothed, values] : { std::pair { &damping, dampings }, { &feedback, feedbacks }, { &dryGain, dries },
                                     { &wetGain1, wets1 }, { &wetGain2, wets2 } })
    {
        if (smoothed->isSmoothing())
            for (int i = 0; i < n; ++i)
                values[i] = smoothed->getNextValue();
        else
            std::fill (values, values + n, smoothed->getTargetValue());
    }

    float* lineData[2][numCombs + numAllPasses];
    int sizes[2][numCombs + numAllPasses], positions[2][numCombs + numAllPasses];
    alignas (16) float lasts[2][numCombs];

    for (int c = 0; c < 2; ++c)
    {
        for (int j = 0; j < numCombs + numAllPasses; ++j)
        {
            auto& line = j < numCombs ? combs[c][j] : allPasses[c][j - numCombs];
            lineData[c][j] = line.buffer.data();
            sizes[c][j] = line.size;
            positions[c][j] = line.index;
        }

        for (int j = 0; j < numCombs; ++j)
            lasts[c][j] = combs[c][j].last;
    }

    static_assert (numCombs % 4 == 0, "the combs go four at a time");

    // JUCE_UNDENORMALISE, four at a time.
    auto undenormalise = [] (Float4 x) noexcept
    {
       #if JUCE_INTEL
        const auto tenth = Float4::fill (0.1f);
        return (x + tenth) - tenth;
       #else
        return x;
       #endif
    };

    for (int i = 0; i < n; ++i)
    {
        const auto input = Float4::fill ((left[i] + right[i]) * gain);
        const auto damp = Float4::fill (dampings[i]), undamp = Float4::fill (1.0f - dampings[i]);
        const auto feedbackLevel = Float4::fill (feedbacks[i]);
        float out[2] {};

        // The combs in parallel, four side by side, their outputs summed in order; the
        // all-passes in series, as in juce::Reverb.
        for (int c = 0; c < 2; ++c)
        {
            alignas (16) float outputs[numCombs], temps[numCombs];

            for (int j = 0; j < numCombs; j += 4)
            {
                auto read = [&] (int k) { return lineData[c][j + k][positions[c][j + k]]; };
                const auto output = Float4::of (read (0), read (1), read (2), read (3));
                const auto last = undenormalise ((output * undamp) + (Float4::loadAligned (lasts[c] + j) * damp));
                last.storeAligned (lasts[c] + j);
                undenormalise (input + (last * feedbackLevel)).storeAligned (temps + j);
                output.storeAligned (outputs + j);
            }

            for (int j = 0; j < numCombs; ++j)
            {
                auto& position = positions[c][j];
                lineData[c][j][position] = temps[j];

                if (++position == sizes[c][j])
                    position = 0;

                out[c] += outputs[j];
            }

            for (int j = numCombs; j < numCombs + numAllPasses; ++j)
            {
                auto& position = positions[c][j];
                auto* buffer = lineData[c][j];
                const auto bufferedValue = buffer[position];
                auto temp = out[c] + (bufferedValue * 0.5f);
                JUCE_UNDENORMALISE (temp);
                buffer[position] = temp;

                if (++position == sizes[c][j])
                    position = 0;

                out[c] = bufferedValue - out[c];
            }
        }

        left[i]  = out[0] * wets1[i] + out[1] * wets2[i] + left[i]  * dries[i];
        right[i] = out[1] * wets1[i] + out[0] * wets2[i] + right[i] * dries[i];
    }

    for (int c = 0; c < 2; ++c)
    {
        for (int j = 0; j < numCombs + numAllPasses; ++j)
            (j < numCombs ? combs[c][j] : allPasses[c][j - numCombs]).index = positions[c][j];

        for (int j = 0; j < numCombs; ++j)
            combs[c][j].last = lasts[c][j];
    }
}
