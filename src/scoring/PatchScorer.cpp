#include "scoring/PatchScorer.h"
#include "scoring/ChallengeStars.h"
#include "scoring/HeadlessScoringContext.h"
#include "scoring/ScorerMath.h"

namespace P = ParamIndex;

static_assert (P::count == SynthParams::numParams, "ParamIndex must name every parameter");

//==============================================================================
const std::array<float, PatchScorer::numParams> PatchScorer::controlScoreWeights = []
{
    std::array<float, numParams> w;
    w.fill (1.0f);

    for (int i : { P::osc2Semi, P::fm, P::cutoff, P::fEnvAmt })
        w[(size_t) i] = 8.0f;

    for (int i : { P::osc1Wave, P::osc2Wave, P::subWave, P::osc1Fine, P::noise, P::res,
                   P::aFilEnv, P::dFilEnv, P::sFilEnv, P::rFilEnv, P::aAmpEnv, P::dAmpEnv,
                   P::sAmpEnv, P::rAmpEnv, P::aModEnv, P::dModEnv, P::lfoWave, P::lfoRate,
                   P::mono, P::porta, P::pbRange, P::unisonVoice, P::unisonDetune,
                   P::unisonSpread, P::mainVol, P::phaserFeed, P::phaserMix, P::chorusRate,
                   P::chorusMix, P::delayTime, P::delayFeed, P::delaySpread, P::delayMix,
                   P::reverbSize, P::reverbMix })
        w[(size_t) i] = 4.0f;

    w[P::key] = 2.0f;
    return w;
}();

const std::array<float, PatchScorer::numParams> PatchScorer::distanceDivisors = []
{
    std::array<float, numParams> d;
    d.fill (1.0f);

    auto set = [&d] (float divisor, std::initializer_list<int> params)
    {
        for (int i : params)
            d[(size_t) i] = divisor;
    };

    set (0.14f,  { P::osc2Semi });
    set (0.35f,  { P::lfoRate, P::delayTime });
    set (0.45f,  { P::cutoff });
    set (0.5f,   { P::reverbMix });
    set (0.6f,   { P::fm, P::aFilEnv, P::dFilEnv, P::sFilEnv, P::rFilEnv, P::aAmpEnv,
                   P::dAmpEnv, P::sAmpEnv, P::aModEnv, P::dModEnv });
    set (0.666f, { P::delaySpread });
    set (0.7f,   { P::rAmpEnv });
    set (0.75f,  { P::osc1Fine, P::osc2Fine });
    set (0.8f,   { P::unisonDetune });
    set (0.9f,   { P::porta, P::chorusRate, P::chorusMix, P::reverbSize });
    set (1.3f,   { P::phaserFeed });
    set (1.9f,   { P::phaserMix });

    return d;
}();

const std::array<std::pair<double, double>, PatchScorer::numParams> PatchScorer::perceptualScaleTable = []
{
    std::array<std::pair<double, double>, numParams> t;
    t.fill ({ -1.0, -1.0 });

    for (int i : { P::aFilEnv, P::dFilEnv, P::rFilEnv, P::aAmpEnv, P::dAmpEnv, P::rAmpEnv,
                   P::aModEnv, P::dModEnv })
        t[(size_t) i] = { 0.3, -1.0 };

    for (int i : { P::sFilEnv, P::sAmpEnv })
        t[(size_t) i] = { 0.7, -1.0 };

    for (int i : { P::subVol, P::noise, P::mainVol })
        t[(size_t) i] = { 4.0, -1.0 };

    for (int i : { P::osc1Semi, P::osc2Semi, P::osc1Fine, P::osc2Fine, P::oscMix, P::fm,
                   P::key, P::cutoff, P::fEnvAmt, P::mEnvAmt, P::lfoRate, P::mwAmt, P::velAmt,
                   P::phaserMix, P::chorusMix, P::delayTime, P::delayFeed, P::delayMix,
                   P::reverbMix })
        t[(size_t) i] = { 1.0, -1.0 };

    const std::pair<int, double> centres[] {
        { P::osc1PW, 0.25 }, { P::osc2PW, 0.25 }, { P::res, 0.58 }, { P::lfoAmt, 0.3 },
        { P::porta, 110.0 }, { P::unisonDetune, 0.17 }, { P::distAmt, 10.0 },
        { P::phaserFeed, 0.7 }, { P::chorusRate, 2.0 }, { P::delaySpread, 10.0 },
        { P::reverbSize, 0.7 },
    };

    for (const auto& [i, centre] : centres)
        t[(size_t) i] = { -1.0, centre };

    return t;
}();

namespace
{
    // The exponent of each perceptual scale; a centre is mapped to the middle of the range.
    const std::array<float, SynthParams::numParams> perceptualExponents = []
    {
        std::array<float, SynthParams::numParams> exponents {};

        for (size_t i = 0; i < exponents.size(); ++i)
        {
            const auto [e, c] = PatchScorer::perceptualScaleTable[i];
            const auto& range = SynthParams::ranges[i];
            const double width = std::abs (range.maximum - range.minimum);

            exponents[i] = (int) c == -1 ? (float) e
                                         : (float) (-std::log (2.0) / std::log ((c - range.minimum) / width));
        }

        return exponents;
    }();

    const HeadlessScoringContext& panelAsBuilt()
    {
        static const HeadlessScoringContext context;
        return context;
    }
}

//==============================================================================
PatchScorer::PatchScorer (const ScoringContext* contextToUse)
    : context (contextToUse),
      sectionKeys ({ "osc1Sec", "osc2Sec", "osc2PitchSec", "allOscPitchSec", "fineSec", "subSec",
                     "syncSec", "ringSec", "fmSec", "noiseSec", "cutoffSec", "fEnvSec", "aEnvSec",
                     "mEnvSec", "lfoSec", "voiceSec", "mwSec", "velSec", "uniSec", "distSec",
                     "phaserSec", "chorusSec", "delaySec", "reverbSec" }),
      categoryKeys ({ "timbreSec", "timbreMoveSec", "shapingSec", "volumeSec", "pitchSec",
                      "spaceSec", "polyphonySec" }),
      overallKeys ({ "overall" })
{
    for (size_t level = 0; level < levelWeights.size(); ++level)
        levelWeights[level].assign ((size_t) levelSizes[level], 0.0f);
}

bool PatchScorer::isResetFileMissing (const juce::String& resetFilePath)
{
    // juce::File asserts on relative paths; such a path cannot name the file anyway.
    return resetFilePath.isEmpty() || ! juce::File::isAbsolutePath (resetFilePath)
             || ! juce::File (resetFilePath).existsAsFile();
}

const ScoringContext& PatchScorer::env() const noexcept
{
    return context != nullptr ? *context : panelAsBuilt();
}

float PatchScorer::visibleValue (int paramIndex, const ScoringContext* live) const
{
    return live != nullptr ? live->getParameterValue (paramIndex)
                           : visibleValues[(size_t) paramIndex];
}

bool PatchScorer::isPrimaryControl (int paramIndex) const
{
    return primaryControls.contains (SynthParams::ids[(size_t) paramIndex]);
}

float PatchScorer::perceptualValue (int paramIndex, float x)
{
    const auto [e, c] = perceptualScaleTable[(size_t) paramIndex];

    if ((int) e == -1 && (int) c == -1)
        return x;

    const auto& range = SynthParams::ranges[(size_t) paramIndex];
    const float width = std::abs (range.maximum - range.minimum);

    // At the minimum the logarithm is minus infinity and the result the minimum itself.
    return std::exp (std::log (std::abs ((x - range.minimum) / width)) * perceptualExponents[(size_t) paramIndex])
             * width + range.minimum;
}

//==============================================================================
void PatchScorer::prepare (const PatchValues& hidden, const PatchValues& visible)
{
    hiddenValues = hidden;
    visibleValues = visible;

    for (size_t level = 0; level < levelScores.size(); ++level)
    {
        levelScores[level].assign ((size_t) levelSizes[level], notScored);
        levelShares[level].assign ((size_t) levelSizes[level], 0.0f);
    }

    auto& W = levelWeights[controlLevel];
    W.assign (controlScoreWeights.begin(), controlScoreWeights.end());
    W[P::fm] = W[P::osc2Semi];
    W[P::key] = 0.2f * W[P::cutoff];

    // The modulation sections get their weights when they join a category.
    auto& S = levelWeights[sectionLevel];

    for (int s = 0; s < numSections; ++s)
        if (s != osc2PitchSec && s != mEnvSec && s != lfoSec && s != mwSec && s != velSec)
            S[(size_t) s] = 4.0f;

    S[ringSec] = 8.0f;
    S[fmSec] = 8.0f;
    S[distSec] = 8.0f;
    S[noiseSec] = 3.0f;
    S[fEnvSec] = 6.0f;

    levelWeights[categoryLevel].assign ({ 4.0f, 4.0f, 6.0f, 4.0f, 4.0f, 4.0f, 1.0f });
}

float PatchScorer::getOverallScore() const noexcept
{
    return levelScores[overallLevel].empty() ? notScored : levelScores[overallLevel][0];
}

float PatchScorer::getOverallShare() const noexcept
{
    return levelShares[overallLevel].empty() ? 0.0f : levelShares[overallLevel][0];
}

PatchScorer::Submission PatchScorer::scoreSubmission (const PatchValues& hidden, const PatchValues& visible)
{
    prepare (hidden, visible);
    scoreSections();
    scoreLevel (categoryLevel);
    scoreLevel (overallLevel);

    Submission result;
    bool anyWrong = false;

    for (int i = 0; i < numParams; ++i)
    {
        if (controlFlags[(size_t) i] == 1 && isControlRelevant (i, 1))
        {
            result.verdicts[(size_t) i] = judgeControl (i, nullptr, visibleValues[(size_t) i]);
            anyWrong = anyWrong || result.verdicts[(size_t) i] == wrong;
        }
    }

    // Nothing could be scored: that counts as perfect, but never for a patch with a red mark.
    if (getOverallScore() == notScored && getOverallShare() == 0.0f && ! anyWrong)
        levelScores[overallLevel][0] = 1.0f;

    result.score = getOverallScore();
    result.stars = ChallengeStars::forScore (result.score);
    return result;
}
