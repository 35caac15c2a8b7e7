#include "scoring/HeadlessScoringContext.h"
#include "scoring/PatchScorer.h"
#include "scoring/RandomPatches.h"

#include <gtest/gtest.h>
#include <cstring>

namespace
{
    bool finiteOrNotScored (float score)
    {
        return std::isfinite (score) || score == PatchScorer::notScored;
    }

    // First problem found in the scorer's lists after a scoring, or empty.
    std::string listProblem (const PatchScorer& scorer)
    {
        for (size_t level = 0; level < 4; ++level)
        {
            for (size_t i = 0; i < scorer.levelScores[level].size(); ++i)
            {
                if (! finiteOrNotScored (scorer.levelScores[level][i]))
                    return "score " + std::to_string (level) + "/" + std::to_string (i) + " is " + std::to_string (scorer.levelScores[level][i]);

                if (! std::isfinite (scorer.levelShares[level][i]))
                    return "share " + std::to_string (level) + "/" + std::to_string (i) + " is not finite";
            }

            for (auto w : scorer.levelWeights[level])
                if (! std::isfinite (w))
                    return "weight at level " + std::to_string (level) + " is not finite";
        }

        return {};
    }

    template <typename T>
    bool sameBits (const T& a, const T& b)
    {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (a[0])) == 0;
    }

    struct Snapshot
    {
        std::array<std::vector<float>, 4> scores, shares;
        PatchScorer::Submission submission;

        bool operator== (const Snapshot& other) const
        {
            for (size_t level = 0; level < 4; ++level)
                if (! sameBits (scores[level], other.scores[level]) || ! sameBits (shares[level], other.shares[level]))
                    return false;

            return std::memcmp (&submission.score, &other.submission.score, sizeof (float)) == 0
                     && submission.stars == other.submission.stars
                     && submission.verdicts == other.submission.verdicts;
        }
    };

    Snapshot score (PatchScorer& scorer, const PatchValues& hidden, const PatchValues& visible)
    {
        const auto submission = scorer.scoreSubmission (hidden, visible);
        return { scorer.levelScores, scorer.levelShares, submission };
    }
}

TEST (PatchScorerProperties, HoldOverTenThousandSeededPatchPairs)
{
    SeededDraw draw (0x5eed1234u);
    HeadlessScoringContext context;
    PatchScorer scorer (&context);

    for (int round = 0; round < 10000; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));

        scorer.controlFlags = draw.flags();
        scorer.primaryControls.clear();

        if (draw.chance (0.2))
            for (int i = 0; i < SynthParams::numParams; ++i)
                if (draw.chance (0.1))
                    scorer.primaryControls.add (SynthParams::ids[(size_t) i]);

        const auto hidden = draw.patch();
        const auto visible = draw.chance (0.5) ? draw.attemptAt (hidden) : draw.patch();

        // The hidden patch itself is perfect, control by control and overall.
        const auto perfect = scorer.scoreSubmission (hidden, hidden);
        ASSERT_EQ (perfect.stars, 3) << "score " << perfect.score;
        ASSERT_EQ (listProblem (scorer), "");

        for (int i = 0; i < SynthParams::numParams; ++i)
        {
            if (scorer.controlFlags[(size_t) i] != 1)
                continue;

            ASSERT_EQ (scorer.judgeControl (i, nullptr, hidden[(size_t) i]), PatchScorer::correct) << SynthParams::ids[(size_t) i];
            ASSERT_TRUE (perfect.verdicts[(size_t) i] == 0 || perfect.verdicts[(size_t) i] == PatchScorer::correct);
        }

        // Any attempt: no NaN anywhere, and the same answer every time it is scored.
        const auto first = score (scorer, hidden, visible);
        ASSERT_EQ (listProblem (scorer), "");
        ASSERT_TRUE (finiteOrNotScored (first.submission.score));

        const auto again = score (scorer, hidden, visible);
        ASSERT_TRUE (first == again);

        // A lesson that scores nothing counts as perfect.
        scorer.controlFlags.fill (0);
        const auto unscored = scorer.scoreSubmission (hidden, visible);
        ASSERT_EQ (unscored.score, 1.0f);
        ASSERT_EQ (unscored.stars, 3);
    }
}
