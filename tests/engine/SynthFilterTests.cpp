#include "engine/SynthEnvelope.h"
#include "engine/SynthFilter.h"
#include "EngineTestRig.h"
#include "AudioMeasure.h"

#include <gtest/gtest.h>

#include <complex>

namespace
{
    using EngineTestRig::change;

    // A filter with its own modulation buffers, as a voice gives it.
    struct FilterBench
    {
        explicit FilterBench (int type, float cutoff, float resonance = 0.0f, double rate = 44100.0)
            : filter (0, nullptr, envelope, monoLfo, ownLfo)
        {
            filter.setSampleRate (rate);
            filter.parameterChanged (change (18, (float) type), false);
            filter.parameterChanged (change (20, cutoff), false);

            if (resonance >= 0.0f)
                filter.parameterChanged (change (21, resonance), false);
        }

        float envelope[64] {}, monoLfo[64] {}, ownLfo[64] {};
        SynthFilter filter;
    };

    // Output / input amplitude of a sine through filters in series.
    double measuredGain (std::initializer_list<SynthFilter*> chain, double frequency, double rate = 44100.0)
    {
        const int settle = 16384, length = 32768;
        std::vector<float> out ((size_t) length);
        float block[64], unused[64] {};

        for (int start = 0; start < settle + length; start += 64)
        {
            for (int i = 0; i < 64; ++i)
                block[i] = 0.05f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (start + i) / rate);

            for (auto* f : chain)
                f->process (block, unused, 64);

            if (start >= settle)
                std::copy (block, block + 64, out.begin() + (start - settle));
        }

        return AudioMeasure::toneAmplitude (out.data(), length, frequency, rate) / 0.05;
    }

    // The continuous prototype of one stage: drive x response of the state-variable
    // filter with damping q at frequency ratio r = f / fc.
    double prototypeGain (int type, double r, double q, double drive)
    {
        const std::complex<double> s (0.0, r);
        const auto denominator = s * s + q * s + 1.0;
        const auto h = type == 3 ? s * s / denominator : (type == 4 ? s / denominator : 1.0 / denominator);
        return drive * std::abs (h);
    }

    // The cutoff in Hz of a coefficient g: the filter runs twice per sample.
    double cutoffHz (double g, double rate)
    {
        return 2.0 * rate / juce::MathConstants<double>::pi * std::asin (g / 2.0);
    }
}

TEST (SynthFilter, CoefficientCurveAndLimits)
{
    struct Row { const char* what; int type; float cutoff; double rate; float g; };
    const Row rows[] = {
        { "cutoff 0.5",                       2, 0.5f,  44100.0, 0.0371627f },
        { "cutoff 0.3",                       2, 0.3f,  44100.0, 0.0123450f },
        { "cutoff 0.7 (flat exponent)",       2, 0.7f,  44100.0, 0.1837451f },
        { "cutoff 0.9",                       2, 0.9f,  44100.0, 0.8283397f },
        { "0.96 low-pass 24 dB is capped",    1, 0.96f, 44100.0, 0.8407226f },
        { "0.96 low-pass 12 dB is capped",    2, 0.96f, 44100.0, 0.8407226f },
        { "0.96 high-pass is capped lower",   3, 0.96f, 44100.0, 0.587879f },
        { "0.96 band-pass is capped lower",   4, 0.96f, 44100.0, 0.587879f },
        { "cutoff 0 is the floor",            2, 0.0f,  44100.0, 0.00176871f },
        { "88.2 kHz halves g",                2, 0.5f,  88200.0, 0.0185814f },
        { "96 kHz floor holds",               2, 0.0f,  96000.0, 0.00176871f },
    };

    for (const auto& row : rows)
    {
        FilterBench bench (row.type, row.cutoff, 0.0f, row.rate);
        EXPECT_NEAR (bench.filter.getG(), row.g, row.g * 1e-4f) << row.what;
    }
}

TEST (SynthFilter, ResonanceSetsDampingAndDrive)
{
    FilterBench resonant (2, 0.5f, 0.951f);
    EXPECT_NEAR (resonant.filter.getDamping(), 0.0297f, 1e-4f);
    EXPECT_NEAR (resonant.filter.getDrive(), 0.360f, 1e-3f);

    // The second stage of the 24 dB type never receives a resonance: its own values stay.
    FilterBench secondStage (1, 0.5f, -1.0f);
    EXPECT_FLOAT_EQ (secondStage.filter.getDamping(), 1.4142140f);
    EXPECT_FLOAT_EQ (secondStage.filter.getDrive(), 1.1975900f);
}

TEST (SynthFilter, MeasuredResponseFollowsTheStateVariablePrototype)
{
    // Cutoff 0.5 at 44.1 kHz: g = 0.0372, about 522 Hz.
    const auto fc = cutoffHz (0.0371627, 44100.0);

    for (int type : { 2, 3, 4 })
    {
        for (double r : { 0.125, 0.5, 1.0, 2.0, 4.0, 8.0 })
        {
            FilterBench bench (type, 0.5f);
            const auto measured = AudioMeasure::decibels (measuredGain ({ &bench.filter }, r * fc));
            const auto expected = AudioMeasure::decibels (prototypeGain (type, r, 1.0, std::sqrt (1.1)));
            EXPECT_NEAR (measured, expected, 0.5) << "type " << type << " at " << r << " x cutoff";
        }
    }
}

TEST (SynthFilter, LowPassAttenuatesAnOctaveAboveByItsSlope)
{
    const auto fc = cutoffHz (0.0371627, 44100.0);

    struct Row { const char* what; int type; double octaveAboveDb; double slopeDb; };
    const Row rows[] = {
        { "12 dB low-pass", 2, -11.1, -12.0 },
        { "24 dB low-pass", 1, -23.4, -24.0 },
    };

    for (const auto& row : rows)
    {
        auto gain = [&] (double frequency)
        {
            FilterBench first (row.type, 0.5f), second (1, 0.5f, -1.0f);

            if (row.type == 1)
                return measuredGain ({ &first.filter, &second.filter }, frequency);

            return measuredGain ({ &first.filter }, frequency);
        };

        const auto passband = gain (fc / 16.0);
        const auto octaveAbove = AudioMeasure::decibels (gain (2.0 * fc) / passband);
        const auto slope = AudioMeasure::decibels (gain (8.0 * fc) / gain (4.0 * fc));

        std::cout << "[ filter ] " << row.what << ": " << octaveAbove << " dB an octave above cutoff, "
                  << slope << " dB per octave further up" << std::endl;

        EXPECT_NEAR (octaveAbove, row.octaveAboveDb, 1.0) << row.what;
        EXPECT_NEAR (slope, row.slopeDb, 1.0) << row.what;
    }
}

TEST (SynthFilter, EnvelopeDepthIsCappedAndItsTermHeldAfterTheEnvelopeEnds)
{
    FilterBench bench (2, 0.8f);
    bench.filter.parameterChanged (change (26, 0.5f), false);
    EXPECT_FLOAT_EQ (bench.filter.getEnvelopeDepth(), 0.16f);

    FilterBench moving (2, 0.2f);
    moving.filter.parameterChanged (change (26, 0.5f), false);
    moving.filter.setEnvelopeModulation (true);
    std::fill (std::begin (moving.envelope), std::end (moving.envelope), 1.0f);

    float block[64] {}, unused[64] {};
    moving.filter.process (block, unused, 64);
    EXPECT_NEAR (moving.filter.getG(), 0.1837451f, 1e-5f) << "cutoff 0.2 + envelope 0.5";

    // The envelope reaches its end: the filter keeps the last value's term.
    std::fill (std::begin (moving.envelope), std::end (moving.envelope), 0.6f);
    moving.filter.markEnvelopeEnded();
    moving.filter.process (block, unused, 64);
    std::fill (std::begin (moving.envelope), std::end (moving.envelope), 0.0f);
    moving.filter.process (block, unused, 64);

    EXPECT_FALSE (moving.filter.needsPerSampleUpdate());
    EXPECT_NEAR (moving.filter.getEnvelopeTerm(), 0.3f, 1e-6f);
    EXPECT_NEAR (moving.filter.getG(), std::pow (0.5f, 4.75f), 1e-5f);
}

TEST (SynthFilter, CutoffRampEndsExactlyOnTheTargetAfterOneThousandSamples)
{
    FilterBench bench (2, 0.2f);
    auto record = change (20, 0.5f);
    record.current = 0.2f;
    bench.filter.parameterChanged (record, true);
    EXPECT_TRUE (bench.filter.needsPerSampleUpdate());

    float block[1000] {}, unused[1000] {};
    bench.filter.process (block, unused, 500);
    EXPECT_NEAR (bench.filter.getCutoff(), 0.35f, 1e-4f);

    bench.filter.process (block, unused, 500);
    EXPECT_EQ (bench.filter.getCutoff(), 0.5f);
    EXPECT_NEAR (bench.filter.getG(), 0.0371627f, 1e-6f);

    bench.filter.process (block, unused, 1);
    EXPECT_FALSE (bench.filter.needsPerSampleUpdate()) << "nothing moves the cutoff any more";
}

TEST (SynthFilter, LfoAndKeyTrackingMoveTheCoefficient)
{
    FilterBench lfo (2, 0.2f);
    lfo.filter.setLfoOnCutoff (false, true);
    std::fill (std::begin (lfo.ownLfo), std::end (lfo.ownLfo), 1.0f);
    float block[64] {}, unused[64] {};
    lfo.filter.process (block, unused, 64);
    EXPECT_NEAR (lfo.filter.getG(), 0.1837451f, 1e-5f) << "an LFO at +1 adds half the cutoff range";

    FilterBench key (2, 0.5f);
    key.filter.parameterChanged (change (19, 1.0f), false);
    key.filter.setKeyFactor (2.0f, 0.1f);
    EXPECT_NEAR (key.filter.getG(), 2.0f * 0.0371627f, 1e-5f);
}

TEST (SynthFilter, StaysFiniteAtFullResonanceWithLoudInput)
{
    for (int type : { 1, 2, 3, 4 })
    {
        for (float cutoff : { 0.0f, 0.5f, 0.8f, 0.96f })
        {
            FilterBench bench (type, cutoff, 0.951f);
            std::vector<float> out (44096);
            float unused[64] {};

            for (int start = 0; start < (int) out.size(); start += 64)
            {
                for (int i = 0; i < 64; ++i)
                    out[(size_t) (start + i)] = ((start + i) % 100 < 50 ? 4.0f : -4.0f);   // a loud square

                bench.filter.process (out.data() + start, unused, 64);
            }

            EXPECT_TRUE (AudioMeasure::allFinite (out)) << type << " / " << cutoff;
            EXPECT_LT (AudioMeasure::peak (out), 100.0f) << type << " / " << cutoff;
        }
    }
}

namespace
{
    // A resonant 24 dB low-pass swept by its envelope from closed to fully open in 5 ms and
    // shut again in 5 ms, over a bright tone, in the voice's 64-sample chunks at 48 kHz.
    std::vector<float> fastResonantSweep (SynthFilter::Coefficients how, double rate)
    {
        float envelope[64] {}, monoLfo[64] {}, ownLfo[64] {};
        SynthFilter first (0, nullptr, envelope, monoLfo, ownLfo), second (0, nullptr, envelope, monoLfo, ownLfo);
        SynthEnvelope filterEnvelope (SynthEnvelope::filter, 0, nullptr);
        filterEnvelope.setSampleRate (rate);

        for (auto [index, value] : { std::pair { (int) ParamIndex::aFilEnv, 5.0f }, { ParamIndex::dFilEnv, 0.0f }, { ParamIndex::sFilEnv, 1.0f }, { ParamIndex::rFilEnv, 5.0f } })
            filterEnvelope.parameterChanged (change (index, value), false);

        for (auto* f : { &first, &second })
        {
            f->setSampleRate (rate);
            f->setCoefficients (how);
            f->parameterChanged (change (ParamIndex::filterType, FilterType::lowPass24), false);
            f->parameterChanged (change (ParamIndex::cutoff, 0.0f), false);
            f->parameterChanged (change (ParamIndex::fEnvAmt, 1.0f), false);
            f->setEnvelopeModulation (true);
        }

        first.parameterChanged (change (ParamIndex::res, 0.951f), false);
        filterEnvelope.noteOn (1.0f);

        const auto length = 64 * (int) (0.25 * rate / 64), release = 64 * (int) (0.1 * rate / 64);
        std::vector<float> out ((size_t) length), unused (64);

        for (int start = 0; start < length; start += 64)
        {
            if (start == release)
                filterEnvelope.noteOff();

            auto* block = out.data() + start;

            for (int i = 0; i < 64; ++i)
            {
                const auto t = (start + i) / rate;

                for (int h = 1; h <= 30; ++h)
                    block[i] += (float) (0.3 / h * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * h * t));
            }

            if (! filterEnvelope.render (envelope, 64))
            {
                first.markEnvelopeEnded();
                second.markEnvelopeEnded();
            }

            const SynthFilter::Chain chain { &first, &second, block, unused.data() };
            SynthFilter::processChains (&chain, 1, 64);
        }

        return out;
    }
}

TEST (SynthFilter, TableCoefficientsSweepLikeThePowerFunctionOnEverySample)
{
    constexpr double rate = 48000.0;
    const auto reference = fastResonantSweep (SynthFilter::Coefficients::exactPower, rate);
    const auto fromTable = fastResonantSweep (SynthFilter::Coefficients::fromTable, rate);

    std::vector<float> difference (reference.size());

    for (size_t i = 0; i < reference.size(); ++i)
        difference[i] = fromTable[i] - reference[i];

    const auto signalRms = AudioMeasure::rms (reference);
    const auto differenceDb = AudioMeasure::decibels (AudioMeasure::rms (difference) / signalRms);
    std::cout << "[ filter ] table against power function over a 5 ms resonant sweep: " << differenceDb << " dB" << std::endl;

    ASSERT_GT (signalRms, 0.01) << "the sweep is heard";
    EXPECT_LT (differenceDb, -60.0);

    // No tone at the chunk rate or its multiples, where a coefficient updated per chunk
    // (or per part of one) would step.
    const auto total = AudioMeasure::spectrum (reference, rate);
    const auto error = AudioMeasure::spectrum (difference, rate);
    double signalPower = 0.0;

    for (auto p : total.power)
        signalPower += p;

    for (auto updateRate : { rate / 64.0, rate / 32.0, rate / 16.0, rate / 8.0 })
    {
        for (int harmonic = 1; harmonic <= 3 && updateRate * harmonic < rate / 2.0; ++harmonic)
        {
            const auto tone = error.powerNear (updateRate * harmonic, 2);
            EXPECT_LT (AudioMeasure::decibels (std::sqrt (tone / signalPower)), -80.0)
                << "at " << updateRate * harmonic << " Hz";
        }
    }
}

namespace
{
    // One stage as the filter is written plainly, in double: per pass
    //     bp = bp - bp^3 g;  lp = lp + g bp;  hp = -damping bp + (input - lp);  bp = g hp + bp
    struct PlainStage
    {
        double lp = 0.0, hp = 0.0, bp = 0.0;

        double run (double input, const SynthFilter& f)
        {
            const double g = f.getG(), damping = f.getDamping();

            for (int pass = 0; pass < 2; ++pass)
            {
                bp = bp - bp * bp * bp * g;
                lp = lp + g * bp;
                hp = -damping * bp + (input - lp);
                bp = g * hp + bp;
            }

            return f.getType() == FilterType::highPass ? hp : (f.getType() == FilterType::bandPass ? bp : lp);
        }
    };
}

TEST (SynthFilter, RegroupedSumsStayWithinRoundingOfThePlainFilter)
{
    // The lanes regroup the filter's sums for a shorter recursion: the difference from the
    // plain form must be float rounding, far below anything heard, resonant or not.
    struct Row { int type; float cutoff, resonance; };
    const Row rows[] = {
        { FilterType::lowPass24, 0.3f, 0.0f }, { FilterType::lowPass24, 0.6f, 0.951f }, { FilterType::lowPass24, 0.9f, 0.5f },
        { FilterType::lowPass12, 0.5f, 0.951f }, { FilterType::highPass, 0.4f, 0.951f }, { FilterType::bandPass, 0.7f, 0.951f },
    };

    for (const auto& row : rows)
    {
        FilterBench first (row.type, row.cutoff, row.resonance, 48000.0), second (row.type, row.cutoff, -1.0f, 48000.0);
        const auto twoStages = row.type == FilterType::lowPass24;
        PlainStage plainFirst, plainSecond;

        std::vector<float> out (48000);
        std::vector<double> expected (out.size());
        float unused[64] {};

        for (int start = 0; start < (int) out.size(); start += 64)
        {
            for (int i = start; i < start + 64; ++i)
            {
                // A bright tone with a loud burst in the middle.
                double x = 0.0;

                for (int h = 1; h <= 30; ++h)
                    x += 0.3 / h * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * h * i / 48000.0);

                out[(size_t) i] = (float) (i >= 20000 && i < 22000 ? 4.0 * x : x);

                auto y = plainFirst.run ((double) first.filter.getDrive() * out[(size_t) i] * 0.1, first.filter) * 10.0;

                if (twoStages)
                    y = plainSecond.run ((double) second.filter.getDrive() * y * 0.1, second.filter) * 10.0;

                expected[(size_t) i] = y;
            }

            const SynthFilter::Chain chain { &first.filter, twoStages ? &second.filter : nullptr, out.data() + start, unused };
            SynthFilter::processChains (&chain, 1, 64);
        }

        double signal = 0.0, error = 0.0;

        for (size_t i = 0; i < out.size(); ++i)
        {
            signal += expected[i] * expected[i];
            error += (out[i] - expected[i]) * (out[i] - expected[i]);
        }

        const auto errorDb = 10.0 * std::log10 (error / signal);
        std::cout << "[ filter ] type " << row.type << ", cutoff " << row.cutoff << ", resonance " << row.resonance
                  << ": " << errorDb << " dB from the plain form" << std::endl;

        ASSERT_GT (signal / (double) out.size(), 1e-4) << "the tone passes";
        EXPECT_LT (errorDb, -90.0) << "type " << row.type << ", cutoff " << row.cutoff << ", resonance " << row.resonance;
    }
}
