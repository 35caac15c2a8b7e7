#pragma once

#include "patch/SynthParams.h"
#include "scoring/ScoringContext.h"

#include <juce_core/juce_core.h>
#include <array>
#include <utility>
#include <vector>

/** Grades the learner's patch (the visible patch) against the hidden patch: a verdict per
    control, a score per section of the sound, per category and overall.

    Pure logic on two value sets: it reads the synth panel and the engine only through a
    ScoringContext (detent lists, tempo, sample rate) and, for live marking, through the
    context passed to judgeControl. Its state is open to the challenge screen, which fills
    the lesson's flags and primary controls, and to the panel, which copies patches in.

    One scoring: prepare(), scoreSections(), scoreLevel (2), scoreLevel (3); or simply
    scoreSubmission(), which also applies the "nothing scored" rule and judges each
    scored control. Message thread only. */
class PatchScorer
{
public:
    /** The context gives detent lists, tempo and sample rate; not owned. Null uses the
        panel's detent lists as built, tempo 120 and no audio device. */
    explicit PatchScorer (const ScoringContext* context = nullptr);

    /** True when the reset patch file the patch manager will need is missing (empty path,
        a path that is not absolute, or no file there). The challenge screen warns the learner
        once, right after it builds its scorer; scoring itself never reads the file. */
    static bool isResetFileMissing (const juce::String& resetFilePath);

    //==============================================================================
    enum Verdict { correct = 1, wrong = 2, subtle = 3 };

    enum Level { controlLevel = 0, sectionLevel = 1, categoryLevel = 2, overallLevel = 3 };

    enum Section
    {
        osc1Sec, osc2Sec, osc2PitchSec, allOscPitchSec, fineSec, subSec, syncSec, ringSec,
        fmSec, noiseSec, cutoffSec, fEnvSec, aEnvSec, mEnvSec, lfoSec, voiceSec, mwSec,
        velSec, uniSec, distSec, phaserSec, chorusSec, delaySec, reverbSec, numSections
    };

    enum Category
    {
        timbreSec, timbreMoveSec, shapingSec, volumeSec, pitchSec, spaceSec, polyphonySec,
        numCategories
    };

    /** A score that was not computed. */
    static constexpr float notScored = -100.0f;

    static constexpr int numParams = SynthParams::numParams;

    /** Base weight of every control. */
    static const std::array<float, numParams> controlScoreWeights;

    /** How far apart two values may be before their distance counts in full. */
    static const std::array<float, numParams> distanceDivisors;

    /** Exponent and centre of each parameter's perceptual scale; -1 means not given. */
    static const std::array<std::pair<double, double>, numParams> perceptualScaleTable;

    //==============================================================================
    // State

    const ScoringContext* context;

    /** Per level (controls 69, sections 24, categories 7, overall 1): weights, scores
        (notScored when not scored) and shares (how much of the possible weight was in play). */
    std::array<std::vector<float>, 4> levelWeights, levelScores, levelShares;

    /** The lesson's setting per parameter: 0 hidden, 1 shown and scored, other shown and locked. */
    std::array<int, numParams> controlFlags {};

    PatchValues hiddenValues {};
    PatchValues visibleValues {};

    /** Parameter IDs the challenge file names as primary. */
    juce::StringArray primaryControls;

    juce::StringArray sectionKeys, categoryKeys, overallKeys;
    const std::array<int, 4> levelSizes { numParams, numSections, numCategories, 1 };

    //==============================================================================
    // One submit

    /** Copies both patches in, resets weights, fills scores with notScored and shares with 0. */
    void prepare (const PatchValues& hidden, const PatchValues& visible);

    /** The 24 section scores and shares; changes control weights on the way. */
    void scoreSections();

    /** Level 2 (categories from sections) or 3 (overall from categories). */
    void scoreLevel (int level);

    float getOverallScore() const noexcept;
    float getOverallShare() const noexcept;

    struct Submission
    {
        /** The overall score; 1.0 when nothing could be scored and no scored control is wrong. */
        float score = notScored;
        int stars = 0;

        /** For every control flagged 1 and relevant on the hidden patch its verdict (1, 2 or 3);
            0 for the others (a flagged control with 0 cannot be heard and is greyed). */
        std::array<int, numParams> verdicts {};
    };

    /** Everything the result step needs: prepare, the three passes, the verdicts, the final
        score and its stars. Allocates nothing once the score lists exist. */
    Submission scoreSubmission (const PatchValues& hidden, const PatchValues& visible);

    //==============================================================================
    // Relevance and verdicts

    /** Whether the parameter can be heard: which 1 tests the hidden patch, any other the visible one. */
    bool isControlRelevant (int paramIndex, int which) const;

    /** 1 correct, 2 wrong, 3 wrong but hard to hear, against the hidden patch. With a live
        context, the other visible values a rule needs come from it; with null, from the
        stored visible values. */
    int judgeControl (int paramIndex, const ScoringContext* live, float value) const;

    /** `cutoff` or `fEnvAmt` judged through the sum of cutoff and filter-envelope amount. */
    int judgeCutoffEnvSum (int paramIndex, const ScoringContext* live, float value) const;

    /** `distAmt` or `cutoff`: whether a wrong value is made up for by the other of the two. */
    bool judgeDistortionCutoff (int paramIndex, const ScoringContext* live, float value) const;

    /** The value on the parameter's perceptual scale, in the parameter's own units. */
    static float perceptualValue (int paramIndex, float value);

    bool isPrimaryControl (int paramIndex) const;

    //==============================================================================
    // Quantities of the section and category passes

    float referenceValue (int paramIndex, int section) const;
    static float scoringRange (int paramIndex);
    int fixedValuePosition (int paramIndex, float value) const;
    const PatchValues& fartherPatch (int paramIndex, int section) const;
    float envelopeTimeFactor (int paramIndex, int section) const;
    float memberWeight (int paramIndex, int section, float h, float v) const;
    float distanceScore (int paramIndex, int section, float w, float h, float v) const;
    static int waveClass (float wave, float pulseWidth);
    float cutoffExposure (float h, float v) const;

    /** The modulation amount scored together with a lead control, or -1. */
    int partnerOf (int paramIndex) const;

    /** Lowest and highest value the lead reaches in patch X under its partner's modulation. */
    std::pair<float, float> modulationRange (int partner, int lead, const PatchValues& X) const;

    float modulationDepthFactor (int mode) const;
    float envelopeShapeFactor (int mode) const;
    float sectionQuantity (int section, int paramIndex, const PatchValues& X) const;

    /** (credit, effective weight) of the fine-tuning member. */
    std::pair<float, float> scoreFinePair() const;

    /** (credit, effective weight) of a lead control and its partner; sets their weights. */
    std::pair<float, float> scorePair (int section, int lead);

    /** The factor (0 to 1) by which a filter that leaves little room darkens everything
        heard through it; it scales the timbre categories. */
    float filterHeadroom() const;

    /** The section of the detune a patch uses ("fineSec", "uniSec", "chorusSec"), or -1. */
    static int detuneKind (const PatchValues& X);

private:
    const ScoringContext& env() const noexcept;
    float visibleValue (int paramIndex, const ScoringContext* live) const;
    bool isFlagged (int paramIndex) const noexcept   { return controlFlags[(size_t) paramIndex] != 0; }
    bool isVisible (const PatchValues& X) const noexcept { return &X == &visibleValues; }

    bool pluckSetUp() const;
    bool filterIsStatic() const;
    float sumLowerBound() const;
    int judgeSumRule (int paramIndex, const ScoringContext* live, float value) const;
    int judgeStart (float value) const;
    int judgeCutoff (const ScoringContext* live, float value) const;
    int judgeOscMix (const ScoringContext* live, float value) const;
    int judgeEnvelopeRelease (int paramIndex, float value) const;
    int judgeModWheel (const ScoringContext* live, float value) const;
    int judgeLfoTrigger (float value) const;

    bool gateHolds (int section) const;
    std::pair<float, float> memberPair (int section, int paramIndex);
    std::pair<float, float> waveformPair (int paramIndex);
    std::pair<float, float> osc2SemiPair (int section);
    std::pair<float, float> startPair (int section);
    std::pair<float, float> cutoffPair (int section);
    std::pair<float, float> monoPair();
    std::pair<float, float> switchPair (int paramIndex);
    std::pair<float, float> sliderPair (int section, int paramIndex);

    int joinedCategory (int section) const;
    float joiningWeight (int section) const;
    float lfoSectionWeight() const;
    void correctSectionAmounts (int section);
    void correctDetuneSections();
    void correctChild (int level, int child);
    void accumulate (int level, int element, const int* children, int numChildren);
};
