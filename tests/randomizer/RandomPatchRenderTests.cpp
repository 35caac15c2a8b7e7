#include "RandomizerRig.h"
#include "engine/SynthAudioSource.h"

#include <gtest/gtest.h>
#include <cmath>
#include <iostream>

namespace
{
    struct Played
    {
        float heldPeak = 0.0f;      ///< while the key is down
        float overallPeak = 0.0f;   ///< held note and its release
    };

    /** Plays middle C at velocity 100 for `heldSeconds`, then lets it ring for `releaseSeconds`,
        offline on a fresh engine so that no effect tail of an earlier patch leaks in. */
    Played playMiddleC (const PatchValues& patch, double heldSeconds, double releaseSeconds)
    {
        constexpr double rate = 48000.0;
        constexpr int block = 512;
        auto source = SynthAudioSource::create (rate, nullptr, juce::File());
        source->prepareToPlay (block, rate);
        source->setSynthEnabled (true);
        source->setAllParameters (patch.data());

        juce::AudioBuffer<float> buffer (2, block);
        const int heldBlocks = (int) std::ceil (heldSeconds * rate / block);
        const int allBlocks = heldBlocks + (int) std::ceil (releaseSeconds * rate / block);
        Played played;

        source->addMidi (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));

        for (int b = 0; b < allBlocks; ++b)
        {
            if (b == heldBlocks)
                source->addMidi (juce::MidiMessage::noteOff (1, 60));

            buffer.clear();
            source->getNextAudioBlock (juce::AudioSourceChannelInfo (buffer));
            const float peak = buffer.getMagnitude (0, block);
            played.overallPeak = std::max (played.overallPeak, peak);

            if (b < heldBlocks)
                played.heldPeak = std::max (played.heldPeak, peak);
        }

        return played;
    }

    std::string describe (const PatchValues& v)
    {
        std::string text;

        for (int p = 0; p < SynthParams::numParams; ++p)
            text += SynthParams::ids[(size_t) p].toStdString() + "=" + PatchRandomizer::numberText (v[(size_t) p]).toStdString() + " ";

        return text;
    }
}

TEST (RandomPatchRender, TwoHundredTamePatchesAreAudibleAndClipOnlyThroughATremolo)
{
    RandomizerRig rig (true, 2718);
    const float minus40dB = juce::Decibels::decibelsToGain (-40.0f);
    float quietest = 1.0f, loudest = 0.0f;
    std::string clipped;

    for (int i = 0; i < 200; ++i)
    {
        const PatchValues patch = rig.randomizer.generate();
        const auto played = playMiddleC (patch, 2.0, 1.5);

        EXPECT_GT (played.heldPeak, minus40dB) << "silent patch " << i << ": " << describe (patch);
        quietest = std::min (quietest, played.heldPeak);
        loudest = std::max (loudest, played.overallPeak);

        if (played.overallPeak <= 1.0f)
            continue;

        // The level compensation has no step for an LFO on the volume, which swings the level
        // up to twice the envelope's; without it the patch must stay within full scale.
        clipped += " " + std::to_string (i) + " (" + std::to_string (juce::Decibels::gainToDecibels (played.overallPeak)) + " dBFS)";
        ASSERT_EQ (patch[P::lfoDest], 8.0f) << "clipping patch " << i << ": " << describe (patch);

        auto withoutTremolo = patch;
        withoutTremolo[P::lfoDest] = 1.0f;
        EXPECT_LE (playMiddleC (withoutTremolo, 2.0, 1.5).overallPeak, 1.0f) << "clipping patch " << i << ": " << describe (patch);
    }

    std::cout << "held-note peaks from " << juce::Decibels::gainToDecibels (quietest) << " dBFS; loudest sample "
              << juce::Decibels::gainToDecibels (loudest) << " dBFS; above full scale through a volume LFO:"
              << (clipped.empty() ? std::string (" none") : clipped) << std::endl;
}
