#include "engine/SynthLFO.h"
#include "engine/EngineRandom.h"
#include "engine/SynthOwner.h"

#include <cmath>

namespace P = ParamIndex;

namespace
{
    constexpr double tableSize = LfoWavetables::tableSize;

    double validSampleRate (double sampleRate) noexcept
    {
        return (std::isfinite (sampleRate) && sampleRate > 0.0) ? sampleRate : 44100.0;
    }
}

SynthLFO::SynthLFO (const LfoWavetables& lfoTables, int index, SynthOwner* synthOwner)
    : tables (lfoTables), table (lfoTables.table (LfoWave::silent)), ownerIndex (index), owner (synthOwner)
{
}

void SynthLFO::setSampleRate (double newRate) noexcept
{
    sampleRate = validSampleRate (newRate);
    stepFactor = tableSize / sampleRate;
    maximumStep = 20.0 * stepFactor;
    step = rate * stepFactor;
    renderer = wave == sampleAndHoldWave ? &SynthLFO::renderSampleAndHold : &SynthLFO::renderWavetable;
}

void SynthLFO::parameterChanged (const ParamChange& change, bool ramp) noexcept
{
    switch (change.index)
    {
        case P::lfoWave:
        {
            // A wave id from outside may be anything: only the LfoWave ids select something.
            const auto value = change.current;
            wave = (value >= 0.0f && value <= (float) sampleAndHoldWave) ? (int) value : LfoWave::silent;
            table = tables.table (wave);
            renderer = wave == sampleAndHoldWave ? &SynthLFO::renderSampleAndHold : &SynthLFO::renderWavetable;
            break;
        }

        case P::lfoAmt:
            amountBase = amountRamp.take (change, std::isfinite (change.target) ? change.target : 0.0f, amountBase, ramp);

            if (! ramp)
                updateAmount();
            break;

        case P::lfoRate:
        case P::chorusRate:
            // A negative or non-finite rate would run the phase out of the table.
            rate = (std::isfinite (change.current) && change.current > 0.0f) ? change.current : 0.0;
            step = rate * stepFactor;
            break;

        default:
            break;
    }
}

void SynthLFO::updateAmount() noexcept
{
    amount = juce::jlimit (0.0f, 1.0f, amountBase + (modWheelDestination == ModWheelDest::lfoAmount ? modWheelTerm : 0.0f));

    if (ownerIndex >= 0 && owner != nullptr && owner->isVisualizerActive())
        owner->visualizerLfoAmount (amount);
}

double SynthLFO::modulatedStep() const noexcept
{
    return juce::jmin ((modWheelTerm * 20.0 + rate) * stepFactor, maximumStep);
}

void SynthLFO::setRateModulation (bool ramp, float term) noexcept
{
    if (! std::isfinite (term))
        return;

    modWheelTerm = modWheelRamp.retarget (term, modWheelTerm, ramp);

    if (! ramp)
        step = modulatedStep();
}

void SynthLFO::setAmountModulation (bool ramp, float term) noexcept
{
    if (! std::isfinite (term))
        return;

    modWheelTerm = modWheelRamp.retarget (term, modWheelTerm, ramp);

    if (! ramp)
        updateAmount();
}

void SynthLFO::drawNewStep() noexcept
{
    newStep = true;
    newRawValue = randomBipolar (random);
    newValue = newRawValue * amount;
    glideSamplesLeft = sampleAndHoldGlide;
}

void SynthLFO::wrapPhase() noexcept
{
    if (phase >= tableSize)
    {
        phase -= tableSize;

        if (phase >= tableSize)
            phase = std::fmod (phase, tableSize);

        drawNewStep();
    }
}

void SynthLFO::advancePhase() noexcept
{
    phase += step;
    wrapPhase();
}

void SynthLFO::skip (int n) noexcept
{
    phase = std::fmod (n * step + phase, tableSize);
}

void SynthLFO::retrigger() noexcept
{
    phase = 0.0;
    drawNewStep();

    if (halfCycleStart)
        phase += 512.0;

    if (quarterCycleStart)
        phase += 256.0;

    wrapPhase();
}

void SynthLFO::beginSample (int i, int n) noexcept
{
    if (restartOffset >= 0)
    {
        const auto due = restartOffset - samplesSinceRequest;

        if (due <= i && due < n)
        {
            restartOffset = -1;
            samplesSinceRequest = 0;

            // Where a cycle begun on beat 0 of the bar would be now.
            const auto period = 1.0f / (float) cyclesPerBeat;
            const auto q = std::fmod (std::floor (beatPosition), period) / period;

            if (! std::isnan (q))
            {
                advancePhase();
                phase = juce::jlimit (0.0, tableSize - 1.0e-6, (double) q * tableSize);
            }
        }
    }

    if (amountRamp.isRamping())
    {
        amountBase = amountRamp.stepRamp();
        updateAmount();
    }

    if (modWheelRamp.isRamping())
    {
        modWheelTerm = modWheelRamp.stepRamp();

        if (modWheelDestination == ModWheelDest::lfoAmount)
            updateAmount();
        else if (modWheelDestination == ModWheelDest::lfoRate)
            step = modulatedStep();
    }
}

void SynthLFO::endBlock (int n) noexcept
{
    if (restartOffset >= 0)
        samplesSinceRequest += n;

    if (ownerIndex >= 0 && owner != nullptr && owner->isVisualizerActive())
        owner->visualizerLfoPhase (ownerIndex, (float) (phase / tableSize), lastOutput, beatPosition);
}

bool SynthLFO::isPlainChunk() const noexcept
{
    return restartOffset < 0 && ! amountRamp.isRamping() && ! modWheelRamp.isRamping();
}

void SynthLFO::renderWavetable (float* buffer, int n) noexcept
{
    // Without a restart due or a ramp running, nothing but the phase moves in the chunk:
    // it stays in a register, and only a wrap goes through wrapPhase.
    if (isPlainChunk())
    {
        auto p = phase;
        const auto s = step;
        const auto* t = table;
        const auto a = amount;

        for (int i = 0; i < n; ++i)
        {
            const auto index = (int) p;
            const auto fraction = (float) (p - index);
            buffer[i] = (t[index] + (t[index + 1] - t[index]) * fraction) * a;

            p += s;

            if (p >= tableSize)
            {
                phase = p;
                wrapPhase();
                p = phase;
            }
        }

        phase = p;

        if (n > 0)
            lastOutput = buffer[n - 1];

        endBlock (n);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        beginSample (i, n);

        const auto index = (int) phase;
        const auto fraction = (float) (phase - index);
        const auto v = table[index] + (table[index + 1] - table[index]) * fraction;
        buffer[i] = lastOutput = v * amount;

        advancePhase();
    }

    endBlock (n);
}

void SynthLFO::renderSampleAndHold (float* buffer, int n) noexcept
{
    constexpr float glideLength = (float) sampleAndHoldGlide;
    const auto plain = isPlainChunk();

    for (int i = 0; i < n; ++i)
    {
        if (! plain)
            beginSample (i, n);

        if (newStep)
        {
            const auto c = --glideSamplesLeft;

            if (c <= 0)
            {
                heldValue = newValue;
                newStep = false;
                lastOutput = heldValue;
            }
            else
            {
                lastOutput = (float) c / glideLength * heldValue + (1.0f - (float) c / glideLength) * newValue;
            }
        }
        else if (plain)
        {
            // Held until the phase wraps (which draws the next step): the rest of the
            // chunk, or up to that sample, in one go.
            auto p = phase;
            const auto s = step;
            const auto value = heldValue;
            int j = i;

            for (; j < n; ++j)
            {
                buffer[j] = value;
                p += s;

                if (p >= tableSize)
                    break;
            }

            lastOutput = value;

            if (j == n)
            {
                phase = p;
                break;
            }

            phase = p;
            wrapPhase();
            i = j;
            continue;
        }
        else
        {
            lastOutput = heldValue;
        }

        buffer[i] = lastOutput;
        advancePhase();
    }

    endBlock (n);
}
