#pragma once

#include <juce_core/juce_core.h>

/** A uniform value in [-1, 1): a random integer of 0 to 2^31 - 1, centred and scaled,
    as the noise source and the sample-and-hold LFO draw them. */
inline float randomBipolar (juce::Random& random) noexcept
{
    constexpr float half = 1073741824.0f;   // 2^30
    return ((float) (random.nextInt() & 0x7fffffff) - half) / half;
}
