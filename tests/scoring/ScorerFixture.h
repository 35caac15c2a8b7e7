#pragma once

#include "patch/ParamIndex.h"
#include "scoring/HeadlessScoringContext.h"
#include "scoring/PatchScorer.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>
#include <vector>

namespace P = ParamIndex;

/** Changes to a patch, as (parameter index, value) pairs. */
using Settings = std::vector<std::pair<int, float>>;

inline PatchValues patchWith (const Settings& settings)
{
    auto patch = SynthParams::defaultPatch();

    for (const auto& [index, value] : settings)
        patch[(size_t) index] = value;

    return patch;
}

/** A scorer on the panel's detent lists, with both patches at the defaults. */
struct ScorerFixture : ::testing::Test
{
    HeadlessScoringContext context;
    PatchScorer scorer { &context };

    void flag (std::initializer_list<int> params, int value = 1)
    {
        for (auto p : params)
            scorer.controlFlags[(size_t) p] = value;
    }

    void scoreSectionsOf (const PatchValues& hidden, const PatchValues& visible)
    {
        scorer.prepare (hidden, visible);
        scorer.scoreSections();
    }

    /** Every pass of one submit, in order. */
    void scoreAll (const PatchValues& hidden, const PatchValues& visible)
    {
        scorer.prepare (hidden, visible);
        scorer.scoreSections();
        scorer.scoreLevel (PatchScorer::categoryLevel);
        scorer.scoreLevel (PatchScorer::overallLevel);
    }

    float sectionScore (int section) const    { return scorer.levelScores[PatchScorer::sectionLevel][(size_t) section]; }
    float sectionShare (int section) const    { return scorer.levelShares[PatchScorer::sectionLevel][(size_t) section]; }
    float categoryScore (int category) const  { return scorer.levelScores[PatchScorer::categoryLevel][(size_t) category]; }
};
