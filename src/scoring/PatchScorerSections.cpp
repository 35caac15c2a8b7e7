#include "scoring/PatchScorer.h"
#include "scoring/ScorerMath.h"

#include <algorithm>

using namespace ScorerMath;
namespace P = ParamIndex;

namespace
{
    using Pair = std::pair<float, float>;

    template <size_t N>
    constexpr std::array<bool, ParamIndex::count> paramSet (const int (&params)[N])
    {
        std::array<bool, ParamIndex::count> set {};

        for (auto p : params)
            set[(size_t) p] = true;

        return set;
    }

    constexpr int envelopeTimeList[] { P::aFilEnv, P::dFilEnv, P::rFilEnv, P::aAmpEnv, P::dAmpEnv,
                                       P::rAmpEnv, P::aModEnv, P::dModEnv };
    constexpr auto envelopeTimes = paramSet (envelopeTimeList);

    // Left at its neutral value, these earn nothing unless they are primary...
    constexpr int neutralMeansNothingList[] {
        P::osc2Semi, P::osc1Fine, P::osc2Fine, P::fm, P::subVol, P::key, P::cutoff, P::res,
        P::aFilEnv, P::sFilEnv, P::rFilEnv, P::fEnvAmt, P::aAmpEnv, P::sAmpEnv, P::rAmpEnv,
        P::lfoAmt, P::porta, P::mwAmt, P::velAmt, P::unisonSpread, P::mainVol, P::distAmt,
        P::phaserMix, P::chorusMix, P::delaySpread, P::delayMix, P::reverbMix };
    constexpr auto neutralMeansNothing = paramSet (neutralMeansNothingList);

    // ...except these, which are judged by their verdict instead.
    constexpr int judgedByVerdictList[] {
        P::noise, P::key, P::res, P::dFilEnv, P::rFilEnv, P::rAmpEnv, P::unisonDetune,
        P::unisonSpread, P::distAmt, P::chorusRate, P::chorusMix, P::delayFeed, P::delaySpread };
    constexpr auto judgedByVerdict = paramSet (judgedByVerdictList);

    constexpr int neutralExemptList[] { P::noise, P::key, P::res, P::rFilEnv, P::rAmpEnv,
                                        P::unisonSpread, P::distAmt, P::chorusMix, P::delaySpread };
    constexpr auto neutralExempt = paramSet (neutralExemptList);

    // Sliders whose distance is counted in detent positions rather than values.
    constexpr int measuredInDetentsList[] { P::noise, P::porta, P::distAmt, P::phaserFeed,
                                            P::chorusRate, P::chorusMix, P::delayMix, P::reverbSize };
    constexpr auto measuredInDetents = paramSet (measuredInDetentsList);

    struct SectionMembers
    {
        int count;
        int params[5];
    };

    constexpr SectionMembers sectionMembers[PatchScorer::numSections] {
        { 1, { P::osc1Wave } },                                                    // osc1Sec
        { 2, { P::osc2Wave, P::osc2Semi } },                                       // osc2Sec
        { 0, {} },                                                                 // osc2PitchSec
        { 2, { P::porta, P::pbRange } },                                           // allOscPitchSec
        { 2, { P::osc1Fine, P::start } },                                          // fineSec
        { 1, { P::subWave } },                                                     // subSec
        { 2, { P::osc2Semi, P::osc2Wave } },                                       // syncSec
        { 1, { P::osc2Semi } },                                                    // ringSec
        { 2, { P::osc2Semi, P::fm } },                                             // fmSec
        { 1, { P::noise } },                                                       // noiseSec
        { 3, { P::cutoff, P::res, P::key } },                                      // cutoffSec
        { 4, { P::aFilEnv, P::dFilEnv, P::sFilEnv, P::rFilEnv } },                 // fEnvSec
        { 5, { P::aAmpEnv, P::dAmpEnv, P::sAmpEnv, P::rAmpEnv, P::mainVol } },     // aEnvSec
        { 2, { P::aModEnv, P::dModEnv } },                                         // mEnvSec
        { 5, { P::lfoDest, P::lfoWave, P::lfoRate, P::lfoTrig, P::lfoMono } },     // lfoSec
        { 1, { P::mono } },                                                        // voiceSec
        { 1, { P::mwDest } },                                                      // mwSec
        { 1, { P::velDest } },                                                     // velSec
        { 4, { P::unisonDetune, P::unisonVoice, P::unisonSpread, P::start } },     // uniSec
        { 1, { P::distAmt } },                                                     // distSec
        { 2, { P::phaserMix, P::phaserFeed } },                                    // phaserSec
        { 2, { P::chorusMix, P::chorusRate } },                                    // chorusSec
        { 4, { P::delayTime, P::delayFeed, P::delaySpread, P::delayMix } },        // delaySec
        { 2, { P::reverbSize, P::reverbMix } },                                    // reverbSec
    };

    // The four sections whose lead control carries a modulation partner.
    int leadOf (int section)
    {
        switch (section)
        {
            case PatchScorer::syncSec:   return P::osc2Semi;
            case PatchScorer::fmSec:     return P::fm;
            case PatchScorer::cutoffSec: return P::cutoff;
            case PatchScorer::aEnvSec:   return P::mainVol;
            default:                     return -1;
        }
    }

    float rangeWidth (int p)
    {
        const auto& r = SynthParams::ranges[(size_t) p];
        return std::abs (r.maximum - r.minimum);
    }

    float rangeMin (int p)    { return SynthParams::ranges[(size_t) p].minimum; }
    float rangeMax (int p)    { return SynthParams::ranges[(size_t) p].maximum; }

    bool isStandardInterval (int semitones)
    {
        switch (semitones)
        {
            case 0: case 7: case 12: case 19: case 24: case 31: case 36: return true;
            default: return false;
        }
    }
}

//==============================================================================
float PatchScorer::referenceValue (int x, int) const
{
    switch (x)
    {
        case P::cutoff:
            return whole (hiddenValues[P::filterType]) == 1 ? rangeMax (P::cutoff) : rangeMin (P::cutoff);

        case P::dFilEnv: case P::sFilEnv: case P::rFilEnv: case P::dAmpEnv: case P::sAmpEnv:
            return rangeMax (x);

        case P::rAmpEnv:  return perceptualValue (P::rAmpEnv, 15.0f);
        case P::mainVol:  return perceptualValue (P::mainVol, -2.0f);
        case P::noise:    return 0.0f;
        default:          return rangeMin (x);
    }
}

float PatchScorer::scoringRange (int x)
{
    switch (x)
    {
        case P::porta: case P::chorusRate: case P::chorusMix: case P::reverbSize: return 4.0f;
        case P::phaserFeed: case P::delayMix:                                      return 3.0f;
        case P::distAmt:                                                           return 2.0f;
        case P::osc1Fine: case P::osc2Fine:                                        return 30.0f;
        case P::fm: case P::mEnvAmt:                                               return 6.0f;
        case P::subVol:                                                            return 82.0f;
        case P::noise:                                                             return 5.0f;
        default:                                                                   return rangeWidth (x);
    }
}

int PatchScorer::fixedValuePosition (int x, float v) const
{
    const auto list = env().getFixedValues (x);

    for (int i = list.size; --i >= 0;)
        if (v > list.values[i])
            return i + 1;

    return 0;
}

const PatchValues& PatchScorer::fartherPatch (int x, int section) const
{
    const float r = referenceValue (x, section);
    const bool hiddenFarther = std::abs (perceptualValue (x, hiddenValues[(size_t) x]) - r)
                                 > std::abs (perceptualValue (x, visibleValues[(size_t) x]) - r);
    return hiddenFarther ? hiddenValues : visibleValues;
}

float PatchScorer::envelopeTimeFactor (int x, int section) const
{
    const auto& X = fartherPatch (x, section);

    // An attack of 2 ms counts as none.
    if (x == P::aAmpEnv && whole (X[P::aAmpEnv]) == 2)
        return 0.0f;

    const float c = x == P::aAmpEnv ? 1.0f : 2.0f;
    return std::min (1.0f, c * std::abs (perceptualValue (x, X[(size_t) x]) - referenceValue (x, section))
                             / (rangeMax (x) - rangeMin (x)));
}

float PatchScorer::memberWeight (int x, int section, float h, float v) const
{
    const auto& H = hiddenValues;
    const auto& V = visibleValues;
    const float W = levelWeights[controlLevel][(size_t) x];

    if (envelopeTimes[(size_t) x])
    {
        float f = envelopeTimeFactor (x, section);

        // A decay is not heard where the hidden envelope has no sustain but the visible one has.
        if ((x == P::dFilEnv && whole (V[P::sFilEnv]) != 0 && whole (H[P::sFilEnv]) == 0)
             || (x == P::dAmpEnv && whole (V[P::sAmpEnv]) != 0 && whole (H[P::sAmpEnv]) == 0)
             || (x == P::rFilEnv && whole (H[P::rAmpEnv]) < 16))
            f = 0.0f;

        return f * W;
    }

    if (x == P::lfoRate || x == P::chorusRate || x == P::delayTime)
        return W;

    const float r = referenceValue (x, section);
    float d = std::max (std::abs (h - r), std::abs (v - r)) / scoringRange (x);

    if (x == P::unisonSpread || x == P::delaySpread)
    {
        d = std::min (1.0f, d / distanceDivisors[(size_t) x]);

        if (x == P::unisonSpread && H[P::reverbMix] > 0.00001)
            d *= 0.5f;
    }

    if (x == P::phaserFeed || x == P::delayFeed || x == P::reverbSize)
        return d * (W - 1.0f) + 1.0f;

    return d * W;
}

float PatchScorer::distanceScore (int x, int section, float w, float h, float v) const
{
    // A control left at its neutral value earns nothing where the hidden patch uses it
    // (a hidden value within the same tolerance of neutral is not "used").
    const float neutral = referenceValue (x, section);

    if (! neutralExempt[(size_t) x] && near (v, neutral, 0.001) && ! near (h, neutral, 0.001)
         && neutralMeansNothing[(size_t) x] && ! isPrimaryControl (x))
        return 0.0f;

    const float range = scoringRange (x);
    float m = std::min (range, std::abs (h - v) / distanceDivisors[(size_t) x]);

    if (judgedByVerdict[(size_t) x] && judgeControl (x, nullptr, visibleValues[(size_t) x]) != wrong)
        m = 0.0f;

    return w - (m / range) * w;
}

int PatchScorer::waveClass (float wave, float pulseWidth)
{
    switch (whole (wave))
    {
        case 1:  return 0;
        case 5:  return 5;
        case 4:  return 4;
        default: return pulseWidth > 0.49 ? 1 : (pulseWidth < 0.13 ? 3 : 2);
    }
}

float PatchScorer::cutoffExposure (float h, float v) const
{
    const float top = rangeMax (P::cutoff);
    float open = h / top;
    float closed = std::abs (h - top) / top;

    if (near (visibleValues[P::filterType], hiddenValues[P::filterType], 0.001))
    {
        open = std::max (open, v / top);
        closed = std::max (closed, std::abs (v - top) / top);
    }

    switch (whole (hiddenValues[P::filterType]))
    {
        // An open low-pass filter leaves nothing of the cutoff to hear.
        case 1:  return closed;
        case 3:  return (float) std::pow ((double) std::max (0.0f, open), 1.0 / distanceDivisors[P::cutoff]);
        default: return (open + closed) / 2.0f;
    }
}

int PatchScorer::partnerOf (int x) const
{
    const auto& H = hiddenValues;

    switch (x)
    {
        case P::osc2Semi:
            if (whole (H[P::mEnvDest]) == 3) return P::mEnvAmt;
            return whole (H[P::lfoDest]) == 4 ? P::lfoAmt : -1;

        case P::fm:
            return whole (H[P::mEnvDest]) == 5 ? P::mEnvAmt : -1;

        case P::cutoff:
            if (H[P::fEnvAmt] > 0.01 || whole (H[P::velDest]) == 4) return P::fEnvAmt;
            return whole (H[P::lfoDest]) == 9 ? P::lfoAmt : -1;

        case P::mainVol:
            return whole (H[P::lfoDest]) == 8 ? P::lfoAmt : -1;

        default:
            return -1;
    }
}

std::pair<float, float> PatchScorer::modulationRange (int partner, int lead, const PatchValues& X) const
{
    if (partner == P::fEnvAmt)
    {
        float hi = X[P::cutoff] + X[P::fEnvAmt];

        if (whole (X[P::velDest]) == 4)
            hi += X[P::velAmt];

        return { X[P::cutoff], std::min (hi, sumLowerBound()) };
    }

    if (partner == P::lfoAmt)
    {
        const int dest = whole (hiddenValues[P::lfoDest]);

        if (dest == 8)
        {
            // The lead is the volume in dB; the LFO swings its gain.
            const float half = X[P::lfoAmt] * 1.9952623f * 0.5f;
            const float gain = (float) std::pow (10.0, (double) X[(size_t) lead] / 20.0);
            return { gain - half, gain + half };
        }

        const float half = (dest == 4 ? 14.0f : rangeWidth (lead)) * X[P::lfoAmt] * 0.5f;
        return { X[(size_t) lead] - half, X[(size_t) lead] + half };
    }

    // The modulation envelope raises the lead by up to its amount of the lead's maximum.
    return { X[(size_t) lead], X[P::mEnvAmt] * rangeMax (lead) + X[(size_t) lead] };
}

float PatchScorer::modulationDepthFactor (int mode) const
{
    int decay;

    if (mode == 11)
    {
        if (hiddenValues[P::sFilEnv] > 0.9 || visibleValues[P::sFilEnv] > 0.9)
            return 1.0f;

        decay = P::dFilEnv;
    }
    else if (mode == 13)
    {
        decay = P::dModEnv;
    }
    else
    {
        return 0.0f;
    }

    const float longer = std::max (hiddenValues[(size_t) decay], visibleValues[(size_t) decay]);
    const double f = (double) perceptualValue (decay, longer) / rangeWidth (decay) * 0.5 + 0.5;
    return (float) std::max (0.0, std::min (1.0, f));
}

float PatchScorer::envelopeShapeFactor (int mode) const
{
    const auto& H = hiddenValues;
    const auto& V = visibleValues;
    float a = -1.0f, c = -1.0f, b = -1.0f;

    if (mode == 13)
        return 1.0f;

    if (mode == 11)
    {
        if (isFlagged (P::aFilEnv) && (whole (H[P::aFilEnv]) >= 1 || whole (V[P::aFilEnv]) >= 1))
            a = envelopeTimeFactor (P::aFilEnv, 11);

        if (isFlagged (P::sFilEnv) && H[P::sFilEnv] < 0.9)
            c = 1.0f;

        if (isFlagged (P::rFilEnv))
        {
            const float release = fartherPatch (P::rFilEnv, 11)[P::rFilEnv];
            b = (float) (std::abs (release - perceptualValue (P::rFilEnv, 10000.0f)) * 0.5 / 10000.0 + 0.5);
        }
    }
    else if (mode == 12)
    {
        if (isFlagged (P::aAmpEnv) && ! (whole (H[P::aAmpEnv]) <= 2 && whole (V[P::aAmpEnv]) < 3))
            a = envelopeTimeFactor (P::aAmpEnv, 12);

        if (isFlagged (P::sAmpEnv) && (H[P::sAmpEnv] < 0.9 || V[P::sAmpEnv] < 0.9))
        {
            const float s = perceptualValue (P::sAmpEnv, fartherPatch (P::sAmpEnv, 12)[P::sAmpEnv]);
            const float d = perceptualValue (P::dAmpEnv, fartherPatch (P::dAmpEnv, 12)[P::dAmpEnv]);
            c = (1.0f - s + (float) (((double) d / -10000.0 + 1.0) * 0.5 + 0.5)) * 0.5f;
        }

        if (isFlagged (P::rAmpEnv) && (whole (H[P::rAmpEnv]) > 15 || whole (V[P::rAmpEnv]) >= 16))
            b = perceptualValue (P::rAmpEnv, fartherPatch (P::rAmpEnv, 12)[P::rAmpEnv]) / 10000.0f;
    }
    else
    {
        return -1.0f;
    }

    bool any = false;
    float largest = 0.0f;
    auto consider = [&] (float candidate) { any = true; largest = std::max (largest, candidate); };

    if (a > -0.9f)  consider (a);
    if (c > -0.9f)  consider (c);

    if (b > a && b > -0.9f && b > c)
        consider (a < -0.9f && c < -0.9f ? b * 0.5f : b);

    return any ? largest : -1.0f;
}

float PatchScorer::sectionQuantity (int section, int x, const PatchValues& X) const
{
    const auto& H = hiddenValues;
    const auto& V = visibleValues;
    float n;

    if (x == P::delayMix)
        n = (float) fixedValuePosition (P::delayMix, X[P::delayMix]) / 3.0f;
    else
        n = (perceptualValue (x, X[(size_t) x]) - rangeMin (x)) / scoringRange (x);

    switch (section)
    {
        case osc1Sec:
        case osc2Sec:
            if (whole (H[P::ring]) == 1)
                return 0.5f;

            return section == osc1Sec ? 1.0f - n : n;

        case fmSec:
        {
            if (x == P::oscMix)
                return 1.0f - n;

            float f = X[P::fm];

            if (whole (H[P::mEnvDest]) == 5)
                f = f + modulationDepthFactor (13) * (X[P::mEnvAmt] * 1700.0f - f);

            return f / 1700.0f;
        }

        case subSec:
        {
            const int k = fixedValuePosition (P::subVol, X[P::subVol]);

            if (k == 0)
                return 0.0f;

            const float pulse[] { 1.0f, 1.5f, 2.0f };
            const float other[] { 0.5f, 1.0f, 1.5f };
            const int i = std::min (k, 3) - 1;
            return whole (X[P::subWave]) == 2 ? pulse[i] : other[i];
        }

        case fEnvSec:
        {
            const auto [lo, hi] = modulationRange (P::fEnvAmt, P::cutoff, X);

            // A cutoff above the sum rule's bound leaves no sweep: hi falls below lo.
            float q = std::sqrt (std::max (0.0f, (hi - lo) / 0.96f));

            if (whole (H[P::velDest]) == 4 && near (V[P::velDest], H[P::velDest], 0.001))
                q = std::min (1.0f, q + X[P::velAmt] * 0.5f);

            return q;
        }

        case mEnvSec:
            return whole (X[P::mEnvDest]) > 1 ? X[P::mEnvAmt] : 0.0f;

        case lfoSec:
        {
            if (whole (X[P::lfoDest]) <= 1)
                return 0.0f;

            float f = X[P::lfoAmt];
            const int hiddenDest = whole (H[P::lfoDest]);

            if (whole (H[P::mwDest]) == 4 && near (V[P::mwDest], H[P::mwDest], 0.001))
            {
                const auto& W = judgeControl (P::mwAmt, nullptr, V[P::mwAmt]) == subtle ? H : X;
                f = std::min (1.0f, f + W[P::mwAmt]);
            }
            else if ((hiddenDest == 8 && f < 0.99) || (hiddenDest == 10 && f < 0.51))
            {
                f = (float) std::pow ((double) std::max (0.0f, f), 2.4);
            }

            return f;
        }

        case mwSec:
        {
            if (whole (X[P::mwDest]) != 2)
                return n;

            const float lower = sumLowerBound();

            // Past the sum rule's bound more wheel is not heard.
            if (isVisible (X) && H[P::cutoff] + H[P::mwAmt] > lower && H[P::mwAmt] < V[P::mwAmt])
                n = H[P::mwAmt];

            if (lower < n + X[P::cutoff])
                n = 0.96f - X[P::cutoff];

            return n;
        }

        case velSec:
        {
            const int dest = whole (X[P::velDest]);

            if ((dest == 3 || dest == 4) && isVisible (X)
                 && H[P::cutoff] + H[P::velAmt] > sumLowerBound() && V[P::velAmt] > H[P::velAmt])
                return H[P::velAmt];

            return dest == 2 ? n * 0.5f : n;
        }

        default:
            return n;
    }
}

//==============================================================================
std::pair<float, float> PatchScorer::scoreFinePair() const
{
    const auto& H = hiddenValues;
    const bool osc2Alone = (H[P::oscMix] > 0.99 && ! isOn (H[P::ring])) || isOn (H[P::sync]);
    const bool osc1Alone = ! osc2Alone && H[P::oscMix] < 0.01 && H[P::fm] < 0.01;

    auto detune = [&] (const PatchValues& X)
    {
        const float fine1 = perceptualValue (P::osc1Fine, X[P::osc1Fine]);
        const float fine2 = perceptualValue (P::osc2Fine, X[P::osc2Fine]);

        if (osc2Alone) return std::abs (fine2);
        if (osc1Alone) return std::abs (fine1);
        return std::abs (fine1 - fine2);
    };

    const float hd = detune (H);
    const float vd = detune (visibleValues);

    if (whole (hd) < 1 && whole (vd) < 1)
        return { 0.0f, 0.0f };

    const float range = osc1Alone || osc2Alone ? 30.0f : 60.0f;
    const float divisor = distanceDivisors[P::osc1Fine];
    const float b = (levelWeights[controlLevel][P::osc1Fine] - 1.0f)
                      * std::min (1.0f, std::max (hd, vd) / range / divisor) + 1.0f;

    if (whole (vd) < 1)
        return { 0.0f, b };

    return { b - std::min (range, std::abs (hd - vd) / divisor) / range * b, b };
}

std::pair<float, float> PatchScorer::scorePair (int section, int lead)
{
    const auto& H = hiddenValues;
    const auto& V = visibleValues;
    auto& W = levelWeights[controlLevel];
    const int partner = partnerOf (lead);
    const int lfoDest = whole (H[P::lfoDest]);

    const auto [loH, hiH] = modulationRange (partner, lead, H);
    const auto [loV, hiV] = modulationRange (partner, lead, V);

    float cap = rangeWidth (lead);

    if (partner == P::lfoAmt && lfoDest == 4)  cap = 14.0f;
    if (partner == P::lfoAmt && lfoDest == 8)  cap = 1.9952623f;

    W[(size_t) partner] = W[(size_t) lead];
    float w0, w1;

    if (partner == P::lfoAmt)
    {
        float s = std::max (std::abs (H[P::lfoAmt]), std::abs (V[P::lfoAmt]));

        if (lead == P::cutoff && whole (H[P::filterType]) == 4)
            s = 1.0f;

        w0 = w1 = s * W[(size_t) lead];
    }
    else
    {
        const int mode = partner == P::fEnvAmt ? 11 : 13;
        const float depth = modulationDepthFactor (mode);
        const float shape = envelopeShapeFactor (mode);

        if (shape != -1.0f)
            W[(size_t) lead] = shape * W[(size_t) lead];

        W[(size_t) partner] = depth * W[(size_t) partner];

        if (lead == P::cutoff)
        {
            const float g = whole (H[P::filterType]) == 3 ? cutoffExposure (hiH, hiV) : cutoffExposure (loH, loV);
            w0 = W[(size_t) lead] * g;
            w1 = W[(size_t) partner] * g;
        }
        else if (lead == P::fm)
        {
            w0 = W[(size_t) lead];
            w1 = W[(size_t) partner];
        }
        else
        {
            const float r = referenceValue (lead, section);
            const float g0 = std::max (std::abs (loH - r), std::abs (loV - r)) / cap;
            const float g1 = std::max (std::abs (hiH - loH), std::abs (hiV - loV)) / cap;
            w0 = W[(size_t) lead] * g0;
            w1 = W[(size_t) partner] * g1;
        }
    }

    float d0 = std::abs (loH - loV);
    float d1 = std::abs (hiH - hiV);

    if (lead == P::cutoff && partner == P::fEnvAmt)
    {
        const int steps = std::abs (fixedValuePosition (P::cutoff, loH) - fixedValuePosition (P::cutoff, loV));
        d0 = (float) ((double) cap * steps * 0.125);

        const float amountDiff = std::abs (H[P::fEnvAmt] - V[P::fEnvAmt]);

        if (whole (H[P::velDest]) == 4 && amountDiff > 0.00001)
            d1 = amountDiff * H[P::velAmt] + d1;
    }

    if (partner == P::mEnvAmt && whole (V[P::mEnvDest]) != whole (H[P::mEnvDest]))
        d1 = cap;

    if (partner == P::lfoAmt)
    {
        if (whole (H[P::lfoWave]) != 6)
        {
            if (whole (V[P::lfoDest]) != lfoDest)
                d0 = d1 = cap;
        }
        else if (judgeControl (P::lfoAmt, nullptr, V[P::lfoAmt]) == subtle)
        {
            d0 = d1 = 0.0f;
        }
    }

    const bool fullCredit =
        (lead == P::cutoff && partner == P::fEnvAmt && pluckSetUp()
           && judgeCutoffEnvSum (P::cutoff, nullptr, V[P::cutoff]) != wrong
           && judgeCutoffEnvSum (P::fEnvAmt, nullptr, V[P::fEnvAmt]) != wrong)
        || (lead == P::cutoff && partner == P::lfoAmt && judgeControl (P::cutoff, nullptr, V[P::cutoff]) != wrong)
        || ((lead == P::osc2Semi || lead == P::fm) && partner == P::mEnvAmt
              && judgeControl (P::mEnvAmt, nullptr, V[P::mEnvAmt]) != wrong);

    if (fullCredit)
        return { w0 + w1, w0 + w1 };

    auto laneCredit = [&] (float weight, float distance)
    {
        if (lead != P::osc2Semi && partner != P::lfoAmt)
            distance /= distanceDivisors[(size_t) lead];

        distance = std::min (distance, cap);
        return weight - (distance / cap) * weight;
    };

    return { laneCredit (w0, d0) + laneCredit (w1, d1), w0 + w1 };
}

//==============================================================================
bool PatchScorer::gateHolds (int section) const
{
    const auto& H = hiddenValues;
    auto flagged = [this] (int p) { return isFlagged (p); };

    switch (section)
    {
        case osc1Sec:        return ! isOn (H[P::sync]) && flagged (P::osc1Wave);
        case osc2Sec:        return ! isOn (H[P::sync]) && flagged (P::osc2Wave);
        case osc2PitchSec:   return false;
        case allOscPitchSec: return flagged (P::porta) || flagged (P::pbRange);
        case fineSec:        return flagged (P::osc1Fine);
        case subSec:         return flagged (P::subWave);
        case syncSec:        return flagged (P::sync) && isOn (H[P::sync]);
        case ringSec:        return flagged (P::ring) && isOn (H[P::ring]);
        case fmSec:          return flagged (P::fm) && H[P::fm] > 0.01;
        case noiseSec:       return flagged (P::noise);
        case cutoffSec:      return flagged (P::cutoff);
        case fEnvSec:        return flagged (P::fEnvAmt);
        case aEnvSec:        return flagged (P::aAmpEnv) || flagged (P::dAmpEnv) || flagged (P::sAmpEnv)
                                      || flagged (P::rAmpEnv) || flagged (P::mainVol);
        case mEnvSec:        return flagged (P::mEnvDest);
        case lfoSec:         return flagged (P::lfoDest);
        case voiceSec:       return flagged (P::mono);
        case mwSec:          return flagged (P::mwDest);
        case velSec:         return flagged (P::velDest);
        case uniSec:         return flagged (P::unisonOn);
        case distSec:        return flagged (P::distAmt);
        case phaserSec:      return flagged (P::phaserMix) || flagged (P::phaserFeed);
        case chorusSec:      return flagged (P::chorusMix);
        case delaySec:       return flagged (P::delayMix);
        case reverbSec:      return flagged (P::reverbMix) || flagged (P::reverbSize);
        default:             return false;
    }
}

void PatchScorer::scoreSections()
{
    auto& W = levelWeights[controlLevel];
    const auto& B = controlScoreWeights;

    for (int section = 0; section < numSections; ++section)
    {
        if (! gateHolds (section))
            continue;

        float credit = 0.0f, effective = 0.0f, broughtAlong = 0.0f;
        const auto& members = sectionMembers[section];
        const int lead = leadOf (section);

        for (int m = 0; m < members.count; ++m)
        {
            const int x = members.params[m];
            const int flag = controlFlags[(size_t) x];

            if (! (isControlRelevant (x, 1) || isControlRelevant (x, 0)))
                continue;

            if (x == P::lfoWave ? flag == 0 : flag != 1)
                continue;

            // With ring modulation the second oscillator's pitch belongs to "ringSec" alone.
            if (section == osc2Sec && x == P::osc2Semi && isOn (hiddenValues[P::ring]))
                continue;

            // Where the LFO may sweep the pulse width, a correct oscillator 1 wave adds nothing.
            if (x == P::osc1Wave && ! isFlagged (P::osc1PW) && isFlagged (P::lfoDest)
                 && whole (hiddenValues[P::lfoDest]) != 5
                 && judgeControl (P::osc1Wave, nullptr, visibleValues[P::osc1Wave]) == correct)
                continue;

            if (lead >= 0 && x != lead)
            {
                const int leadPartner = partnerOf (lead);

                if (leadPartner >= 0)
                {
                    scorePair (section, lead);
                    const float together = W[(size_t) lead] + W[(size_t) leadPartner];

                    if (together > B[(size_t) lead])
                        W[(size_t) x] = W[(size_t) x] * together / B[(size_t) lead];
                }
            }

            const auto [a, b] = memberPair (section, x);

            if (b > 0.001)
                broughtAlong += W[(size_t) x];

            credit += a;
            effective += b;

            const int partner = partnerOf (x);

            if (partner >= 0)
                broughtAlong += W[(size_t) partner];
        }

        // With no effective weight the section is not scored rather than 0 / 0.
        const float score = credit / effective;
        const float share = effective / broughtAlong;

        if (effective > 0.0f && std::isfinite (score) && std::isfinite (share))
        {
            levelScores[sectionLevel][(size_t) section] = score;
            levelShares[sectionLevel][(size_t) section] = share;
        }
    }
}

//==============================================================================
std::pair<float, float> PatchScorer::memberPair (int section, int x)
{
    if (partnerOf (x) >= 0)
        return scorePair (section, x);

    switch (x)
    {
        case P::osc1Wave:
        case P::osc2Wave:   return waveformPair (x);
        case P::osc2Semi:   return osc2SemiPair (section);
        case P::osc1Fine:   return scoreFinePair();
        case P::start:      return startPair (section);
        case P::cutoff:     return cutoffPair (section);
        case P::mono:       return monoPair();

        case P::subWave:
        {
            auto& w = levelWeights[controlLevel][P::subWave];

            if (hiddenValues[P::distAmt] > 0.001)
                w *= 0.25f;

            if (near (visibleValues[P::subWave], hiddenValues[P::subWave], 0.001))
                return { w, w };

            // The wrong wave at the same level still gets half.
            const bool sameLevel = near (sectionQuantity (subSec, P::subVol, hiddenValues),
                                         sectionQuantity (subSec, P::subVol, visibleValues), 0.001);
            return { sameLevel ? 0.5f * w : 0.0f, w };
        }

        case P::fm:
        {
            const float w = levelWeights[controlLevel][P::fm];
            return { distanceScore (P::fm, section, w, (float) fixedValuePosition (P::fm, hiddenValues[P::fm]),
                                    (float) fixedValuePosition (P::fm, visibleValues[P::fm])), w };
        }

        default:
            return SynthParams::kindOf (x) == SynthParams::Kind::slider ? sliderPair (section, x)
                                                                         : switchPair (x);
    }
}

std::pair<float, float> PatchScorer::waveformPair (int x)
{
    const auto& H = hiddenValues;
    const auto& V = visibleValues;
    const bool first = x == P::osc1Wave;
    const int pw = first ? P::osc1PW : P::osc2PW;
    auto& w = levelWeights[controlLevel][(size_t) x];

    if (H[P::distAmt] > 0.001 || judgeControl (x, nullptr, V[(size_t) x]) == subtle)
        w *= 0.25f;

    const int v = waveClass (V[(size_t) x], V[(size_t) pw]);
    const int h = waveClass (H[(size_t) x], H[(size_t) pw]);
    auto part = [&w] (double fraction) { return (float) (fraction * w); };

    if (H[P::fm] > 0.01 || isOn (H[P::ring]))
    {
        const int other = first ? P::osc2Wave : P::osc1Wave;

        if (v != h || judgeControl (other, nullptr, V[(size_t) other]) != correct)
            return { 0.0f, w };

        if (v == 5 && h == 5 && H[P::fm] > 0.01)
            return { 0.0f, 0.0f };

        return { w, w };
    }

    if (v == h)
        return { w, w };

    if (whole (H[P::lfoDest]) == 5)
        return { v == 0 ? 0.0f : w, w };

    if (isOn (H[P::sync]))
        return { v > 3 || h == 4 || h == 5 ? 0.0f : part (0.38), w };

    if (judgeControl (x, nullptr, V[(size_t) x]) == subtle)
        return { w, w };

    if (v > 3)
        return { h >= 4 ? part (0.38) : 0.0f, w };

    if (h > 3)
        return { 0.0f, w };

    return { v == 1 || h == 1 ? part (0.25) : part (0.38), w };
}

std::pair<float, float> PatchScorer::osc2SemiPair (int section)
{
    const auto& H = hiddenValues;
    const auto& V = visibleValues;
    const float w = levelWeights[controlLevel][P::osc2Semi];
    const float h = H[P::osc2Semi];
    const float v = V[P::osc2Semi];
    const int ih = whole (h);
    const int iv = whole (v);
    const bool synced = isOn (H[P::sync]);

    if (iv == ih)
    {
        float b = iv == 0 && ih == 0 ? 0.0f : w;

        if (synced)
            b = memberWeight (P::osc2Semi, section, h, v);

        return { b, b };
    }

    if (synced)
    {
        if (isStandardInterval (iv))
            return { 0.0f, w };

        const float y = memberWeight (P::osc2Semi, section, h, v);
        return { distanceScore (P::osc2Semi, section, y, h, v), y };
    }

    if (H[P::fm] > 0.01 || isOn (H[P::ring]))
    {
        if (near (v, h, 0.001))
            return { w, w };

        return { distanceScore (P::osc2Semi, section, w, h, v), w };
    }

    // Two standard intervals up to a fifth apart sound related: half credit.
    const bool related = isStandardInterval (iv) && iv != 0 && iv != 7 && ih != 0 && ih != 7
                           && std::abs (ih - iv) <= 7;
    return { related ? 0.5f * w : 0.0f, w };
}

std::pair<float, float> PatchScorer::startPair (int section)
{
    const auto& H = hiddenValues;
    const auto& V = visibleValues;
    auto& W = levelWeights[controlLevel];
    const float spread = std::abs (perceptualValue (P::osc1Fine, H[P::osc1Fine])
                                     - perceptualValue (P::osc2Fine, H[P::osc2Fine]));
    float b = 0.0f;

    if (section == fineSec && whole (spread) >= 1)
    {
        W[P::start] = 0.25f * scoreFinePair().second;
        b = (float) (W[P::start] * std::abs (1.01 - spread / 60.0));
    }
    else if (section == uniSec && isOn (H[P::unisonOn]))
    {
        if (whole (H[P::unisonVoice]) == 2)
        {
            W[P::start] = 0.5f * W[P::unisonVoice];
            b = W[P::start];
        }
        else
        {
            const float pH = perceptualValue (P::unisonDetune, H[P::unisonDetune]);
            const float pV = perceptualValue (P::unisonDetune, V[P::unisonDetune]);
            W[P::start] = std::max (std::abs (pH - 0.001f), std::abs (pV - 0.001f)) / 0.59900004f
                            * W[P::unisonDetune] * 0.25f;
            b = (float) (W[P::start] * (1.0 - pH / 0.6));
        }
    }

    return { judgeControl (P::start, nullptr, V[P::start]) == wrong ? 0.0f : b, b };
}

std::pair<float, float> PatchScorer::cutoffPair (int section)
{
    const auto& H = hiddenValues;
    const auto& V = visibleValues;
    const float Wc = levelWeights[controlLevel][P::cutoff];
    const float w = cutoffExposure (perceptualValue (P::cutoff, H[P::cutoff]),
                                    perceptualValue (P::cutoff, V[P::cutoff])) * Wc;
    const int verdict = judgeControl (P::cutoff, nullptr, V[P::cutoff]);
    std::pair<float, float> pair { w, w };

    if (verdict == wrong)
    {
        const int posH = fixedValuePosition (P::cutoff, H[P::cutoff]);
        const int posV = fixedValuePosition (P::cutoff, V[P::cutoff]);
        const int d = std::abs (posH - posV);
        const bool bothDark = H[P::cutoff] < 0.53 && V[P::cutoff] < 0.53;
        const bool bothBright = H[P::cutoff] > 0.71 && V[P::cutoff] > 0.71;
        const float dd = whole (H[P::filterType]) == 3 && (bothDark || bothBright)
                           ? (float) (d / 0.55)
                           : (float) d / distanceDivisors[P::cutoff];
        float p = dd > 8.0f ? 1.0f : dd * 0.125f;

        if (d == 1 && (posH == 8 || posV == 8))
            p = 0.24f;

        pair.first = w - p * w;
    }

    // A hidden cutoff at its neutral end weighs little when the learner matched it.
    if (! (isFlagged (P::lfoDest) && ! isFlagged (P::osc1Fine))
         && near (H[P::cutoff], referenceValue (P::cutoff, section), 0.001) && verdict == correct)
    {
        const auto small = (float) (0.12 * Wc);
        pair = { small, small };
    }

    return pair;
}

std::pair<float, float> PatchScorer::monoPair()
{
    const auto& H = hiddenValues;
    const float w = levelWeights[controlLevel][P::mono];

    if (judgeControl (P::mono, nullptr, visibleValues[P::mono]) != correct)
        return { 0.0f, w };

    if (isOn (H[P::mono]))
        return isPrimaryControl (P::mono) ? std::pair<float, float> { w, w } : std::pair<float, float> { 0.0f, 0.0f };

    if (isOn (H[P::legato]))
        return { w, w };

    // Poly: fewer voices than the hidden patch cost a little each.
    const int k = whole (visibleValues[P::voiceCount]) - whole (H[P::voiceCount]);

    if (k >= 0)
        return { w, w };

    return { std::max (0.0f, (float) ((double) (w + (float) k) - 0.05)), w };
}

std::pair<float, float> PatchScorer::switchPair (int x)
{
    const float w = levelWeights[controlLevel][(size_t) x];
    const int verdict = judgeControl (x, nullptr, visibleValues[(size_t) x]);
    float b = w;

    if (x == P::pbRange)
        b = whole (hiddenValues[P::pbRange]) == 3 && ! isPrimaryControl (P::pbRange) ? 0.0f : 0.25f * w;
    else if (x == P::lfoMono || x == P::lfoPoly || x == P::lfoTrig)
        b = verdict == wrong ? w : 0.0f;   // only a miss counts

    if (verdict != wrong)
        return { b, b };

    return { x == P::unisonVoice ? 0.5f * w : 0.0f, b };
}

std::pair<float, float> PatchScorer::sliderPair (int section, int x)
{
    const float hiddenRaw = hiddenValues[(size_t) x];
    const float visibleRaw = visibleValues[(size_t) x];
    float h, v;

    if (measuredInDetents[(size_t) x])
    {
        h = (float) fixedValuePosition (x, hiddenRaw);
        v = (float) fixedValuePosition (x, visibleRaw);
    }
    else
    {
        h = perceptualValue (x, hiddenRaw);
        v = perceptualValue (x, visibleRaw);
    }

    const float y = memberWeight (x, section, h, v);
    const float b = x == P::porta ? 0.5f * y : (x == P::mainVol ? 0.25f * y : y);

    // A primary control matched at its neutral value counts once, whatever its weight.
    if (x != P::lfoRate && x != P::chorusRate && x != P::delayTime
         && near (perceptualValue (x, hiddenRaw), referenceValue (x, section), 0.001)
         && isPrimaryControl (x) && judgeControl (x, nullptr, visibleRaw) == correct)
        return { 1.0f, 1.0f };

    return { distanceScore (x, section, b, h, v), b };
}
