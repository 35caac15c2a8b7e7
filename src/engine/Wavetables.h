#pragma once

#include <vector>

/** The oscillators' band-limited tables, built once (off the audio thread) by whoever
    owns them and then only read. Saw-down, saw-up and triangle hold one band per key
    (band b is MIDI note b + 21, harmonics up to 22 kHz at its fundamental), each of
    `bandLength` floats whose last point repeats the first, so a point and its successor
    are always inside the band. Each band peaks at exactly 1.

    The bands go on past the piano's top key (C8, band 87) until two neighbours hold the
    fundamental alone, so a pitch above C8 (octave keys, oscillator 2's coarse tuning,
    bend and LFO) never reads harmonics that would fold back below the Nyquist frequency. */
class OscillatorWavetables
{
public:
    static constexpr int tableSize = 1024;
    static constexpr int bandLength = tableSize + 1;
    static constexpr int numBands = 106;

    /** Builds every table (about a million floats; takes a moment). */
    OscillatorWavetables();

    const float* sawDown() const noexcept   { return sawDownBands.data(); }
    const float* sawUp() const noexcept     { return sawUpBands.data(); }
    const float* triangle() const noexcept  { return triangleBands.data(); }
    const float* sine() const noexcept      { return sineTable.data(); }

    /** The fundamental of band b in Hz and the number of harmonics the band holds (at least
        the fundamental). */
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
