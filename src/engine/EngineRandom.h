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
        seed = (juce::int64) step ((juce::uint64) seed);
        return (int) (seed >> 16);
    }

    /** The next `count` values of nextInt, in order. Two draws apart the generator is
        another of its kind (its square), so the odd and the even draws are worked out side
        by side, each one step of that a pair. */
    void next (int* values, int count) noexcept
    {
        int i = 0;

        if (count >= 2)
        {
            auto odd = step ((juce::uint64) seed);
            auto even = step (odd);
            auto last = even;

            for (; i + 1 < count; i += 2)
            {
                values[i] = (int) (odd >> 16);
                values[i + 1] = (int) (even >> 16);
                last = even;
                odd = twoSteps (odd);
                even = twoSteps (even);
            }

            seed = (juce::int64) last;
        }

        if (i < count)
            values[i] = nextInt();
    }

private:
    static constexpr juce::uint64 multiplier = 0x5deece66dULL, mask = 0xffffffffffffULL;
    static constexpr juce::uint64 squareMultiplier = (multiplier * multiplier) & mask;
    static constexpr juce::uint64 squareIncrement = (11 * (multiplier + 1)) & mask;

    static juce::uint64 step (juce::uint64 x) noexcept      { return (x * multiplier + 11) & mask; }
    static juce::uint64 twoSteps (juce::uint64 x) noexcept  { return (x * squareMultiplier + squareIncrement) & mask; }
    juce::int64 seed;
};

/** A uniform value in [-1, 1) from a draw: a random integer of 0 to 2^31 - 1, centred and
    scaled, as the noise source and the sample-and-hold LFO draw them. */
inline float toBipolar (int draw) noexcept
{
    constexpr float half = 1073741824.0f;   // 2^30
    return ((float) (draw & 0x7fffffff) - half) / half;
}

template <typename Generator>
inline float randomBipolar (Generator& random) noexcept
{
    return toBipolar (random.nextInt());
}
