#pragma once

// Playing a patch offline through a whole audio source and measuring what comes out.

#include "engine/AudioMeasure.h"
#include "engine/SynthAudioSource.h"

#include <vector>

namespace PatchRender
{
    constexpr double sampleRate = 48000.0;

    /** One engine for the test process (building the wavetables takes a moment). */
    inline SynthAudioSource& sharedSource()
    {
        static auto source = []
        {
            auto s = SynthAudioSource::create (sampleRate, nullptr, juce::File());
            s->setSynthEnabled (true);
            return s;
        }();

        return *source;
    }

    /** Renders the source as it is set up: the key goes down at the start and up after
        holdSeconds (or with the next block, when that is past the end); the left channel
        of totalSeconds. */
    inline std::vector<float> playNote (SynthAudioSource& source, int note, double holdSeconds, double totalSeconds,
                                        std::vector<float>* right = nullptr)
    {
        constexpr int block = 480;
        const auto total = (int) (totalSeconds * sampleRate), hold = (int) (holdSeconds * sampleRate);
        juce::AudioBuffer<float> buffer (2, block);
        std::vector<float> left;

        // Let the patch and the silence settle before the key goes down.
        for (int i = 0; i < 20; ++i)
            source.getNextAudioBlock (juce::AudioSourceChannelInfo (buffer));

        source.addMidi (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

        for (int done = 0; done < total; done += block)
        {
            if (done <= hold && hold < done + block)
                source.addMidi (juce::MidiMessage::noteOff (1, note), hold - done);

            buffer.clear();
            source.getNextAudioBlock (juce::AudioSourceChannelInfo (buffer));
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);

            if (right != nullptr)
                right->insert (right->end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + block);
        }

        // A key still down at the end goes up with the next block, so the next sound starts clean.
        if (hold >= total)
            source.addMidi (juce::MidiMessage::noteOff (1, note), 0);

        return left;
    }

    /** Puts a patch on the shared engine (between sounds: voices and tails cleared) and plays it. */
    inline std::vector<float> playPatch (const PatchValues& patch, int note, double holdSeconds, double totalSeconds)
    {
        auto& source = sharedSource();
        source.releaseAllVoicesFast();
        source.getSynth().clearEffectTails();
        source.setAllParameters (patch.data());
        return playNote (source, note, holdSeconds, totalSeconds);
    }

    /** The samples between two times. */
    inline std::vector<float> slice (const std::vector<float>& x, double fromSeconds, double toSeconds)
    {
        const auto from = (size_t) (fromSeconds * sampleRate), to = std::min (x.size(), (size_t) (toSeconds * sampleRate));
        return from < to ? std::vector<float> (x.begin() + (long) from, x.begin() + (long) to) : std::vector<float>();
    }

    /** The power-weighted mean frequency of a stretch of sound, in Hz. */
    inline double spectralCentroid (const std::vector<float>& x)
    {
        const auto s = AudioMeasure::spectrum (x, sampleRate);
        double weighted = 0.0, sum = 0.0;

        for (size_t b = 1; b < s.power.size(); ++b)
        {
            weighted += s.power[b] * (double) b * s.binWidth;
            sum += s.power[b];
        }

        return sum > 0.0 ? weighted / sum : 0.0;
    }

    /** Share of the power above a frequency (0 to 1). */
    inline double powerAbove (const std::vector<float>& x, double frequency)
    {
        const auto s = AudioMeasure::spectrum (x, sampleRate);
        double above = 0.0, sum = 0.0;

        for (size_t b = 1; b < s.power.size(); ++b)
        {
            sum += s.power[b];

            if ((double) b * s.binWidth >= frequency)
                above += s.power[b];
        }

        return sum > 0.0 ? above / sum : 0.0;
    }
}
