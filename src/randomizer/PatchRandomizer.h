#pragma once

#include "patch/SynthParams.h"
#include "randomizer/RandomizerPanel.h"

#include <juce_core/juce_core.h>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

/** How the two oscillators of a generated patch relate; the rule log names them. */
enum class OscillatorMode : int
{
    detuned = 0,
    transposed = 1,
    fm = 2,
    sync = 3,
    ring = 4,
    simple = 5
};

/** "DETUNED", "TRANSPOSED", "FM", "SYNC", "RING" or "SIMPLE". */
juce::String oscillatorModeName (OscillatorMode mode);

/** One condition or target of a fired rule. */
struct RuleItem
{
    int parameterIndex;         ///< 0..68; -1 (conditions only) for the oscillator setting
    juce::String parameterId;   ///< the parameter's ID, or "Oscillator Setting"
    juce::String text;          ///< a condition's description, or a target's value as decimal text
};

/** One fired rule: what it saw and what it sets. Only the targets act. */
struct RuleRecord
{
    std::vector<RuleItem> conditions;
    std::vector<RuleItem> targets;
};

/** Generates random but playable patches for the synth panel it was built for: draws an
    oscillator mode, buttons, combo boxes and slider detents from weighted decks under the
    lesson's settings, repairs implausible combinations in rule passes, and balances the
    output level. Every random number comes from one MT19937 (and the combo boxes' own
    engines), so a seed reproduces the patches. Message thread only; not copyable.

    The lesson data below (decks, exclusions, defaults, excluded rules) is written by the
    challenge-file reader through applyRandomizerWeights and applyExcludedRules. */
class PatchRandomizer
{
public:
    using Deck = std::vector<int>;
    using RuleFamily = std::function<void (PatchRandomizer&, OscillatorMode)>;

    /** A condition or target as a rule gives it: the parameter (or oscillatorSetting) and a text. */
    struct RuleEntry
    {
        int parameterIndex;
        juce::String text;
    };

    static constexpr int oscillatorSetting = -1;
    static constexpr float noTarget = -999999.0f;

    /** Seeds the engine once from the system's random source. */
    PatchRandomizer (RandomizerPanel& panel, bool tame);

    /** The same with a chosen seed, for reproducible sequences. */
    PatchRandomizer (RandomizerPanel& panel, bool tame, std::uint32_t seed);

    // ---- Entry points -------------------------------------------------------------------

    /** One new patch. The result is this object's storage: valid until the next call. */
    const PatchValues& generate();

    /** Applies the lesson's "enable" and "default" texts to the panel and the lesson defaults. */
    void applyControlSettings();

    /** Fills the oscillator-mode deck from the usable oscillator controls, unless it holds entries. */
    void buildOscModeDeck();

    /** The most entries a lesson's weights may put in one deck, and the largest count or
        total a weight may give; far above any lesson, far below what would hurt. */
    static constexpr int maxDeckEntries = 1000;

    /** Whether every count and total of a "randomizerWeights" element lies between 0 and
        maxDeckEntries and every deck it would fill stays within maxDeckEntries. Reads only;
        allocates nothing per entry. */
    static bool areWeightsWithinBounds (const juce::XmlElement& weights);

    /** Reads a challenge file's "randomizerWeights" element into the lesson data. Weights
        out of bounds are refused whole: false, and nothing changes. */
    bool applyRandomizerWeights (const juce::XmlElement& weights);

    /** Appends the "id" of every child of a "randomizerExcludedRules" element to excludedRules. */
    void applyExcludedRules (const juce::XmlElement& excluded);

    // ---- Steps of a generation ----------------------------------------------------------

    /** Draws every free slider as a detent of its list, then the mode's follow-ups. */
    void randomizeControls (OscillatorMode mode);

    /** One rule pass: empties the log, runs the pass's own rules, the rule families and the
        effect limits; every repair is recorded, not written. */
    void applyRules (OscillatorMode mode);

    /** Records the output-level compensation steps for mainVol (when its control is enabled). */
    void compensateLevel();

    /** The rule families, run in order by every pass with the pass's mode. Starts as
        standardRuleFamilies(); a family is any callable, e.g. &PatchRandomizer::applyRuleSet1. */
    std::vector<RuleFamily> ruleFamilies;

    /** The families that every randomizer runs (defined in RuleFamilies.cpp). */
    static std::vector<RuleFamily> standardRuleFamilies();

    // ---- Rule log and rule operations ---------------------------------------------------

    /** Appends one fired rule; nothing is validated except that targets name a parameter. */
    void addRuleRecord (std::vector<RuleEntry> conditions, std::vector<RuleEntry> targets);

    /** The last target recorded for the parameter, or noTarget. */
    float getRuleTarget (int paramIndex) const;

    /** The parameter as the rules see it: its latest target, else its patch value. */
    float effectiveValue (int paramIndex) const;

    /** Writes every target into the patch (the latest per parameter wins); keeps the log. */
    void commitRuleTargets();

    void clearRuleLog();
    const std::vector<RuleRecord>& getRuleLog() const noexcept       { return ruleLog; }

    /** Keeps the parameter out of this generation's drawing. */
    void fixParameter (int paramIndex);
    bool isFixed (int paramIndex) const;

    /** The control is enabled and the parameter not fixed. */
    bool canRandomize (int paramIndex) const;
    bool isControlEnabled (int paramIndex) const;

    /** Exact, case-sensitive match against excludedRules. */
    bool isRuleExcluded (const juce::String& id) const;

    /** Within 0.01 (exclusive) of an excluded cutoff value, or at an excluded cutoff position. */
    bool isExcludedValue (float cutoffValue) const;

    /** Within 0.01 (inclusive) of the list value at one of the parameter's excluded positions. */
    bool isAtExcludedPosition (const juce::String& paramId, const std::vector<float>& valueList, double value) const;

    /** The detent list of the parameter's slider on the panel (a copy). */
    std::vector<float> controlValueList (int paramIndex) const;

    /** A value as decimal text with up to six significant digits, more only when six would
        not read back as the same single-precision value. */
    static juce::String numberText (float value);
    static juce::String integerText (int value);

    // ---- Decks and pickers --------------------------------------------------------------

    /** The lesson deck's entry for this generation (reshuffled when its walk starts over),
        or the fallback when the lesson gave no deck. */
    int nextFromDeck (const juce::String& paramId, int fallback);
    int nextFromDeck (int paramIndex, int fallback);

    /** Takes every entry equal to a listed value out of the deck. */
    static void removeListedValues (const std::vector<int>& list, Deck& deck);

    // The pickers return a position in the parameter's value list, or -1 when the lesson's
    // exclusions leave them nothing to deal (the caller keeps its own draw).
    int pickAmpAttack (const std::vector<int>& excluded, const std::vector<float>& valueList);
    int pickFilterAttack (const std::vector<int>& excluded, const std::vector<float>& valueList);
    int pickModAttack (const std::vector<int>& excluded, const std::vector<float>& valueList);
    int pickDistortion (const std::vector<int>& excluded, const std::vector<float>& valueList);
    int pickKeyTracking (const std::vector<int>& excluded, const std::vector<float>& valueList);
    int pickModDecay (const std::vector<int>& excluded);
    int pickDelayTime (const std::vector<int>& excluded);
    int pickDelaySpread (const std::vector<int>& excluded);
    int pickResonance (const std::vector<int>& excluded);
    int pickChorusMix (const std::vector<int>& excluded, OscillatorMode mode);
    int pickPhaserMix (const std::vector<int>& excluded, const std::vector<float>& valueList, OscillatorMode mode);
    int pickOsc2Semi (const std::vector<float>& valueList, OscillatorMode mode);
    int pickOscMix (OscillatorMode mode);
    int pickOsc2PW (const std::vector<float>& valueList, int generalPosition, OscillatorMode mode);

    // ---- Randomness ---------------------------------------------------------------------

    /** Uniform on [a, b] from the engine; a when b is below a. */
    int uniformInt (int a, int b);
    int coin()                                                      { return uniformInt (0, 1); }

    template <typename T>
    void shuffle (std::vector<T>& items)                            { RandomDraw::shuffle (items, engine); }

    // ---- State --------------------------------------------------------------------------

    PatchValues values {};                                          ///< the patch being generated
    std::array<double, SynthParams::numParams> lessonDefaults {};   ///< 0: no lesson default
    std::array<Deck, SynthParams::numParams> valueDecks;            ///< lesson weights per parameter
    std::array<std::vector<int>, SynthParams::numParams> excludedPositions;
    int generation = -1;
    int modeDeckIndex = 0;
    int guaranteedEffect = -1;                                      ///< the effect mix the limits keep, -1 none

    Deck oscModeDeck;
    Deck unisonDeck;
    Deck reverbDeck;
    Deck subVolDeck;
    Deck noiseDeck;
    Deck distortionDeck;
    Deck voiceModeDeck;                                             ///< 0 mono, 1 legato, 2 poly
    Deck lfoVoiceModeDeck;                                          ///< 0 lfoMono, 1 lfoPoly
    Deck keyTrackingDeck;
    Deck resonanceDeck;
    Deck chorusMixDeck;
    Deck phaserMixDeck;
    Deck ampAttackDeck;
    Deck filterAttackDeck;
    Deck modAttackDeck;
    Deck modDecayDeck;
    std::vector<float> excludedCutoffValues;
    Deck osc2WaveTransposedDeck;                                    ///< 0: osc2Wave copies osc1Wave
    Deck delayTimeDeck;
    Deck delaySpreadDeck;
    std::vector<juce::String> controlSettings;
    juce::StringArray excludedRules;
    std::vector<int> fixedParameters;
    const bool tame;

    // Rule flags, set at the start of every generation.
    bool portaMatchedToAttack = false;
    bool modEnvFollowsAmp = false;
    bool filterEnvFollowsAmp = false;
    bool lfoCutoffSumCheck = false;
    bool modDecayTrimAllowed = false;
    bool holdAmpAttackForMod = false;
    bool holdAmpAttackForFilter = false;

    // ---- Rule families ------------------------------------------------------------------
    // Each family is a member run by applyRules through ruleFamilies; declare it here and
    // list it in standardRuleFamilies().

    /** Modulation routings that suit the oscillator mode, FM depth, unison, heavy distortion. */
    void applyRuleSet1 (OscillatorMode mode);

    /** Cutoff, resonance, sub oscillator and attack; envelopes that follow a slow amp attack,
        releases, and the filter envelope's headroom. */
    void applyRuleSet2 (OscillatorMode mode);

    /** Envelope lengths against a sustainless amp envelope, oscillator 2's interval, the LFO's
        depth, wave and rate for its destination, LFO voice switches, key tracking and noise. */
    void applyRuleSet3 (OscillatorMode mode);

    /** Mod wheel and velocity routing and amounts, the cutoff floor, voices, portamento and effects. */
    void applyRuleSet4 (OscillatorMode mode);

    /** Whether the mod wheel may drive this mwDest item in the patch as the rules see it. */
    bool isModWheelDestAllowed (int destination) const;

private:
    // Parts of the rule families, each half in its own file.
    void shapeHeavyDistortion();
    void releaseRules();
    void slowLfoUnderRing();
    void pulseWidthLfoRules();
    void lfoDepthRules();
    void raiseClosedFilter();
    void portamentoRules();
    void delayAndReverbRules();
    void capControllerAmount (int amountParam, int destinationParam, int target, float headroom,
                              bool (*leavesNothing) (double), const char* destinationText);
    void rebuildExcludedCutoffValues (OscillatorMode mode);
    void cutoffResonanceSubAndAttackRules (OscillatorMode mode);
    void envelopeFollowAndReleaseRules (OscillatorMode mode);
    void envelopeLengthAndLfoTargetRules (OscillatorMode mode);
    void lfoRateDepthVoiceAndNoiseRules (OscillatorMode mode);
    void controllerAndFilterFloorRules (OscillatorMode mode);
    void voicePortamentoAndEffectRules (OscillatorMode mode);
    void keepEnvelopeWithinAmp (int attackParam, int decayParam, bool followsAmp, bool holdAmpAttack,
                                int lowestDecayPosition, double decayStepMargin);

    // What the rules read: the effective value widened to double, or truncated to an item.
    double valueOf (int paramIndex) const                           { return (double) effectiveValue (paramIndex); }
    int itemOf (int paramIndex) const                               { return (int) effectiveValue (paramIndex); }

    /** The value at a position of the parameter's list, clamped to its last entry; false when
        the slider has no list (the rule then records nothing). */
    bool listValue (int paramIndex, int position, float& value) const;

    /** listValue at a position drawn uniformly from lo to hi. */
    bool drawListValue (int paramIndex, int lo, int hi, float& value);

    void buildSmallDecks();
    int cyclePosition (int period) const;   ///< generation mod period, never negative
    int dealByGeneration (Deck& deck, int fallback);
    int dealFromPickerDeck (Deck& deck, int position, bool rebuild, const std::vector<int>& excluded,
                            std::initializer_list<std::pair<int, int>> fixedEntries, const std::vector<int>& candidates);
    std::vector<int> enabledComboIds (int paramIndex) const;
    bool hasEnabledItem (int paramIndex, int id) const;
    int comboOwnDraw (int paramIndex);
    int comboRandomId (int paramIndex, int excludedId = 0);
    void drawGroups();
    void drawButtons (OscillatorMode mode);
    void drawComboBoxes (OscillatorMode mode);
    int sliderSpecialCase (int paramIndex, int general, const std::vector<float>& valueList, OscillatorMode mode);
    int reverbPosition (const std::vector<float>& valueList, int general);
    int levelDeckPosition (int paramIndex, Deck& deck, int randomHigh, int general);
    void sliderFollowUps (OscillatorMode mode);
    void detuneRules (OscillatorMode mode);
    void effectLimits();

    RandomizerPanel& panel;
    std::mt19937 engine;
    std::vector<RuleRecord> ruleLog;

    // Parsed mirror of the log's targets, so lookups need no re-parsing.
    std::array<float, SynthParams::numParams> latestTarget;
    std::array<bool, SynthParams::numParams> hasTarget {};

    JUCE_DECLARE_NON_COPYABLE (PatchRandomizer)
};
