#include "patch/ParamIndex.h"
#include "randomizer/PatchRandomizer.h"

#include <algorithm>

namespace P = ParamIndex;

namespace
{
    bool contains (const std::vector<int>& list, int value)
    {
        return std::find (list.begin(), list.end(), value) != list.end();
    }

    /** x / 2 to the nearest integer, an exact half going up. */
    int half (int x)
    {
        return (x + 1) / 2;
    }

    /** Positions first..last that are not excluded; one below `heavyBelow` is listed `heavyCopies` times. */
    std::vector<int> candidatePositions (int first, int last, const std::vector<int>& excluded,
                                         int heavyBelow, int heavyCopies)
    {
        std::vector<int> candidates;

        for (int k = first; k <= last; ++k)
            if (! contains (excluded, k))
                candidates.insert (candidates.end(), (size_t) (k < heavyBelow ? heavyCopies : 1), k);

        return candidates;
    }

    int positionOf (const std::vector<float>& valueList, float value)
    {
        const auto found = std::find (valueList.begin(), valueList.end(), value);
        return (int) (found - valueList.begin());
    }
}

int PatchRandomizer::nextFromDeck (const juce::String& paramId, int fallback)
{
    return nextFromDeck (SynthParams::indexFromId (paramId), fallback);
}

int PatchRandomizer::nextFromDeck (int paramIndex, int fallback)
{
    if (paramIndex < 0 || paramIndex >= SynthParams::numParams)
        return fallback;

    return dealByGeneration (valueDecks[(size_t) paramIndex], fallback);
}

void PatchRandomizer::removeListedValues (const std::vector<int>& list, Deck& deck)
{
    for (int value : list)
    {
        if (deck.empty())
            return;

        for (int i = (int) deck.size() - 1; i >= 0; --i)
            if (deck[(size_t) i] == value)
                deck.erase (deck.begin() + i);
    }
}

int PatchRandomizer::dealFromPickerDeck (Deck& deck, int position, bool rebuild, const std::vector<int>& excluded,
                                         std::initializer_list<std::pair<int, int>> fixedEntries,
                                         const std::vector<int>& candidates)
{
    if (position == 0 || deck.empty() || rebuild)
    {
        deck.clear();

        for (const auto& [entry, count] : fixedEntries)
            if (! contains (excluded, entry))
                deck.insert (deck.end(), (size_t) count, entry);

        if (! candidates.empty())
            deck.push_back (candidates[(size_t) uniformInt (0, (int) candidates.size() - 1)]);

        shuffle (deck);
    }

    // Exclusions can leave nothing to deal.
    if (deck.empty())
        return -1;

    return deck[(size_t) std::min (position, (int) deck.size() - 1)];
}

int PatchRandomizer::pickAmpAttack (const std::vector<int>& excluded, const std::vector<float>& valueList)
{
    const int size = (int) valueList.size();
    return dealFromPickerDeck (ampAttackDeck, cyclePosition (4), false, excluded, { { 0, 3 } },
                               candidatePositions (1, size - 2, excluded, half (size - 1), 3));
}

int PatchRandomizer::pickFilterAttack (const std::vector<int>& excluded, const std::vector<float>& valueList)
{
    // While instant attack is excluded the deck holds a single draw, so every patch draws anew.
    return dealFromPickerDeck (filterAttackDeck, cyclePosition (4), contains (excluded, 0), excluded, { { 0, 3 } },
                               candidatePositions (1, (int) valueList.size() - 2, excluded, 0, 1));
}

int PatchRandomizer::pickModAttack (const std::vector<int>& excluded, const std::vector<float>& valueList)
{
    const int size = (int) valueList.size();
    return dealFromPickerDeck (modAttackDeck, cyclePosition (4), false, excluded, { { 0, 3 } },
                               candidatePositions (1, size - 2, excluded, half (size - 1), 3));
}

int PatchRandomizer::pickDistortion (const std::vector<int>& excluded, const std::vector<float>& valueList)
{
    return dealFromPickerDeck (distortionDeck, cyclePosition (5), false, excluded, { { 0, 4 } },
                               candidatePositions (1, (int) valueList.size() - 1, excluded, 0, 1));
}

int PatchRandomizer::pickKeyTracking (const std::vector<int>& excluded, const std::vector<float>& valueList)
{
    return dealFromPickerDeck (keyTrackingDeck, cyclePosition (7), false, excluded, { { 0, 6 } },
                               candidatePositions (1, (int) valueList.size() - 1, excluded, 0, 1));
}

int PatchRandomizer::pickModDecay (const std::vector<int>& excluded)
{
    if ((int) values[P::mEnvDest] != 4)
        return uniformInt (1, 4);

    // On pitch the deck is dealt, but only while an instant decay is allowed; it then ignores
    // the other exclusions. Without it the deck would be empty: draw as for other destinations.
    if (contains (excluded, 0))
    {
        modDecayDeck.clear();
        return uniformInt (1, 4);
    }

    return dealFromPickerDeck (modDecayDeck, cyclePosition (4), false, {}, { { 1, 2 }, { 2, 2 }, { 3, 1 }, { 4, 1 } }, {});
}

int PatchRandomizer::pickDelayTime (const std::vector<int>& excluded)
{
    return dealFromPickerDeck (delayTimeDeck, cyclePosition (12), false, excluded,
                               { { 0, 1 }, { 1, 1 }, { 2, 3 }, { 3, 3 }, { 4, 3 }, { 5, 1 } }, {});
}

int PatchRandomizer::pickDelaySpread (const std::vector<int>& excluded)
{
    return dealFromPickerDeck (delaySpreadDeck, cyclePosition (7), false, excluded, { { 0, 3 }, { 1, 3 }, { 2, 1 } }, {});
}

int PatchRandomizer::pickResonance (const std::vector<int>& excluded)
{
    return dealFromPickerDeck (resonanceDeck, cyclePosition (10), false, excluded,
                               { { 0, 5 }, { 1, 2 }, { 2, 2 }, { 3, 1 } }, {});
}

int PatchRandomizer::pickChorusMix (const std::vector<int>& excluded, OscillatorMode mode)
{
    // A tame detuned patch redraws from the whole recipe every time.
    const int position = tame && mode == OscillatorMode::detuned ? 0 : cyclePosition (4);
    return dealFromPickerDeck (chorusMixDeck, position, false, excluded, { { 0, 3 }, { 1, 1 } }, {});
}

int PatchRandomizer::pickPhaserMix (const std::vector<int>& excluded, const std::vector<float>& valueList, OscillatorMode mode)
{
    const int size = (int) valueList.size();
    const int position = tame && mode == OscillatorMode::detuned ? 0 : cyclePosition (5);
    return dealFromPickerDeck (phaserMixDeck, position, false, excluded, { { 0, 4 } },
                               candidatePositions (1, size - 1, excluded, half (size) + 1, 2));
}

int PatchRandomizer::pickOsc2Semi (const std::vector<float>& valueList, OscillatorMode mode)
{
    std::vector<int> semitones;

    switch (mode)
    {
        case OscillatorMode::transposed:
            if ((int) effectiveValue (P::osc1Wave) == 2 && (int) effectiveValue (P::osc2Wave) == 2
                && (double) effectiveValue (P::osc1PW) > 0.4 && (double) effectiveValue (P::osc2PW) > 0.4)
            {
                semitones = { 7, 19, 19, 24, 24, 31, 36 };   // two wide pulses an octave apart sound like one
            }
            else
            {
                semitones = { 7, 12, 12, 19, 24, 24, 31, 36 };

                if (isRuleExcluded ("s014opt1"))
                    semitones.push_back (0);
            }
            break;

        case OscillatorMode::fm:    semitones = { 0, 7, 12, 16, 19, 22, 24, 26, 28, 31, 36 }; break;
        case OscillatorMode::sync:  semitones = { 9, 14, 15, 16, 17, 18, 22, 26, 27, 28, 29, 30, 33 }; break;
        case OscillatorMode::ring:  semitones = { 5, 9, 14, 16, 17, 22, 26, 28, 29, 30 }; break;
        case OscillatorMode::detuned:
        case OscillatorMode::simple:
            return -1;   // osc2Semi is fixed in these modes
    }

    const int semitone = semitones[(size_t) uniformInt (0, (int) semitones.size() - 1)];

    // Sync sweeps sound best when the rules may still move oscillator 2.
    if (mode != OscillatorMode::sync)
        fixParameter (P::osc2Semi);

    return positionOf (valueList, (float) semitone);
}

int PatchRandomizer::pickOscMix (OscillatorMode mode)
{
    switch (mode)
    {
        case OscillatorMode::detuned:
            return 2;

        case OscillatorMode::transposed:
        {
            if (! tame)
                return uniformInt (1, 3);

            const auto list = controlValueList (P::oscMix);
            const int lo = (int) values[P::osc2Wave] == 4 ? 2 : 1;
            const int first = uniformInt (lo, lo + 1);
            const int other = first == lo ? lo + 1 : lo;

            auto excluded = [&] (int position)
            {
                return position < (int) list.size() && isAtExcludedPosition ("oscMix", list, list[(size_t) position]);
            };

            if (! excluded (first))
                return first;

            return excluded (other) ? 0 : other;
        }

        case OscillatorMode::fm:
        case OscillatorMode::simple:
            return 0;

        case OscillatorMode::sync:
        case OscillatorMode::ring:
            return 4;
    }

    return 0;
}

int PatchRandomizer::pickOsc2PW (const std::vector<float>& valueList, int generalPosition, OscillatorMode mode)
{
    switch (mode)
    {
        case OscillatorMode::detuned:
        case OscillatorMode::transposed:
        {
            // Oscillator 2 takes oscillator 1's width.
            const int position = positionOf (valueList, values[P::osc1PW]);
            return position < (int) valueList.size() ? position : 0;
        }

        case OscillatorMode::sync:
        case OscillatorMode::ring:
            return 2;

        case OscillatorMode::fm:
        case OscillatorMode::simple:
            return generalPosition;
    }

    return generalPosition;
}

int PatchRandomizer::reverbPosition (const std::vector<float>& valueList, int general)
{
    const int position = cyclePosition (5);

    if (position == 0 || reverbDeck.empty())
    {
        // Three dry patches and two amounts, weighted towards the lower half, per cycle of five.
        const auto& excluded = excludedPositions[P::reverbMix];
        const int size = (int) valueList.size();
        reverbDeck.clear();

        if (! contains (excluded, 0))
            reverbDeck.insert (reverbDeck.end(), 3, 0);

        auto amounts = candidatePositions (1, size - 2, excluded, half (size - 1), 3);

        if (! amounts.empty())
        {
            for (int i = 0; i < 2; ++i)
            {
                shuffle (amounts);
                reverbDeck.push_back (amounts.front());
            }
        }

        shuffle (reverbDeck);
    }

    if (reverbDeck.empty())
        return general;

    return reverbDeck[(size_t) std::min (position, (int) reverbDeck.size() - 1)];
}

int PatchRandomizer::levelDeckPosition (int paramIndex, Deck& deck, int randomHigh, int general)
{
    // These decks keep the constructor's order; the lesson's exclusions leave them at the first patch.
    if (generation == 0)
        removeListedValues (excludedPositions[(size_t) paramIndex], deck);

    if (deck.empty())
        return general;

    const int entry = deck[(size_t) cyclePosition ((int) deck.size())];
    return entry < 0 ? uniformInt (1, randomHigh) : entry;
}
