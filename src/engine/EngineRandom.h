#pragma once

#include <juce_core/juce_core.h>

/** juce::Random's generator with its step inline, for the noise that draws a value every
    sample. Seeded from a randomly seeded juce::Random, so every instance plays its own
    sequence, as the noise always did. */
class EngineRandom
{
public:
    EngineRandom() : seed (juce::Random().nextInt64()) {}
    explicit EngineRandom (juce::int64 initialSeed) noexcept : seed (initialSeed) {}

    int nextInt() noexcept
    {
        seed = (juce::int64) ((((juce::uint64) seed) * 0x5deece66dULL + 11) & 0xffffffffffffULL);
        return (int) (seed >> 16);
    }

private:
    juce::int64 seed;
};

/** A uniform value in [-1, 1): a random integer of 0 to 2^31 - 1, centred and scaled,
    as the noise source and the sample-and-hold LFO draw them. */
template <typename Generator>
inline float randomBipolar (Generator& random) noexcept
{
    constexpr float half = 1073741824.0f;   // 2^30
    return ((float) (random.nextInt() & 0x7fffffff) - half) / half;
}
