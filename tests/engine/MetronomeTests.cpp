#include "engine/Metronome.h"
#include "SynthTestRig.h"
#include "AudioMeasure.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    /** A metronome on its own at a rate, with one voice and the given click file. */
    struct MetronomeRig
    {
        explicit MetronomeRig (const juce::File& click, double rate = 48000.0)
        {
            metronome.addVoice (new MetronomeVoice (0.4f));
            loaded = metronome.loadClick (click);
            metronome.setCurrentPlaybackSampleRate (rate);
            metronome.setEnabled (true);
        }

        /** Clicks at the given samples; returns both channels. */
        juce::AudioBuffer<float> render (int length, std::initializer_list<int> clicks, int channels = 2)
        {
            juce::AudioBuffer<float> out (channels, length);
            out.clear();
            juce::MidiBuffer midi;

            for (auto at : clicks)
                midi.addEvent (juce::MidiMessage::noteOn (1, Metronome::clickNote, (juce::uint8) 127), at);

            for (int start = 0; start < length; start += 512)
            {
                juce::MidiBuffer block;
                block.addEvents (midi, start, 512, -start);
                juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), channels, start, std::min (512, length - start));
                metronome.renderClicks (view, block, 0, view.getNumSamples());
            }

            return out;
        }

        Metronome metronome;
        bool loaded = false;
    };

    int lastSoundingSample (const juce::AudioBuffer<float>& b, int channel = 0)
    {
        for (int i = b.getNumSamples(); --i >= 0;)
            if (b.getSample (channel, i) != 0.0f)
                return i;

        return -1;
    }
}

TEST (Metronome, PlaysTheWoodblockAtItsOwnPitchOnAnyDevice)
{
    MetronomeRig rig (SynthTestRig::woodblockFile(), 48000.0);
    ASSERT_TRUE (rig.loaded);

    const auto out = rig.render (12000, { 0 });
    const auto* voice = rig.metronome.getClickVoice();
    EXPECT_NEAR (voice->getPitchRatio(), 44100.0 / 48000.0, 1e-12) << "0.91875";

    // 5292 samples at 44.1 kHz last 0.12 s, so 5760 samples at 48 kHz.
    EXPECT_NEAR (lastSoundingSample (out), 5292 / 0.91875, 2.0);

    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (SynthTestRig::woodblockFile().createInputStream().release(), true));
    juce::AudioBuffer<float> file (1, (int) reader->lengthInSamples);
    reader->read (&file, 0, file.getNumSamples(), 0, true, false);
    EXPECT_NEAR (out.getMagnitude (0, 0, out.getNumSamples()), 0.4f * file.getMagnitude (0, 0, file.getNumSamples()), 0.01f);
}

TEST (Metronome, TakesTheFilesChannelsAndAtMostTenSeconds)
{
    TemporaryFolder folder;
    const auto rate = 8000.0;

    struct Row { const char* what; int channels; double seconds; int expectedLength; bool leftEqualsRight; };
    const Row rows[] = {
        { "mono: the same click on both sides", 1, 0.5,  4000,  true },
        { "stereo: its own click on each side", 2, 0.5,  4000,  false },
        { "a long file is cut to 10 s",         1, 12.0, 80001, true },   // and its next point
    };

    for (const auto& row : rows)
    {
        std::vector<std::vector<float>> channels;

        for (int c = 0; c < row.channels; ++c)
        {
            std::vector<float> samples ((size_t) (row.seconds * rate), 0.0f);

            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = c == 0 ? 0.5f : -0.25f;

            channels.push_back (samples);
        }

        const auto file = folder.file (juce::String (row.channels) + "-" + juce::String (row.seconds) + ".wav");
        SynthTestRig::writeWav (file, channels, rate);

        MetronomeRig rig (file, rate);
        const auto out = rig.render (100000, { 0 });

        EXPECT_EQ (lastSoundingSample (out), row.expectedLength - 1) << row.what;
        EXPECT_FLOAT_EQ (out.getSample (0, 10), 0.2f) << row.what;
        EXPECT_FLOAT_EQ (out.getSample (1, 10), row.leftEqualsRight ? 0.2f : -0.1f) << row.what;

        const auto mono = rig.render (100, { 0 }, 1);
        EXPECT_FLOAT_EQ (mono.getSample (0, 10), row.leftEqualsRight ? 0.2f : 0.05f) << row.what << ": one channel mixes both";
    }
}

TEST (Metronome, ANewClickCutsTheLastOneOffAndStartsAgain)
{
    MetronomeRig rig (SynthTestRig::woodblockFile(), 44100.0);
    const auto single = rig.render (3000, { 0 });
    const auto twice = rig.render (3000, { 0, 1000 });

    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ (twice.getSample (0, 1000 + i), single.getSample (0, i)) << i;
}

TEST (Metronome, IsSilentWhenDisabledOrWithoutAFile)
{
    MetronomeRig missing (juce::File ("/no/such/Woodblock.wav"));
    EXPECT_FALSE (missing.loaded);
    EXPECT_EQ (missing.render (4000, { 0, 2000 }).getMagnitude (0, 4000), 0.0f);

    MetronomeRig disabled (SynthTestRig::woodblockFile());
    disabled.metronome.setEnabled (false);
    EXPECT_EQ (disabled.render (4000, { 0, 2000 }).getMagnitude (0, 4000), 0.0f);
}

TEST (Metronome, AfterAnAllNotesOffTheFirstClickRealignsTheSyncedLfos)
{
    for (bool sync : { true, false })
    {
        for (bool enabled : { true, false })
        {
            SynthTestRig::SourceRig rig (44100.0);
            auto& synth = rig.synth();
            rig.source->getMetronome().setEnabled (enabled);
            rig.source->setParameter (38, sync ? 1.0f : 0.0f);   // lfoSync
            rig.source->setParameter (37, 1.0f);                 // lfoTrig: no realignment by the beat
            rig.source->setParameter (42, 2.0f);                 // the mono LFO runs
            rig.render (3000, nullptr, 500);

            const auto phaseBefore = synth.getMonoLfo().getPhase();
            ASSERT_GT (phaseBefore, 20.0);

            rig.source->requestAllNotesOff();
            rig.render (500, nullptr, 500);
            EXPECT_EQ (rig.source->getMetronome().isLfoRephasePending(), true);

            // The start restarts the mono LFO; the first click, rendered after the block's
            // synthesiser, restarts it again when the sync is on.
            rig.source->togglePlayback (false);
            rig.render (500, nullptr, 500);

            EXPECT_NEAR (synth.getMonoLfo().getPhase(), sync ? 0.0 : 500.0 * synth.getMonoLfo().getStep(), 1e-6)
                << "sync " << sync << ", metronome " << enabled;
            EXPECT_FALSE (rig.source->getMetronome().isLfoRephasePending());
        }
    }
}
