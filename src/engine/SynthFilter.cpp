#include "engine/SynthFilter.h"
#include "engine/Float4.h"
#include "engine/SynthOwner.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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

namespace P = ParamIndex;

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

    const auto upper = (type == FilterType::highPass || type == FilterType::bandPass) ? otherLimit : lowPassLimit;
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

void SynthFilter::holdModulationTermsAt (int i) noexcept
{
    if (envelopeModulationOn)
        envelopeTerm = envelopeBuffer[i] * envelopeDepth;

    if (monoLfoOnCutoff)
        monoLfoTerm = monoLfoBuffer[i] * 0.5f;

    if (ownLfoOnCutoff)
        ownLfoTerm = ownLfoBuffer[i] * 0.5f;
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

    holdModulationTermsAt (i);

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

bool SynthFilter::movesLike (const SynthFilter& o) const noexcept
{
    auto plain = [] (const SynthFilter& f)
    {
        return f.coefficients == Coefficients::fromTable && f.needsModulation && ! f.checkPending
               && ! f.cutoffRamp.isRamping() && ! f.envelopeAmountRamp.isRamping()
               && ! f.modWheelRamp.isRamping() && ! f.resonanceRamp.isRamping();
    };

    auto upper = [] (const SynthFilter& f) { return (f.type == FilterType::highPass || f.type == FilterType::bandPass) ? otherLimit : lowPassLimit; };

    return plain (*this) && plain (o)
           && cutoff == o.cutoff && velocityTerm == o.velocityTerm && modWheelTerm == o.modWheelTerm
           && envelopeModulationOn == o.envelopeModulationOn && envelopeDepth == o.envelopeDepth
           && (envelopeModulationOn || envelopeTerm == o.envelopeTerm)
           && monoLfoOnCutoff == o.monoLfoOnCutoff && (monoLfoOnCutoff || monoLfoTerm == o.monoLfoTerm)
           && ownLfoOnCutoff == o.ownLfoOnCutoff && (ownLfoOnCutoff || ownLfoTerm == o.ownLfoTerm)
           && keyTrackingOn == o.keyTrackingOn && (! keyTrackingOn || keyFactor == o.keyFactor)
           && rateFactor == o.rateFactor && upper (*this) == upper (o)
           && envelopeBuffer == o.envelopeBuffer && monoLfoBuffer == o.monoLfoBuffer && ownLfoBuffer == o.ownLfoBuffer;
}

SynthFilter::Moves SynthFilter::prepareSamples (int start, int n, float* gs, float* dampings, float* drives, const float* sameGs) noexcept
{
    const auto anyRamp = cutoffRamp.isRamping() || envelopeAmountRamp.isRamping()
                         || modWheelRamp.isRamping() || resonanceRamp.isRamping();

    // Ramps, and the reference coefficients, step the whole modulation sample by sample.
    if (anyRamp || checkPending || coefficients == Coefficients::exactPower)
    {
        Moves moves;
        moves.resonance = resonanceRamp.isRamping();

        for (int i = 0; i < n; ++i)
        {
            modulate (start + i, moves.g);
            gs[i] = g;
            dampings[i] = damping;
            drives[i] = drive;
        }

        return moves;
    }

    dampings[0] = damping;
    drives[0] = drive;

    const auto last = start + n - 1;

    if (! needsModulation)
    {
        // Only the held terms follow their inputs; g stands.
        holdModulationTermsAt (last);

        gs[0] = g;
        return {};
    }

    const auto depth = envelopeDepth;

    // A stage that moves exactly like one already prepared takes its coefficients.
    if (sameGs != nullptr)
    {
        holdModulationTermsAt (last);

        std::copy (sameGs, sameGs + n, gs);
        g = k = gs[n - 1];
        return { true, false };
    }

    // Every sample's cutoff sum, added in the order the power function's path adds it ...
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
    const auto upper = (type == FilterType::highPass || type == FilterType::bandPass) ? otherLimit : lowPassLimit;

    for (int i = 0; i < n; ++i)
    {
        const auto newG = gs[i] * scale;
        gs[i] = newG > lowestG ? (newG < upper ? newG : upper) : lowestG;
    }

    g = k = gs[n - 1];
    return { true, false };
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
    // lanes. Per pass, as written plainly (k is g):
    //     bp = bp - bp^3 k;  lp = lp + g bp;  hp = -damping bp + (input - lp);  bp = g hp + bp
    // The same sums regrouped so that the filter's recursion is short: with c the band-pass
    // before the pass, a = input - lp and carry = 1 - g (damping + g),
    //     bp = (g a + carry c) - c^2 (c g carry)
    //     lp = (lp + g c) - c^2 (c g^2)
    //     hp = a - (damping + g) (c - c^2 (c g))
    // so a pass's band-pass waits three operations on the last one and four on the low-pass,
    // and its low-pass three on the band-pass: a sample's recursion through both passes is
    // seven operations deep instead of nine. hp feeds nothing back: only the second pass
    // makes it.
    struct Stage
    {
        Float4 lp, hp, bp;

        void run (Float4 input, Float4 g, Float4 damping) noexcept
        {
            const auto dampingPlusG = damping + g;
            const auto carry = Float4::fill (1.0f) - g * dampingPlusG;
            const auto gCarry = g * carry;
            const auto gg = g * g;

            auto c = bp;
            auto cc = c * c;
            bp = (g * (input - lp) + carry * c) - cc * (c * gCarry);
            lp = (lp + g * c) - cc * (c * gg);

            c = bp;
            cc = c * c;
            const auto a = input - lp;
            bp = (g * a + carry * c) - cc * (c * gCarry);
            hp = a - dampingPlusG * (c - cc * (c * g));
            lp = (lp + g * c) - cc * (c * gg);
        }

        // The output of each lane's type: low-pass, high-pass or band-pass.
        Float4 output (const float (&masks)[3][4]) const noexcept
        {
            return Float4::keep (Float4::loadAligned (masks[0]), lp)
                 | Float4::keep (Float4::loadAligned (masks[1]), hp)
                 | Float4::keep (Float4::loadAligned (masks[2]), bp);
        }
    };
}

// Up to four channels of chains side by side: lane l is one channel of one chain, its
// first stage in stage 1, its second (where the chain has one) in stage 2. A coefficient
// that moves in the chunk is read per sample from a column; one that stands, from a
// constant.
struct SynthFilter::Lanes
{
    struct Lane
    {
        SynthFilter* first = nullptr;
        SynthFilter* second = nullptr;
        float* samples = nullptr;
        int channel = 0;
    };

    enum Value { g1, damping1, drive1, g2, damping2, drive2, numValues };

    alignas (16) float samples[piece][4];
    alignas (16) float columns[numValues][piece][4];
    alignas (16) float constants[numValues][4];
    alignas (16) float states[2][3][4];   // stage, then low-pass, high-pass, band-pass
    alignas (16) float masks[2][3][4];    // which of the three each lane puts out
    alignas (16) float hasSecond[4];
    Lane lanes[4];
    int count = 0;

    void begin() noexcept
    {
        count = 0;

        // Unused lanes, and the second stage of a lane without one, run on silence with
        // the lowest coefficient: their states stay 0 and are never stored.
        for (int l = 0; l < 4; ++l)
        {
            for (int v = 0; v < numValues; ++v)
                constants[v][l] = (v == g1 || v == g2) ? lowestG : 0.0f;

            for (int s = 0; s < 2; ++s)
                for (int t = 0; t < 3; ++t)
                    states[s][t][l] = masks[s][t][l] = 0.0f;

            hasSecond[l] = 0.0f;
        }
    }

    static float allBits (bool on) noexcept
    {
        const uint32_t bits = on ? 0xffffffffu : 0u;
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    }

    int add (SynthFilter* first, SynthFilter* second, float* laneSamples, int channel, int n) noexcept
    {
        const auto l = count++;
        lanes[l] = { first, second, laneSamples, channel };

        for (int i = 0; i < n; ++i)
            samples[i][l] = laneSamples[i];

        for (int s = 0; s < 2; ++s)
        {
            const auto* f = s == 0 ? first : second;

            if (f == nullptr)
                continue;

            states[s][0][l] = f->lowPass[channel];
            states[s][1][l] = f->highPass[channel];
            states[s][2][l] = f->bandPass[channel];
            masks[s][0][l] = allBits (f->type == FilterType::lowPass24 || f->type == FilterType::lowPass12);
            masks[s][1][l] = allBits (f->type == FilterType::highPass);
            masks[s][2][l] = allBits (f->type == FilterType::bandPass);
        }

        hasSecond[l] = allBits (second != nullptr);
        return l;
    }

    // One value of a lane: moving values fill the lane's column (from `values`, or the
    // constant when this stage stands while another lane's moves); standing ones the constant.
    void setValue (Value v, int l, const float* values, bool moves, bool columnUsed, int n) noexcept
    {
        constants[v][l] = values[moves ? n - 1 : 0];

        if (columnUsed)
            for (int i = 0; i < n; ++i)
                columns[v][i][l] = moves ? values[i] : values[0];
    }

    // The lanes nobody uses, in a column that is read.
    void fillUnusedColumn (Value v, int n) noexcept
    {
        for (int l = 0; l < 4; ++l)
            if (l >= count || ((v == g2 || v == damping2 || v == drive2) && lanes[l].second == nullptr))
                for (int i = 0; i < n; ++i)
                    columns[v][i][l] = constants[v][l];
    }

    void finish (int n) noexcept
    {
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

                f->lowPass[lane.channel] = states[s][0][l];
                f->highPass[lane.channel] = states[s][1][l];
                f->bandPass[lane.channel] = states[s][2][l];
            }
        }
    }
};

namespace
{
    // The lanes of G groups sample by sample, the groups interleaved so their recursions
    // overlap; the states stay in registers for the chunk. In the common layout every lane
    // is a 24 dB low-pass (two low-pass stages), so no output needs choosing.
    template <int G, bool gMoves, bool resonanceMoves, bool lowPassPairs, bool secondTakesFirstG, typename Lanes>
    void runLanes (Lanes* groups, int n) noexcept
    {
        Stage stages[G][2];

        for (int k = 0; k < G; ++k)
            for (int s = 0; s < 2; ++s)
                stages[k][s] = { Float4::loadAligned (groups[k].states[s][0]),
                                 Float4::loadAligned (groups[k].states[s][1]),
                                 Float4::loadAligned (groups[k].states[s][2]) };

        const auto tenth = Float4::fill (0.1f), ten = Float4::fill (10.0f);

        for (int i = 0; i < n; ++i)
        {
            for (int k = 0; k < G; ++k)
            {
                auto& group = groups[k];

                auto value = [&group, i] (int v, bool moves)
                {
                    return Float4::loadAligned (moves ? group.columns[v][i] : group.constants[v]);
                };

                const auto input = Float4::loadAligned (group.samples[i]);
                auto& first = stages[k][0];
                auto& second = stages[k][1];

                first.run (value (Lanes::drive1, resonanceMoves) * input * tenth,
                           value (Lanes::g1, gMoves), value (Lanes::damping1, resonanceMoves));

                const auto out1 = (lowPassPairs ? first.lp : first.output (group.masks[0])) * ten;

                second.run (value (Lanes::drive2, resonanceMoves) * out1 * tenth,
                            value (secondTakesFirstG ? Lanes::g1 : Lanes::g2, gMoves), value (Lanes::damping2, resonanceMoves));

                if (lowPassPairs)
                    (second.lp * ten).storeAligned (group.samples[i]);
                else
                    Float4::select (Float4::loadAligned (group.hasSecond), second.output (group.masks[1]) * ten, out1)
                        .storeAligned (group.samples[i]);
            }
        }

        for (int k = 0; k < G; ++k)
        {
            for (int s = 0; s < 2; ++s)
            {
                stages[k][s].lp.storeAligned (groups[k].states[s][0]);
                stages[k][s].hp.storeAligned (groups[k].states[s][1]);
                stages[k][s].bp.storeAligned (groups[k].states[s][2]);
            }
        }
    }

    template <bool gMoves, bool resonanceMoves, bool lowPassPairs, bool secondTakesFirstG, typename Lanes>
    void runLanes (Lanes* groups, int numGroups, int n) noexcept
    {
        switch (numGroups)
        {
            case 1:  runLanes<1, gMoves, resonanceMoves, lowPassPairs, secondTakesFirstG> (groups, n); break;
            case 2:  runLanes<2, gMoves, resonanceMoves, lowPassPairs, secondTakesFirstG> (groups, n); break;
            case 3:  runLanes<3, gMoves, resonanceMoves, lowPassPairs, secondTakesFirstG> (groups, n); break;
            default: break;
        }
    }

    // secondTakesFirstG: every second stage's moving g is its first stage's, so the second
    // stages read the first stages' column.
    template <bool lowPassPairs, typename Lanes>
    void runLanes (Lanes* groups, int numGroups, int n, bool gMoves, bool resonanceMoves, bool secondTakesFirstG) noexcept
    {
        if (gMoves && resonanceMoves)
        {
            if (secondTakesFirstG)  runLanes<true, true, lowPassPairs, true> (groups, numGroups, n);
            else                    runLanes<true, true, lowPassPairs, false> (groups, numGroups, n);
        }
        else if (gMoves)
        {
            if (secondTakesFirstG)  runLanes<true, false, lowPassPairs, true> (groups, numGroups, n);
            else                    runLanes<true, false, lowPassPairs, false> (groups, numGroups, n);
        }
        else if (resonanceMoves)
        {
            runLanes<false, true, lowPassPairs, false> (groups, numGroups, n);
        }
        else
        {
            runLanes<false, false, lowPassPairs, false> (groups, numGroups, n);
        }
    }
}

void SynthFilter::process (float* left, float* right, int n) noexcept
{
    Chain chain { this, nullptr, left, right };
    processChains (&chain, 1, n);
}

void SynthFilter::processChains (const Chain* chains, int numChains, int n) noexcept
{
    numChains = juce::jlimit (0, maxChains, numChains);

    constexpr int maxGroups = (maxChains * 2 + 3) / 4;
    static_assert (maxGroups <= 3, "runLanes handles up to three groups");

    Lanes groups[maxGroups];
    bool recomputed[maxChains][2] {};

    // Every stage's coefficients for a piece, and whether they move in it.
    alignas (16) float values[maxChains][2][3][piece];
    Moves moves[maxChains][2];

    for (int start = 0; start < n; start += piece)
    {
        const auto length = juce::jmin (piece, n - start);
        bool gMoves = false, resonanceMoves = false, secondTakesFirstG = true;

        for (int c = 0; c < numChains; ++c)
        {
            SynthFilter* stages[2] { chains[c].first, chains[c].second };

            // The second stage of a 24 dB filter usually moves just like the first.
            const auto shared = stages[0] != nullptr && stages[1] != nullptr && stages[1]->movesLike (*stages[0]);

            for (int s = 0; s < 2; ++s)
            {
                moves[c][s] = {};

                if (stages[0] == nullptr || stages[s] == nullptr)
                    continue;

                const auto* sameGs = (s == 1 && shared && moves[c][0].g) ? values[c][0][0] : nullptr;
                moves[c][s] = stages[s]->prepareSamples (start, length, values[c][s][0], values[c][s][1], values[c][s][2], sameGs);

                if (s == 1)
                    secondTakesFirstG = secondTakesFirstG && sameGs != nullptr;

                recomputed[c][s] = recomputed[c][s] || moves[c][s].g;
                gMoves = gMoves || moves[c][s].g;
                resonanceMoves = resonanceMoves || moves[c][s].resonance;
            }
        }

        bool lowPassPairs = true;

        for (int c = 0; c < numChains; ++c)
        {
            auto lowPass = [] (const SynthFilter* f) { return f != nullptr && (f->type == FilterType::lowPass24 || f->type == FilterType::lowPass12); };

            if (chains[c].first != nullptr)
                lowPassPairs = lowPassPairs && lowPass (chains[c].first) && lowPass (chains[c].second);
        }

        // Only where every chain has a second stage: a lane without one keeps its own
        // column of the lowest g for its silent second stage.
        secondTakesFirstG = secondTakesFirstG && gMoves && lowPassPairs;

        int numGroups = 0;

        for (int c = 0; c < numChains; ++c)
        {
            const auto& chain = chains[c];

            if (chain.first == nullptr)
                continue;

            for (int channel = 0; channel < chain.first->channels; ++channel)
            {
                auto* samples = channel == 0 ? chain.left : chain.right;

                if (samples == nullptr)
                    continue;

                if (numGroups == 0 || groups[numGroups - 1].count == 4)
                    groups[numGroups++].begin();

                auto& group = groups[numGroups - 1];
                const auto l = group.add (chain.first, chain.second, samples + start, channel, length);

                for (int s = 0; s < (chain.second != nullptr ? 2 : 1); ++s)
                {
                    const auto& m = moves[c][s];
                    const auto base = s == 0 ? Lanes::g1 : Lanes::g2;
                    group.setValue ((Lanes::Value) (base + 0), l, values[c][s][0], m.g, gMoves && ! (s == 1 && secondTakesFirstG), length);
                    group.setValue ((Lanes::Value) (base + 1), l, values[c][s][1], m.resonance, resonanceMoves, length);
                    group.setValue ((Lanes::Value) (base + 2), l, values[c][s][2], m.resonance, resonanceMoves, length);
                }
            }
        }

        for (int k = 0; k < numGroups; ++k)
        {
            if (gMoves)
                for (auto v : { Lanes::g1, Lanes::g2 })
                    if (! (v == Lanes::g2 && secondTakesFirstG))
                        groups[k].fillUnusedColumn (v, length);

            if (resonanceMoves)
                for (auto v : { Lanes::damping1, Lanes::drive1, Lanes::damping2, Lanes::drive2 })
                    groups[k].fillUnusedColumn (v, length);
        }

        if (lowPassPairs)
            runLanes<true> (groups, numGroups, length, gMoves, resonanceMoves, secondTakesFirstG);
        else
            runLanes<false> (groups, numGroups, length, gMoves, resonanceMoves, secondTakesFirstG);

        for (int k = 0; k < numGroups; ++k)
            groups[k].finish (length);
    }

    for (int c = 0; c < numChains; ++c)
    {
        if (chains[c].first != nullptr)
            chains[c].first->finishChunk (n, recomputed[c][0]);

        if (chains[c].second != nullptr)
            chains[c].second->finishChunk (n, recomputed[c][1]);
    }
}
