// The reward and response players: a level set on the message thread reaches the sound.
#include "engine/SoundPlayer.h"

#include <gtest/gtest.h>

TEST (SoundPlayer, ALevelSetAtAnyTimeScalesTheSoundFromTheNextBlock)
{
    juce::AudioBuffer<float> ones (2, 4096);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (ones.getWritePointer (ch), 1.0f, ones.getNumSamples());

    juce::MemoryAudioSource sound (ones, false);
    SoundPlayer player;
    player.setSource (&sound);
    player.prepareToPlay (256, 44100.0);
    player.start();

    juce::AudioBuffer<float> out (2, 256);
    const auto block = [&] { juce::AudioSourceChannelInfo info (out); player.getNextAudioBlock (info); };

    struct Case { float level; };

    for (const auto& c : { Case { 0.5f }, Case { 0.0f }, Case { 0.25f }, Case { 1.0f } })
    {
        SCOPED_TRACE (c.level);
        player.setLevel (c.level);
        EXPECT_FLOAT_EQ (player.getLevel(), c.level);

        block();   // the transport ramps to the new level over one block
        block();

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto range = out.findMinMax (ch, 0, out.getNumSamples());
            EXPECT_NEAR (range.getStart(), c.level, 1.0e-6f);
            EXPECT_NEAR (range.getEnd(), c.level, 1.0e-6f);
        }
    }

    player.releaseResources();
    player.setSource (nullptr);
}
