#include "engine/SynthEnvelope.h"
#include "engine/SynthOwner.h"
#include "patch/ParamChoices.h"

#include <algorithm>
#include <juce_core/juce_core.h>

#include <cmath>

namespace P = ParamIndex;

SynthEnvelope::SynthEnvelope (int envelopeKind, int index, SynthOwner* synthOwner)
    : kind (envelopeKind), voiceIndex (index), owner (synthOwner)
{
}

double SynthEnvelope::samplesFor (double ms) const noexcept
{
    // Times from outside are kept to the control's 0 to 10 s so the cast cannot overflow.
    if (! std::isfinite (ms))
        ms = 0.0;

    return (double) (int) (juce::jlimit (0.0, 10000.0, ms) / 1000.0 * sampleRate);
}

double SynthEnvelope::lengthWithVelocity (double base, bool usesVelocity) const noexcept
{
    return juce::jlimit (0.0, maximumLength, base + (usesVelocity ? (double) velocityOffset : 0.0));
}

double SynthEnvelope::attackCoefficient (double curve, double exponent) noexcept
{
    return std::pow ((curve + 1.0) / curve, exponent);
}

double SynthEnvelope::fallCoefficient (double curve, double length) noexcept
{
    return length > 0.0 ? std::pow (curve / (curve + 1.0), 1.0 / length) : 0.0;
}

void SynthEnvelope::setSampleRate (double newRate) noexcept
{
    sampleRate = (std::isfinite (newRate) && newRate > 0.0) ? newRate : 44100.0;
    updateAttack();
    updateDecay();
    updateRelease();
}

void SynthEnvelope::updateAttack() noexcept
{
    attackBase = samplesFor (attackMs);
    attackLength = lengthWithVelocity (attackBase, attackUsesVelocity);

    if (stage == attack)
    {
        attackK = attackLength > 0.0 ? attackCoefficient (attackCurve, (1.0 - lastOutput) / attackLength) : 1.0;
        samplesLeft = (int) (attackLength + 1.0);
    }
}

void SynthEnvelope::updateDecay() noexcept
{
    // A decay that is under way keeps the share of it that is still to come.
    const auto remaining = (stage == decay && decayLength > 0.0) ? samplesLeft / decayLength : 1.0;

    decayBase = samplesFor (decayMs);
    decayLength = lengthWithVelocity (decayBase, decayUsesVelocity);

    if (stage == decay)
    {
        decayK = fallCoefficient (decayCurve, decayLength);
        samplesLeft = (int) (decayLength * remaining + 1.0);
    }
}

void SynthEnvelope::updateSustain() noexcept
{
    oneMinusSustain = 1.0 - sustainLevel;

    if (stage != release)
        return;

    if (stageBeforeRelease == sustain)
        releaseStartLevel = sustainLevel;
    else if (stageBeforeRelease == decay)
        releaseStartLevel = (savedX - decayCurve) * (1.0 - sustainLevel) + sustainLevel;

    if (kind == amp && owner != nullptr && owner->isVisualizerActive())
        owner->visualizerSetLevelAtRelease (voiceIndex, (float) releaseStartLevel);
}

void SynthEnvelope::updateRelease() noexcept
{
    rawReleaseLength = samplesFor (releaseMs);

    if (quickRelease)
        return;

    releaseLength = std::max (minimumRelease, rawReleaseLength);

    if (stage == release)
    {
        releaseK = fallCoefficient (releaseCurve, releaseLength);
        samplesLeft = (int) (releaseLength + 1.0);
    }
}

void SynthEnvelope::parameterChanged (const ParamChange& change, bool ramp) noexcept
{
    switch (change.index)
    {
        case P::aFilEnv: case P::aAmpEnv: case P::aModEnv:
            if (stage == attack && attackLength > 0.0)
                progressScale *= (float) (samplesLeft / attackLength);

            attackMs = change.current;
            updateAttack();
            break;

        case P::dFilEnv: case P::dAmpEnv: case P::dModEnv:
            decayMs = change.current;
            updateDecay();
            break;

        case P::sFilEnv:
            sustainLevel = juce::jlimit (0.0, 1.0, (double) change.current);
            updateSustain();
            break;

        case P::sAmpEnv:
            sustainLevel = sustainRamp.take (change, juce::jlimit (0.0f, 1.0f, change.target), (float) sustainLevel, ramp);

            if (! ramp)
                updateSustain();
            break;

        case P::rFilEnv: case P::rAmpEnv:
            if (stage == release && releaseLength > 0.0 && ! quickRelease)
                progressScale *= (float) (samplesLeft / releaseLength);

            releaseMs = change.current;
            updateRelease();
            break;

        default:
            break;
    }
}

void SynthEnvelope::applyVelocityToTime (float d, int destination) noexcept
{
    velocityAmount = d;

    if (destination == VelocityDest::ampEnvAttack)
    {
        const auto range = d > 0.0f ? maximumLength - attackBase : attackBase;
        velocityOffset = (float) (range * d);
        attackLength = juce::jlimit (0.0, maximumLength, attackBase + velocityOffset);

        if (stage == attack)
        {
            attackK = attackLength > 0.0 ? attackCoefficient (attackCurve, (1.0 - lastOutput) / attackLength) : 1.0;
            samplesLeft = (int) (attackLength + 1.0);
        }
    }
    else if (destination == VelocityDest::filterEnvDecay)
    {
        const auto remaining = (stage == decay && decayLength > 0.0) ? samplesLeft / decayLength : 1.0;
        const auto range = d > 0.0f ? maximumLength - decayBase : decayBase;
        velocityOffset = (float) (range * d);
        decayLength = juce::jlimit (0.0, maximumLength, decayBase + velocityOffset);

        if (stage == decay)
        {
            decayK = fallCoefficient (decayCurve, decayLength);
            samplesLeft = (int) (decayLength * remaining + 1.0);
        }
    }
}

void SynthEnvelope::noteOn (float velocity) noexcept
{
    renderedSinceStart = false;

    if (quickRelease)
    {
        releaseLength = std::max (minimumRelease, rawReleaseLength);
        quickRelease = false;
    }

    stage = attack;
    samplesLeft = (int) (attackLength + 1.0);
    attackK = attackLength > 0.0 ? attackCoefficient (attackCurve, 1.0 / attackLength) : 1.0;
    x = attackCurve;
    releaseCurve = 0.01;
    finished = false;
    progressScale = 1.0f;

    if (owner != nullptr && owner->isVisualizerActive())
        owner->visualizerEnvelopeNoteOn (kind, voiceIndex, velocity);
}

void SynthEnvelope::noteOff() noexcept
{
    if (stage == release)
        return;

    stageBeforeRelease = stage;
    savedX = x;

    if (kind == modulation)
        releaseLength = decayLength;

    stage = release;
    samplesLeft = (int) (releaseLength + 1.0);

    // Short releases fall nearly linearly; long ones keep the exponential shape.
    if (releaseLength <= quickReleaseLength)
        releaseCurve = 1.0;

    releaseK = fallCoefficient (releaseCurve, releaseLength);
    x = releaseCurve + 1.0;
    releaseStartLevel = lastOutput;
    finished = false;
}

void SynthEnvelope::startQuickRelease() noexcept
{
    stageBeforeRelease = stage;
    savedX = x;
    stage = release;
    releaseLength = quickReleaseLength;
    releaseK = 0.9990102798;   // 0.5^(1/700)
    samplesLeft = quickReleaseLength + 1;
    releaseCurve = 1.0;
    x = 2.0;
    releaseStartLevel = lastOutput;
    quickRelease = true;
}

void SynthEnvelope::beginDecay() noexcept
{
    stage = decay;
    samplesLeft = (int) (decayLength + 1.0);
    x = decayCurve + 1.0;
    decayK = fallCoefficient (decayCurve, decayLength);
    oneMinusSustain = 1.0 - sustainLevel;
}

bool SynthEnvelope::render (float* buffer, int n) noexcept
{
    bool releaseEnded = false;
    double out = lastOutput;

    for (int i = 0; i < n; ++i)
    {
        if (sustainRamp.isRamping())
        {
            sustainLevel = sustainRamp.stepRamp();

            if (stage == decay)
                oneMinusSustain = 1.0 - sustainLevel;
        }

        const auto s = samplesLeft;

        if (stage != sustain && samplesLeft > 0)
            --samplesLeft;

        switch (stage)
        {
            case attack:
                if (s > 1)
                {
                    x *= attackK;
                    out = x - attackCurve;
                }
                else
                {
                    out = 1.0;
                    progressScale = 1.0f;
                    beginDecay();
                }
                break;

            case decay:
                if (s >= 2)
                {
                    x *= decayK;
                    out = (x - decayCurve) * oneMinusSustain + sustainLevel;
                }
                else
                {
                    stage = sustain;
                    samplesLeft = (int) (releaseLength + 1.0);
                    x = decayCurve + 1.0;
                    out = sustainLevel;

                    if (kind != amp)
                        finished = true;
                }
                break;

            case sustain:
                out = sustainLevel;
                break;

            case release:
            default:
                if (s > 1)
                {
                    out = (x - releaseCurve) * releaseStartLevel;
                    x *= releaseK;
                }
                else
                {
                    out = 0.0;

                    if (s == 1)
                    {
                        releaseEnded = true;
                        progressScale = 1.0f;

                        if (kind != amp)
                            finished = true;
                    }
                }
                break;
        }

        buffer[i] = (float) out;
    }

    lastOutput = out;
    renderedSinceStart = true;
    reportProgress (releaseEnded);

    return ! finished;
}

void SynthEnvelope::reportProgress (bool releaseEnded) noexcept
{
    if (owner == nullptr || ! owner->isVisualizerActive())
        return;

    const auto length = stage == attack ? attackLength : (stage == decay ? decayLength : releaseLength);
    const auto progress = (stage == sustain || length <= 0.0)
                              ? 1.0f
                              : (float) (1.0 - samplesLeft / length * progressScale);

    owner->visualizerTrackEnvelope (kind, voiceIndex, stage, progress, (float) (1.0 - lastOutput), releaseEnded);
}
