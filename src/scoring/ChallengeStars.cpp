#include "scoring/ChallengeStars.h"

#include <algorithm>

int ChallengeStars::forScore (float score) noexcept
{
    const double s = score;

    if (s > 0.999) return 3;
    if (s > 0.749) return 2;
    if (s > 0.499) return 1;
    return 0;
}

int ChallengeStars::forChallenge (const std::vector<float>& bestStars, int patchCount) noexcept
{
    const int n = std::min (patchCount, (int) bestStars.size());

    if (n <= 0)
        return 0;

    float sum = 0.0f;

    for (int i = 0; i < n; ++i)
        sum += bestStars[(size_t) i];

    // The divisor is the challenge's patch count, even when fewer stars were kept.
    const float average = sum / (float) patchCount;

    if ((double) average > 2.65)
        return 3;

    return average > 0.0f ? (int) average : 0;
}
