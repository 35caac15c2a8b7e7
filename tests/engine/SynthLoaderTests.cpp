#include "engine/SynthAudioSourceLoader.h"
#include "SynthTestRig.h"
#include "platform/Folders.h"

#include <gtest/gtest.h>

namespace
{
    /** A host that can hold the loader back inside its first step. */
    struct LoaderHost : SynthTestRig::Host
    {
        double getDeviceSampleRate() override
        {
            threadName = juce::Thread::getCurrentThread() != nullptr ? juce::Thread::getCurrentThread()->getThreadName() : juce::String();
            asked.signal();
            release.wait (5000);
            return deviceRate;
        }

        juce::String threadName;
        juce::WaitableEvent asked, release { true };
    };

    bool waitForLoaded (const SynthAudioSourceHost& host)
    {
        for (int i = 0; i < 500 && ! host.isLoaded(); ++i)
            juce::Thread::sleep (10);

        return host.isLoaded();
    }
}

TEST (SynthLoader, BuildsTheEngineThenRaisesTheFlag)
{
    LoaderHost host;
    host.deviceRate = 0.0;   // no device
    host.release.signal();

    {
        SynthAudioSourceLoader loader (host);
        EXPECT_EQ (host.getAudioSource(), nullptr) << "nothing before the build";
        loader.startThread();
        ASSERT_TRUE (waitForLoaded (host));
    }

    EXPECT_EQ (host.threadName, "SynthAudioSouce Loader");

    auto* source = host.getAudioSource();
    ASSERT_NE (source, nullptr);
    EXPECT_EQ (source->getSampleRate(), 48000.0);

    auto& synth = source->getSynth();
    ASSERT_EQ (synth.getNumSynthVoices(), 4);

    for (int v = 0; v < 4; ++v)
        EXPECT_EQ (synth.getSynthVoice (v)->getIndex(), v);

    EXPECT_EQ (synth.getNumSounds(), 1);
    EXPECT_EQ (source->getMetronome().getNumVoices(), 1);
    EXPECT_EQ (source->getMetronome().getNumSounds(), 0) << "no woodblock in the shared folder: the metronome stays silent";

    // The engine plays anyway, once the panel has sent it a patch.
    source->setSynthEnabled (true);
    source->setAllParameters (SynthParams::defaultPatch().data());
    source->addMidi (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100));
    juce::AudioBuffer<float> buffer (2, 4096);
    source->getNextAudioBlock (juce::AudioSourceChannelInfo (buffer));
    EXPECT_GT (buffer.getMagnitude (0, 0, 4096), 0.01f);
}

TEST (SynthLoader, FindsTheWoodblockInTheSharedDataFolder)
{
    const auto installed = juce::File (Folders::sharedDataFolder() + "Audio/Woodblock.wav");
    ASSERT_EQ (installed, SynthAudioSource::defaultClickFile());
    installed.getParentDirectory().createDirectory();
    ASSERT_TRUE (SynthTestRig::woodblockFile().copyFileTo (installed));

    LoaderHost host;
    host.release.signal();

    {
        SynthAudioSourceLoader loader (host);
        loader.startThread();
        ASSERT_TRUE (waitForLoaded (host));
    }

    installed.deleteFile();
    EXPECT_EQ (host.getAudioSource()->getMetronome().getNumSounds(), 1);
}

TEST (SynthLoader, AHostGoingAwayDuringTheBuildGetsNoEngine)
{
    LoaderHost host;
    host.release.reset();

    {
        SynthAudioSourceLoader loader (host);
        loader.startThread();
        ASSERT_TRUE (host.asked.wait (5000));

        // The host is being destroyed: it asks the loader to stop while the build runs.
        loader.signalThreadShouldExit();
        host.release.signal();
    }   // waits for the thread; never kills it

    EXPECT_FALSE (host.isLoaded());
    EXPECT_EQ (host.getAudioSource(), nullptr);
}

TEST (SynthLoader, TheBuildGivesUpBetweenItsSteps)
{
    int checks = 0;
    auto complete = SynthAudioSource::create (44100.0, nullptr, juce::File(), [&checks] { ++checks; return false; });
    EXPECT_NE (complete, nullptr);
    EXPECT_GE (checks, 4) << "a check after each slow step";

    for (int stopAt = 0; stopAt < checks; ++stopAt)
    {
        int asked = 0;
        auto source = SynthAudioSource::create (44100.0, nullptr, juce::File(), [&asked, stopAt] { return asked++ >= stopAt; });
        EXPECT_EQ (source, nullptr) << "stop requested at check " << stopAt;
    }
}
