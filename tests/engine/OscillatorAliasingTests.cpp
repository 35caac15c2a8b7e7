#include "engine/SynthFilter.h"
#include "engine/SynthOscillator.h"
#include "EngineTestRig.h"
#include "AudioMeasure.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <iostream>
#include <sstream>

// Bright notes up to the highest one that sounds: every tone in the audible band (up to
// 16 kHz) that is not a harmonic of the note stays 70 dB below the fundamental.

namespace
{
    constexpr int fftSize = 1 << 16;
    constexpr int warmUp = 8192;
    constexpr double audibleTop = 16000.0;
    constexpr double limitDb = -70.0;

    struct Wave
    {
        const char* name;
        int id;
        float width;   // below 0.12 only an LFO on the width reaches it
    };

    const Wave waves[] = {
        { "saw",       SynthOscillator::saw,      0.5f },
        { "pulse 0.5", SynthOscillator::pulse,    0.5f },
        { "pulse 0.1", SynthOscillator::pulse,    0.1f },
        { "triangle",  SynthOscillator::triangle, 0.5f },
    };

    const int notes[] = { 84, 96, 103, 108, 112, 115, 120 };   // C6 to C9
    const double rates[] = { 44100.0, 48000.0 };

    // The LFO value that moves a 0.12 pulse to `width` (the LFO's depth is a quarter cycle).
    float lfoForWidth (float width)
    {
        return (width - 0.12f) * 1024.0f / 256.0f;
    }

    struct Rendered
    {
        std::vector<float> samples;
        double f0;   // what the phase really advances by, not the frequency asked for
    };

    AudioMeasure::Tone strongestNonHarmonic (const Rendered& r, double rate)
    {
        const auto spectrum = AudioMeasure::spectrum (r.samples.data(), fftSize, rate);
        return AudioMeasure::strongestNonHarmonicTone (spectrum, r.f0, audibleTop);
    }

    enum class OscillatorPath { perSample, steadyChunks };

    /** Oscillator 1 alone at the note (plus `fine` semitones), the warm-up dropped. Steady chunks go through the
        slot renderer as the voice renders them; the LFO-held width is read per sample. */
    Rendered renderOscillator (const Wave& wave, int note, double rate, OscillatorPath path, float fine = 0.0f)
    {
        float envelope[SynthVoice::maxChunk] {}, monoLfo[SynthVoice::maxChunk] {}, ownLfo[SynthVoice::maxChunk] {};
        const auto& tables = EngineTestRig::oscillatorTables();
        SynthOscillator osc1 (tables, SynthOscillator::oscillator1, 0, envelope, monoLfo, ownLfo);
        SynthOscillator osc2 (tables, SynthOscillator::oscillator2, 0, envelope, monoLfo, ownLfo);
        SynthOscillator sub (tables, SynthOscillator::sub, 0, envelope, monoLfo, ownLfo);
        osc1.setPartner (&osc2);
        osc2.setPartner (&osc1);

        for (auto* o : { &osc1, &osc2, &sub })
        {
            o->setSampleRate (rate);
            o->setPhase (0.0f);
        }

        osc1.parameterChanged (ParamChange::withValue (2, (float) wave.id), false);
        osc1.parameterChanged (ParamChange::withValue (9, std::max (wave.width, 0.12f)), false);

        if (wave.width < 0.12f)
        {
            std::fill (std::begin (ownLfo), std::end (ownLfo), lfoForWidth (wave.width));
            osc1.setLfoWidth (false, true);
        }

        osc1.parameterChanged (ParamChange::withValue (7, fine), false);
        osc1.jumpToKey (note - 21);

        std::vector<float> out ((size_t) (warmUp + fftSize));

        for (size_t start = 0; start < out.size(); start += SynthVoice::maxChunk)
        {
            auto* chunk = out.data() + start;

            if (path == OscillatorPath::steadyChunks && osc1.isSteadyForChunk())
            {
                SynthOscillator::renderSlot (osc1, osc2, sub, true, false, false, chunk, SynthVoice::maxChunk);
            }
            else
            {
                for (int i = 0; i < SynthVoice::maxChunk; ++i)
                    osc1.renderSample (chunk, i);
            }
        }

        out.erase (out.begin(), out.begin() + warmUp);
        return { std::move (out), (double) osc1.getStep() * rate / OscillatorWavetables::tableSize };
    }

    /** The whole voice with the default patch, the filter fully open. */
    Rendered renderVoice (const Wave& wave, int note, double rate)
    {
        EngineTestRig::VoiceRig rig (rate);
        rig.set (2, (float) wave.id);
        rig.set (9, std::max (wave.width, 0.12f));
        rig.set (20, 0.96f);
        rig.set (26, 0.0f);

        if (wave.width < 0.12f)
        {
            // The mono LFO on oscillator 1's width, held at one value.
            rig.set (42, 6.0f);
            rig.lfoDestination = 1;
            std::fill (std::begin (rig.monoLfoBuffer), std::end (rig.monoLfoBuffer), lfoForWidth (wave.width));
        }

        rig.noteOn (note);
        rig.render (warmUp);
        auto out = rig.render (fftSize);
        return { std::move (out), (double) rig.voice.getOscillator (0, 0).getStep() * rate / OscillatorWavetables::tableSize };
    }

    /** The oscillator's output at the voice's level through the voice's two open 24 dB
        filter stages, nothing else. */
    Rendered renderThroughFilterAlone (const Wave& wave, int note, double rate)
    {
        auto r = renderOscillator (wave, note, rate, OscillatorPath::perSample);
        float envelope[SynthVoice::maxChunk] {}, monoLfo[SynthVoice::maxChunk] {}, ownLfo[SynthVoice::maxChunk] {};
        SynthFilter first (0, nullptr, envelope, monoLfo, ownLfo), second (0, nullptr, envelope, monoLfo, ownLfo);

        for (auto* f : { &first, &second })
        {
            f->setSampleRate (rate);
            f->parameterChanged (ParamChange::withValue (18, 1.0f), false);
            f->parameterChanged (ParamChange::withValue (20, 0.96f), false);
        }

        first.parameterChanged (ParamChange::withValue (21, 0.0f), false);

        for (auto& v : r.samples)
            v *= 0.70710677f;   // a single slot's share, in the middle

        for (size_t start = 0; start < r.samples.size(); start += SynthVoice::maxChunk)
        {
            const SynthFilter::Chain chain { &first, &second, r.samples.data() + start, nullptr };
            SynthFilter::processChains (&chain, 1, SynthVoice::maxChunk);
        }

        return r;
    }

    std::string describe (const char* path, const Wave& wave, int note, double rate, const Rendered& r)
    {
        std::ostringstream s;
        s << path << ", " << wave.name << ", note " << note << " (" << std::lround (r.f0) << " Hz) at " << rate << " Hz";
        return s.str();
    }

    /** Keeps and prints the worst case of one wave and path, for the record. */
    struct Worst
    {
        void take (const AudioMeasure::Tone& tone, const std::string& what)
        {
            if (tone.decibels > worst.decibels)
            {
                worst = tone;
                where = what;
            }
        }

        ~Worst()
        {
            std::cout << "[ alias ] worst " << where << ": " << std::fixed << std::setprecision (1) << worst.decibels
                      << " dB at " << std::lround (worst.frequency) << " Hz" << std::endl;
        }

        AudioMeasure::Tone worst;
        std::string where;
    };
}

TEST (OscillatorAliasing, BrightNotesFromTheOscillatorHaveOnlyHarmonicsInTheAudibleBand)
{
    const std::pair<OscillatorPath, const char*> paths[] = {
        { OscillatorPath::perSample, "oscillator per sample" },
        { OscillatorPath::steadyChunks, "oscillator in steady chunks" },
    };

    for (const auto& [path, pathName] : paths)
    {
        for (const auto& wave : waves)
        {
            Worst worst;

            for (auto rate : rates)
            {
                for (auto note : notes)
                {
                    const auto r = renderOscillator (wave, note, rate, path);
                    const auto tone = strongestNonHarmonic (r, rate);
                    const auto what = describe (pathName, wave, note, rate, r);

                    EXPECT_LT (tone.decibels, limitDb) << what << ": a tone at " << tone.frequency << " Hz";
                    worst.take (tone, what);
                }
            }
        }
    }
}

TEST (OscillatorAliasing, BetweenBandsTheCrossfadeAddsNothingAudible)
{
    // Near the top of a crossfade the lower band's last harmonics pass the Nyquist
    // frequency, but they fold back only as far as about 20 kHz.
    const float fines[] = { 0.5f, 0.95f };

    for (const auto& wave : waves)
    {
        Worst worst;

        for (auto rate : rates)
            for (int note : { 84, 96, 108, 112 })
                for (auto fine : fines)
                {
                    const auto r = renderOscillator (wave, note, rate, OscillatorPath::steadyChunks, fine);
                    const auto tone = strongestNonHarmonic (r, rate);
                    std::ostringstream what;
                    what << describe ("oscillator between bands", wave, note, rate, r) << ", " << fine << " semitone up";

                    EXPECT_LT (tone.decibels, limitDb) << what.str() << ": a tone at " << tone.frequency << " Hz";
                    worst.take (tone, what.str());
                }
    }
}

// The open filter's cubic soft limit folds products of a bright wave's upper harmonics
// back into the audible band (up to about -50 dB for a narrow pulse); it is the filter's
// character and stays. The voice adds nothing of its own: wherever the filter alone keeps
// below the limit, so does the voice, and elsewhere the voice is no worse than the filter.
TEST (OscillatorAliasing, BrightNotesThroughTheOpenVoiceAddNothingToTheFiltersSoftLimit)
{
    constexpr double softLimitCeilingDb = -48.0;

    for (const auto& wave : waves)
    {
        Worst worst;

        for (auto rate : rates)
        {
            for (auto note : notes)
            {
                const auto voice = renderVoice (wave, note, rate);
                const auto tone = strongestNonHarmonic (voice, rate);
                const auto filterAlone = strongestNonHarmonic (renderThroughFilterAlone (wave, note, rate), rate);
                const auto what = describe ("voice", wave, note, rate, voice);

                EXPECT_LT (tone.decibels, std::max (limitDb, filterAlone.decibels + 1.0))
                    << what << ": a tone at " << tone.frequency << " Hz; through the filter alone "
                    << filterAlone.decibels << " dB at " << filterAlone.frequency << " Hz";
                EXPECT_LT (filterAlone.decibels, softLimitCeilingDb) << what;
                worst.take (tone, what);
            }
        }
    }
}
