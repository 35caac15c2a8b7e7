#include "scoring/ChallengeStars.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
    float below (float x)   { return std::nextafter (x, 0.0f); }
}

TEST (ChallengeStars, ScoreIsWidenedBeforeTheThresholds)
{
    struct Case { float score; int stars; };

    const Case cases[] {
        { 1.0f, 3 },
        { 0.999f, 3 },  { below (0.999f), 2 },    // 0.999f is 0.99900001
        { 0.749f, 2 },  { below (0.749f), 1 },
        { 0.499f, 1 },  { below (0.499f), 0 },
        { 0.0f, 0 },
        { -100.0f, 0 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ChallengeStars::forScore (c.score), c.stars) << c.score;
}

TEST (ChallengeStars, ChallengeAverageAbove265CountsAsThreeElseTruncates)
{
    std::vector<float> fiftyThreeOverTwenty (13, 3.0f);   // 39 + 7 * 2 = 53: 2.65 as a float is 2.6500001
    fiftyThreeOverTwenty.resize (20, 2.0f);

    struct Case { std::vector<float> best; int patchCount; int stars; };

    const Case cases[] {
        { { 3, 3, 2 }, 3, 3 },           // 2.667
        { { 3, 2, 3, 2 }, 4, 2 },        // 2.5
        { fiftyThreeOverTwenty, 20, 3 },
        { { 2, 2, 1 }, 3, 1 },           // 1.667 truncates
        { { 1, 0, 0 }, 3, 0 },
        { { 3, 3, 3, 0 }, 3, 3 },        // only the challenge's own patches count
        { {}, 0, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ChallengeStars::forChallenge (c.best, c.patchCount), c.stars) << c.best.size() << " patches";
}
