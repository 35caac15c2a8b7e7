#include "engine/SynthOscillator.h"
#include "EngineTestRig.h"
#include "AudioMeasure.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
    // Oscillators 1, 2 and the sub of one unison slot, outside a voice: the test plays
    // the voice's part (order of rendering, modulation buffers).
    struct Slot
    {
        explicit Slot (double rate = 44100.0, int slot = 0)
            : sampleRate (rate),
              osc1 (EngineTestRig::oscillatorTables(), SynthOscillator::oscillator1, slot, envelope, monoLfo, ownLfo),
              osc2 (EngineTestRig::oscillatorTables(), SynthOscillator::oscillator2, slot, envelope, monoLfo, ownLfo),
              sub (EngineTestRig::oscillatorTables(), SynthOscillator::sub, slot, envelope, monoLfo, ownLfo)
        {
            osc1.setPartner (&osc2);
            osc2.setPartner (&osc1);

            for (auto* o : { &osc1, &osc2, &sub })
            {
                o->setSampleRate (rate);
                o->setPhase (0.0f);
            }
        }

        static void set (SynthOscillator& o, int index, float value)
        {
            o.parameterChanged (ParamChange::withValue (index, value), false);
        }

        /** One oscillator's output alone. */
        std::vector<float> render (SynthOscillator& o, int n)
        {
            std::vector<float> out ((size_t) n);

            for (int i = 0; i < n; ++i)
            {
                float slotBuffer[SynthVoice::maxChunk] {};
                o.renderSample (slotBuffer, i % SynthVoice::maxChunk);
                out[(size_t) i] = slotBuffer[i % SynthVoice::maxChunk];
            }

            return out;
        }

        /** Oscillator 1 then 2 per sample, as the voice renders them; returns 2's output. */
        std::vector<float> renderPair (int n, std::vector<float>* osc1Phases = nullptr, std::vector<float>* osc2Phases = nullptr)
        {
            std::vector<float> out ((size_t) n);

            for (int i = 0; i < n; ++i)
            {
                float first[SynthVoice::maxChunk] {}, second[SynthVoice::maxChunk] {};
                osc1.renderSample (first, i % SynthVoice::maxChunk);
                osc2.renderSample (second, i % SynthVoice::maxChunk);
                out[(size_t) i] = second[i % SynthVoice::maxChunk];

                if (osc1Phases != nullptr) osc1Phases->push_back (osc1.getPhase());
                if (osc2Phases != nullptr) osc2Phases->push_back (osc2.getPhase());
            }

            return out;
        }

        const double sampleRate;
        float envelope[SynthVoice::maxChunk] {}, monoLfo[SynthVoice::maxChunk] {}, ownLfo[SynthVoice::maxChunk] {};
        SynthOscillator osc1, osc2, sub;
    };
}

TEST (SynthOscillator, A4HasTheStepAndMeasuresFourHundredForty)
{
    Slot slot;
    slot.osc1.jumpToKey (48);

    EXPECT_EQ (slot.osc1.getBand(), 48);
    EXPECT_FALSE (slot.osc1.hasCrossfade());
    EXPECT_NEAR (slot.osc1.getStep(), 10.2168f, 1e-4f);

    const auto out = slot.render (slot.osc1, 44100);
    EXPECT_NEAR (AudioMeasure::zeroCrossingFrequency (out, 44100.0), 440.0, 0.5);
    EXPECT_NEAR (AudioMeasure::spectrum (out, 44100.0).peakFrequency (100.0, 1000.0), 440.0, 0.5);
}

TEST (SynthOscillator, PitchPicksBandCrossfadeAndSilence)
{
    struct Row { const char* what; int key; float fine; int role; int band; float crossfade; float step; bool sounds; };

    const Row rows[] = {
        { "A4",                          48, 0.0f,  0, 48, 0.0f, 10.2168f, true },
        { "a quarter tone above A4",     48, 0.5f,  0, 48, 0.5f, 10.5162f, true },
        { "MIDI 120 still sounds",       99, 0.0f,  0, 99, 0.0f, 194.40f,  true },
        { "MIDI 122 is silenced",       101, 0.0f,  0, 101, 0.0f, 0.0f,    false },
        { "above C8 the bands go on",    87, 0.5f,  0, 87, 0.5f, 100.05f,  true },
        { "the sub is an octave down",   48, 0.0f,  2, 36, 0.0f, 5.1084f,  true },
    };

    for (const auto& row : rows)
    {
        Slot slot;
        auto& o = row.role == 2 ? slot.sub : slot.osc1;

        if (row.role == 2)
            Slot::set (o, 13, 1.0f);

        Slot::set (o, 7, row.fine);
        o.jumpToKey (row.key);

        EXPECT_EQ (o.getBand(), row.band) << row.what;
        EXPECT_NEAR (o.getCrossfade(), row.crossfade, 1e-4f) << row.what;
        EXPECT_NEAR (o.getStep(), row.step, 0.01f) << row.what;

        const auto out = slot.render (o, 8192);

        if (row.sounds)
            EXPECT_NEAR (AudioMeasure::zeroCrossingFrequency (out, 44100.0), o.getFrequency(), o.getFrequency() * 0.002) << row.what;
        else
            EXPECT_EQ (AudioMeasure::peak (out), 0.0f) << row.what;
    }
}

TEST (SynthOscillator, PitchHoldsAtEverySampleRate)
{
    for (auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int key : { 12, 48, 70 })
        {
            Slot slot (rate);
            slot.osc1.jumpToKey (key);
            const auto expected = 440.0 * std::pow (2.0, (key - 48) / 12.0);
            const auto out = slot.render (slot.osc1, (int) rate);
            EXPECT_NEAR (AudioMeasure::zeroCrossingFrequency (out, rate), expected, expected * 1e-4) << rate << " Hz, key " << key;
        }
    }
}

TEST (SynthOscillator, HighNotesKeepAliasingFarBelowTheFundamental)
{
    // Energy outside the harmonics of the note, relative to the fundamental's energy.
    struct Row { int wave; float key; double rate; };
    const Row rows[] = {
        { SynthOscillator::saw,      75.0f, 44100.0 },   // C7
        { SynthOscillator::saw,      87.0f, 44100.0 },   // C8, the top band
        { SynthOscillator::saw,      80.5f, 44100.0 },   // between two bands
        { SynthOscillator::pulse,    75.0f, 44100.0 },
        { SynthOscillator::triangle, 75.0f, 44100.0 },
        { SynthOscillator::saw,      75.0f, 48000.0 },
        { SynthOscillator::saw,      75.0f, 96000.0 },
        { SynthOscillator::sine,     75.0f, 44100.0 },   // the measurement's own floor
    };

    for (const auto& row : rows)
    {
        Slot slot (row.rate);
        Slot::set (slot.osc1, 2, (float) row.wave);
        Slot::set (slot.osc1, 7, row.key - std::floor (row.key));
        slot.osc1.jumpToKey ((int) row.key);

        const auto f0 = slot.osc1.getFrequency();
        const auto out = slot.render (slot.osc1, 1 << 16);
        const auto spectrum = AudioMeasure::spectrum (out, row.rate);

        constexpr int lobe = 6;
        double total = 0.0, harmonic = 0.0;

        for (auto p : spectrum.power)
            total += p;

        std::vector<bool> counted (spectrum.power.size(), false);

        for (int k = 0; k * f0 < row.rate / 2.0; ++k)
        {
            const auto centre = spectrum.binOf (k * f0);

            for (int b = std::max (0, centre - lobe); b <= std::min ((int) counted.size() - 1, centre + lobe); ++b)
                if (! counted[(size_t) b])
                {
                    counted[(size_t) b] = true;
                    harmonic += spectrum.power[(size_t) b];
                }
        }

        const auto fundamental = spectrum.powerNear (f0, lobe);
        const auto floorDb = 10.0 * std::log10 ((total - harmonic) / fundamental);

        std::cout << "[ alias ] wave " << row.wave << " key " << row.key << " at " << row.rate
                  << " Hz: non-harmonic energy " << floorDb << " dB below the fundamental" << std::endl;

        EXPECT_LT (floorDb, -60.0) << "wave " << row.wave << " key " << row.key << " at " << row.rate;
    }
}

TEST (SynthOscillator, PulseWidthSetsTheDutyCycle)
{
    for (float width : { 0.5f, 0.25f, 0.12f })
    {
        Slot slot;
        Slot::set (slot.osc1, 2, SynthOscillator::pulse);
        Slot::set (slot.osc1, 9, width);
        slot.osc1.jumpToKey (15);   // 65 Hz: steep edges

        const auto out = slot.render (slot.osc1, 44100);
        const auto [low, high] = std::minmax_element (out.begin(), out.end());
        const auto middle = (*low + *high) / 2.0f;
        const auto above = std::count_if (out.begin(), out.end(), [middle] (float v) { return v > middle; });
        const auto duty = (double) above / (double) out.size();

        EXPECT_NEAR (std::min (duty, 1.0 - duty), width, 0.01) << width;

        if (width == 0.5f)
        {
            const auto f0 = slot.osc1.getFrequency();
            EXPECT_LT (AudioMeasure::toneAmplitude (out.data(), (int) out.size(), 2.0 * f0, 44100.0)
                           / AudioMeasure::toneAmplitude (out.data(), (int) out.size(), f0, 44100.0), 0.01)
                << "a square has no second harmonic";
        }
    }
}

TEST (SynthOscillator, PulseReadsTheShiftedSawInsideItsBand)
{
    // The shifted read wraps at 1024: reading point 1025 would take the next band's
    // first point (or run past the last band).
    for (int key : { 40, 87 })
    {
        Slot slot;
        Slot::set (slot.osc1, 2, SynthOscillator::pulse);
        Slot::set (slot.osc1, 9, 0.5f);
        slot.osc1.jumpToKey (key);

        const auto& tables = EngineTestRig::oscillatorTables();
        const auto* a = tables.sawDown() + key * OscillatorWavetables::bandLength;
        const auto* b = tables.sawUp() + key * OscillatorWavetables::bandLength;
        float worst = 0.0f;
        int readsAtTheSeam = 0;

        for (int n = 0; n < 20000; ++n)
        {
            const auto phase = slot.osc1.getPhase();
            const auto i = (int) phase;
            const auto u = phase - (float) i;
            const auto j = ((int) (slot.osc1.getPulseOffset() + (float) i)) % 1024;
            const auto s = a[i] + b[j], s1 = a[i + 1] + b[j + 1];
            readsAtTheSeam += j == 0;

            float out[SynthVoice::maxChunk] {};
            slot.osc1.renderSample (out, 0);
            worst = std::max (worst, std::abs (out[0] - (s + (s1 - s) * u)));
        }

        EXPECT_GT (readsAtTheSeam, 0) << "the test must cross the seam";
        EXPECT_LT (worst, 1e-5f) << "key " << key;
    }
}

TEST (SynthOscillator, PulseWidthFromOutsideNeverLeavesTheTable)
{
    const float widths[] = { 5.0f, -3.0f, 1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };

    for (auto width : widths)
    {
        Slot slot;
        Slot::set (slot.osc1, 2, SynthOscillator::pulse);
        Slot::set (slot.osc1, 9, width);
        std::fill (std::begin (slot.ownLfo), std::end (slot.ownLfo), 1.0f);
        slot.osc1.setLfoWidth (false, true);
        slot.osc1.jumpToKey (87);

        EXPECT_GE (slot.osc1.getPulseOffset(), 0.0f);
        EXPECT_LE (slot.osc1.getPulseOffset(), 1024.0f);

        const auto out = slot.render (slot.osc1, 4096);
        EXPECT_TRUE (AudioMeasure::allFinite (out)) << width;
        EXPECT_LE (AudioMeasure::peak (out), 2.5f) << width;
    }
}

TEST (SynthOscillator, WaveIdsOutsideTheListChangeNothing)
{
    Slot reference, slot;
    Slot::set (reference.osc1, 2, SynthOscillator::triangle);
    Slot::set (slot.osc1, 2, SynthOscillator::triangle);

    for (float id : { 0.0f, 3.0f, 6.0f, 99.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() })
        Slot::set (slot.osc1, 2, id);

    reference.osc1.jumpToKey (30);
    slot.osc1.jumpToKey (30);
    EXPECT_EQ (slot.render (slot.osc1, 2048), reference.render (reference.osc1, 2048));
}

TEST (SynthOscillator, GlideRetargetedHalfwayContinuesFromWhereItIs)
{
    Slot slot;
    Slot::set (slot.osc1, 46, 300.0f);   // 13230 samples
    slot.osc1.jumpToKey (40);
    slot.osc1.startGlide (52, 40);

    auto pitchNow = [&] { return slot.osc1.getNotePitch() + slot.osc1.getGlideOffset(); };

    slot.render (slot.osc1, 6615);
    EXPECT_NEAR (pitchNow(), 46.0f, 0.01f);

    slot.osc1.startGlide (45, 52);
    slot.render (slot.osc1, 6615);
    EXPECT_NEAR (pitchNow(), 45.5f, 0.01f);
    EXPECT_TRUE (slot.osc1.isGliding());

    slot.render (slot.osc1, 6615);
    EXPECT_FALSE (slot.osc1.isGliding());
    EXPECT_EQ (slot.osc1.getPitch(), 45.0f);
}

TEST (SynthOscillator, BendRampsOverExactlyOneThousandSamples)
{
    Slot slot;
    slot.osc1.jumpToKey (48);
    slot.osc1.rampBendTo (-2.0f);

    slot.render (slot.osc1, 999);
    EXPECT_GT (slot.osc1.getPitch(), 46.0f);

    slot.render (slot.osc1, 1);
    EXPECT_EQ (slot.osc1.getPitch(), 46.0f);

    const auto out = slot.render (slot.osc1, 44100);
    EXPECT_NEAR (AudioMeasure::zeroCrossingFrequency (out, 44100.0), 440.0 * std::pow (2.0, -2.0 / 12.0), 0.5);
}

TEST (SynthOscillator, HardSyncLocksOscillatorTwoToOscillatorOne)
{
    Slot slot;
    Slot::set (slot.osc2, 11, 1.0f);
    Slot::set (slot.osc1, 15, 1.0f);
    Slot::set (slot.osc2, 15, 1.0f);
    slot.osc1.jumpToKey (12);    // 55 Hz
    slot.osc2.jumpToKey (19);    // 82.4 Hz, restarted every 55 Hz cycle

    std::vector<float> phases1, phases2;
    const auto out = slot.renderPair (1 << 16, &phases1, &phases2);

    // Every component of the synced output is a harmonic of oscillator 1.
    const auto spectrum = AudioMeasure::spectrum (out, 44100.0);
    double total = 0.0, harmonic = 0.0;

    for (auto p : spectrum.power)
        total += p;

    for (int k = 0; k * 55.0 < 22050.0; ++k)   // the synced wave has a DC offset too
        harmonic += spectrum.powerNear (k * 55.0, 6);

    EXPECT_GT (harmonic / total, 0.999);

    // One sample after each wrap of oscillator 1, oscillator 2 starts its cycle again.
    int restarts = 0;

    for (size_t n = 1; n + 1 < phases1.size(); ++n)
        if (phases1[n] < phases1[n - 1])
        {
            EXPECT_LT (phases2[n + 1], 3.0f * slot.osc2.getStep()) << "sample " << n + 1;
            ++restarts;
        }

    EXPECT_GT (restarts, 50);
}

TEST (SynthOscillator, FmSwingsOscillatorOneByTheAmountInHertz)
{
    Slot slot;
    Slot::set (slot.osc2, 3, SynthOscillator::sine);
    Slot::set (slot.osc1, 12, 1700.0f);
    slot.osc1.jumpToKey (48);
    slot.osc2.jumpToKey (24);

    std::vector<float> phases1;
    slot.renderPair (8192, &phases1);

    const auto hzPerPoint = 44100.0 / 1024.0;
    double lowest = 1e9, highest = -1e9;

    for (size_t n = 1; n < phases1.size(); ++n)
    {
        auto delta = (double) phases1[n] - phases1[n - 1];
        delta = std::remainder (delta, 1024.0);   // unwrap across the seam
        lowest = std::min (lowest, delta * hzPerPoint);
        highest = std::max (highest, delta * hzPerPoint);
    }

    EXPECT_NEAR (highest, 440.0 + 1700.0, 10.0);
    EXPECT_NEAR (lowest, 440.0 - 1700.0, 10.0);
}

TEST (SynthOscillator, RingGivesSumAndDifferenceOnly)
{
    Slot slot;
    Slot::set (slot.osc1, 2, SynthOscillator::sine);
    Slot::set (slot.osc2, 3, SynthOscillator::sine);
    Slot::set (slot.osc2, 11, 1.0f);
    Slot::set (slot.osc2, 16, 1.0f);
    slot.osc1.jumpToKey (48);   // 440 Hz
    slot.osc2.jumpToKey (55);   // 659.26 Hz

    const auto out = slot.renderPair (1 << 16);
    const auto f1 = slot.osc1.getFrequency(), f2 = slot.osc2.getFrequency();
    const auto n = (int) out.size();

    const auto sum = AudioMeasure::toneAmplitude (out.data(), n, f1 + f2, 44100.0);
    const auto difference = AudioMeasure::toneAmplitude (out.data(), n, f2 - f1, 44100.0);

    EXPECT_NEAR (sum, 0.5, 0.01);
    EXPECT_NEAR (difference, 0.5, 0.01);
    EXPECT_LT (AudioMeasure::toneAmplitude (out.data(), n, f1, 44100.0), 0.001);
    EXPECT_LT (AudioMeasure::toneAmplitude (out.data(), n, f2, 44100.0), 0.001);
}

TEST (SynthOscillator, UnisonDetuneSpreadsTheSlots)
{
    const float expected[] = { 0.1f, -0.1f, 0.2f, -0.2f };

    for (int s = 0; s < 4; ++s)
    {
        for (bool unison : { false, true })
        {
            Slot slot (44100.0, s);
            Slot::set (slot.osc1, 54, 0.2f);
            slot.osc1.setUnisonOn (unison);
            slot.osc1.updatePitchModAmount();
            slot.osc1.jumpToKey (48);
            EXPECT_NEAR (slot.osc1.getPitch(), 48.0f + (unison ? expected[s] : 0.0f), 1e-5f) << "slot " << s;
        }
    }
}

TEST (SynthOscillator, UnisonSlotsRenderedTogetherGiveEachSlotsOwnSamples)
{
    using W = SynthOscillator;
    struct Row { const char* what; int wave1, wave2; float fm; bool sync, ring, envelopeFm, render2, renderSub; int slots, key; };
    const Row rows[] = {
        { "two plain saws",                  W::saw,   W::saw,      0.0f,   false, false, false, true,  false, 2, 40 },
        { "FM, sync, ring and envelope FM",  W::saw,   W::saw,      800.0f, true,  true,  true,  true,  true,  4, 27 },
        { "pulse and triangle, three slots", W::pulse, W::triangle, 0.0f,   false, false, false, true,  true,  3, 52 },
        { "sync with oscillator 2 unheard",  W::pulse, W::sine,     300.0f, true,  false, false, false, true,  4, 60 },
        { "high notes between bands",        W::saw,   W::pulse,    0.0f,   true,  true,  false, true,  false, 4, 95 },
    };

    for (const auto& row : rows)
    {
        // Two identical sets of slots: one rendered slot by slot, one all together.
        std::vector<std::unique_ptr<Slot>> apart, together;

        for (auto* set : { &apart, &together })
        {
            for (int s = 0; s < row.slots; ++s)
            {
                auto slot = std::make_unique<Slot> (48000.0, s);
                Slot::set (slot->osc1, ParamIndex::osc1Wave, (float) row.wave1);
                Slot::set (slot->osc2, ParamIndex::osc2Wave, (float) row.wave2);
                Slot::set (slot->osc1, ParamIndex::fm, row.fm);
                Slot::set (slot->osc1, ParamIndex::mEnvAmt, 0.7f);

                for (auto* o : { &slot->osc1, &slot->osc2 })
                {
                    Slot::set (*o, ParamIndex::oscMix, 0.4f);
                    Slot::set (*o, ParamIndex::sync, row.sync ? 1.0f : 0.0f);
                }

                Slot::set (slot->osc2, ParamIndex::ring, row.ring ? 1.0f : 0.0f);
                Slot::set (slot->osc2, ParamIndex::osc2Semi, 7.0f);
                Slot::set (slot->sub, ParamIndex::subVol, 0.5f);
                slot->osc1.setEnvelopeFmTarget (row.envelopeFm);

                for (auto* o : { &slot->osc1, &slot->osc2, &slot->sub })
                {
                    Slot::set (*o, ParamIndex::unisonDetune, 0.37f);
                    o->setUnisonOn (true);
                    o->updatePitchModAmount();
                    o->jumpToKey (row.key);
                }

                set->push_back (std::move (slot));
            }
        }

        SynthOscillator* slotsTogether[4][3] {};

        for (int s = 0; s < row.slots; ++s)
        {
            auto& slot = *together[(size_t) s];
            slotsTogether[s][0] = &slot.osc1;
            slotsTogether[s][1] = &slot.osc2;
            slotsTogether[s][2] = &slot.sub;
        }

        ASSERT_TRUE (SynthOscillator::canRenderSlotsTogether (slotsTogether, row.slots)) << row.what;

        for (int chunk = 0; chunk < 40; ++chunk)
        {
            for (auto* set : { &apart, &together })
                for (auto& slot : *set)
                    for (int i = 0; i < 64; ++i)
                        slot->envelope[i] = std::exp (-(float) (chunk * 64 + i) / 600.0f);

            alignas (16) float all[64][4];
            SynthOscillator::renderSlots (slotsTogether, row.slots, true, row.render2, row.renderSub, all, 64);

            for (int s = 0; s < row.slots; ++s)
            {
                auto& slot = *apart[(size_t) s];
                float one[64];
                SynthOscillator::renderSlot (slot.osc1, slot.osc2, slot.sub, true, row.render2, row.renderSub, one, 64);

                for (int i = 0; i < 64; ++i)
                    ASSERT_EQ (all[i][s], one[i]) << row.what << ", slot " << s << ", chunk " << chunk << ", sample " << i;

                ASSERT_EQ (together[(size_t) s]->osc2.getPhase(), slot.osc2.getPhase()) << row.what;
                ASSERT_EQ (together[(size_t) s]->osc1.getLastRawSample(), slot.osc1.getLastRawSample()) << row.what;
            }
        }
    }
}
