#include "ScorerFixture.h"
#include "support/TemporaryFolder.h"

using PS = PatchScorer;

TEST (PatchScorerModel, FreshScorerHasZeroWeightsAndNoScoresUntilPrepared)
{
    PatchScorer scorer;

    for (size_t level = 0; level < 4; ++level)
    {
        EXPECT_EQ (scorer.levelWeights[level], std::vector<float> ((size_t) scorer.levelSizes[level], 0.0f));
        EXPECT_TRUE (scorer.levelScores[level].empty());
        EXPECT_TRUE (scorer.levelShares[level].empty());
    }

    EXPECT_EQ (scorer.sectionKeys[PS::uniSec], "uniSec");
    EXPECT_EQ (scorer.categoryKeys[PS::polyphonySec], "polyphonySec");
    EXPECT_EQ (scorer.getOverallScore(), PS::notScored);

    scorer.prepare (SynthParams::defaultPatch(), SynthParams::defaultPatch());

    const auto& W = scorer.levelWeights[PS::controlLevel];
    EXPECT_EQ (W[P::key], 1.6f);     // 0.2 of the cutoff's weight, not its own 2
    EXPECT_EQ (W[P::fm], 8.0f);
    EXPECT_EQ (W[P::osc1Wave], 4.0f);
    EXPECT_EQ (W[P::osc1On], 1.0f);

    const auto& S = scorer.levelWeights[PS::sectionLevel];
    EXPECT_EQ (S[PS::ringSec], 8.0f);
    EXPECT_EQ (S[PS::noiseSec], 3.0f);
    EXPECT_EQ (S[PS::fEnvSec], 6.0f);
    EXPECT_EQ (S[PS::reverbSec], 4.0f);

    EXPECT_EQ (scorer.levelWeights[PS::categoryLevel], (std::vector<float> { 4, 4, 6, 4, 4, 4, 1 }));
    EXPECT_EQ (scorer.levelScores[PS::sectionLevel], std::vector<float> (24, PS::notScored));
    EXPECT_EQ (scorer.levelShares[PS::overallLevel], std::vector<float> (1, 0.0f));
}

TEST (PatchScorerModel, ResetFileCheckOnlyPassesForAnExistingFile)
{
    TemporaryFolder folder;
    const auto reset = folder.file ("Challenges/Reset");

    EXPECT_TRUE (PatchScorer::isResetFileMissing (""));
    EXPECT_TRUE (PatchScorer::isResetFileMissing ("Challenges/Reset"));   // relative
    EXPECT_TRUE (PatchScorer::isResetFileMissing (reset.getFullPathName()));
    EXPECT_TRUE (PatchScorer::isResetFileMissing (folder.get().getFullPathName()));   // a folder

    ASSERT_TRUE (reset.create().wasOk());
    EXPECT_FALSE (PatchScorer::isResetFileMissing (reset.getFullPathName()));
}

using PatchScorerSections = ScorerFixture;

TEST_F (PatchScorerSections, NothingFlaggedScoresNoSection)
{
    scoreSectionsOf (patchWith ({ { P::cutoff, 0.3f } }), SynthParams::defaultPatch());
    EXPECT_EQ (scorer.levelScores[PS::sectionLevel], std::vector<float> (24, PS::notScored));
    EXPECT_EQ (scorer.levelShares[PS::sectionLevel], std::vector<float> (24, 0.0f));
}

TEST_F (PatchScorerSections, Osc2SemiWithoutSyncFmOrRingCreditsOnlyRelatedStandardIntervals)
{
    // osc2Wave only opens the section (flag 2: shown, locked, not counted).
    flag ({ P::osc2Wave }, 2);
    flag ({ P::osc2Semi });

    struct Case { float hidden, visible, expected; };

    const Case cases[] {
        { 19, 12, 0.5f },   // both standard, neither 0 or 7, 7 apart
        { 24, 12, 0.0f },   // 12 apart
        { 31, 24, 0.5f },
        { 7, 12, 0.0f },    // a fifth is not related here
        { 19, 26, 0.0f },   // 26 is not a standard interval
        { 12, 12, 1.0f },
    };

    for (const auto& c : cases)
    {
        scoreSectionsOf (patchWith ({ { P::oscMix, 0.5f }, { P::osc2Semi, c.hidden } }),
                  patchWith ({ { P::oscMix, 0.5f }, { P::osc2Semi, c.visible } }));
        EXPECT_EQ (sectionScore (PS::osc2Sec), c.expected) << c.visible << " against " << c.hidden;
    }
}

TEST_F (PatchScorerSections, OneSemitoneOffUnderRingModulationEarnsItsDistanceCredit)
{
    flag ({ P::ring, P::osc2Semi });
    scoreSectionsOf (patchWith ({ { P::ring, 1 }, { P::oscMix, 0.5f }, { P::osc2Semi, 12 } }),
              patchWith ({ { P::ring, 1 }, { P::oscMix, 0.5f }, { P::osc2Semi, 13 } }));

    EXPECT_NEAR (sectionScore (PS::ringSec), 1.0 - (1.0 / 0.14) / 36.0, 1e-5);
}

TEST_F (PatchScorerSections, FmSectionNeedsFmInTheHiddenPatch)
{
    flag ({ P::fm, P::osc2Semi });
    scoreSectionsOf (SynthParams::defaultPatch(), patchWith ({ { P::fm, 850 } }));
    EXPECT_EQ (sectionScore (PS::fmSec), PS::notScored);
    EXPECT_EQ (sectionShare (PS::fmSec), 0.0f);

    scoreSectionsOf (patchWith ({ { P::fm, 850 } }), patchWith ({ { P::fm, 850 } }));
    EXPECT_EQ (sectionScore (PS::fmSec), 1.0f);
}

TEST_F (PatchScorerSections, LfoSwitchesCountOnlyWhenWrong)
{
    flag ({ P::lfoDest }, 2);
    flag ({ P::lfoTrig });
    const auto hidden = patchWith ({ { P::lfoDest, 2 }, { P::lfoAmt, 0.6f }, { P::lfoTrig, 1 } });

    scoreSectionsOf (hidden, hidden);
    EXPECT_EQ (sectionScore (PS::lfoSec), PS::notScored);   // a correct trigger adds nothing

    scoreSectionsOf (hidden, patchWith ({ { P::lfoDest, 2 }, { P::lfoAmt, 0.6f }, { P::lfoTrig, 0 } }));
    EXPECT_EQ (sectionScore (PS::lfoSec), 0.0f);
    EXPECT_EQ (sectionShare (PS::lfoSec), 1.0f);
}

TEST_F (PatchScorerSections, PitchBendRangeAtTwoSemitonesIsIgnoredUnlessPrimary)
{
    flag ({ P::pbRange });
    const auto hidden = patchWith ({ { P::pbRange, 3 } });
    const auto visible = patchWith ({ { P::pbRange, 13 } });

    scoreSectionsOf (hidden, visible);
    EXPECT_EQ (sectionScore (PS::allOscPitchSec), PS::notScored);

    scorer.primaryControls.add ("pbRange");
    scoreSectionsOf (hidden, visible);
    EXPECT_EQ (sectionScore (PS::allOscPitchSec), 0.0f);
}

TEST_F (PatchScorerSections, PrimarySliderMatchedAtItsNeutralValueCountsOnce)
{
    flag ({ P::reverbMix });
    const auto dry = SynthParams::defaultPatch();

    scoreSectionsOf (dry, dry);
    EXPECT_EQ (sectionScore (PS::reverbSec), PS::notScored);   // no weight at the neutral value

    scorer.primaryControls.add ("reverbMix");
    scoreSectionsOf (dry, dry);
    EXPECT_EQ (sectionScore (PS::reverbSec), 1.0f);
    EXPECT_EQ (sectionShare (PS::reverbSec), 0.25f);            // (1, 1) against its weight 4
}

TEST_F (PatchScorerSections, ControlLeftAtNeutralEarnsNothingOnlyWhereTheHiddenPatchUsesIt)
{
    flag ({ P::reverbMix });

    scoreSectionsOf (patchWith ({ { P::reverbMix, 0.5f } }), SynthParams::defaultPatch());
    EXPECT_EQ (sectionScore (PS::reverbSec), 0.0f);

    // Both a hair from neutral (a slider step): the same patch, so it must be right.
    flag ({ P::sFilEnv, P::fEnvAmt });
    const auto nearlyFullSustain = patchWith ({ { P::fEnvAmt, 0.5f }, { P::cutoff, 0.3f }, { P::sFilEnv, 0.999f } });
    scoreSectionsOf (nearlyFullSustain, nearlyFullSustain);
    EXPECT_EQ (sectionScore (PS::fEnvSec), 1.0f);
}

TEST_F (PatchScorerSections, FilterEnvelopeQuantityIsZeroNotNanWhenTheCutoffAloneIsAboveTheBound)
{
    // Low pass, cutoff 0.96: the envelope's top is capped at 0.87, below the cutoff itself.
    scorer.prepare (patchWith ({ { P::fEnvAmt, 0.5f } }), SynthParams::defaultPatch());

    EXPECT_EQ (scorer.sectionQuantity (PS::fEnvSec, P::fEnvAmt, scorer.hiddenValues), 0.0f);
    EXPECT_EQ (scorer.sectionQuantity (PS::fEnvSec, P::fEnvAmt, scorer.visibleValues), 0.0f);
}
