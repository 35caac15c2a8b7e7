#include "SynthTestRig.h"
#include "AudioMeasure.h"

#include <gtest/gtest.h>

using SynthTestRig::SourceRig;

TEST (SynthAudioSource, DefaultPatchAtA4SoundsFourHundredForty)
{
    SourceRig rig;
    rig.source->addMidi (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100));
    const auto out = rig.render (44100);

    EXPECT_NEAR (AudioMeasure::zeroCrossingFrequency (out, 44100.0), 440.0, 0.5);
    EXPECT_GT (AudioMeasure::rms (out), 0.01);
    EXPECT_LT (AudioMeasure::peak (out), 1.0f);
}
