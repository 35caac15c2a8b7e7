#include "scoring/PatchScorer.h"
#include "scoring/ScorerMath.h"

using namespace ScorerMath;
namespace P = ParamIndex;

namespace
{
    // Whole-number LFO rates 0 to 5 as cycles per beat.
    float cyclesPerBeat (float rate)
    {
        static constexpr float table[] { 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f };
        const float nearest = std::round (rate);
        return nearest >= 0.0f && nearest <= 5.0f ? table[(int) nearest] : 0.0f;
    }

    // Without an open device the engine reports 0 Hz; judge as at a common device rate.
    constexpr double fallbackSampleRate = 48000.0;

    int voiceMode (const PatchValues& X)
    {
        if (isOn (X[P::mono]))   return 0;
        if (isOn (X[P::legato])) return 1;
        return 2;
    }
}

//==============================================================================
bool PatchScorer::isControlRelevant (int p, int which) const
{
    const auto& X = which == 1 ? hiddenValues : visibleValues;
    const bool filterEnvelopeOn = X[P::fEnvAmt] >= 0.01 || whole (X[P::velDest]) == 4;
    const bool osc2Heard = ! (X[P::oscMix] < 0.01 && X[P::fm] < 0.01);

    switch (p)
    {
        case P::osc1Wave:
        case P::osc1Fine:
            return ! (X[P::oscMix] > 0.99 && ! isOn (X[P::ring])) && ! isOn (X[P::sync]);

        case P::osc2Wave:
        case P::osc2Semi:
        case P::osc2Fine:
            return osc2Heard;

        case P::osc1PW:
            return whole (X[P::osc1Wave]) == 2 && (! (X[P::oscMix] > 0.99) || isOn (X[P::ring]));

        case P::osc2PW:
            return whole (X[P::osc2Wave]) == 2 && osc2Heard;

        case P::subWave:
            return ! (X[P::subVol] < -81.0f);

        case P::aFilEnv:
        case P::sFilEnv:
            return filterEnvelopeOn;

        case P::dFilEnv:
            return filterEnvelopeOn && X[P::sFilEnv] <= 0.9;

        case P::rFilEnv:
            return filterEnvelopeOn && whole (X[P::rAmpEnv]) > 15;

        case P::dAmpEnv:
            return X[P::sAmpEnv] <= 0.9;

        case P::aModEnv:
        case P::dModEnv:
        case P::mEnvAmt:
            return X[P::mEnvAmt] >= 0.01 && whole (X[P::mEnvDest]) > 1;

        case P::lfoMono:
        case P::lfoPoly:
            return (X[P::lfoAmt] >= 0.01 || whole (X[P::mwDest]) == 4)
                     && whole (X[P::lfoDest]) > 1 && isOn (X[P::lfoTrig]) && isOn (X[P::poly]);

        case P::lfoTrig:
        case P::lfoWave:
        case P::lfoAmt:
        case P::lfoRate:
            return whole (X[P::lfoDest]) > 1;

        case P::mwAmt:         return whole (X[P::mwDest]) > 1;
        case P::velAmt:        return whole (X[P::velDest]) > 1;

        case P::unisonVoice:
        case P::unisonDetune:
        case P::unisonSpread:
            return isOn (X[P::unisonOn]);

        case P::voiceCount:    return ! isOn (X[P::mono]) && ! isOn (X[P::legato]);
        case P::phaserFeed:    return X[P::phaserMix] >= 0.01;
        case P::chorusRate:    return X[P::chorusMix] >= 0.01;

        case P::delayTime:
        case P::delayFeed:
        case P::delaySpread:
            return X[P::delayMix] >= 0.01;

        case P::reverbSize:    return X[P::reverbMix] >= 0.01;
        default:               return true;
    }
}

//==============================================================================
bool PatchScorer::pluckSetUp() const
{
    const auto& H = hiddenValues;
    return H[P::aFilEnv] == 75.0f && H[P::sFilEnv] == 1.0f && H[P::rAmpEnv] <= 15.0f;
}

bool PatchScorer::filterIsStatic() const
{
    const auto& H = hiddenValues;
    return H[P::fEnvAmt] <= 0.0001 && whole (H[P::lfoDest]) != 9
             && whole (H[P::velDest]) != 3 && whole (H[P::mwDest]) != 2;
}

float PatchScorer::sumLowerBound() const
{
    const auto& H = hiddenValues;

    if (whole (H[P::filterType]) != 1)
        return 0.82f;

    if (! isOn (H[P::osc2On]) || H[P::dFilEnv] > 250.0f)
        return 0.87f;

    return H[P::sFilEnv] == 0.0f && H[P::rFilEnv] <= 250.0f ? 0.82f : 0.87f;
}

//==============================================================================
int PatchScorer::judgeControl (int p, const ScoringContext* live, float v) const
{
    const auto& H = hiddenValues;
    const auto& context = env();
    const float h = H[(size_t) p];
    const bool equal = near (v, h, 0.001);

    auto plain = [equal] { return equal ? correct : wrong; };

    switch (p)
    {
        case P::osc1Wave:
        case P::osc2Wave:
        case P::osc1PW:
        case P::osc2PW:
            // No tolerance: a wave is hidden only by a static, dark low-pass filter.
            if (v == h)
                return correct;

            if (! filterIsStatic() || whole (H[P::filterType]) != 1)
                return wrong;

            return H[P::cutoff] < 0.5 ? subtle : wrong;

        case P::oscMix:        return judgeOscMix (live, v);

        case P::noise:
            if (equal)                                   return correct;
            if (H[P::phaserMix] <= 0.001)                return wrong;
            if (near (h, -8.0f, 0.0001) && near (v, -12.5f, 0.0001)) return subtle;
            if (! near (v, -8.0f, 0.0001))               return wrong;
            return near (h, -12.5f, 0.0001) ? subtle : wrong;

        case P::start:         return judgeStart (v);

        case P::key:
            if (equal)         return correct;
            if (h >= 0.99)     return wrong;
            return context.isWithinDetents (P::key, 1, v, h) ? subtle : wrong;

        case P::cutoff:        return judgeCutoff (live, v);

        case P::res:
            if (equal)                                   return correct;
            if (H[P::distAmt] > 1.0f && near (h, v, 0.5)) return subtle;
            if (H[P::phaserMix] <= 0.001)                return wrong;
            return near (h, v, 0.5) ? subtle : wrong;

        case P::rFilEnv:
        case P::rAmpEnv:
            return judgeEnvelopeRelease (p, v);

        case P::aAmpEnv:
            if (equal) return correct;
            return whole (h) < 3 && whole (v) < 3 ? subtle : wrong;

        case P::mEnvAmt:
        {
            if (equal)
                return correct;

            const int dest = whole (H[P::mEnvDest]);
            double allowance;

            if ((dest == 3 || dest == 4) && H[P::aModEnv] < 1.0f && near (H[P::dModEnv], 188.0f, 0.0001))
                allowance = 0.26;
            else if (dest == 5 && H[P::aModEnv] < 151.0f && H[P::dModEnv] < 651.0f)
                allowance = 0.31;
            else
                return wrong;

            return near (v, h, allowance) && v > 0.0f ? subtle : wrong;
        }

        case P::lfoMono:
        case P::lfoPoly:
        {
            const int dest = whole (H[P::lfoDest]);

            if (equal)                                       return correct;
            if (H[P::lfoRate] == 5.0f)                       return correct;
            if (dest == 5 && H[P::lfoAmt] < 0.99)            return subtle;
            if (dest == 8 && H[P::lfoAmt] < 0.59)            return subtle;
            if (dest != 10)                                  return wrong;
            if (H[P::lfoRate] >= 4.0f)                       return subtle;
            return H[P::lfoAmt] < 0.99 ? subtle : wrong;
        }

        case P::lfoTrig:       return judgeLfoTrigger (v);

        case P::lfoAmt:
            if (equal)                          return correct;
            if (whole (H[P::lfoWave]) != 6)     return wrong;
            return context.isWithinDetents (P::lfoAmt, 1, v, h) ? subtle : wrong;

        case P::mono:
        case P::legato:
        case P::poly:
            if (live != nullptr)
                return plain();

            // The stored patches are compared as voice modes; the judged value is not read.
            return voiceMode (H) == voiceMode (visibleValues) ? correct : wrong;

        case P::mwAmt:         return judgeModWheel (live, v);

        case P::velAmt:
        {
            const int dest = whole (H[P::velDest]);
            return dest == 3 || dest == 4 ? judgeSumRule (p, live, v) : plain();
        }

        case P::fEnvAmt:       return judgeSumRule (p, live, v);

        case P::unisonDetune:
            if (equal)                               return correct;
            if (whole (H[P::unisonVoice]) != 1)      return wrong;
            if (H[P::unisonSpread] <= 0.999)         return wrong;
            return context.detentDistance (p, v, h) < 2 ? subtle : wrong;

        case P::unisonSpread:
            if (equal)                               return correct;
            if (H[P::reverbMix] <= 0.001)            return wrong;
            if (H[P::reverbMix] > 0.49)              return subtle;
            return context.detentDistance (p, v, h) < 2 ? subtle : wrong;

        case P::voiceCount:
            // More voices than the hidden patch needs are fine.
            return whole (v) < whole (h) ? wrong : correct;

        case P::distAmt:
            if (equal) return correct;
            return judgeDistortionCutoff (P::distAmt, live, v) ? subtle : wrong;

        case P::chorusRate:
        case P::chorusMix:
        {
            if (equal)
                return correct;

            const bool shortNotes = H[P::aAmpEnv] < 151.0f && H[P::dAmpEnv] < 650.0f
                                      && H[P::sAmpEnv] < 0.0001 && H[P::rAmpEnv] < 650.0f;

            if (! (shortNotes && H[P::chorusMix] > 0.00001))
                return wrong;

            return context.detentDistance (p, v, h) < 2 ? subtle : wrong;
        }

        case P::delayFeed:
            if (equal)                               return correct;
            if (v >= 0.21 || h >= 0.21)              return wrong;
            if (H[P::delayMix] >= 0.31)              return wrong;
            return H[P::delayTime] > 3.0f ? subtle : wrong;

        case P::delaySpread:
        {
            if (equal)
                return correct;

            const int d = context.detentDistance (p, v, h);

            if (H[P::reverbMix] > 0.0f)
            {
                if (H[P::reverbMix] > 0.99)                                        return subtle;
                if (H[P::reverbMix] > 0.69 && (H[P::reverbSize] > 0.84 || d == 1)) return subtle;
                if (H[P::reverbMix] <= 0.49)                                       return wrong;
                if (H[P::reverbSize] <= 0.99)                                      return wrong;
                return d == 1 ? subtle : wrong;
            }

            if (H[P::phaserMix] <= 0.0001)           return wrong;
            if (d != 1)                              return wrong;
            return v < 11.0f && h < 11.0f ? subtle : wrong;
        }

        default:
            return plain();
    }
}

//==============================================================================
int PatchScorer::judgeOscMix (const ScoringContext* live, float v) const
{
    const auto& H = hiddenValues;
    const float h = H[P::oscMix];

    if (near (v, h, 0.001))
        return correct;

    if (filterIsStatic() && whole (H[P::filterType]) == 1 && H[P::cutoff] < 0.51)
    {
        if (v <= 0.001 || v >= 0.999 || h <= 0.001 || h >= 0.999)
            return wrong;

        return env().isWithinDetents (P::oscMix, 1, v, h) ? subtle : wrong;
    }

    if (v > 0.001 && v < 0.51 && h > 0.001 && h < 0.51 && isOneOf (H[P::osc2Semi], 7.0f, 12.0f))
        return subtle;

    if (v <= 0.0001 || h >= 0.00001 || H[P::fm] >= 0.0001)
        return wrong;

    // The hidden patch plays oscillator 1 alone; mixing in oscillator 2 is inaudible when
    // both visible oscillators sound like the hidden one.
    const int hidden1 = waveClass (H[P::osc1Wave], H[P::osc1PW]);
    const int visible1 = waveClass (visibleValue (P::osc1Wave, live), visibleValue (P::osc1PW, live));
    const int visible2 = waveClass (visibleValue (P::osc2Wave, live), visibleValue (P::osc2PW, live));

    return hidden1 == visible1 && visible1 == visible2 ? correct : wrong;
}

int PatchScorer::judgeStart (float v) const
{
    const auto& H = hiddenValues;
    const int n = whole (std::abs (H[P::osc2Fine]) + H[P::osc1Fine]);
    const bool unisonOn = whole (H[P::unisonOn]) == 1;
    const bool slightDetune = (H[P::oscMix] > 0.0f && H[P::oscMix] < 1.0f && n == 1)
                                || (unisonOn && H[P::unisonDetune] < 0.04);

    if (near (v, H[P::start], 0.001))
        return correct;

    if (slightDetune)
        return H[P::aAmpEnv] > 150.0f || whole (H[P::lfoDest]) == 8 ? subtle : wrong;

    if (n > 43)                                  return subtle;
    if (n >= 18 && H[P::subVol] > -81.0f)        return subtle;

    if (whole (H[P::unisonOn]) == 0 && (H[P::oscMix] < 0.00001 || H[P::oscMix] > 0.999))
        return correct;

    if (H[P::osc2Semi] > 0.0f)
        return correct;

    if (unisonOn)
    {
        if (H[P::distAmt] > 0.1)
            return subtle;

        if (whole (H[P::unisonVoice]) == 1)
        {
            if (H[P::unisonSpread] < 0.0001 && H[P::unisonDetune] > 0.39) return subtle;
            if (H[P::unisonSpread] <= 0.99)                                 return wrong;
            return H[P::unisonDetune] > 0.16 ? subtle : wrong;
        }
    }

    return H[P::aAmpEnv] >= 150.0f || whole (H[P::lfoDest]) == 8 ? correct : wrong;
}

int PatchScorer::judgeCutoff (const ScoringContext* live, float v) const
{
    const auto& H = hiddenValues;
    const float h = H[P::cutoff];
    const int type = whole (H[P::filterType]);
    const bool lfoOnCutoff = whole (H[P::lfoDest]) == 9;

    if (pluckSetUp())
        return judgeCutoffEnvSum (P::cutoff, live, v);

    if (near (v, h, 0.001))
        return correct;

    if (lfoOnCutoff)
    {
        if (whole (H[P::lfoWave]) == 6 && env().isWithinDetents (P::cutoff, 2, v, h))
            return subtle;

        if (near (h, v, 0.15) && (H[P::lfoAmt] > 0.99 || (H[P::lfoAmt] > 0.59 && H[P::lfoRate] > 2.0f)))
            return subtle;
    }

    if (v > 0.82 && type == 1 && ! lfoOnCutoff && h > 0.82)
        return subtle;

    if (H[P::distAmt] > 0.0001 && judgeDistortionCutoff (P::cutoff, live, v))
        return subtle;

    if (type == 1)
        return wrong;

    if (whole (visibleValue (P::filterType, live)) != type)
        return wrong;

    return h > 0.8 && v > 0.8 ? subtle : wrong;
}

int PatchScorer::judgeEnvelopeRelease (int p, float v) const
{
    const auto& H = hiddenValues;
    const float h = H[(size_t) p];
    auto bothIn = [v, h] (float a, float b) { return isOneOf (v, a, b) && isOneOf (h, a, b); };

    if (near (v, h, 0.001))
        return correct;

    if (p == P::rAmpEnv)
    {
        if (bothIn (0.0f, 15.0f))
            return subtle;

        const bool click = H[P::aAmpEnv] < 1.0f && H[P::dAmpEnv] < 251.0f && H[P::sAmpEnv] < 0.001;

        // A long reverb hides how the note itself ends.
        if (click && v < 651.0f && h < 651.0f)
        {
            if (H[P::reverbMix] > 0.3)    return subtle;
            if (H[P::reverbMix] <= 0.16)  return wrong;
            return H[P::reverbSize] > 0.84 ? subtle : wrong;
        }

        if (v >= 651.0f || h >= 651.0f)                              return wrong;
        if (H[P::reverbMix] <= 0.49)                                 return wrong;
        if (H[P::reverbSize] > 0.99)                                 return subtle;
        if (H[P::reverbMix] > 0.69 && H[P::reverbSize] > 0.84)       return subtle;
        if (H[P::reverbSize] <= 0.49)                                return wrong;
        if (bothIn (15.0f, 200.0f) || bothIn (200.0f, 650.0f))       return subtle;
        return wrong;
    }

    // rFilEnv: the amp release decides how much of the filter release is heard.
    const float ampRelease = H[P::rAmpEnv];

    if (ampRelease == 15.0f)
        return correct;

    if (ampRelease <= 200.0f)
    {
        if (H[P::sFilEnv] == 0.0f && H[P::dFilEnv] <= 250.0f) return subtle;
        if (bothIn (10000.0f, 5000.0f))                      return correct;
        if (v > 250.0f && h > 250.0f)                        return subtle;
        if (bothIn (250.0f, 750.0f))                         return subtle;
        return wrong;
    }

    if (ampRelease == 650.0f)
        return bothIn (10000.0f, 5000.0f) || bothIn (1890.0f, 5000.0f)
                 || bothIn (750.0f, 1890.0f) || bothIn (250.0f, 750.0f) ? subtle : wrong;

    if (near (H[P::fEnvAmt], 0.25f, 0.001) && bothIn (10000.0f, 5000.0f))
        return subtle;

    if (H[P::aFilEnv] > 75.0f || H[P::sFilEnv] != 0.0f || H[P::dFilEnv] > 250.0f)
        return wrong;

    return subtle;
}

int PatchScorer::judgeModWheel (const ScoringContext* live, float v) const
{
    const auto& H = hiddenValues;
    const float h = H[P::mwAmt];
    const int dest = whole (H[P::mwDest]);

    if (dest == 2)
        return judgeSumRule (P::mwAmt, live, v);

    if (near (v, h, 0.001))
        return correct;

    if (dest == 3 || dest == 4)
    {
        const float r = dest == 3 ? H[P::res] : H[P::lfoAmt];

        // Both settings drive the target to its end.
        if (h + r > 0.99 && r + v > 0.99)
            return correct;

        const int lfoDest = whole (H[P::lfoDest]);

        if (dest == 3 || lfoDest == 8 || lfoDest == 10)
            return env().isWithinDetents (P::mwAmt, 1, v, h) ? subtle : wrong;

        return wrong;
    }

    if (dest == 5)
    {
        // Both wheel settings push the LFO to about 18 Hz or faster.
        double sampleRate = env().getSampleRate();

        if (! (sampleRate > 0.0 && std::isfinite (sampleRate)))
            sampleRate = fallbackSampleRate;

        const float f = (float) (env().getTempo() / 60.0 * cyclesPerBeat (H[P::lfoRate]));
        const float k = (float) (1024.0 / sampleRate);
        const float t = (float) (0.9 * 20.0 * k);
        const float hidden = k * (h * 20.0f + f);
        const float visible = k * (v * 20.0f + f);

        return hidden > t - 0.00001 && visible > t - 0.000001 ? correct : wrong;
    }

    return wrong;
}

int PatchScorer::judgeLfoTrigger (float v) const
{
    const auto& H = hiddenValues;

    if (near (v, H[P::lfoTrig], 0.001))
        return correct;

    const float rate = H[P::lfoRate];
    const float amount = H[P::lfoAmt];
    const int wave = whole (H[P::lfoWave]);
    int r;

    if (rate == 5.0f)                       r = correct;
    else if (rate == 4.0f)                  r = subtle;
    else if (wave == 6)                     r = correct;
    else
    {
        switch (whole (H[P::lfoDest]))
        {
            case 9:  r = amount < 0.11 ? subtle : wrong; break;
            case 8:  r = rate < 4.0f && amount >= 0.59 ? wrong : subtle; break;
            case 5:  r = rate < 2.0f && amount >= 0.59 ? wrong : subtle; break;
            case 2:  r = amount < 0.11 || (rate > 1.0f && wave == 2) || rate > 2.0f ? subtle : wrong; break;
            case 4:  r = amount < 0.29 || (rate > 2.0f && wave == 2) || rate > 3.0f ? subtle : wrong; break;
            case 10: r = amount < 0.59 || rate > 2.0f ? subtle : wrong; break;
            default: r = wrong; break;
        }
    }

    // A slow attack hides where the LFO cycle starts.
    if (H[P::aAmpEnv] > 999.0f) return correct;
    if (H[P::aAmpEnv] > 149.0f) return subtle;
    return r;
}

//==============================================================================
int PatchScorer::judgeSumRule (int p, const ScoringContext* live, float v) const
{
    const auto& H = hiddenValues;

    if (pluckSetUp())
        return judgeCutoffEnvSum (p, live, v);

    if (near (v, H[(size_t) p], 0.001))
        return correct;

    const float hiddenSum = H[P::cutoff] + H[(size_t) p];
    const float visibleSum = visibleValue (P::cutoff, live) + v;
    const float lower = sumLowerBound();
    const float split = lower == 0.82f ? 0.87f : 0.92f;

    if (hiddenSum <= lower || visibleSum <= lower)
        return wrong;

    return (hiddenSum <= split) == (visibleSum <= split) ? correct : subtle;
}

int PatchScorer::judgeCutoffEnvSum (int p, const ScoringContext* live, float v) const
{
    const auto& H = hiddenValues;

    if (near (v, H[(size_t) p], 0.0001))
        return correct;

    const bool isAmount = p == P::fEnvAmt;
    const float hiddenSum = H[P::cutoff] + H[P::fEnvAmt];
    const float amount = isAmount ? v : visibleValue (P::fEnvAmt, live);
    const float visibleCutoff = isAmount ? visibleValue (P::cutoff, live) : v;
    const float visibleSum = amount + visibleCutoff;

    if (amount < 0.001)
        return wrong;

    const float lower = sumLowerBound();
    int verdict;

    if (hiddenSum > lower && visibleSum > lower)
        verdict = ! isAmount || (hiddenSum <= 0.92f) != (visibleSum <= 0.92f) ? subtle : correct;
    else
        verdict = near (visibleSum, hiddenSum, 0.03) ? subtle : wrong;

    if (! isAmount && visibleCutoff > 0.76)
        return wrong;

    return verdict;
}

bool PatchScorer::judgeDistortionCutoff (int p, const ScoringContext* live, float v) const
{
    const auto& H = hiddenValues;
    const auto& context = env();

    if (! (H[P::distAmt] > 0.0f && whole (H[P::filterType]) == 1 && H[P::res] < 0.5))
        return false;

    const float visibleRes = visibleValue (P::res, live);

    if (! (whole (visibleValue (P::filterType, live)) == 1 && visibleRes < 0.5 && near (visibleRes, H[P::res], 0.5)))
        return false;

    const float dist = p == P::distAmt ? v : visibleValue (P::distAmt, live);
    const float cut = p == P::cutoff ? v : visibleValue (P::cutoff, live);
    const float hiddenDist = H[P::distAmt];
    const float hiddenCut = H[P::cutoff];

    if (! (context.isWithinDetents (P::distAmt, 1, dist, hiddenDist)
            && context.isWithinDetents (P::cutoff, 2, cut, hiddenCut)
            && ! context.isWithinDetents (P::cutoff, 1, cut, hiddenCut)))
        return false;

    // More distortion makes up for a darker filter, and the reverse.
    return (dist > hiddenDist && cut < hiddenCut) || (dist < hiddenDist && cut > hiddenCut);
}
