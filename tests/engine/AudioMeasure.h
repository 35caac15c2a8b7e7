#pragma once

// Measuring rendered audio in tests: pitch, level and spectrum.

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace AudioMeasure
{
    inline double decibels (double gain)
    {
        return gain > 0.0 ? 20.0 * std::log10 (gain) : -400.0;
    }

    inline float peak (const float* x, int n)
    {
        float p = 0.0f;

        for (int i = 0; i < n; ++i)
            p = std::max (p, std::abs (x[i]));

        return p;
    }

    inline float peak (const std::vector<float>& x)    { return peak (x.data(), (int) x.size()); }

    inline double rms (const float* x, int n)
    {
        double sum = 0.0;

        for (int i = 0; i < n; ++i)
            sum += (double) x[i] * x[i];

        return n > 0 ? std::sqrt (sum / n) : 0.0;
    }

    inline double rms (const std::vector<float>& x)    { return rms (x.data(), (int) x.size()); }

    inline bool allFinite (const std::vector<float>& x)
    {
        return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
    }

    /** The fundamental from rising zero crossings (times interpolated between samples),
        after removing the mean. 0 when fewer than two crossings are found. */
    inline double zeroCrossingFrequency (const float* x, int n, double sampleRate)
    {
        double mean = 0.0;

        for (int i = 0; i < n; ++i)
            mean += x[i];

        mean /= std::max (1, n);

        double first = -1.0, last = -1.0;
        int crossings = 0;

        for (int i = 1; i < n; ++i)
        {
            const auto a = x[i - 1] - mean, b = x[i] - mean;

            if (a < 0.0 && b >= 0.0)
            {
                const auto t = (i - 1) + a / (a - b);

                if (crossings == 0)
                    first = t;

                last = t;
                ++crossings;
            }
        }

        return crossings >= 2 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
    }

    inline double zeroCrossingFrequency (const std::vector<float>& x, double sampleRate)
    {
        return zeroCrossingFrequency (x.data(), (int) x.size(), sampleRate);
    }

    /** The amplitude of the sinusoid at `frequency` in x (a projection on sine and cosine
        over a whole number of its cycles, so other harmonics of it cancel). */
    inline double toneAmplitude (const float* x, int n, double frequency, double sampleRate)
    {
        const auto samplesPerCycle = sampleRate / frequency;
        const auto length = (int) (std::floor (n / samplesPerCycle) * samplesPerCycle);
        double s = 0.0, c = 0.0;

        for (int i = 0; i < length; ++i)
        {
            const auto w = 2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate;
            s += x[i] * std::sin (w);
            c += x[i] * std::cos (w);
        }

        return length > 0 ? 2.0 * std::sqrt (s * s + c * c) / length : 0.0;
    }

    /** A power spectrum of the first 2^order samples, Blackman-Harris windowed
        (side lobes below -92 dB). */
    struct Spectrum
    {
        std::vector<double> power;   // per bin, 0 to size / 2
        double binWidth = 0.0;

        int binOf (double frequency) const    { return (int) std::lround (frequency / binWidth); }

        /** Power in the bins within `halfWidth` of a frequency. */
        double powerNear (double frequency, int halfWidth) const
        {
            const auto centre = binOf (frequency);
            double sum = 0.0;

            for (int b = std::max (0, centre - halfWidth); b <= std::min ((int) power.size() - 1, centre + halfWidth); ++b)
                sum += power[(size_t) b];

            return sum;
        }

        /** The frequency of the strongest bin between two frequencies, refined by a parabola. */
        double peakFrequency (double low, double high) const
        {
            const auto from = std::max (1, binOf (low)), to = std::min ((int) power.size() - 2, binOf (high));
            auto best = from;

            for (int b = from; b <= to; ++b)
                if (power[(size_t) b] > power[(size_t) best])
                    best = b;

            const auto a = std::log (power[(size_t) best - 1] + 1e-300);
            const auto m = std::log (power[(size_t) best] + 1e-300);
            const auto c = std::log (power[(size_t) best + 1] + 1e-300);
            const auto denominator = a - 2.0 * m + c;
            const auto offset = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
            return (best + offset) * binWidth;
        }
    };

    /** A tone found in a spectrum: its level in dB relative to a reference and where it lies. */
    struct Tone
    {
        double decibels = -400.0;
        double frequency = 0.0;
    };

    /** The strongest tone between 0 and `upTo` Hz that is no harmonic of f0 (nor DC), in dB
        relative to the fundamental. Each tone's power is the sum over its window's main lobe
        (4 bins either side for the Blackman-Harris window), so a tone between bins reads
        the same as one on a bin; bins within a main lobe of a harmonic are not searched. */
    inline Tone strongestNonHarmonicTone (const Spectrum& s, double f0, double upTo)
    {
        constexpr int lobe = 4;
        const auto last = std::min ((int) s.power.size() - 1, s.binOf (upTo));
        std::vector<bool> harmonic ((size_t) last + 1, false);

        for (int k = 0; k * f0 <= upTo + (lobe + 1) * s.binWidth; ++k)
        {
            const auto centre = k * f0 / s.binWidth;

            for (auto b = (int) std::floor (centre) - lobe - 1; b <= (int) std::ceil (centre) + lobe + 1; ++b)
                if (b >= 0 && b <= last)
                    harmonic[(size_t) b] = true;
        }

        auto lobePower = [&] (int centre)
        {
            double sum = 0.0;

            for (int b = std::max (0, centre - lobe); b <= std::min (last, centre + lobe); ++b)
                if (! harmonic[(size_t) b])
                    sum += s.power[(size_t) b];

            return sum;
        };

        const auto fundamental = s.powerNear (f0, lobe);
        Tone strongest;

        for (int b = 1; b <= last; ++b)
        {
            if (harmonic[(size_t) b])
                continue;

            const auto p = lobePower (b);
            const auto db = 10.0 * std::log10 (std::max (p, 1e-300) / fundamental);

            if (db > strongest.decibels)
                strongest = { db, b * s.binWidth };
        }

        return strongest;
    }

    inline Spectrum spectrum (const float* x, int n, double sampleRate)
    {
        int order = 1;

        while ((1 << (order + 1)) <= n)
            ++order;

        const auto size = 1 << order;
        std::vector<float> data ((size_t) size * 2, 0.0f);

        for (int i = 0; i < size; ++i)
        {
            const auto t = 2.0 * juce::MathConstants<double>::pi * i / (size - 1);
            const auto window = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2.0 * t) - 0.01168 * std::cos (3.0 * t);
            data[(size_t) i] = (float) (x[i] * window);
        }

        juce::dsp::FFT fft (order);
        fft.performFrequencyOnlyForwardTransform (data.data());

        Spectrum result;
        result.binWidth = sampleRate / size;
        result.power.resize ((size_t) size / 2 + 1);

        for (size_t b = 0; b < result.power.size(); ++b)
            result.power[b] = (double) data[b] * data[b];

        return result;
    }

    inline Spectrum spectrum (const std::vector<float>& x, double sampleRate)
    {
        return spectrum (x.data(), (int) x.size(), sampleRate);
    }

    /** Where a frequency lands after sampling at `sampleRate` (folded into 0 to Nyquist). */
    inline double folded (double frequency, double sampleRate)
    {
        auto f = std::fmod (frequency, sampleRate);
        return f > sampleRate / 2.0 ? sampleRate - f : f;
    }
}
