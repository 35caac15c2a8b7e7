#include "engine/Wavetables.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float phaseUnit = 0.0061359233f;   // 2 pi / 1024 as a float

    float pointAngle (int i) noexcept { return (float) i * phaseUnit; }

    // Scales a band so its peak over the cycle is exactly 1 and closes it with point 0.
    void normaliseAndClose (float* band)
    {
        float peak = 0.0f;

        for (int i = 0; i < OscillatorWavetables::tableSize; ++i)
            peak = std::max (peak, std::abs (band[i]));

        if (peak > 0.0f)
            for (int i = 0; i < OscillatorWavetables::tableSize; ++i)
                band[i] /= peak;

        band[OscillatorWavetables::tableSize] = band[0];
    }
}

double OscillatorWavetables::bandFrequency (int band) noexcept
{
    return 440.0 * std::pow (2.0, (band - 48) / 12.0);
}

int OscillatorWavetables::harmonicsInBand (int band) noexcept
{
    return std::max (1, (int) (22000.0 / bandFrequency (band)));
}

OscillatorWavetables::OscillatorWavetables()
    : sawDownBands ((size_t) (numBands * bandLength)),
      sawUpBands ((size_t) (numBands * bandLength)),
      triangleBands ((size_t) (numBands * bandLength)),
      sineTable ((size_t) bandLength)
{
    for (int b = 0; b < numBands; ++b)
    {
        const auto harmonics = harmonicsInBand (b);
        auto* saw = sawDownBands.data() + b * bandLength;
        auto* tri = triangleBands.data() + b * bandLength;

        for (int i = 0; i < tableSize; ++i)
        {
            const auto x = pointAngle (i);
            float sawSum = 0.0f, triSum = 0.0f;

            for (int k = 1; k <= harmonics; ++k)
                sawSum += std::sin ((float) k * x) / (float) k;

            // Odd harmonics up to the band's limit too: above it they would fold back
            // as inharmonic tones at high notes.
            for (int h = 1; h <= harmonics; h += 2)
                triSum += std::cos ((float) h * x) / (float) (h * h);

            saw[i] = sawSum;
            tri[i] = triSum;
        }

        normaliseAndClose (saw);
        normaliseAndClose (tri);

        auto* up = sawUpBands.data() + b * bandLength;

        for (int i = 0; i < bandLength; ++i)
            up[i] = -saw[i];
    }

    for (int i = 0; i < tableSize; ++i)
        sineTable[(size_t) i] = std::sin (pointAngle (i));

    normaliseAndClose (sineTable.data());
}

LfoWavetables::LfoWavetables()
    : tables ((size_t) (numTables * bandLength), 0.0f)
{
    auto* sine     = tables.data() + 1 * bandLength;
    auto* triangle = tables.data() + 2 * bandLength;
    auto* falling  = tables.data() + 3 * bandLength;
    auto* rising   = tables.data() + 4 * bandLength;
    auto* square   = tables.data() + 5 * bandLength;

    for (int i = 0; i < tableSize; ++i)
    {
        const auto x = pointAngle (i);
        const auto y = 2.0f * x * 0.15915494f;

        sine[i]     = std::sin (x);
        triangle[i] = 2.0f * (std::max (y - 1.0f, 1.0f - y) - 0.5f);
        falling[i]  = 1.0f - y;
        rising[i]   = y - 1.0f;
        square[i]   = x <= 3.1415927f ? 1.0f : -1.0f;
    }

    // Softened edges, so the square's steps do not click.
    square[511] = 0.5f;  square[512] = 0.0f;  square[513] = -0.5f;
    square[1020] = -0.5f; square[1021] = 0.0f; square[1022] = 0.5f; square[1023] = 1.0f;

    for (int t = 0; t < numTables; ++t)
        tables[(size_t) (t * bandLength + tableSize)] = tables[(size_t) (t * bandLength)];
}

const float* LfoWavetables::table (int wave) const noexcept
{
    if (wave < 0 || wave >= numTables)
        wave = 0;

    return tables.data() + wave * bandLength;
}
