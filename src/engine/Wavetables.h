#pragma once

#include <vector>

/** The oscillators' band-limited tables, built once (off the audio thread) by whoever
    owns them and then only read. Saw-down, saw-up and triangle hold one band per piano
    key (band b is MIDI note b + 21, harmonics up to 22 kHz at its fundamental), each of
    `bandLength` floats whose last point repeats the first, so a point and its successor
    are always inside the band. Each band peaks at exactly 1. */
class OscillatorWavetables
{
public:
    static constexpr int tableSize = 1024;
    static constexpr int bandLength = tableSize + 1;
    static constexpr int numBands = 88;

    /** Builds every table (about a million floats; takes a moment). */
    OscillatorWavetables();

    const float* sawDown() const noexcept   { return sawDownBands.data(); }
    const float* sawUp() const noexcept     { return sawUpBands.data(); }
    const float* triangle() const noexcept  { return triangleBands.data(); }
    const float* sine() const noexcept      { return sineTable.data(); }

    /** The fundamental of band b in Hz and the number of harmonics the band holds. */
    static double bandFrequency (int band) noexcept;
    static int harmonicsInBand (int band) noexcept;

private:
    std::vector<float> sawDownBands, sawUpBands, triangleBands, sineTable;
};

/** The LFO's six tables of `bandLength` floats: 0 silence, 1 sine, 2 triangle, 3 falling
    saw, 4 rising saw, 5 square. Built once by their owner, then only read. */
class LfoWavetables
{
public:
    static constexpr int numTables = 6;
    static constexpr int tableSize = OscillatorWavetables::tableSize;
    static constexpr int bandLength = OscillatorWavetables::bandLength;

    LfoWavetables();

    /** Table `wave`; any id outside 0 to 5 reads the silent table 0. */
    const float* table (int wave) const noexcept;

private:
    std::vector<float> tables;
};
