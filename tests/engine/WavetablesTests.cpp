#include "engine/Wavetables.h"
#include "EngineTestRig.h"
#include "AudioMeasure.h"

#include <gtest/gtest.h>

namespace
{
    const auto& tables = EngineTestRig::oscillatorTables;

    struct BandedTable { const char* name; const float* (OscillatorWavetables::*get)() const noexcept; };

    const BandedTable bandedTables[] = {
        { "saw-down", &OscillatorWavetables::sawDown },
        { "saw-up",   &OscillatorWavetables::sawUp },
        { "triangle", &OscillatorWavetables::triangle },
    };

    // The magnitude of harmonic k in one 1024-point cycle (a DFT bin).
    double harmonicMagnitude (const float* cycle, int k)
    {
        double s = 0.0, c = 0.0;

        for (int i = 0; i < OscillatorWavetables::tableSize; ++i)
        {
            const auto w = 2.0 * juce::MathConstants<double>::pi * k * i / OscillatorWavetables::tableSize;
            s += cycle[i] * std::sin (w);
            c += cycle[i] * std::cos (w);
        }

        return std::sqrt (s * s + c * c) * 2.0 / OscillatorWavetables::tableSize;
    }
}

TEST (Wavetables, EveryBandPeaksAtExactlyOneAndClosesOnItsFirstPoint)
{
    for (const auto& table : bandedTables)
    {
        const auto* data = (tables().*table.get)();

        for (int b = 0; b < OscillatorWavetables::numBands; ++b)
        {
            const auto* band = data + b * OscillatorWavetables::bandLength;
            EXPECT_EQ (AudioMeasure::peak (band, OscillatorWavetables::tableSize), 1.0f) << table.name << " band " << b;
            EXPECT_EQ (band[OscillatorWavetables::tableSize], band[0]) << table.name << " band " << b;
        }
    }

    const auto* sine = tables().sine();
    EXPECT_EQ (AudioMeasure::peak (sine, OscillatorWavetables::tableSize), 1.0f);
    EXPECT_EQ (sine[1024], sine[0]);
    EXPECT_NEAR (sine[256], 1.0f, 1e-7f);
    EXPECT_NEAR (sine[768], -1.0f, 1e-7f);
}

TEST (Wavetables, BandsHoldTheirHarmonicsAndNothingAbove)
{
    struct Row { int band; int harmonics; };
    // Past C8 (band 87) the bands go on down to the fundamental alone.
    const Row rows[] = { { 12, 400 }, { 48, 50 }, { 75, 10 }, { 87, 5 }, { 91, 4 }, { 94, 3 }, { 99, 2 }, { 104, 1 }, { 105, 1 } };

    // The lowest bands hold more harmonics than 1024 points can show apart; only count them.
    EXPECT_EQ (OscillatorWavetables::harmonicsInBand (0), 800);

    for (const auto& row : rows)
    {
        ASSERT_EQ (OscillatorWavetables::harmonicsInBand (row.band), row.harmonics);

        const auto* saw = tables().sawDown() + row.band * OscillatorWavetables::bandLength;
        const auto fundamental = harmonicMagnitude (saw, 1);

        // The last harmonic is there at 1/N of the fundamental; the next one is absent.
        EXPECT_NEAR (harmonicMagnitude (saw, row.harmonics) / fundamental, 1.0 / row.harmonics, 0.01 / row.harmonics) << "band " << row.band;

        if (row.harmonics + 1 < 512)
        {
            EXPECT_LT (harmonicMagnitude (saw, row.harmonics + 1) / fundamental, 1e-5) << "band " << row.band;
        }

        const auto* tri = tables().triangle() + row.band * OscillatorWavetables::bandLength;
        const auto lastOdd = row.harmonics % 2 == 1 ? row.harmonics : row.harmonics - 1;
        EXPECT_LT (harmonicMagnitude (tri, 2) / harmonicMagnitude (tri, 1), 1e-5) << "triangle has odd harmonics only";

        if (lastOdd >= 3)
        {
            EXPECT_NEAR (harmonicMagnitude (tri, 3) / harmonicMagnitude (tri, 1), 1.0 / 9.0, 1e-3);
        }

        EXPECT_NEAR (harmonicMagnitude (tri, lastOdd) / harmonicMagnitude (tri, 1), 1.0 / (lastOdd * lastOdd), 1e-3 / (lastOdd * lastOdd));
        EXPECT_LT (harmonicMagnitude (tri, lastOdd + 2) / harmonicMagnitude (tri, 1), 1e-6) << "band " << row.band;
    }
}

TEST (Wavetables, BandsGoOnPastTheTopKeyUntilOnlyTheFundamentalFits)
{
    const auto last = OscillatorWavetables::numBands - 1;

    // The top two bands (the pair any higher pitch reads) hold the fundamental alone;
    // one band fewer would not do.
    EXPECT_EQ (OscillatorWavetables::harmonicsInBand (last), 1);
    EXPECT_EQ (OscillatorWavetables::harmonicsInBand (last - 1), 1);
    EXPECT_GT (OscillatorWavetables::harmonicsInBand (last - 2), 1);

    // Every band's harmonics lie below 22 kHz at its own fundamental.
    for (int b = 0; b <= last; ++b)
        EXPECT_LE (OscillatorWavetables::harmonicsInBand (b) * OscillatorWavetables::bandFrequency (b), 22000.0) << "band " << b;

    // With one harmonic, saw and triangle are the sine (the triangle a quarter cycle ahead).
    for (int i = 0; i < OscillatorWavetables::tableSize; i += 31)
    {
        EXPECT_NEAR (tables().sawDown()[last * OscillatorWavetables::bandLength + i], tables().sine()[i], 1e-6f) << i;
        EXPECT_NEAR (tables().triangle()[last * OscillatorWavetables::bandLength + i], tables().sine()[(i + 256) % 1024], 1e-6f) << i;
    }
}

TEST (Wavetables, SawUpIsTheMirrorOfSawDown)
{
    for (int i = 0; i < OscillatorWavetables::numBands * OscillatorWavetables::bandLength; i += 97)
        ASSERT_EQ (tables().sawUp()[i], -tables().sawDown()[i]);
}

TEST (Wavetables, LfoTablesHaveTheirShapesAndSoftenedSquareEdges)
{
    const auto& lfo = EngineTestRig::lfoTables();

    struct Row { int wave; int point; float value; };
    const Row rows[] = {
        { 0, 0, 0.0f }, { 0, 700, 0.0f },
        { 1, 0, 0.0f }, { 1, 256, 1.0f }, { 1, 768, -1.0f },
        { 2, 0, 1.0f }, { 2, 256, 0.0f }, { 2, 512, -1.0f }, { 2, 768, 0.0f },
        { 3, 0, 1.0f }, { 3, 512, 0.0f }, { 3, 1023, -0.998047f },
        { 4, 0, -1.0f }, { 4, 512, 0.0f },
        { 5, 0, 1.0f }, { 5, 510, 1.0f }, { 5, 511, 0.5f }, { 5, 512, 0.0f }, { 5, 513, -0.5f }, { 5, 514, -1.0f },
        { 5, 1019, -1.0f }, { 5, 1020, -0.5f }, { 5, 1021, 0.0f }, { 5, 1022, 0.5f }, { 5, 1023, 1.0f },
    };

    for (const auto& row : rows)
        EXPECT_NEAR (lfo.table (row.wave)[row.point], row.value, 1e-5f) << "wave " << row.wave << " point " << row.point;

    for (int wave = 0; wave < LfoWavetables::numTables; ++wave)
        EXPECT_EQ (lfo.table (wave)[1024], lfo.table (wave)[0]) << wave;

    // A wave id from a damaged patch reads the silent table, never past the block.
    for (int wave : { -1, 6, 7, 1000, std::numeric_limits<int>::min() })
        EXPECT_EQ (lfo.table (wave), lfo.table (0)) << wave;
}
