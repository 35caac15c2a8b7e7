#include "randomizer/PatchRandomizer.h"
#include "patch/ControlOrder.h"
#include "patch/ParamIndex.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace P = ParamIndex;

juce::String oscillatorModeName (OscillatorMode mode)
{
    switch (mode)
    {
        case OscillatorMode::detuned:    return "DETUNED";
        case OscillatorMode::transposed: return "TRANSPOSED";
        case OscillatorMode::fm:         return "FM";
        case OscillatorMode::sync:       return "SYNC";
        case OscillatorMode::ring:       return "RING";
        case OscillatorMode::simple:     return "SIMPLE";
    }

    return "SIMPLE";
}

PatchRandomizer::PatchRandomizer (RandomizerPanel& panelToUse, bool isTame)
    : PatchRandomizer (panelToUse, isTame, RandomDraw::systemSeed())
{
}

PatchRandomizer::PatchRandomizer (RandomizerPanel& panelToUse, bool isTame, std::uint32_t seed)
    : ruleFamilies (standardRuleFamilies()),
      tame (isTame),
      panel (panelToUse),
      engine (seed)
{
    latestTarget.fill (noTarget);
    buildSmallDecks();
}

void PatchRandomizer::buildSmallDecks()
{
    osc2WaveTransposedDeck = { 0, 0, 0, 0, 1 };     // left in order: the first draw shuffles it

    subVolDeck = { 0, 0, 0, 0, -1, -1 };
    shuffle (subVolDeck);

    noiseDeck = tame ? Deck { 0, 0, -1 } : Deck { 0, 0, 0, 0, 0, -1 };
    shuffle (noiseDeck);

    voiceModeDeck = { 0, 0, 1, 2, 2 };
    shuffle (voiceModeDeck);

    lfoVoiceModeDeck = { 0, 1, 1 };
    shuffle (lfoVoiceModeDeck);

    unisonDeck = { 0, 0, 0, 1 };
    shuffle (unisonDeck);
}

int PatchRandomizer::uniformInt (int a, int b)
{
    return RandomDraw::uniformInt (engine, a, b);
}

//==============================================================================
const PatchValues& PatchRandomizer::generate()
{
    portaMatchedToAttack = modEnvFollowsAmp = filterEnvFollowsAmp = false;
    holdAmpAttackForMod = holdAmpAttackForFilter = false;
    lfoCutoffSumCheck = modDecayTrimAllowed = tame;

    // A lesson default of exactly 0 counts as none.
    for (int p = 0; p < SynthParams::numParams; ++p)
        values[(size_t) p] = lessonDefaults[(size_t) p] != 0.0 ? (float) lessonDefaults[(size_t) p]
                                                                : SynthParams::ranges[(size_t) p].defaultValue;

    clearRuleLog();
    ++generation;

    if (oscModeDeck.empty())
        buildOscModeDeck();   // never empty afterwards: it always holds SIMPLE

    if (modeDeckIndex <= 0 || modeDeckIndex >= (int) oscModeDeck.size())
    {
        shuffle (oscModeDeck);
        modeDeckIndex = 0;
    }

    const auto modeEntry = oscModeDeck[(size_t) modeDeckIndex++];
    const auto mode = modeEntry >= 0 && modeEntry <= 5 ? (OscillatorMode) modeEntry : OscillatorMode::simple;

    static const std::array<std::vector<int>, 6> fixedByMode {{
        { P::osc2Semi, P::fm, P::sync, P::ring, P::unisonOn },                       // DETUNED
        { P::osc1Fine, P::osc2Fine, P::fm, P::sync, P::ring },                       // TRANSPOSED
        { P::osc1Fine, P::osc2Fine },                                                // FM (rest below)
        { P::osc1Fine, P::osc2Fine, P::fm, P::ring, P::unisonOn },                   // SYNC
        { P::osc1Fine, P::osc2Fine, P::fm, P::sync, P::subVol, P::unisonOn },        // RING
        { P::osc2Semi, P::osc1Fine, P::osc2Fine, P::fm, P::sync, P::ring },          // SIMPLE
    }};

    fixedParameters.clear();

    for (int p : { (int) P::osc1On, (int) P::osc2On, (int) P::mainVol })
        fixParameter (p);

    for (int p : fixedByMode[(size_t) mode])
        fixParameter (p);

    if (mode == OscillatorMode::fm)
    {
        if (tame)
            for (int p : { (int) P::cutoff, (int) P::res, (int) P::fEnvAmt, (int) P::filterType })
                fixParameter (p);

        for (int p : { (int) P::sync, (int) P::ring, (int) P::unisonOn })
            fixParameter (p);
    }

    drawGroups();
    drawButtons (mode);
    drawComboBoxes (mode);
    randomizeControls (mode);

    // Rule passes until the rules stop firing; an eleventh pass ends a cycle that keeps firing.
    for (int pass = 0; pass < 10; ++pass)
    {
        applyRules (mode);
        commitRuleTargets();

        if (ruleLog.empty())
            break;
    }

    if (! ruleLog.empty())
    {
        applyRules (mode);
        commitRuleTargets();
    }

    clearRuleLog();
    compensateLevel();
    commitRuleTargets();
    clearRuleLog();
    return values;
}

int PatchRandomizer::cyclePosition (int period) const
{
    return ((generation % period) + period) % period;
}

int PatchRandomizer::dealByGeneration (Deck& deck, int fallback)
{
    if (deck.empty())
        return fallback;

    const int position = cyclePosition ((int) deck.size());

    if (position == 0)
        shuffle (deck);

    return deck[(size_t) position];
}

void PatchRandomizer::drawGroups()
{
    // Members outside their group, or an empty deck, leave the whole group off.
    auto switchOn = [this] (const int* group, int groupSize, Deck& deck)
    {
        for (int i = 0; i < groupSize; ++i)
            values[(size_t) group[i]] = 0.0f;

        const int k = dealByGeneration (deck, -1);

        if (k >= 0 && k < groupSize && isControlEnabled (group[k]))
            values[(size_t) group[k]] = 1.0f;
    };

    static const int lfoGroup[] = { P::lfoMono, P::lfoPoly };
    static const int voiceGroup[] = { P::mono, P::legato, P::poly };

    switchOn (lfoGroup, 2, lfoVoiceModeDeck);

    if (! canRandomize (P::legato))
        removeListedValues ({ 1 }, voiceModeDeck);   // for good

    switchOn (voiceGroup, 3, voiceModeDeck);
}

void PatchRandomizer::drawButtons (OscillatorMode mode)
{
    for (int p : ControlOrder::buttons)
    {
        if (p == P::lfoMono || p == P::lfoPoly || p == P::mono || p == P::legato || p == P::poly)
            continue;

        if (! canRandomize (p))
            continue;

        if (p == P::ring)  { values[(size_t) p] = mode == OscillatorMode::ring ? 1.0f : 0.0f; continue; }
        if (p == P::sync)  { values[(size_t) p] = mode == OscillatorMode::sync ? 1.0f : 0.0f; continue; }

        int v;

        if (p == P::unisonOn)
            v = dealByGeneration (unisonDeck, 0);
        else
            v = valueDecks[(size_t) p].empty() ? coin() : dealByGeneration (valueDecks[(size_t) p], 0);

        const auto& excluded = excludedPositions[(size_t) p];

        if (! excluded.empty() && v == excluded.front())
            v = v == 0 ? 1 : 0;

        values[(size_t) p] = (float) v;
    }
}

std::vector<int> PatchRandomizer::enabledComboIds (int paramIndex) const
{
    std::vector<int> ids;

    for (const auto& item : panel.comboItems (paramIndex))
        if (item.enabled)
            ids.push_back (item.id);

    return ids;
}

bool PatchRandomizer::hasEnabledItem (int paramIndex, int id) const
{
    for (const auto& item : panel.comboItems (paramIndex))
        if (item.enabled && item.id == id)
            return true;

    return false;
}

int PatchRandomizer::comboOwnDraw (int paramIndex)
{
    auto* deck = panel.comboRandomDeck (paramIndex);
    return deck != nullptr ? deck->drawId (enabledComboIds (paramIndex)) : 0;
}

int PatchRandomizer::comboRandomId (int paramIndex, int excludedId)
{
    auto ids = enabledComboIds (paramIndex);
    ids.erase (std::remove (ids.begin(), ids.end(), excludedId), ids.end());

    auto* deck = panel.comboRandomDeck (paramIndex);
    return deck != nullptr ? deck->getRandomId (ids) : 0;
}

void PatchRandomizer::drawComboBoxes (OscillatorMode mode)
{
    auto itemIdAt = [this] (int paramIndex, int index)
    {
        const auto items = panel.comboItems (paramIndex);
        return index < (int) items.size() ? items[(size_t) index].id : 0;
    };

    for (int p : ControlOrder::comboBoxes)
    {
        if (! canRandomize (p))
            continue;

        int v = 0;

        if (p == P::osc1Wave)
        {
            if (mode == OscillatorMode::sync)
                continue;

            int fallback;

            if (mode == OscillatorMode::fm && tame)
                fallback = 5;
            else if (mode == OscillatorMode::ring)
                fallback = tame ? 2 : std::array<int, 3> { 1, 2, 5 }[(size_t) uniformInt (0, 2)];
            else
                fallback = itemIdAt (p, uniformInt (0, 1));

            v = nextFromDeck (p, fallback);
        }
        else if (p == P::osc2Wave)
        {
            if (mode == OscillatorMode::transposed)
                v = hasEnabledItem (p, 4) && dealByGeneration (osc2WaveTransposedDeck, 0) != 0
                        ? nextFromDeck (p, 4)
                        : (int) values[P::osc1Wave];
            else if (mode == OscillatorMode::detuned)
                v = (int) values[P::osc1Wave];
            else if (mode == OscillatorMode::fm && tame)
                v = nextFromDeck (p, 5);
            else if (mode == OscillatorMode::ring)
                v = nextFromDeck (p, 2);
            else if (mode == OscillatorMode::sync)
                v = nextFromDeck (p, itemIdAt (p, uniformInt (0, 1)));
            else
                continue;
        }
        else
        {
            v = nextFromDeck (p, comboOwnDraw (p));

            // A bend range of 0 semitones is useless; without another enabled item the start value stays.
            if (p == P::pbRange && v == 1)
                v = comboRandomId (p, 1);

            if (mode == OscillatorMode::fm)
            {
                // r001: nothing modulates the cutoff of an FM patch.
                if (p == P::velDest && (v == 3 || v == 4))
                    v = isRuleExcluded ("r001opt3") ? 2 : 1;
                else if (p == P::mwDest && v == 2)
                    v = 1;
                else if (p == P::lfoDest && v == 9)
                    v = isRuleExcluded ("r001opt1") ? (coin() == 0 ? 8 : 10) : 1;
            }
        }

        // 0 means the box had nothing enabled to offer: it keeps its start value.
        if (v != 0)
            values[(size_t) p] = (float) v;
    }
}

//==============================================================================
void PatchRandomizer::compensateLevel()
{
    if (! isControlEnabled (P::mainVol))
        return;

    auto ev = [this] (int p) { return (double) effectiveValue (p); };
    auto is = [this] (int p, int id) { return (int) effectiveValue (p) == id; };

    auto step = [this] (std::vector<RuleEntry> conditions, float amount)
    {
        addRuleRecord (std::move (conditions), { { P::mainVol, numberText (effectiveValue (P::mainVol) + amount) } });
    };

    if (is (P::osc2Wave, 4) && ev (P::oscMix) > 0.49 && ev (P::oscMix) < 0.99)
        step ({ { P::osc2Wave, " == TRIANGLE" }, { P::oscMix, " == 0.5 || 0.7 (+ 4.0)" } }, 4.0f);

    if (is (P::poly, 1))
        step ({ { P::poly, "== ON(1.0) (- 4.0)" } }, -4.0f);

    if (ev (P::unisonOn) > 0.0 && is (P::unisonVoice, 2))
        step ({ { P::unisonVoice, "== 4 (- 4.0)" } }, -4.0f);

    if (ev (P::distAmt) > 49.0)
        step ({ { P::distAmt, "== 50 (- 4.0)" } }, -4.0f);

    if (ev (P::chorusMix) > 0.49 && ev (P::chorusMix) < 0.81)
        step ({ { P::chorusMix, "== 0.5 || 0.8 (+ 4.0)" } }, 4.0f);

    if (std::abs (ev (P::delayMix) - 0.5) < 0.01)
        step ({ { P::delayMix, "== .50 (+ 4.0)" } }, 4.0f);

    if (ev (P::sAmpEnv) < 0.3 && ev (P::dAmpEnv) < 651.0 && ev (P::aAmpEnv) < 160.0)
        step ({ { P::sAmpEnv, "<= .2 (+ 4.0)" }, { P::dAmpEnv, "<= 650" }, { P::aAmpEnv, "<= 150" } }, 4.0f);

    if (is (P::filterType, 4))
        step ({ { P::filterType, "== BAND PASS(4) (+ 4.0)" } }, 4.0f);

    if (ev (P::res) > 0.9)
        step ({ { P::res, "== MAX(.951) (+ 4.0)" } }, 4.0f);

    if (is (P::filterType, 3))
        step ({ { P::filterType, "== HIGH PASS(3)" }, { P::cutoff, ">= 0.52 (+ 4.0)" } }, 4.0f);

    // The total opening of a low-pass filter, summed in single precision.
    float total = effectiveValue (P::cutoff) + effectiveValue (P::fEnvAmt);

    if (is (P::lfoDest, 9))
        total += 0.5f * effectiveValue (P::lfoAmt);

    if (is (P::filterType, 1) && (double) total >= 0.49 && (double) total < 0.6)
        step ({ { P::cutoff, "Tot" + numberText (total) + " <= 0.6 (+ 4.0)" }, { P::fEnvAmt, {} }, { P::lfoAmt, {} } }, 4.0f);

    if (is (P::filterType, 1) && (double) total < 0.49)
        step ({ { P::cutoff, "Tot" + numberText (total) }, { P::fEnvAmt, "<= 0.4 (+ 8.0)" }, { P::lfoAmt, {} } }, 8.0f);

    if (! isRuleExcluded ("r081") && is (P::velDest, 2))
        step ({ { P::velDest, "== VOLUME(2)" } }, 4.0f);

    if (ev (P::noise) > 1.0)
        step ({ { P::noise, "== 6.0" } }, -4.0f);

    if (ev (P::mainVol) > 6.0)
        addRuleRecord ({ { P::mainVol, "> 6.0" } }, { { P::mainVol, "6.0" } });
}

//==============================================================================
void PatchRandomizer::addRuleRecord (std::vector<RuleEntry> conditions, std::vector<RuleEntry> targets)
{
    auto item = [] (RuleEntry& entry)
    {
        const bool isParameter = entry.parameterIndex >= 0 && entry.parameterIndex < SynthParams::numParams;
        return RuleItem { entry.parameterIndex,
                          isParameter ? SynthParams::ids[(size_t) entry.parameterIndex] : juce::String ("Oscillator Setting"),
                          std::move (entry.text) };
    };

    RuleRecord record;

    for (auto& c : conditions)
        record.conditions.push_back (item (c));

    for (auto& t : targets)
    {
        // A target outside the table would write past the patch.
        jassert (t.parameterIndex >= 0 && t.parameterIndex < SynthParams::numParams);

        if (t.parameterIndex < 0 || t.parameterIndex >= SynthParams::numParams)
            continue;

        latestTarget[(size_t) t.parameterIndex] = (float) t.text.getDoubleValue();
        hasTarget[(size_t) t.parameterIndex] = true;
        record.targets.push_back (item (t));
    }

    ruleLog.push_back (std::move (record));
}

float PatchRandomizer::getRuleTarget (int paramIndex) const
{
    if (paramIndex < 0 || paramIndex >= SynthParams::numParams || ! hasTarget[(size_t) paramIndex])
        return noTarget;

    return latestTarget[(size_t) paramIndex];
}

float PatchRandomizer::effectiveValue (int paramIndex) const
{
    const auto target = getRuleTarget (paramIndex);

    if (target >= -99999.0f)
        return target;

    return paramIndex >= 0 && paramIndex < SynthParams::numParams ? values[(size_t) paramIndex] : 0.0f;
}

void PatchRandomizer::commitRuleTargets()
{
    for (int p = 0; p < SynthParams::numParams; ++p)
        if (hasTarget[(size_t) p])
            values[(size_t) p] = latestTarget[(size_t) p];
}

void PatchRandomizer::clearRuleLog()
{
    ruleLog.clear();
    latestTarget.fill (noTarget);
    hasTarget.fill (false);
}

void PatchRandomizer::fixParameter (int paramIndex)
{
    if (! isFixed (paramIndex))
        fixedParameters.push_back (paramIndex);
}

bool PatchRandomizer::isFixed (int paramIndex) const
{
    return std::find (fixedParameters.begin(), fixedParameters.end(), paramIndex) != fixedParameters.end();
}

bool PatchRandomizer::canRandomize (int paramIndex) const
{
    return isControlEnabled (paramIndex) && ! isFixed (paramIndex);
}

bool PatchRandomizer::isControlEnabled (int paramIndex) const
{
    return panel.isControlEnabled (paramIndex);
}

bool PatchRandomizer::isRuleExcluded (const juce::String& id) const
{
    return excludedRules.contains (id);
}

bool PatchRandomizer::isExcludedValue (float cutoffValue) const
{
    for (float e : excludedCutoffValues)
        if ((double) std::abs (e - cutoffValue) < 0.01)
            return true;

    return isAtExcludedPosition ("cutoff", controlValueList (P::cutoff), cutoffValue);
}

bool PatchRandomizer::isAtExcludedPosition (const juce::String& paramId, const std::vector<float>& valueList, double value) const
{
    for (int k : excludedPositions[(size_t) SynthParams::indexFromId (paramId)])
        if (k >= 0 && k < (int) valueList.size() && std::abs ((double) valueList[(size_t) k] - value) <= 0.01)
            return true;

    return false;
}

std::vector<float> PatchRandomizer::controlValueList (int paramIndex) const
{
    return panel.fixedValues (paramIndex);
}

juce::String PatchRandomizer::numberText (float value)
{
    auto write = [value] (int digits)
    {
        char text[32];
        const auto result = std::to_chars (text, text + sizeof (text), value, std::chars_format::general, digits);
        return juce::String (text, (size_t) (result.ptr - text));
    };

    auto text = write (6);

    // Nine digits always read back as the same float.
    if ((float) text.getDoubleValue() != value)
        text = write (9);

    return text;
}

juce::String PatchRandomizer::integerText (int value)
{
    return juce::String (value);
}
