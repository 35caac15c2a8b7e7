#pragma once

#include <vector>

/** How scores become stars: per submitted patch, and for a finished challenge. */
struct ChallengeStars
{
    /** 3 above 0.999, 2 above 0.749, 1 above 0.499, else 0. The score is widened to double
        before the comparison, so a stored 0.999f (0.99900001) still earns 3; a score that
        is not a number earns 0. */
    static int forScore (float score) noexcept;

    /** The challenge result from the best stars of the first patchCount play positions:
        their single-precision average, 3 when it is above 2.65, else truncated. */
    static int forChallenge (const std::vector<float>& bestStars, int patchCount) noexcept;
};
