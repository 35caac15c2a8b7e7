#include "scoring/PatchScorer.h"
#include "scoring/ScorerMath.h"

#include <algorithm>

using namespace ScorerMath;
namespace P = ParamIndex;

namespace
{
    struct Children
    {
        int count;
        int sections[8];
    };

    // Each category's own sections; modulation sections join by their destination.
    constexpr Children fixedChildren[PatchScorer::numCategories] {
        { 8, { PatchScorer::osc1Sec, PatchScorer::osc2Sec, PatchScorer::subSec, PatchScorer::syncSec,
               PatchScorer::fmSec, PatchScorer::ringSec, PatchScorer::noiseSec, PatchScorer::distSec } },
        { 4, { PatchScorer::fineSec, PatchScorer::uniSec, PatchScorer::chorusSec, PatchScorer::phaserSec } },
        { 2, { PatchScorer::cutoffSec, PatchScorer::fEnvSec } },
        { 1, { PatchScorer::aEnvSec } },
        { 1, { PatchScorer::allOscPitchSec } },
        { 2, { PatchScorer::delaySec, PatchScorer::reverbSec } },
        { 1, { PatchScorer::voiceSec } },
    };

    constexpr int modulationSections[] { PatchScorer::lfoSec, PatchScorer::mEnvSec,
                                         PatchScorer::mwSec, PatchScorer::velSec };

    int destinationOf (int section)
    {
        switch (section)
        {
            case PatchScorer::lfoSec:  return P::lfoDest;
            case PatchScorer::mEnvSec: return P::mEnvDest;
            case PatchScorer::mwSec:   return P::mwDest;
            default:                   return P::velDest;
        }
    }

    // The smaller of two quantities over the larger. Two patches that both use next to
    // nothing agree: 1, so that a sliver of weight left on such a section cannot zero it.
    float quantityRatio (float qH, float qV)
    {
        if (qH < 0.0001 && qV < 0.0001)
            return 1.0f;

        const float r = qH >= qV ? qV / qH : 1.0f / (qV / qH);
        return std::isfinite (r) ? r : 0.0f;
    }

    float power (float x, double exponent)
    {
        return (float) std::pow ((double) std::max (0.0f, x), exponent);
    }
}

//==============================================================================
int PatchScorer::detuneKind (const PatchValues& X)
{
    if (X[P::oscMix] > 0.01 && X[P::oscMix] < 0.99 && whole (X[P::osc1Fine]) > whole (X[P::osc2Fine]))
        return fineSec;

    if (isOn (X[P::unisonOn]))
        return uniSec;

    if (X[P::chorusMix] > 0.01)
        return chorusSec;

    return -1;
}

float PatchScorer::filterHeadroom() const
{
    const auto& H = hiddenValues;

    if (! (isFlagged (P::cutoff) && whole (H[P::filterType]) != 3))
        return 1.0f;

    const float cutoff = H[P::cutoff];
    const float top = 0.96f;
    float envRoom = std::min (top, cutoff + H[P::fEnvAmt]) - cutoff;

    if (H[P::fEnvAmt] > 0.001)
        envRoom *= modulationDepthFactor (11);

    const float lfoRoom = whole (H[P::lfoDest]) == 9
                            ? std::min (top, cutoff + (float) (H[P::lfoAmt] * 0.5)) - cutoff
                            : 0.0f;
    const float wheelRoom = std::min (top, H[P::mwAmt] + cutoff) - cutoff;
    const float velRoom = std::min (top, H[P::velAmt] + cutoff) - cutoff;
    const float t = envRoom + cutoff + lfoRoom + wheelRoom + velRoom;

    float m = t > 0.96 ? 1.0f : t / top;

    if (m > 0.8)
    {
        m = 1.0f;
    }
    else if (m > 0.53)
    {
        // Between 0.53 and 0.8 the factor rises steeply to 1.
        const auto a = (float) ((double) m - 0.53);
        const auto scaled = (float) ((double) (float) ((double) a / 0.28) * 0.47);
        m = scaled + (m - a);
    }

    return m;
}

float PatchScorer::lfoSectionWeight() const
{
    const auto& S = levelWeights[sectionLevel];

    switch (whole (hiddenValues[P::lfoDest]))
    {
        case 4:  return S[syncSec];
        case 5:  return S[subSec];
        case 8:  return S[aEnvSec];
        case 9:  return 2.0f * S[cutoffSec];
        default: return 4.0f;
    }
}

int PatchScorer::joinedCategory (int section) const
{
    const int dest = destinationOf (section);
    const int hiddenDest = whole (hiddenValues[(size_t) dest]);
    const int d = hiddenDest > 1 ? hiddenDest : whole (visibleValues[(size_t) dest]);

    switch (section)
    {
        case lfoSec:
            switch (d)
            {
                case 2:          return pitchSec;
                case 4: case 5:  return timbreSec;
                case 8:          return volumeSec;
                case 9:          return shapingSec;
                case 10:         return spaceSec;
                default:         return -1;
            }

        case mEnvSec:
            return d == 3 || d == 5 ? timbreSec : (d == 4 ? pitchSec : -1);

        case mwSec:
            if (d == 2 || d == 3)  return shapingSec;
            if (d == 4 || d == 5)  return joinedCategory (lfoSec);   // the wheel works through the LFO
            return -1;

        default:
            return d == 3 || d == 4 ? shapingSec : (d == 2 ? volumeSec : -1);
    }
}

float PatchScorer::joiningWeight (int section) const
{
    const auto& H = hiddenValues;
    const auto& V = visibleValues;
    const auto& S = levelWeights[sectionLevel];
    const int dest = whole (H[(size_t) destinationOf (section)]);

    switch (section)
    {
        case lfoSec:
            return lfoSectionWeight();

        case mEnvSec:
            return dest == 3 ? S[syncSec] : (dest == 5 ? S[fmSec] : 4.0f);

        case mwSec:
            switch (dest)
            {
                case 2:  return S[cutoffSec];
                case 3:  return 0.5f * S[cutoffSec];
                case 4:  return lfoSectionWeight();
                case 5:  return lfoSectionWeight() * (H[P::lfoAmt] > V[P::lfoAmt] ? H : V)[P::lfoAmt];
                default: return 4.0f;
            }

        default:
            if (dest == 4)
                return S[fEnvSec] * sectionQuantity (fEnvSec, P::fEnvAmt, H[P::velAmt] > V[P::velAmt] ? H : V);

            return dest == 3 ? S[cutoffSec] : 4.0f;
    }
}

//==============================================================================
void PatchScorer::correctSectionAmounts (int c)
{
    const auto& H = hiddenValues;
    const auto& V = visibleValues;
    auto& weight = levelWeights[sectionLevel][(size_t) c];
    auto& score = levelScores[sectionLevel][(size_t) c];
    auto& share = levelShares[sectionLevel][(size_t) c];

    int amounts[2] { P::oscMix, -1 };

    switch (c)
    {
        case subSec:    amounts[0] = P::subVol; break;
        case fmSec:     amounts[0] = P::fm; amounts[1] = P::oscMix; break;
        case fEnvSec:   amounts[0] = P::fEnvAmt; break;
        case mEnvSec:   amounts[0] = P::mEnvAmt; break;
        case lfoSec:    amounts[0] = P::lfoAmt; break;
        case mwSec:     amounts[0] = P::mwAmt; break;
        case velSec:    amounts[0] = P::velAmt; break;
        case delaySec:  amounts[0] = P::delayMix; break;
        default:        break;
    }

    auto verdictOf = [this] (int p) { return judgeControl (p, nullptr, visibleValues[(size_t) p]); };

    for (int x : amounts)
    {
        if (x < 0)
            break;

        float qH = sectionQuantity (c, x, H);
        float qV = sectionQuantity (c, x, V);
        const float larger = x == P::oscMix ? qH : std::max (qH, qV);

        switch (c)
        {
            case fEnvSec:
            {
                const float t = envelopeShapeFactor (11);
                share = t == -1.0f ? larger : t * larger;

                if (verdictOf (P::fEnvAmt) != correct && (H[P::fEnvAmt] < 0.001 || V[P::fEnvAmt] < 0.001)
                     && whole (H[P::velDest]) != 4)
                    score = 0.0f;

                return;
            }

            case mEnvSec:
                if (whole (H[P::mEnvDest]) == 4)
                    share = modulationDepthFactor (13) * larger;
                else
                    weight *= larger;
                break;

            case lfoSec:
            {
                const int dest = whole (H[P::lfoDest]);

                if (dest == 2 || dest == 10)
                    share *= larger;
                else
                    weight *= larger;
                break;
            }

            case mwSec:
                share *= larger;
                break;

            case velSec:
                share *= larger;

                if (whole (H[P::velDest]) == 4)
                {
                    const float t = envelopeShapeFactor (11);

                    if (t != -1.0f)
                        share = t * share;
                }
                break;

            case delaySec:
                share *= larger;

                // A delay on in one patch only is simply wrong.
                if ((H[P::delayMix] > 0.001 && V[P::delayMix] < 0.001) || (H[P::delayMix] < 0.001 && V[P::delayMix] > 0.001))
                    score = 0.0f;

                return;

            default:
            {
                weight *= larger;

                if (c == syncSec)
                    share = 1.0f;

                const bool finesDiffer = whole (H[P::osc1Fine]) != whole (H[P::osc2Fine]);

                // An oscillator the learner mixed out, where the hidden patch plays it,
                // cannot be judged on its own.
                if (c == osc1Sec && finesDiffer && V[P::oscMix] > 0.99 && ! (H[P::oscMix] > 0.99)
                     && verdictOf (P::osc2Wave) == correct)
                {
                    score = share;
                    continue;
                }

                if (c == osc2Sec && finesDiffer && V[P::oscMix] < 0.01 && ! (H[P::oscMix] < 0.01)
                     && verdictOf (P::osc1Wave) == correct)
                {
                    score = share;
                    continue;
                }

                if (c == fmSec && x == P::fm)
                {
                    if (verdictOf (P::osc1Wave) != correct || verdictOf (P::osc2Wave) != correct)
                        score = 0.0f;

                    continue;
                }
                break;
            }
        }

        if (c == mEnvSec && whole (H[P::mEnvDest]) != 5)
        {
            qH = (float) fixedValuePosition (P::mEnvAmt, qH);
            qV = (float) fixedValuePosition (P::mEnvAmt, qV);
        }

        float rho = quantityRatio (qH, qV);
        float factor = 1.0f;

        switch (c)
        {
            case osc1Sec:
            case osc2Sec:
                factor = verdictOf (P::oscMix) == subtle ? 1.0f : power (rho, 0.4);
                break;

            case syncSec:
            case ringSec:
            case fmSec:
                factor = power (rho, 0.6);
                break;

            case lfoSec:
                if (whole (H[P::lfoWave]) == 6)
                {
                    const int verdict = verdictOf (P::lfoAmt);
                    factor = verdict == subtle ? 1.0f : (verdict == wrong ? 1.5f * rho : rho);
                }
                else
                {
                    factor = rho;
                }
                break;

            case mEnvSec:
                if (verdictOf (P::mEnvAmt) == subtle)
                    rho = 1.0f;

                if (whole (H[P::mEnvDest]) == 5)
                    score = (rho + score) * 0.5f;
                else
                    factor = rho;
                break;

            case mwSec:
                factor = verdictOf (P::mwAmt) == wrong ? rho : 1.0f;
                break;

            default:   // subSec, velSec
                factor = rho;
                break;
        }

        score *= factor;

        // A different destination (or sync, ring) makes the whole section wrong.
        const int switchParam = c == syncSec ? P::sync : c == ringSec ? P::ring
                              : c == mEnvSec ? P::mEnvDest : c == lfoSec ? P::lfoDest : -1;

        if (switchParam >= 0 && ! near (V[(size_t) switchParam], H[(size_t) switchParam], 0.001))
            score = 0.0f;
    }
}

void PatchScorer::correctDetuneSections()
{
    auto& S = levelWeights[sectionLevel];
    auto& scores = levelScores[sectionLevel];
    auto& shares = levelShares[sectionLevel];
    const int kV = detuneKind (visibleValues);
    const int kH = detuneKind (hiddenValues);

    if (kV == kH)
    {
        if (kV == fineSec)
            scores[fineSec] *= quantityRatio (perceptualValue (P::oscMix, hiddenValues[P::oscMix]),
                                              perceptualValue (P::oscMix, visibleValues[P::oscMix]));
        return;
    }

    if (kV < 0 || kH < 0)
    {
        scores[(size_t) (kV < 0 ? kH : kV)] = 0.0f;
        return;
    }

    // Another way to detune earns half; the hidden method's section drops out.
    scores[(size_t) kV] = 0.5f;
    S[(size_t) kH] = 0.0f;
    shares[(size_t) kH] = 0.0f;
    scores[(size_t) kH] = 0.0f;
}

void PatchScorer::correctChild (int level, int c)
{
    const auto& H = hiddenValues;
    const auto& V = visibleValues;

    if (level == overallLevel)
    {
        if (c == shapingSec)
        {
            const int hiddenType = whole (H[P::filterType]);
            const int visibleType = whole (V[P::filterType]);
            auto& score = levelScores[categoryLevel][shapingSec];

            if (hiddenType != visibleType)
            {
                if (hiddenType == 4 || visibleType == 4)
                    score = (float) (score * (H[P::distAmt] < 0.01 ? 0.3 : 0.65));
                else
                    score = 0.0f;
            }
        }

        if (c == timbreMoveSec || (c == timbreSec && H[P::distAmt] < 0.001))
            levelWeights[categoryLevel][(size_t) c] *= filterHeadroom();

        return;
    }

    switch (c)
    {
        case osc1Sec: case osc2Sec: case subSec: case syncSec: case ringSec: case fmSec:
        case fEnvSec: case mEnvSec: case lfoSec: case mwSec: case velSec: case delaySec:
            correctSectionAmounts (c);
            break;

        case fineSec: case uniSec: case chorusSec:
            correctDetuneSections();
            break;

        case aEnvSec:
            if (isFlagged (P::aAmpEnv) || isFlagged (P::dAmpEnv) || isFlagged (P::sAmpEnv) || isFlagged (P::rAmpEnv))
            {
                const float shape = envelopeShapeFactor (12);

                if (shape > -0.9f)
                    levelShares[sectionLevel][aEnvSec] = shape;
            }
            break;

        case phaserSec:
        case reverbSec:
        {
            // On in one patch only.
            const int mix = c == phaserSec ? P::phaserMix : P::reverbMix;

            if (! near (V[(size_t) mix], H[(size_t) mix], 0.001) && (H[(size_t) mix] < 0.001 || V[(size_t) mix] < 0.001))
                levelScores[sectionLevel][(size_t) c] = 0.0f;
            break;
        }

        default:
            break;
    }
}

void PatchScorer::accumulate (int level, int element, const int* children, int numChildren)
{
    const auto childLevel = (size_t) (level - 1);
    const auto& weights = levelWeights[childLevel];
    const auto& scores = levelScores[childLevel];
    const auto& shares = levelShares[childLevel];
    float sumW = 0.0f, sumE = 0.0f, sumES = 0.0f;

    for (int i = 0; i < numChildren; ++i)
    {
        const auto c = (size_t) children[i];

        if (! (scores[c] > -99.0f))
            continue;

        correctChild (level, (int) c);

        const float w = weights[c];
        float e = shares[c] * w;

        // A well-matched filter weighs up to 3 however little of it was in play.
        if (level == overallLevel && c == shapingSec && e < 3.0f)
            e = e + std::max (0.0f, 2.0f * (scores[c] - 0.5f)) * (3.0f - e);

        sumW += w;
        sumE += e;
        sumES += e * scores[c];
    }

    if (! (sumW > 0.000001 && sumE > 0.0f))
        return;   // nothing in play: not scored, never 0 / 0

    const float score = sumES / sumE;
    const float share = sumE / sumW;

    if (std::isfinite (score) && std::isfinite (share))
    {
        levelScores[(size_t) level][(size_t) element] = score;
        levelShares[(size_t) level][(size_t) element] = share;
    }
}

void PatchScorer::scoreLevel (int level)
{
    if (level == categoryLevel)
    {
        for (int category = 0; category < numCategories; ++category)
        {
            int children[12];
            int count = 0;

            for (int i = 0; i < fixedChildren[category].count; ++i)
                children[count++] = fixedChildren[category].sections[i];

            for (int section : modulationSections)
            {
                if (joinedCategory (section) == category)
                {
                    levelWeights[sectionLevel][(size_t) section] = joiningWeight (section);
                    children[count++] = section;
                }
            }

            accumulate (categoryLevel, category, children, count);
        }
    }
    else if (level == overallLevel)
    {
        const int categories[] { timbreSec, timbreMoveSec, shapingSec, volumeSec, pitchSec, spaceSec, polyphonySec };
        accumulate (overallLevel, 0, categories, numCategories);
    }
}
