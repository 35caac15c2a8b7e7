#include "patch/ControlOrder.h"
#include "patch/ParamIndex.h"
#include "randomizer/PatchRandomizer.h"

#include <algorithm>
#include <cmath>

namespace P = ParamIndex;

namespace
{
    bool isOneOf (int p, std::initializer_list<int> list)
    {
        return std::find (list.begin(), list.end(), p) != list.end();
    }

    bool isLongTime (int p)
    {
        return isOneOf (p, { P::dFilEnv, P::rFilEnv, P::dAmpEnv, P::rAmpEnv, P::dModEnv });
    }
}

void PatchRandomizer::randomizeControls (OscillatorMode mode)
{
    for (int p : ControlOrder::sliders)
    {
        if (! canRandomize (p))
            continue;

        const auto list = controlValueList (p);
        const int n = (int) list.size();

        if (n == 0)
            continue;

        // A lesson deck decides alone; a negative entry lets the slider draw as usual.
        if (! valueDecks[(size_t) p].empty())
        {
            const int entry = dealByGeneration (valueDecks[(size_t) p], -1);

            if (entry >= 0)
            {
                values[(size_t) p] = list[(size_t) std::min (entry, n - 1)];
                continue;
            }
        }

        const bool noMax = tame ? isOneOf (p, { P::chorusRate, P::chorusMix })
                                : isOneOf (p, { P::porta, P::aAmpEnv, P::dAmpEnv, P::rAmpEnv, P::aModEnv, P::dModEnv });
        const bool noZero = isLongTime (p) || isOneOf (p, { P::phaserFeed, P::chorusRate, P::unisonDetune });
        const bool noTopTwo = isOneOf (p, { P::delayMix, P::unisonDetune });
        const auto& excluded = excludedPositions[(size_t) p];
        std::vector<int> candidates;

        for (int k = 0; k < n; ++k)
        {
            if (std::find (excluded.begin(), excluded.end(), k) != excluded.end()
                || (noMax && k == n - 1) || (noZero && k == 0) || (noTopTwo && k >= n - 2))
                continue;

            // A dry delay is three times as likely as any amount.
            candidates.insert (candidates.end(), p == P::delayMix && k == 0 ? 3u : 1u, k);
        }

        // A lesson that excludes every position leaves the slider at its start value.
        if (candidates.empty())
            continue;

        shuffle (candidates);
        int q = sliderSpecialCase (p, candidates.front(), list, mode);
        q = std::clamp (q, 0, n - 1);

        if (isLongTime (p) && q == 0 && n >= 2)
            q = 1;

        values[(size_t) p] = list[(size_t) q];
    }

    sliderFollowUps (mode);
}

int PatchRandomizer::sliderSpecialCase (int p, int g, const std::vector<float>& list, OscillatorMode mode)
{
    const int n = (int) list.size();
    const auto& excluded = excludedPositions[(size_t) p];

    // A picker with nothing left to deal (-1) keeps the general draw.
    auto picked = [g] (int position) { return position >= 0 ? position : g; };

    switch (p)
    {
        case P::cutoff:       return g == 0 ? 1 : g;
        case P::reverbMix:    return reverbPosition (list, g);
        case P::subVol:       return levelDeckPosition (p, subVolDeck, 3, g);
        case P::noise:        return levelDeckPosition (p, noiseDeck, n - 4, g);
        case P::fm:           return mode == OscillatorMode::fm ? uniformInt (1, n - 1) : g;
        case P::aAmpEnv:      return picked (pickAmpAttack (excluded, list));
        case P::aFilEnv:      return picked (pickFilterAttack (excluded, list));
        case P::aModEnv:      return picked (pickModAttack (excluded, list));
        case P::dModEnv:      return picked (pickModDecay (excluded));
        case P::distAmt:      return picked (pickDistortion (excluded, list));
        case P::key:          return picked (pickKeyTracking (excluded, list));
        case P::res:          return picked (pickResonance (excluded));
        case P::chorusMix:    return picked (pickChorusMix (excluded, mode));
        case P::phaserMix:    return picked (pickPhaserMix (excluded, list, mode));
        case P::osc2Semi:     return picked (pickOsc2Semi (list, mode));
        case P::oscMix:       return pickOscMix (mode);
        case P::osc2PW:       return pickOsc2PW (list, g, mode);
        case P::delayTime:    return picked (pickDelayTime (excluded));
        case P::delaySpread:  return picked (pickDelaySpread (excluded));
        case P::osc1PW:       return mode == OscillatorMode::ring ? 2 : g;
        case P::delayFeed:    return g == n - 1 ? n - 3 : g;
        case P::mEnvAmt:      return g == 0 ? 3 : g;
        case P::lfoRate:      return g == 0 ? 3 : (tame && g == 5 ? 4 : g);
        case P::dFilEnv:
        case P::rFilEnv:
        case P::dAmpEnv:
        case P::rAmpEnv:      return std::min (g, n - 2);
        case P::unisonSpread: return tame && g == 0 ? 1 : g;
        default:              return g;
    }
}

void PatchRandomizer::sliderFollowUps (OscillatorMode mode)
{
    if (mode == OscillatorMode::detuned)
    {
        if (isControlEnabled (P::osc2PW))
            values[P::osc2PW] = values[P::osc1PW];
    }
    else if (mode == OscillatorMode::transposed && tame)
    {
        // An octave of two square waves sounds like one oscillator: narrow the pulse.
        const auto widths = controlValueList (P::osc1PW);

        if (values[P::osc2Semi] == 12.0f && std::abs ((double) values[P::osc1PW] - 0.5) <= 0.01 && widths.size() >= 2)
            values[P::osc1PW] = widths[(size_t) uniformInt (0, 1)];

        values[P::osc2PW] = values[P::osc1PW];
    }
    else if (mode == OscillatorMode::sync && tame)
    {
        // r017: the LFO and the mod envelope do not both bend oscillator 2's pitch.
        if ((int) values[P::lfoDest] == 4 && (int) values[P::mEnvDest] == 3)
        {
            if (isRuleExcluded ("r017opt1") || coin() == 1)
                values[P::mEnvDest] = 1.0f;
            else
                values[P::lfoDest] = 1.0f;
        }
    }
}
