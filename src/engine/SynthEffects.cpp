#include "engine/SynthEffects.h"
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

    float* channels[2] { left, right };
    const auto range = highest - lowest;

    for (int c = 0; c < 2; ++c)
    {
        auto* x = channels[c];
        auto* stage = stages[c];
        auto fb = feedbackState[c];

        for (int i = 0; i < n; ++i)
        {
            const auto f = (lfoBuffers[c][i] + 1.0f) * 0.5f * range + lowest;
            const auto a = (1.0f - f) / (1.0f + f);
            stage[0] = a;

            auto u = x[i] + fb * feedback;

            for (int k = 1; k <= numStages; ++k)
            {
                const auto w = u * -a + stage[k];
                stage[k] = w * a + u;
                u = w;
            }

            fb = u;
            x[i] = x[i] * dry + u * wet;
        }

        feedbackState[c] = fb;
    }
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

void DistortionGains::process (float* left, float* right, int n) const noexcept
{
    for (auto* x : { left, right })
        for (int i = 0; i < n; ++i)
            x[i] = std::tanh (x[i] * drive) * voiceGain * makeUp;
}
