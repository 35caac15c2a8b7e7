#include "engine/SynthFilter.h"
#include "engine/SynthOwner.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace P = ParamIndex;

SynthFilter::SynthFilter (int index, SynthOwner* synthOwner,
                          const float* envelope, const float* monoLfo, const float* ownLfo)
    : voiceIndex (index), owner (synthOwner),
      envelopeBuffer (envelope), monoLfoBuffer (monoLfo), ownLfoBuffer (ownLfo)
{
}

void SynthFilter::setSampleRate (double sampleRate) noexcept
{
    rateFactor = (std::isfinite (sampleRate) && sampleRate > 0.0) ? 44100.0 / sampleRate : 1.0;
    updateCutoff();
}

void SynthFilter::updateCutoff() noexcept
{
    auto x = cutoff + envelopeTerm + monoLfoTerm + ownLfoTerm + velocityTerm + modWheelTerm;
    float e;

    if (! (x > 0.0f))   // below 0, or not a number
    {
        x = 0.0f;
        e = 2.0f;
    }
    else
    {
        x = std::fmin (x, maximumCutoff);

        if (x <= 0.5f)
            e = 5.5f * x + 2.0f;
        else if (x < 0.8f)
            e = 4.75f;
        else
            e = (x - 0.8f) / -0.16f * 4.74f + 4.75f;
    }

    // A held modulation (a sample-and-hold LFO, a finished envelope) asks for the same
    // power every sample: keep the last one.
    if (x != lastPowerBase)
    {
        lastPowerBase = x;
        lastPower = std::pow (x, e);
    }

    auto newG = (float) (lastPower * rateFactor);

    if (keyTrackingOn)
        newG *= keyFactor;

    const auto upper = (type == FilterType::highPass || type == FilterType::bandPass) ? otherLimit : lowPassLimit;
    g = (newG > lowestG) ? std::fmin (newG, upper) : lowestG;   // NaN falls to the floor
    k = g;
}

void SynthFilter::updateResonance() noexcept
{
    auto r = resonance + resonanceModulation;
    r = (r > 0.0f) ? std::fmin (r, maximumResonance) : 0.0f;

    damping = 1.0f - std::pow (r, 0.6f);
    drive = std::sqrt (damping + 0.1f);

    if (owner != nullptr && owner->isVisualizerActive())
        owner->visualizerFilterResonance (voiceIndex, r);
}

void SynthFilter::updateNeedsModulation() noexcept
{
    needsModulation = (envelopeModulationOn && envelopeAmount > 0.0f)
                      || monoLfoOnCutoff || ownLfoOnCutoff
                      || cutoffRamp.isRamping() || envelopeAmountRamp.isRamping()
                      || modWheelRamp.isRamping()
                      || extraEnvelopeAmount != 0.0f;
}

float SynthFilter::restCutoff() const noexcept
{
    return juce::jlimit (0.0f, maximumCutoff, cutoff + modWheelTerm);
}

float SynthFilter::modulatedCutoff() const noexcept
{
    auto x = cutoff + envelopeTerm + monoLfoTerm + ownLfoTerm + velocityTerm + modWheelTerm;

    if (keyTrackingOn)
        x += keyDisplayOffset;

    return juce::jlimit (0.0f, maximumCutoff, x);
}

void SynthFilter::notifyVisualizer() noexcept
{
    if (owner != nullptr && owner->isVisualizerActive())
        owner->visualizerFilterCutoff (voiceIndex, restCutoff(), modulatedCutoff());
}

void SynthFilter::updateDepth() noexcept
{
    envelopeDepth = std::fmin (envelopeAmount + extraEnvelopeAmount, maximumCutoff - cutoff);
}

void SynthFilter::holdEnvelopeTerm() noexcept
{
    if (! envelopeModulationOn)
        envelopeTerm = envelopeDepth * lastEnvelopeValue;
}

void SynthFilter::parameterChanged (const ParamChange& change, bool ramp) noexcept
{
    switch (change.index)
    {
        case P::filterType:
        {
            const auto value = change.current;
            type = (value >= FilterType::lowPass24 && value <= FilterType::bandPass) ? (int) value : FilterType::lowPass24;
            updateCutoff();
            break;
        }

        case P::key:
            keyTrackingOn = change.current > 0.0f;
            updateCutoff();
            notifyVisualizer();
            break;

        case P::cutoff:
        {
            const auto target = juce::jlimit (0.0f, maximumCutoff, std::isfinite (change.target) ? change.target : 0.0f);

            cutoff = cutoffRamp.take (change, target, cutoff, ramp);

            if (ramp)
            {
                updateNeedsModulation();
            }
            else
            {
                updateDepth();
                holdEnvelopeTerm();
                updateCutoff();
                notifyVisualizer();
            }
            break;
        }

        case P::res:
            resonance = std::isfinite (change.current) ? change.current : 0.0f;
            updateResonance();
            break;

        case P::fEnvAmt:
        {
            const auto target = juce::jlimit (0.0f, 1.0f, std::isfinite (change.target) ? change.target : 0.0f);

            envelopeAmount = envelopeAmountRamp.take (change, target, envelopeAmount, ramp);

            if (! ramp)
            {
                updateDepth();

                if (envelopeAmount == 0.0f)
                {
                    envelopeDepth = 0.0f;
                    envelopeTerm = 0.0f;
                    envelopeEnded = true;
                }
                else
                {
                    envelopeModulationOn = true;
                    envelopeEnded = false;
                }
            }

            updateNeedsModulation();
            break;
        }

        default:
            break;
    }
}

void SynthFilter::setVelocityTerm (float d, int destination) noexcept
{
    if (! std::isfinite (d))
        d = 0.0f;

    if (destination == VelocityDest::cutoff)
    {
        velocityTerm = d;
        updateCutoff();
    }
    else if (destination == VelocityDest::filterEnvAmount)
    {
        extraEnvelopeAmount = d;
        updateDepth();
        holdEnvelopeTerm();
        updateNeedsModulation();
    }
}

void SynthFilter::setModWheelTerm (float value, bool ramp) noexcept
{
    if (! std::isfinite (value))
        value = 0.0f;

    modWheelTerm = modWheelRamp.retarget (value, modWheelTerm, ramp);

    if (! ramp)
        updateCutoff();

    updateNeedsModulation();
}

void SynthFilter::setResonanceModulation (float value, bool ramp) noexcept
{
    if (! std::isfinite (value))
        value = 0.0f;

    resonanceModulation = resonanceRamp.retarget (value, resonanceModulation, ramp);

    if (! ramp)
        updateResonance();
}

void SynthFilter::resetStates() noexcept
{
    for (int c = 0; c < 2; ++c)
        lowPass[c] = highPass[c] = bandPass[c] = 0.0f;
}

void SynthFilter::resetModulations() noexcept
{
    resetStates();
    envelopeTerm = 0.0f;
    updateCutoff();
}

void SynthFilter::setEnvelopeModulation (bool on) noexcept
{
    envelopeModulationOn = on;
    updateNeedsModulation();
}

void SynthFilter::setLfoOnCutoff (bool mono, bool own) noexcept
{
    monoLfoOnCutoff = mono;
    ownLfoOnCutoff = own;
    updateNeedsModulation();
}

void SynthFilter::clearLfoTerms() noexcept
{
    monoLfoTerm = ownLfoTerm = 0.0f;
    updateCutoff();
}

void SynthFilter::setKeyFactor (float factor, float displayOffset) noexcept
{
    keyFactor = std::isfinite (factor) ? factor : 1.0f;
    keyDisplayOffset = std::isfinite (displayOffset) ? displayOffset : 0.0f;
    updateCutoff();
}

namespace
{
    // Two passes of the state-variable filter with the soft limit on band-pass; returns
    // the output of the filter's type (before the x 10 make-up).
    inline float runTwice (float input, float& lp, float& hp, float& bp, float g, float k, float damping, int type) noexcept
    {
        for (int pass = 0; pass < 2; ++pass)
        {
            bp = bp - bp * bp * bp * k;
            lp = lp + g * bp;
            hp = -damping * bp + (input - lp);
            bp = g * hp + bp;
        }

        return type == FilterType::highPass ? hp : (type == FilterType::bandPass ? bp : lp);
    }
}

void SynthFilter::modulate (int i, bool& gRecomputed) noexcept
{
    if (cutoffRamp.isRamping())
    {
        cutoff = cutoffRamp.stepRamp();
        notifyVisualizer();

        if (! cutoffRamp.isRamping())
            checkPending = true;

        updateDepth();
        holdEnvelopeTerm();
    }

    if (envelopeAmountRamp.isRamping())
    {
        envelopeAmount = envelopeAmountRamp.stepRamp();

        if (! envelopeAmountRamp.isRamping())
            checkPending = true;

        updateDepth();
        holdEnvelopeTerm();
    }

    if (modWheelRamp.isRamping())
    {
        modWheelTerm = modWheelRamp.stepRamp();
        notifyVisualizer();

        if (! modWheelRamp.isRamping())
            checkPending = true;
    }

    if (resonanceRamp.isRamping())
    {
        resonanceModulation = resonanceRamp.stepRamp();
        updateResonance();
    }

    if (envelopeModulationOn)
        envelopeTerm = envelopeBuffer[i] * envelopeDepth;

    if (monoLfoOnCutoff)
        monoLfoTerm = monoLfoBuffer[i] * 0.5f;

    if (ownLfoOnCutoff)
        ownLfoTerm = ownLfoBuffer[i] * 0.5f;

    if (needsModulation)
    {
        updateCutoff();
        gRecomputed = true;
    }

    if (checkPending)
    {
        checkPending = false;
        updateNeedsModulation();
    }
}

void SynthFilter::finishChunk (int n, bool gRecomputed) noexcept
{
    if (gRecomputed)
        notifyVisualizer();

    if (envelopeEnded)
    {
        envelopeModulationOn = false;
        envelopeEnded = false;
        lastEnvelopeValue = n > 0 ? envelopeBuffer[n - 1] : lastEnvelopeValue;
        updateNeedsModulation();
        holdEnvelopeTerm();
    }
}

namespace
{
    // The states of one filter over a chunk, held in registers: they form its critical path.
    struct FilterStates
    {
        float lp0, hp0, bp0, lp1, hp1, bp1;
    };
}

void SynthFilter::process (float* left, float* right, int n) noexcept
{
    Chain chain { this, nullptr, left, right };
    processChains (&chain, 1, n);
}

void SynthFilter::processChains (const Chain* chains, int numChains, int n) noexcept
{
    numChains = juce::jlimit (0, maxChains, numChains);

    struct Running
    {
        SynthFilter* filter;
        float* left;
        float* right;
        FilterStates states;
        bool recomputed;
    };

    Running running[maxChains * 2];
    int count = 0;

    for (int c = 0; c < numChains; ++c)
    {
        for (auto* f : { chains[c].first, chains[c].second })
        {
            if (f == nullptr)
                continue;

            running[count++] = { f, chains[c].left, chains[c].right,
                                 { f->lowPass[0], f->highPass[0], f->bandPass[0], f->lowPass[1], f->highPass[1], f->bandPass[1] },
                                 false };
        }
    }

    // Sample by sample through every stage in turn: a second stage takes each sample as
    // soon as the first has made it, and independent chains overlap.
    for (int i = 0; i < n; ++i)
    {
        for (int r = 0; r < count; ++r)
        {
            auto& run = running[r];
            auto& f = *run.filter;
            f.modulate (i, run.recomputed);

            const auto gNow = f.g, kNow = f.k, dampingNow = f.damping, driveNow = f.drive;
            const auto typeNow = f.type;
            auto& st = run.states;

            run.left[i] = runTwice (driveNow * run.left[i] * 0.1f, st.lp0, st.hp0, st.bp0, gNow, kNow, dampingNow, typeNow) * 10.0f;

            if (f.channels == 2)
                run.right[i] = runTwice (driveNow * run.right[i] * 0.1f, st.lp1, st.hp1, st.bp1, gNow, kNow, dampingNow, typeNow) * 10.0f;
        }
    }

    for (int r = 0; r < count; ++r)
    {
        auto& f = *running[r].filter;
        const auto& st = running[r].states;
        f.lowPass[0] = st.lp0; f.highPass[0] = st.hp0; f.bandPass[0] = st.bp0;
        f.lowPass[1] = st.lp1; f.highPass[1] = st.hp1; f.bandPass[1] = st.bp1;
        f.finishChunk (n, running[r].recomputed);
    }
}
