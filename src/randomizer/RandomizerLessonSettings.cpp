#include "patch/ControlOrder.h"
#include "patch/ParamIndex.h"
#include "randomizer/PatchRandomizer.h"

#include <cmath>
#include <limits>

namespace P = ParamIndex;

namespace
{
    /** The first control of the list whose parameter ID is `id`; -1 when none is. */
    template <size_t N>
    int findControl (const std::array<int, N>& list, const juce::String& id)
    {
        for (int p : list)
            if (SynthParams::ids[(size_t) p] == id)
                return p;

        return -1;
    }

    /** A weight "count/total" as written: the count before the first "/", the total after
        it; without a "/" both are 0. The one reading of a weight, for the bounds check and
        for filling the decks: a part too long for an int reads as out of bounds, never as
        what it would wrap to. */
    struct Weight
    {
        explicit Weight (const juce::String& text)
        {
            const int slash = text.indexOfChar ('/');

            if (slash >= 0)
            {
                count = read (text.substring (0, slash));
                total = read (text.substring (slash + 1));
            }
        }

        /** Neither part negative nor above `limit`. */
        bool isWithin (juce::int64 limit) const noexcept
        {
            return count >= 0 && total >= 0 && count <= limit && total <= limit;
        }

        juce::int64 count = 0;
        juce::int64 total = 0;

    private:
        static juce::int64 read (const juce::String& part)
        {
            const auto digits = part.trimStart().trimCharactersAtStart ("+-").initialSectionContainingOnly ("0123456789");
            return digits.length() > 10 ? std::numeric_limits<juce::int64>::max() : part.getLargeIntValue();
        }
    };

    int oscillatorModeFromName (const juce::String& name)
    {
        static const char* const names[] = { "DETUNED", "TRANSPOSED", "FM", "SYNC", "RING" };

        for (int mode = 0; mode < 5; ++mode)
            if (name.equalsIgnoreCase (names[mode]))
                return mode;

        return (int) OscillatorMode::simple;
    }
}

void PatchRandomizer::applyControlSettings()
{
    for (const auto& setting : controlSettings)
    {
        const auto prefix = setting.upToFirstOccurrenceOf ("-", false, false).toLowerCase();
        const auto kind = setting.fromFirstOccurrenceOf ("-", false, false).upToFirstOccurrenceOf ("|", false, false);
        const auto id = setting.fromFirstOccurrenceOf ("|", false, false).upToFirstOccurrenceOf (":", false, false);
        const auto value = setting.fromFirstOccurrenceOf (":", false, false);

        // Buttons are never matched: only the slider list, or the combo list for "comboBox", is searched.
        const int p = kind == "comboBox" ? findControl (ControlOrder::comboBoxes, id)
                                         : findControl (ControlOrder::sliders, id);

        if (p < 0)
            continue;

        if (prefix == "enable")
        {
            const bool on = value.toLowerCase() == "true";

            // The lock state goes first so that setActive can enable a control that was locked.
            panel.setLockState (p, on ? 0 : 2);
            panel.setActive (p, on);
            panel.setCaptionEnabled (p, on);
        }
        else if (prefix == "default")
        {
            lessonDefaults[(size_t) p] = value.getDoubleValue();
        }
    }
}

void PatchRandomizer::buildOscModeDeck()
{
    // A deck that the lesson filled stays exactly as given.
    if (! oscModeDeck.empty())
        return;

    auto add = [this] (OscillatorMode mode, int copies)
    {
        oscModeDeck.insert (oscModeDeck.end(), (size_t) copies, (int) mode);
    };

    if (isControlEnabled (P::osc1Fine))  add (OscillatorMode::detuned, 2);
    if (isControlEnabled (P::osc2Semi))  add (OscillatorMode::transposed, 3);
    if (isControlEnabled (P::fm))        add (OscillatorMode::fm, tame ? 1 : 2);
    if (isControlEnabled (P::sync))      add (OscillatorMode::sync, tame ? 1 : 2);
    if (isControlEnabled (P::ring))      add (OscillatorMode::ring, 1);

    add (OscillatorMode::simple, 3);
}

bool PatchRandomizer::areWeightsWithinBounds (const juce::XmlElement& weights)
{
    const juce::int64 limit = maxDeckEntries;
    juce::int64 oscillatorEntries = 0;   // every "oscillator" entry adds to the same deck

    for (auto* entry : weights.getChildIterator())
    {
        const auto name = entry->getStringAttribute ("name");
        const bool oscillator = name.equalsIgnoreCase ("oscillator");
        juce::int64 entries = 0;

        for (auto* sub : entry->getChildIterator())
        {
            const Weight weight (sub->getStringAttribute ("weight"));

            if (! weight.isWithin (limit))
                return false;

            entries += weight.count;

            if (entries > limit)
                return false;
        }

        if (oscillator)
        {
            oscillatorEntries += entries;

            if (oscillatorEntries > limit)
                return false;
        }
    }

    return true;
}

bool PatchRandomizer::applyRandomizerWeights (const juce::XmlElement& weights)
{
    if (! areWeightsWithinBounds (weights))
        return false;

    for (auto* entry : weights.getChildIterator())
    {
        const auto name = entry->getStringAttribute ("name");

        if (name.isEmpty())
            continue;

        if (name.equalsIgnoreCase ("oscillator"))
        {
            for (auto* sub : entry->getChildIterator())
                oscModeDeck.insert (oscModeDeck.end(), (size_t) Weight (sub->getStringAttribute ("weight")).count,
                                    oscillatorModeFromName (sub->getStringAttribute ("name")));
            continue;
        }

        if (name == "voiceMode" || name == "lfoVoiceMode" || name == "osc2WaveTransposed")
        {
            Deck deck;

            for (auto* sub : entry->getChildIterator())
                deck.insert (deck.end(), (size_t) Weight (sub->getStringAttribute ("weight")).count,
                             sub->getIntAttribute ("name"));

            // An entry that adds nothing keeps the deck the randomizer had: generation needs one.
            if (! deck.empty())
                (name == "voiceMode" ? voiceModeDeck : name == "lfoVoiceMode" ? lfoVoiceModeDeck : osc2WaveTransposedDeck) = deck;

            continue;
        }

        if (name == "guaranteedEffect")
        {
            if (auto* first = entry->getFirstChildElement())
            {
                static const std::pair<const char*, int> effects[] = {
                    { "chorus", P::chorusMix }, { "distortion", P::distAmt }, { "phaser", P::phaserMix },
                    { "delay", P::delayMix }, { "reverb", P::reverbMix } };

                for (const auto& [effectName, paramIndex] : effects)
                    if (first->getStringAttribute ("name") == effectName)
                        guaranteedEffect = paramIndex;
            }

            continue;
        }

        // A parameter entry. One that names no control of the panel (an unknown ID, or
        // osc1Semi, which has no slider) is skipped rather than applied to parameter 0.
        if (! SynthParams::isKnownId (name))
            continue;

        const int p = SynthParams::indexFromId (name);
        const auto kind = SynthParams::controlTypeFor (p);

        if (! panel.hasControl (p))
            continue;

        const auto detents = kind == "slider" ? controlValueList (p) : std::vector<float> {};
        Deck deck;
        std::vector<int> zeroList;
        int total = 0;

        for (auto* sub : entry->getChildIterator())
        {
            const auto subName = sub->getStringAttribute ("name");
            const auto weightText = sub->getStringAttribute ("weight");

            if (subName.toLowerCase() == "enable")
            {
                controlSettings.push_back ("enable-" + kind + "|" + name + ":" + sub->getStringAttribute ("on").toLowerCase());
                continue;
            }

            const bool all = subName.toLowerCase() == "all";
            int value = 0;

            if (! all && kind == "slider")
            {
                const double number = subName.getDoubleValue();

                for (size_t k = 0; k < detents.size(); ++k)
                {
                    if (std::abs ((double) detents[k] - number) <= 1.0e-6)
                    {
                        value = (int) k;
                        break;
                    }
                }
            }
            else if (! all)
            {
                value = subName.getIntValue();
            }

            if (weightText.toLowerCase() == "default")
            {
                controlSettings.push_back ("default-" + kind + "|" + name + ":" + subName);
                continue;
            }

            if (all)
            {
                if (kind == "slider")
                {
                    total = (int) detents.size();

                    for (int k = 0; k < total; ++k)
                        deck.push_back (k);
                }

                continue;
            }

            const Weight weight (weightText);

            if (weight.count == 0)
            {
                zeroList.push_back (value);
                continue;
            }

            if (total == 0)
                total = (int) weight.total;

            deck.insert (deck.end(), (size_t) weight.count, value);
        }

        if (! deck.empty())
        {
            // Zeros fill the deck up to the total.
            if ((int) deck.size() < total)
                deck.resize ((size_t) total, 0);

            valueDecks[(size_t) p] = deck;
        }

        if (! zeroList.empty())
        {
            if (kind == "comboBox")
                if (auto* comboDeck = panel.comboRandomDeck (p))
                    for (int id : zeroList)
                        comboDeck->removeId (id);

            excludedPositions[(size_t) p] = zeroList;
        }
    }

    return true;
}

void PatchRandomizer::applyExcludedRules (const juce::XmlElement& excluded)
{
    for (auto* child : excluded.getChildIterator())
        excludedRules.add (child->getStringAttribute ("id"));
}
