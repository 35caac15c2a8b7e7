#include "ScorerFixture.h"

using PS = PatchScorer;
using PatchScorerSubmission = ScorerFixture;

TEST_F (PatchScorerSubmission, NothingScoredCountsAsPerfect)
{
    const auto result = scorer.scoreSubmission (patchWith ({ { P::cutoff, 0.3f } }), SynthParams::defaultPatch());

    EXPECT_EQ (result.score, 1.0f);
    EXPECT_EQ (scorer.getOverallScore(), 1.0f);
    EXPECT_EQ (scorer.getOverallShare(), 0.0f);
    EXPECT_EQ (result.stars, 3);
    EXPECT_EQ (result.verdicts, (std::array<int, 69> {}));
}

TEST_F (PatchScorerSubmission, VerdictsOnlyForScoredControlsHeardInTheHiddenPatch)
{
    flag ({ P::cutoff, P::phaserFeed, P::res });
    flag ({ P::reverbMix }, 2);

    const auto result = scorer.scoreSubmission (patchWith ({ { P::cutoff, 0.3f } }),
                                                patchWith ({ { P::cutoff, 0.5f }, { P::phaserFeed, 0.2f }, { P::reverbMix, 1 } }));

    EXPECT_EQ (result.verdicts[P::cutoff], PS::wrong);
    EXPECT_EQ (result.verdicts[P::res], PS::correct);
    EXPECT_EQ (result.verdicts[P::phaserFeed], 0);   // no phaser in the hidden patch: greyed, not marked
    EXPECT_EQ (result.verdicts[P::reverbMix], 0);    // locked, not scored
    EXPECT_LT (result.stars, 3);
}

TEST_F (PatchScorerSubmission, SquareRootOfANegativeSweepDoesNotHideAWrongCutoff)
{
    // Hidden: the default open low pass (0.96) with an envelope amount that cannot open it
    // further; the sweep quantity would be the root of a negative number.
    flag ({ P::cutoff, P::fEnvAmt, P::sFilEnv });
    const auto result = scorer.scoreSubmission (patchWith ({ { P::fEnvAmt, 0.5f } }),
                                                patchWith ({ { P::cutoff, 0.25f }, { P::sFilEnv, 0 } }));

    for (size_t level = 0; level < 4; ++level)
        for (auto score : scorer.levelScores[level])
            EXPECT_TRUE (std::isfinite (score)) << "level " << level;

    EXPECT_EQ (result.verdicts[P::cutoff], PS::wrong);
    EXPECT_EQ (categoryScore (PS::shapingSec), 0.0f);
    EXPECT_EQ (result.stars, 0);
}

TEST_F (PatchScorerSubmission, AWrongPatchWhoseCategoriesCameOutEmptyIsNotPerfect)
{
    // Fine detune hidden, unison (not scored by this lesson) visible: the detune category has
    // weight but no share left, so nothing is scored, yet osc1Fine is marked wrong.
    flag ({ P::osc1Fine });
    const auto hidden = patchWith ({ { P::oscMix, 0.5f }, { P::osc1Fine, 9 } });
    const auto result = scorer.scoreSubmission (hidden, patchWith ({ { P::oscMix, 0.5f }, { P::unisonOn, 1 } }));

    EXPECT_EQ (categoryScore (PS::timbreMoveSec), PS::notScored);
    EXPECT_EQ (result.verdicts[P::osc1Fine], PS::wrong);
    EXPECT_EQ (result.score, PS::notScored);
    EXPECT_EQ (result.stars, 0);

    EXPECT_EQ (scorer.scoreSubmission (hidden, hidden).stars, 3);
}

TEST_F (PatchScorerSubmission, WithoutAContextTheScorerUsesThePanelsListsAsBuilt)
{
    PatchScorer headless;
    headless.hiddenValues = patchWith ({ { P::key, 0.25f } });

    EXPECT_EQ (headless.fixedValuePosition (P::cutoff, 0.5f), 3);   // 0, 0.25 and 0.38 lie below
    EXPECT_EQ (headless.fixedValuePosition (P::cutoff, 0.0f), 0);
    EXPECT_EQ (headless.judgeControl (P::key, nullptr, 0.5f), PS::subtle);
}
