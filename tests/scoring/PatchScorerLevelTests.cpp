#include "ScorerFixture.h"

using PS = PatchScorer;
using PatchScorerLevels = ScorerFixture;

TEST_F (PatchScorerLevels, FilterHeadroomScalesTheTimbreCategories)
{
    struct Case { const char* what; Settings hidden; float expected; };

    const Case cases[] {
        { "dark static low pass: 0.3 / 0.96",                 { { P::cutoff, 0.3f } },                                  0.3125f },
        { "cutoff 0.5 opened 0.22 by the envelope",           { { P::cutoff, 0.5f }, { P::fEnvAmt, 0.22f } },           0.89928573f },
        { "cutoff 0.6 opened 0.2: above 0.8 counts fully",    { { P::cutoff, 0.6f }, { P::fEnvAmt, 0.2f } },            1.0f },
        { "the wheel and velocity open it too",               { { P::cutoff, 0.3f }, { P::mwAmt, 0.25f }, { P::velAmt, 0.27f } }, 1.0f },
        { "a high pass leaves the timbre alone",              { { P::cutoff, 0.3f }, { P::filterType, 3 } },            1.0f },
    };

    flag ({ P::cutoff, P::osc1Wave });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto hidden = patchWith (c.hidden);
        scoreAll (hidden, hidden);

        EXPECT_NEAR (scorer.filterHeadroom(), c.expected, 1e-6);
        EXPECT_NEAR (scorer.levelWeights[PS::categoryLevel][PS::timbreSec], 4.0f * c.expected, 4e-6);
    }

    flag ({ P::cutoff }, 0);
    scoreAll (patchWith ({ { P::cutoff, 0.3f } }), SynthParams::defaultPatch());
    EXPECT_EQ (scorer.filterHeadroom(), 1.0f);   // only a scored cutoff limits the timbre
}

TEST_F (PatchScorerLevels, UnisonInsteadOfFineDetuneEarnsHalfAndFineDetuneDropsOut)
{
    flag ({ P::osc1Fine, P::unisonOn, P::unisonDetune });
    scoreAll (patchWith ({ { P::oscMix, 0.5f }, { P::osc1Fine, 9 } }),
              patchWith ({ { P::oscMix, 0.5f }, { P::unisonOn, 1 }, { P::unisonDetune, 0.26f } }));

    EXPECT_EQ (sectionScore (PS::uniSec), 0.5f);
    EXPECT_EQ (sectionScore (PS::fineSec), 0.0f);
    EXPECT_EQ (sectionShare (PS::fineSec), 0.0f);
    EXPECT_EQ (scorer.levelWeights[PS::sectionLevel][PS::fineSec], 0.0f);
    EXPECT_EQ (categoryScore (PS::timbreMoveSec), 0.5f);
}

TEST_F (PatchScorerLevels, DifferentFilterTypesScaleTheShapingScore)
{
    struct Case { float visibleType, hiddenDistortion, factor; };

    const Case cases[] {
        { 4, 0, 0.3f },     // band pass against low pass
        { 4, 10, 0.65f },   // distortion hides some of it
        { 3, 0, 0.0f },     // high pass against low pass
        { 1, 0, 1.0f },
    };

    flag ({ P::cutoff });

    for (const auto& c : cases)
    {
        scorer.prepare (patchWith ({ { P::cutoff, 0.5f }, { P::distAmt, c.hiddenDistortion } }),
                        patchWith ({ { P::cutoff, 0.5f }, { P::distAmt, c.hiddenDistortion }, { P::filterType, c.visibleType } }));
        scorer.scoreSections();
        scorer.scoreLevel (PS::categoryLevel);
        const float before = categoryScore (PS::shapingSec);
        scorer.scoreLevel (PS::overallLevel);

        EXPECT_EQ (before, 1.0f);
        EXPECT_NEAR (categoryScore (PS::shapingSec), c.factor, 1e-6) << "visible type " << c.visibleType;
        EXPECT_EQ (scorer.getOverallScore(), categoryScore (PS::shapingSec));
    }
}

TEST_F (PatchScorerLevels, EffectOnInOnePatchOnlyScoresZero)
{
    flag ({ P::phaserMix, P::reverbMix });
    scoreAll (patchWith ({ { P::phaserMix, 0.5f }, { P::reverbMix, 0.5f } }), patchWith ({ { P::reverbMix, 0.31f } }));

    EXPECT_EQ (sectionScore (PS::phaserSec), 0.0f);
    EXPECT_GT (sectionScore (PS::reverbSec), 0.0f);   // on in both, only the amount differs
}

TEST (PatchScorerLevelWeights, ModulationSectionsTakeTheWeightOfWhatTheyModulate)
{
    struct Case { const char* what; Settings hidden, visible; int section; float weight; };

    const Case cases[] {
        { "LFO on the cutoff: twice the cutoff section", { { P::lfoDest, 9 } }, {}, PS::lfoSec, 8.0f },
        { "LFO on pulse width: the sub section",          { { P::lfoDest, 5 } }, {}, PS::lfoSec, 4.0f },
        { "hidden LFO off, visible on volume: default",   {}, { { P::lfoDest, 8 } }, PS::lfoSec, 4.0f },
        { "mod envelope on FM: the FM section",           { { P::mEnvDest, 5 } }, {}, PS::mEnvSec, 8.0f },
        { "wheel on resonance: half the cutoff section",  { { P::mwDest, 3 } }, {}, PS::mwSec, 2.0f },
        { "wheel on LFO rate: the LFO's, times the larger LFO amount",
                                                          { { P::mwDest, 5 }, { P::lfoDest, 9 }, { P::lfoAmt, 0.6f } },
                                                          { { P::lfoAmt, 0.3f } }, PS::mwSec, 8.0f * 0.6f },
        { "velocity on the cutoff: the cutoff section",   { { P::velDest, 3 } }, {}, PS::velSec, 4.0f },
        { "LFO on nothing joins nothing",                 { { P::lfoDest, 1 } }, {}, PS::lfoSec, 0.0f },
    };

    for (const auto& c : cases)
    {
        PatchScorer scorer;
        scorer.prepare (patchWith (c.hidden), patchWith (c.visible));
        scorer.scoreSections();
        scorer.scoreLevel (PS::categoryLevel);
        EXPECT_FLOAT_EQ (scorer.levelWeights[PS::sectionLevel][(size_t) c.section], c.weight) << c.what;
    }
}
