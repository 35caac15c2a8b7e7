// The synth host: the engine loads in the background, createSynth assembles panel,
// randomizers and patch manager and joins the mixer and the MIDI inputs; MIDI files play
// their last track with notes; resets; reports reach the strip and the panel; and a host
// destroyed while its engine is still being built goes cleanly.
#include "PanelRig.h"
#include "PatchRender.h"
#include "panel/PatchManager.h"
#include "panel/SynthHostComponent.h"
#include "controls/Screenshots.h"
#include "engine/PlayButtonHost.h"
#include "engine/SynthAudioSource.h"
#include "engine/SynthTestRig.h"
#include "randomizer/PatchRandomizer.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>
#include <thread>

using namespace PanelRig;

namespace
{
    struct Shell : SynthHostShell
    {
        juce::AudioDeviceManager& getAudioDeviceManager() override   { return deviceManager; }
        juce::MixerAudioSource& getMixer() override                   { return mixer; }
        void restoreStatusText() override                             { ++statusRestores; }

        juce::AudioDeviceManager deviceManager;
        juce::MixerAudioSource mixer;
        int statusRestores = 0;
    };

    struct PlayButton : PlayButtonHost
    {
        void setPlayButtonState (int state) override    { states.push_back (state); }
        std::vector<int> states;
    };

    /** A host whose engine has loaded (polled as a screen polls) and whose synth is created. */
    struct HostRig
    {
        explicit HostRig (bool noMidiInput = false, juce::StringArray activeInputs = { juce::String() })
            : inputs (ShellGlobals::activeMidiInputNames), width (ShellGlobals::moduleAreaWidth)
        {
            ShellGlobals::activeMidiInputNames = activeInputs;
            ShellGlobals::moduleAreaWidth = SynthComponent::designWidth;
            host = std::make_unique<SynthHostComponent> (shell, noMidiInput);
            host->setSize (SynthComponent::designWidth, SynthComponent::designHeight + SynthHostComponent::stripHeight);

            for (int i = 0; i < 500 && ! host->isLoaded(); ++i)
                Mouse::settle (20);

            host->createSynth();
        }

        ~HostRig()
        {
            host.reset();
            Mouse::settle (30);
            ShellGlobals::activeMidiInputNames = inputs;
            ShellGlobals::moduleAreaWidth = width;
            MidiLearn::reset();
        }

        SynthAudioSource& source()  { return *host->getAudioSource(); }

        juce::StringArray inputs;
        int width;
        Shell shell;
        std::unique_ptr<SynthHostComponent> host;
    };
}

TEST (SynthHost, LoadsThenAssemblesEverythingThatNeedsTheEngine)
{
    ScaleScope scale (1.0f);
    HostRig rig;
    auto& host = *rig.host;

    ASSERT_TRUE (host.isSynthCreated());
    EXPECT_EQ (host.getName(), "SynthHostComponent");
    EXPECT_EQ (host.panel->synthOwner, &rig.source());
    EXPECT_NE (host.patchManager, nullptr);
    EXPECT_EQ (host.controllerStrip->synth, &rig.source().getSynth());
    EXPECT_TRUE (rig.source().isSynthEnabled());

    EXPECT_EQ (host.panel->getBounds(), juce::Rectangle<int> (0, 0, 672, 422));
    EXPECT_EQ (host.controllerStrip->getBounds(), juce::Rectangle<int> (0, 422, 672, 70));

    // The randomizers work on the real panel: a patch they make applies to it.
    const auto patch = host.tameRandomizer->generate();
    host.patchManager->applyValues (patch);
    EXPECT_EQ (host.panel->getComboBox (P::osc1Wave)->getSelectedId(), (int) patch[P::osc1Wave]);
    EXPECT_NE (host.wideRandomizer, nullptr);

    // The engine plays on the shell's mixer.
    host.patchManager->applyValues (SynthParams::defaultPatch());
    rig.shell.mixer.prepareToPlay (480, 48000.0);
    rig.source().addMidi (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    juce::AudioBuffer<float> buffer (2, 480);
    float peak = 0.0f;

    for (int i = 0; i < 20; ++i)
    {
        rig.shell.mixer.getNextAudioBlock (juce::AudioSourceChannelInfo (buffer));
        peak = std::max (peak, buffer.getMagnitude (0, 0, 480));
    }

    EXPECT_GT (peak, 0.05f);
    rig.shell.mixer.releaseResources();

    // A second call builds nothing new.
    auto* panel = host.panel.get();
    host.createSynth();
    EXPECT_EQ (host.panel.get(), panel);

    host.refreshStatusText();
    EXPECT_EQ (rig.shell.statusRestores, 1);
}

TEST (SynthHost, MidiInputsAreConnectedExceptForTheQuiz)
{
    {
        HostRig standalone;
        EXPECT_EQ (standalone.host->getRegisteredMidiInputs(), juce::StringArray (juce::String()));
        standalone.host->resetAudio();
        EXPECT_EQ (standalone.host->getRegisteredMidiInputs(), juce::StringArray (juce::String()));
    }

    {
        HostRig quiz (true);
        EXPECT_TRUE (quiz.host->getRegisteredMidiInputs().isEmpty());
        quiz.host->resetAudio();
        EXPECT_TRUE (quiz.host->getRegisteredMidiInputs().isEmpty());
    }

    // A name without a device is skipped.
    HostRig named (false, { "No Such Keyboard", juce::String() });
    EXPECT_EQ (named.host->getRegisteredMidiInputs(), juce::StringArray (juce::String()));
}

TEST (SynthHost, AMidiFilePlaysItsLastTrackWithNotesAtItsEarliestTempo)
{
    HostRig rig;
    PlayButton button;
    rig.host->playButtonHost = &button;
    rig.host->patchManager->applyValues (SynthParams::defaultPatch());

    using M = juce::MidiMessage;
    auto file = SynthTestRig::midiFile ({
        { { 0, M::tempoMetaEvent (600000) }, { 3840, M::tempoMetaEvent (400000) } },   // 100, then 150 bpm
        { { 0, M::noteOn (1, 48, (juce::uint8) 100) }, { 1920, M::noteOff (1, 48) } },  // C3
        { { 960, M::noteOn (1, 76, (juce::uint8) 100) } },                               // E5, one beat in
    });

    // Loading while playing stops first and tells the play button.
    rig.source().togglePlayback (true);
    rig.host->loadMidiFile (file);
    EXPECT_EQ (button.states, (std::vector<int> { PlayButtonHost::playing, PlayButtonHost::stopped }));
    EXPECT_NEAR (rig.source().getTempo(), 100.0, 1e-9);

    rig.source().togglePlayback (false);
    auto& source = rig.source();
    const auto sound = PatchRender::slice ([&]
    {
        std::vector<float> left;
        juce::AudioBuffer<float> buffer (2, 480);

        for (int i = 0; i < 150; ++i)
        {
            buffer.clear();
            source.getNextAudioBlock (juce::AudioSourceChannelInfo (buffer));
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 480);
        }

        return left;
    }(), 0.0, 1.5);

    // Silence for the first beat (0.6 s at 100 bpm), then E5 and never C3.
    EXPECT_LT (AudioMeasure::rms (PatchRender::slice (sound, 0.0, 0.55)), 1e-4);
    const auto note = PatchRender::slice (sound, 0.7, 1.4);
    EXPECT_GT (AudioMeasure::rms (note), 0.01);
    EXPECT_NEAR (AudioMeasure::spectrum (note, PatchRender::sampleRate).peakFrequency (100.0, 1000.0), 659.26, 3.0);
}

TEST (SynthHost, APhrasesTempoValuesAreNoLearnersEdit)
{
    // The host inside a challenge screen: the phrase sends the tempo-synced values again
    // while the learner's patch is on the panel, but neither is the learner's turn.
    HostRig rig;
    ChallengeScreen screen;
    screen.addAndMakeVisible (*rig.host);
    auto& panel = *rig.host->panel;
    ASSERT_EQ (panel.hiddenPatchShown, 0);

    using M = juce::MidiMessage;
    rig.host->loadMidiFile (SynthTestRig::midiFile ({ { { 0, M::tempoMetaEvent (600000) },
                                                        { 0, M::noteOn (1, 60, (juce::uint8) 100) },
                                                        { 960, M::noteOff (1, 60) } } }));
    Mouse::settle (30);
    EXPECT_TRUE (screen.reported.empty()) << screen.reported.size() << " changes reported";

    screen.reported.clear();
    panel.getSlider (P::lfoRate)->setValue (panel.getSlider (P::lfoRate)->getMaximum(), juce::sendNotificationSync);
    ASSERT_EQ (screen.reported.size(), 1u);
    EXPECT_EQ (screen.reported.front().first, (int) P::lfoRate);
}

TEST (SynthHost, ResetStopsPlaybackAndGivesTheKeyboardBackEvenWhenTheResetFails)
{
    HostRig rig;
    PlayButton button;
    rig.host->playButtonHost = &button;
    rig.host->patchManager->resetFile = juce::File ("/nonexistent/Reset");
    rig.source().togglePlayback (true);

    std::optional<bool> result;
    rig.host->resetSynth ([&] (bool ok) { result = ok; });
    EXPECT_FALSE (rig.host->controllerStrip->keyboard.getWantsKeyboardFocus());
    EXPECT_FALSE (rig.source().isPlaying());
    EXPECT_EQ (button.states.back(), PlayButtonHost::stopped);

    Mouse::settle (20);
    auto* alert = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (alert, nullptr);
    alert->exitModalState (1);
    Mouse::settle (40);

    EXPECT_EQ (result, false);
    EXPECT_TRUE (rig.host->controllerStrip->keyboard.getWantsKeyboardFocus());

    // With the shipped reset patch it loads.
    rig.host->patchManager->resetFile = SourceTree::content().getChildFile ("shared/Challenges/Reset");
    rig.host->resetSynth ([&] (bool ok) { result = ok; });
    EXPECT_EQ (result, true);
    EXPECT_EQ (rig.host->panel->polyVoiceCount, 2);
}

TEST (SynthHost, TheEnginesReportsReachTheStripAndThePanel)
{
    HostRig rig;
    auto& host = *rig.host;

    host.setOutputLevels (-3.0f, -12.0f);
    EXPECT_EQ (host.panel->meter->getLeftLevel(), -3.0f);

    host.setKeyboardVelocityColours (true);
    EXPECT_TRUE (host.controllerStrip->keyboard.velocityMode.load());

    MidiLearn::startLearning (P::ring);
    host.handleMidiController (40, 127);
    Mouse::settle (30);
    EXPECT_TRUE (host.panel->getButton (P::ring)->getToggleState());

    host.setWheelValue ("mwSlider", 100);
    Mouse::settle (30);
    EXPECT_EQ ((int) host.controllerStrip->modWheel.getValue(), 100);

    Screenshots::save (Screenshots::of (host), "synth-host");
}

TEST (SynthHost, DestroyedWhileItsEngineIsBeingBuiltGoesCleanly)
{
    for (int delayMs : { 0, 1, 3, 10, 30, 60, 100, 200 })
    {
        Shell shell;
        auto host = std::make_unique<SynthHostComponent> (shell, false);
        std::this_thread::sleep_for (std::chrono::milliseconds (delayMs));
        host.reset();
    }

    // Loaded but never created: the engine goes with the host.
    Shell shell;
    SynthHostComponent host (shell, true);

    for (int i = 0; i < 500 && ! host.isLoaded(); ++i)
        Mouse::settle (20);

    EXPECT_TRUE (host.isLoaded());
    EXPECT_FALSE (host.isSynthCreated());
}
