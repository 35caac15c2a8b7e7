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

    /** The next `count` values of nextInt, in order. Four draws apart the generator is
        another of its kind (its fourth power), so four neighbouring draws are worked out
        side by side, each one step of that a time: the same values, without waiting on
        one multiplication after another. */
    void next (int* values, int count) noexcept
    {
        auto x = (juce::uint64) seed;
        int i = 0;

        if (count >= 4)
        {
            juce::uint64 lanes[4];
            lanes[0] = step (x);

            for (int k = 1; k < 4; ++k)
                lanes[k] = step (lanes[k - 1]);

            for (; i + 3 < count; i += 4)
            {
                for (int k = 0; k < 4; ++k)
                    values[i + k] = (int) (lanes[k] >> 16);

                x = lanes[3];

                for (auto& lane : lanes)
                    lane = fourSteps (lane);
            }
        }

        for (; i < count; ++i)
        {
            x = step (x);
            values[i] = (int) (x >> 16);
        }

        seed = (juce::int64) x;
    }

private:
    static constexpr juce::uint64 multiplier = 0x5deece66dULL, mask = 0xffffffffffffULL;
    static juce::uint64 step (juce::uint64 x) noexcept       { return (x * multiplier + 11) & mask; }

    // Four steps as one: x -> x m^4 + 11 (m^3 + m^2 + m + 1), all modulo 2^48.
    static constexpr juce::uint64 square = (multiplier * multiplier) & mask;
    static constexpr juce::uint64 cube = (square * multiplier) & mask;
    static constexpr juce::uint64 power4 = (square * square) & mask;
    static constexpr juce::uint64 increment4 = (11 * (1 + multiplier + square + cube)) & mask;

    static juce::uint64 fourSteps (juce::uint64 x) noexcept  { return (x * power4 + increment4) & mask; }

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
