#include "engine/SynthFilter.h"
#include "engine/SynthOwner.h"

#include <juce_core/juce_core.h>

#include "engine/Float4.h"

#include <algorithm>
#include <cmath>

namespace
{
    // The curve's x^e sampled every 1/1600 of the cutoff range, so 0.5 and 0.8 (where its
    // exponent changes course) and 0.96 fall on points. Read with linear interpolation it
    // is within 1e-5 of the power function, relatively, wherever g is above its floor.
    constexpr int piece = 64;   // samples per pass of processChains (a voice's chunk)

    constexpr int curvePointsPerUnit = 1600;
    constexpr int curvePoints = 1536 + 2;   // 0 ... 0.96, and one more for the interpolation

    struct CutoffCurve
    {
        float points[curvePoints];

        CutoffCurve() noexcept
        {
            for (int i = 0; i < curvePoints; ++i)
            {
                const auto x = std::fmin ((float) ((double) i / curvePointsPerUnit), SynthFilter::maximumCutoff);
                points[i] = SynthFilter::curvePower (x);
            }
        }

        static const float* shared() noexcept
        {
            static const CutoffCurve curve;
            return curve.points;
        }
    };

    // A cutoff sum limited to the curve's range; not a number gives 0.
    inline float limitCutoffSum (float x) noexcept
    {
        return x > 0.0f ? std::fmin (x, SynthFilter::maximumCutoff) : 0.0f;
    }
}

SynthFilter::SynthFilter (int index, SynthOwner* synthOwner,
                          const float* envelope, const float* monoLfo, const float* ownLfo)
    : voiceIndex (index), owner (synthOwner),
      envelopeBuffer (envelope), monoLfoBuffer (monoLfo), ownLfoBuffer (ownLfo),
      curveTable (CutoffCurve::shared())
{
}

void SynthFilter::setSampleRate (double sampleRate) noexcept
{
    rateFactor = (std::isfinite (sampleRate) && sampleRate > 0.0) ? 44100.0 / sampleRate : 1.0;
    updateCutoff();
}

float SynthFilter::curvePower (float x) noexcept
{
    float e;

    if (x <= 0.5f)
        e = 5.5f * x + 2.0f;
    else if (x < 0.8f)
        e = 4.75f;
    else
        e = (x - 0.8f) / -0.16f * 4.74f + 4.75f;

    return std::pow (x, e);
}

float SynthFilter::cutoffSum() const noexcept
{
    return cutoff + envelopeTerm + monoLfoTerm + ownLfoTerm + velocityTerm + modWheelTerm;
}

float SynthFilter::tablePower (float x) const noexcept
{
    const auto position = x * (float) curvePointsPerUnit;
    const auto i = (int) position;
    const auto u = position - (float) i;
    return curveTable[i] + (curveTable[i + 1] - curveTable[i]) * u;
}

float SynthFilter::limitedG (float power) const noexcept
{
    auto newG = (float) (power * rateFactor);

    if (keyTrackingOn)
        newG *= keyFactor;

    const auto upper = (type == 3 || type == 4) ? otherLimit : lowPassLimit;
    return (newG > lowestG) ? std::fmin (newG, upper) : lowestG;   // NaN falls to the floor
}

void SynthFilter::updateCutoff() noexcept
{
    const auto x = limitCutoffSum (cutoffSum());

    // A held modulation (a sample-and-hold LFO, a finished envelope) asks for the same
    // power every sample: keep the last one.
    if (x != lastPowerBase)
    {
        lastPowerBase = x;
        lastPower = curvePower (x);
    }

    g = k = limitedG (lastPower);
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
        case 18:
        {
            const auto value = change.current;
            type = (value >= 1.0f && value <= 4.0f) ? (int) value : 1;
            updateCutoff();
            break;
        }

        case 19:
            keyTrackingOn = change.current > 0.0f;
            updateCutoff();
            notifyVisualizer();
            break;

        case 20:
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

        case 21:
            resonance = std::isfinite (change.current) ? change.current : 0.0f;
            updateResonance();
            break;

        case 26:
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

    if (destination == 3)
    {
        velocityTerm = d;
        updateCutoff();
    }
    else if (destination == 4)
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
        if (coefficients == Coefficients::exactPower)
            updateCutoff();
        else
            g = k = limitedG (tablePower (limitCutoffSum (cutoffSum())));

        gRecomputed = true;
    }

    if (checkPending)
    {
        checkPending = false;
        updateNeedsModulation();
    }
}

bool SynthFilter::prepareSamples (int start, int n, float* gs, float* dampings, float* drives) noexcept
{
    const auto anyRamp = cutoffRamp.isRamping() || envelopeAmountRamp.isRamping()
                         || modWheelRamp.isRamping() || resonanceRamp.isRamping();

    // Ramps, and the reference coefficients, step the whole modulation sample by sample.
    if (anyRamp || checkPending || coefficients == Coefficients::exactPower)
    {
        bool recomputed = false;

        for (int i = 0; i < n; ++i)
        {
            modulate (start + i, recomputed);
            gs[i] = g;
            dampings[i] = damping;
            drives[i] = drive;
        }

        return recomputed;
    }

    std::fill (dampings, dampings + n, damping);
    std::fill (drives, drives + n, drive);

    const auto last = start + n - 1;

    if (! needsModulation)
    {
        // Only the held terms follow their inputs; g stands.
        if (envelopeModulationOn)
            envelopeTerm = envelopeBuffer[last] * envelopeDepth;

        if (monoLfoOnCutoff)
            monoLfoTerm = monoLfoBuffer[last] * 0.5f;

        if (ownLfoOnCutoff)
            ownLfoTerm = ownLfoBuffer[last] * 0.5f;

        std::fill (gs, gs + n, g);
        return false;
    }

    // Every sample's cutoff sum, added in the order the power function's path adds it ...
    const auto depth = envelopeDepth;
    alignas (16) float x[piece];

    if (envelopeModulationOn)
    {
        for (int i = 0; i < n; ++i)
            x[i] = cutoff + envelopeBuffer[start + i] * depth;

        envelopeTerm = envelopeBuffer[last] * depth;
    }
    else
    {
        std::fill (x, x + n, cutoff + envelopeTerm);
    }

    auto addTerm = [n, &x] (bool on, const float* buffer, float& term)
    {
        if (on)
        {
            for (int i = 0; i < n; ++i)
                x[i] += buffer[i] * 0.5f;

            term = buffer[n - 1] * 0.5f;
        }
        else
        {
            for (int i = 0; i < n; ++i)
                x[i] += term;
        }
    };

    addTerm (monoLfoOnCutoff, monoLfoBuffer + start, monoLfoTerm);
    addTerm (ownLfoOnCutoff, ownLfoBuffer + start, ownLfoTerm);

    // ... then the curve read from the table, and g limited as the power function's is.
    const auto rest = velocityTerm, wheel = modWheelTerm;

    for (int i = 0; i < n; ++i)
    {
        const auto sum = (x[i] + rest) + wheel;
        gs[i] = tablePower (sum > 0.0f ? (sum < maximumCutoff ? sum : maximumCutoff) : 0.0f);
    }

    const auto scale = (float) rateFactor * (keyTrackingOn ? keyFactor : 1.0f);
    const auto upper = (type == 3 || type == 4) ? otherLimit : lowPassLimit;

    for (int i = 0; i < n; ++i)
    {
        const auto newG = gs[i] * scale;
        gs[i] = newG > lowestG ? (newG < upper ? newG : upper) : lowestG;
    }

    g = k = gs[n - 1];
    return true;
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

    // A cutoff that has come to rest holds the power function's own value, not the table's.
    if (gRecomputed && ! needsModulation)
        updateCutoff();
}

//==============================================================================
namespace
{
    // Two passes of the state-variable filter with the soft limit on band-pass, for four
    // lanes. Per pass, as written plainly:
    //     bp = bp - bp^3 k;  lp = lp + g bp;  hp = -damping bp + (input - lp);  bp = g hp + bp
    // The same sums regrouped so the band-pass recursion, the filter's critical path, is
    // five operations deep instead of ten:
    //     b = bp - bp^3 k;  hp = (input - lp) - (damping + g) b;  lp = lp + g b;
    //     bp = g (input - lp_before) + (1 - g (damping + g)) b
    struct Stage
    {
        Float4 lp, hp, bp;

        Float4 run (Float4 input, Float4 g, Float4 damping, Float4 lowMask, Float4 highMask, Float4 bandMask) noexcept
        {
            const auto dampingPlusG = damping + g;
            const auto carry = Float4::fill (1.0f) - g * dampingPlusG;

            for (int pass = 0; pass < 2; ++pass)
            {
                const auto a = input - lp;
                const auto b = bp - bp * bp * (bp * g);   // k is g
                bp = g * a + carry * b;
                hp = a - dampingPlusG * b;
                lp = lp + g * b;
            }

            return Float4::keep (lowMask, lp) | Float4::keep (highMask, hp) | Float4::keep (bandMask, bp);
        }
    };
}

// Up to four channels of chains side by side: lane l is one channel of one chain, its
// first stage in `first`, its second (where the chain has one) in `second`.
struct SynthFilter::Lanes
{
    struct Lane
    {
        SynthFilter* first = nullptr;
        SynthFilter* second = nullptr;
        float* samples = nullptr;
        int channel = 0;
    };

    alignas (16) float samples[piece][4];
    alignas (16) float g1[piece][4], damping1[piece][4], drive1[piece][4];
    alignas (16) float g2[piece][4], damping2[piece][4], drive2[piece][4];
    Lane lanes[4];
    int count = 0;
    Stage stage1, stage2;
    Float4 masks1[3], masks2[3], hasSecond;

    static void storeColumn (float (*column)[4], int lane, const float* values, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            column[i][lane] = values[i];
    }

    static void fillColumn (float (*column)[4], int lane, float value, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            column[i][lane] = value;
    }

    // Lanes nobody uses, and second stages a lane does not have, run on silence with the
    // lowest coefficient: their states stay 0 and are never stored.
    void fillUnused (int n) noexcept
    {
        for (int l = 0; l < 4; ++l)
        {
            const auto used = l < count;

            if (! used)
            {
                fillColumn (samples, l, 0.0f, n);
                fillColumn (g1, l, lowestG, n);
                fillColumn (damping1, l, 0.0f, n);
                fillColumn (drive1, l, 0.0f, n);
            }

            if (! used || lanes[l].second == nullptr)
            {
                fillColumn (g2, l, lowestG, n);
                fillColumn (damping2, l, 0.0f, n);
                fillColumn (drive2, l, 0.0f, n);
            }
        }
    }

    // Samples in, states in; the coefficients are filled in by the caller.
    void load() noexcept
    {
        float state[2][3][4] {};
        bool type[2][3][4] {};
        bool second[4] {};

        for (int l = 0; l < count; ++l)
        {
            const auto& lane = lanes[l];

            for (int s = 0; s < 2; ++s)
            {
                const auto* f = s == 0 ? lane.first : lane.second;

                if (f == nullptr)
                    continue;

                state[s][0][l] = f->lowPass[lane.channel];
                state[s][1][l] = f->highPass[lane.channel];
                state[s][2][l] = f->bandPass[lane.channel];
                type[s][0][l] = f->type == 1 || f->type == 2;
                type[s][1][l] = f->type == 3;
                type[s][2][l] = f->type == 4;
            }

            second[l] = lane.second != nullptr;
        }

        for (int s = 0; s < 2; ++s)
        {
            auto& stage = s == 0 ? stage1 : stage2;
            auto* masks = s == 0 ? masks1 : masks2;
            stage.lp = Float4::load (state[s][0]);
            stage.hp = Float4::load (state[s][1]);
            stage.bp = Float4::load (state[s][2]);

            for (int t = 0; t < 3; ++t)
                masks[t] = Float4::mask (type[s][t][0], type[s][t][1], type[s][t][2], type[s][t][3]);
        }

        hasSecond = Float4::mask (second[0], second[1], second[2], second[3]);
    }

    void run (int i) noexcept
    {
        const auto tenth = Float4::fill (0.1f), ten = Float4::fill (10.0f);
        const auto input = Float4::loadAligned (samples[i]);
        const auto out1 = stage1.run (Float4::loadAligned (drive1[i]) * input * tenth,
                                      Float4::loadAligned (g1[i]), Float4::loadAligned (damping1[i]),
                                      masks1[0], masks1[1], masks1[2]) * ten;
        const auto out2 = stage2.run (Float4::loadAligned (drive2[i]) * out1 * tenth,
                                      Float4::loadAligned (g2[i]), Float4::loadAligned (damping2[i]),
                                      masks2[0], masks2[1], masks2[2]) * ten;
        Float4::select (hasSecond, out2, out1).storeAligned (samples[i]);
    }

    // Samples out, states out.
    void store (int n) noexcept
    {
        alignas (16) float state[2][3][4];

        for (int s = 0; s < 2; ++s)
        {
            const auto& stage = s == 0 ? stage1 : stage2;
            stage.lp.storeAligned (state[s][0]);
            stage.hp.storeAligned (state[s][1]);
            stage.bp.storeAligned (state[s][2]);
        }

        for (int l = 0; l < count; ++l)
        {
            const auto& lane = lanes[l];

            for (int i = 0; i < n; ++i)
                lane.samples[i] = samples[i][l];

            for (int s = 0; s < 2; ++s)
            {
                auto* f = s == 0 ? lane.first : lane.second;

                if (f == nullptr)
                    continue;

                f->lowPass[lane.channel] = state[s][0][l];
                f->highPass[lane.channel] = state[s][1][l];
                f->bandPass[lane.channel] = state[s][2][l];
            }
        }
    }
};

void SynthFilter::process (float* left, float* right, int n) noexcept
{
    Chain chain { this, nullptr, left, right };
    processChains (&chain, 1, n);
}

void SynthFilter::processChains (const Chain* chains, int numChains, int n) noexcept
{
    numChains = juce::jlimit (0, maxChains, numChains);

    constexpr int maxGroups = (maxChains * 2 + 3) / 4;
    Lanes groups[maxGroups];
    bool recomputed[maxChains][2] {};

    for (int start = 0; start < n; start += piece)
    {
        const auto length = juce::jmin (piece, n - start);
        int numGroups = 0;

        // Each stage's coefficients once, into the lanes of each of its channels.
        for (int c = 0; c < numChains; ++c)
        {
            const auto& chain = chains[c];

            if (chain.first == nullptr)
                continue;

            alignas (16) float gs[2][piece], dampings[2][piece], drives[2][piece];
            SynthFilter* stages[2] { chain.first, chain.second };

            for (int s = 0; s < 2; ++s)
                if (stages[s] != nullptr && stages[s]->prepareSamples (start, length, gs[s], dampings[s], drives[s]))
                    recomputed[c][s] = true;

            for (int channel = 0; channel < chain.first->channels; ++channel)
            {
                auto* samples = channel == 0 ? chain.left : chain.right;

                if (samples == nullptr)
                    continue;

                if (numGroups == 0 || groups[numGroups - 1].count == 4)
                    groups[numGroups++].count = 0;

                auto& group = groups[numGroups - 1];
                const auto l = group.count++;
                group.lanes[l] = { chain.first, chain.second, samples + start, channel };
                Lanes::storeColumn (group.samples, l, samples + start, length);
                Lanes::storeColumn (group.g1, l, gs[0], length);
                Lanes::storeColumn (group.damping1, l, dampings[0], length);
                Lanes::storeColumn (group.drive1, l, drives[0], length);

                if (chain.second != nullptr)
                {
                    Lanes::storeColumn (group.g2, l, gs[1], length);
                    Lanes::storeColumn (group.damping2, l, dampings[1], length);
                    Lanes::storeColumn (group.drive2, l, drives[1], length);
                }
            }
        }

        for (int g = 0; g < numGroups; ++g)
        {
            groups[g].fillUnused (length);
            groups[g].load();
        }

        // Sample by sample through every group in turn: independent lanes overlap.
        for (int i = 0; i < length; ++i)
            for (int g = 0; g < numGroups; ++g)
                groups[g].run (i);

        for (int g = 0; g < numGroups; ++g)
            groups[g].store (length);
    }

    for (int c = 0; c < numChains; ++c)
    {
        if (chains[c].first != nullptr)
            chains[c].first->finishChunk (n, recomputed[c][0]);

        if (chains[c].second != nullptr)
            chains[c].second->finishChunk (n, recomputed[c][1]);
    }
}
