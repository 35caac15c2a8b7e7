#pragma once

// A challenge tab on a real synth host, hosted as the lesson screen will host it: a recorder
// stands in for the controller, the audio device (the test run's null sink, when there is
// one) plays the shell's mixer through a tap that measures the level, and a three-patch
// lesson is written into a temporary folder.

#include "challenge/ChallengeComponent.h"
#include "controls/MidiLearn.h"
#include "controls/Mouse.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "engine/SynthAudioSource.h"
#include "panel/PatchManager.h"
#include "panel/SynthComponent.h"
#include "patch/ParamIndex.h"
#include "patch/PatchFile.h"
#include "platform/Folders.h"
#include "support/DemoUser.h"
#include "support/SourceTree.h"
#include "support/TemporaryFolder.h"
#include "users/UserStats.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace ChallengeRig
{
    namespace P = ParamIndex;

    /** The controller as the tab sees it, recording every call. */
    struct Recorder : ChallengeHost, SynthHostShell
    {
        /** Plays the mixer and keeps the loudest sample since the last reset. */
        struct Tap : juce::AudioSource
        {
            explicit Tap (juce::AudioSource& s) : source (s) {}
            void prepareToPlay (int block, double rate) override   { source.prepareToPlay (block, rate); }
            void releaseResources() override                       { source.releaseResources(); }

            void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
            {
                source.getNextAudioBlock (info);
                const auto level = info.buffer->getMagnitude (info.startSample, info.numSamples);

                if (level > peak.load())
                    peak.store (level);

                // Recording into the buffer made before the capture started: no allocation here.
                const auto fill = captureFill.load();

                if (fill >= 0 && fill < captureTarget.load())
                {
                    const auto n = std::min (info.numSamples, captureTarget.load() - fill);
                    std::copy_n (info.buffer->getReadPointer (0, info.startSample), n, captured.begin() + fill);
                    captureFill.store (fill + n);
                }
            }

            /** Records the next `samples` samples of the left channel; false when the device
                delivered them not in time. */
            bool capture (int samples, std::vector<float>& out)
            {
                captureTarget.store (std::min (samples, (int) captured.size()));
                captureFill.store (0);
                const auto done = waitUntil ([this] { return captureFill.load() >= captureTarget.load(); });
                captureFill.store (-1);
                out.assign (captured.begin(), captured.begin() + captureTarget.load());
                return done;
            }

            static bool waitUntil (const std::function<bool()>& condition)
            {
                for (int i = 0; i < 1000 && ! condition(); ++i)
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

                return condition();
            }

            juce::AudioSource& source;
            std::atomic<float> peak { 0.0f };
            std::vector<float> captured = std::vector<float> (48000 * 4);
            std::atomic<int> captureFill { -1 }, captureTarget { 0 };
        };

        Recorder()   { player.setSource (&tap); }

        ~Recorder() override
        {
            deviceManager.removeAudioCallback (&player);
            player.setSource (nullptr);
            deviceManager.closeAudioDevice();
        }

        /** Opens the default output (the null sink under scripts/test.sh); false without one. */
        bool openDevice()
        {
            deviceManager.initialise (0, 2, nullptr, true);

            if (deviceManager.getCurrentAudioDevice() == nullptr)
                return false;

            deviceManager.addAudioCallback (&player);
            return true;
        }

        // SynthHostShell
        juce::AudioDeviceManager& getAudioDeviceManager() override   { return deviceManager; }
        juce::MixerAudioSource& getMixer() override                   { return mixer; }

        // ChallengeHost
        SynthHostShell& getSynthHostShell() override                   { return *this; }
        void setStatusText (const juce::String& text) override         { statuses.add (text); }

        void cancelLesson (const juce::String& message, std::function<void()> then) override
        {
            cancelled.add (message);

            if (then)
                then();
        }

        juce::String getChallengesFolder() override                    { return challengesFolder; }
        float getHeaderScoreStars() override                           { return headerScoreStars; }
        void resetScoreDisplay() override                              { headerScoreStars = -1.0f; ++scoreResets; }
        void setScoreDisplay (float stars) override                    { headerScoreStars = stars; }
        void setSubmittedDisplay (bool shown) override                 { submittedDisplay = shown; }
        void showPatchResult (int stars) override                      { patchResult = stars; }
        void clearPatchResult() override                               { patchResult = -1; }
        void launchNextModule() override                               { ++nextModules; }
        bool isBonusRoundActive() override                             { return bonusRound; }
        void toggleTooltips (bool) override                            { ++tooltipToggles; }
        void updateTooltipWindow (bool) override                       {}
        bool isUsageAnalyticsAllowed() override                        { return analyticsAllowed; }

        void bufferEvent (const juce::String& name, const juce::StringPairArray& parameters, const juce::String& marker) override
        {
            events.push_back ({ name, parameters, marker });
        }

        struct Event
        {
            juce::String name;
            juce::StringPairArray parameters;
            juce::String marker;
        };

        std::vector<Event> eventsNamed (const juce::String& name) const
        {
            std::vector<Event> found;

            for (auto& e : events)
                if (e.name == name)
                    found.push_back (e);

            return found;
        }

        juce::AudioDeviceManager deviceManager;
        juce::MixerAudioSource mixer;
        Tap tap { mixer };
        juce::AudioSourcePlayer player;

        juce::StringArray statuses, cancelled;
        std::vector<Event> events;
        juce::String challengesFolder;
        float headerScoreStars = -1.0f;
        bool submittedDisplay = false, bonusRound = false, analyticsAllowed = true;
        int patchResult = -1, scoreResets = 0, nextModules = 0, tooltipToggles = 0;
    };

    //==============================================================================
    /** Runs the message loop until the condition holds or the time is up. */
    inline bool waitFor (const std::function<bool()>& condition, int milliseconds = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            Mouse::settle (10);
        }

        return true;
    }

    /** Dismisses every alert on screen (first button) and returns their titles, oldest first. */
    inline juce::StringArray dismissAlerts()
    {
        juce::StringArray titles;
        Mouse::settle (20);

        for (int i = 0; i < 20; ++i)
        {
            auto* alert = dynamic_cast<MyAlertWindow*> (juce::Component::getCurrentlyModalComponent());

            if (alert == nullptr)
                break;

            titles.insert (0, alert->getAlertContent().titleLabel.getText());
            alert->exitModalState (1);
            Mouse::settle (30);
        }

        return titles;
    }

    inline PatchValues patchWith (std::initializer_list<std::pair<int, float>> changes)
    {
        auto values = SynthParams::defaultPatch();

        for (auto [index, value] : changes)
            values[(size_t) index] = value;

        return values;
    }

    /** The three hidden patches of the fixture lesson: each with its own cutoff and the same
        filter-envelope amount, which the lesson hides. */
    inline PatchValues hiddenPatch (int i)
    {
        const float cutoffs[] = { 0.25f, 0.5f, 0.775f };
        return patchWith ({ { P::cutoff, cutoffs[i] }, { P::fEnvAmt, 0.5f }, { P::res, 0.428f }, { P::osc1Wave, 2.0f },
                            { P::sAmpEnv, 1.0f }, { P::rAmpEnv, 200.0f } });
    }

    inline void writeMidi (const juce::File& file, int note)
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);

        for (int beat = 0; beat < 8; beat += 2)
        {
            track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), beat * 960.0);
            track.addEvent (juce::MidiMessage::noteOff (1, note), beat * 960.0 + 1800.0);
        }

        track.updateMatchedPairs();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (960);
        midi.addTrack (track);
        file.getParentDirectory().createDirectory();
        juce::FileOutputStream out (file);
        out.setPosition (0);
        out.truncate();
        midi.writeTo (out);
    }

    /** A lesson folder: "Index.xml" (or the given text), the three patches "One", "Two" and
        "Three", a reset patch, and their phrases. */
    struct Lesson
    {
        static constexpr const char* standardIndex =
            "<challenge customReset='1'>"
            "  <controls cutoff='1' res='1' osc1Wave='1' sAmpEnv='2' fEnvAmt='0' modWheel='1' pitchWheel='0' visTypeAmp='1'/>"
            "  <presets p0='One' p1='Two' p2='Three'/>"
            "  <resets r0='Reset'/>"
            "  <midiseqs p0='One' p1='Two' p2='Three'/>"
            "</challenge>";

        explicit Lesson (const juce::String& indexText = standardIndex)
        {
            const char* names[] = { "One", "Two", "Three" };

            for (int i = 0; i < 3; ++i)
            {
                EXPECT_TRUE (PatchFile::writePreset (hiddenPatch (i), folder().getChildFile ("Presets").getChildFile (names[i])));
                writeMidi (folder().getChildFile ("Midi").getChildFile (juce::String (names[i]) + ".mid"), 57 + 3 * i);
            }

            EXPECT_TRUE (PatchFile::writePreset (patchWith ({ { P::sAmpEnv, 1.0f } }), folder().getChildFile ("Presets/Reset")));
            writeIndex (indexText);
        }

        void writeIndex (const juce::String& text)  { folder().getChildFile ("Index.xml").replaceWithText (text); }
        juce::File folder() const                   { return temporary.file ("Lesson"); }
        juce::String path() const                   { return folder().getFullPathName() + "/"; }

        TemporaryFolder temporary;
    };

    //==============================================================================
    /** The shared folder's default reset patch, present for the scope (the scorer warns without it). */
    struct DefaultReset
    {
        DefaultReset()
        {
            file.getParentDirectory().createDirectory();
            EXPECT_TRUE (PatchFile::writePreset (SynthParams::defaultPatch(), file));
        }

        ~DefaultReset()  { file.deleteFile(); }

        juce::File file { Folders::sharedDataFolder() + "Challenges/Reset" };
    };

    /** A learner from the demo course, current for the scope. */
    struct Learner
    {
        Learner()
        {
            user = DemoUser::create (folder.file ("Users/Learner.syn"));
            currentUserStats = user.get();
        }

        ~Learner()
        {
            currentUserStats = nullptr;
            user.reset();
        }

        TemporaryFolder folder;
        std::unique_ptr<UserStats> user;
    };

    /** The lesson screen's results panel, recording what the finish step hands it. */
    struct FinishPanel : ChallengeFinishPanel
    {
        void setScore (int s) override   { scores.push_back (s); }
        void showPanel() override        { ++shown; }
        void moveOn() override           { ++movedOn; }

        std::vector<int> scores;
        int shown = 0, movedOn = 0;
    };

    /** The response and finish sounds the program installs, in the shared "Audio" folder
        for the scope. */
    struct ResponseSounds
    {
        ResponseSounds()
        {
            const auto shipped = SourceTree::content().getChildFile ("shared/Audio");
            folder.createDirectory();

            for (const auto& file : shipped.findChildFiles (juce::File::findFiles, false))
                if (! folder.getChildFile (file.getFileName()).existsAsFile())
                    if (file.copyFileTo (folder.getChildFile (file.getFileName())))
                        copied.push_back (folder.getChildFile (file.getFileName()));
        }

        ~ResponseSounds()
        {
            for (auto& file : copied)
                file.deleteFile();
        }

        juce::File folder { Folders::sharedDataFolder() + "Audio" };
        std::vector<juce::File> copied;
    };

    /** The tab, set up with the lesson; scale 1, a wide screen area. */
    struct Screen
    {
        explicit Screen (const Lesson& lesson, int moduleType = 2, bool withDevice = false, bool waitForFile = true)
            : Screen (lesson.path(), moduleType, withDevice, waitForFile)
        {
        }

        /** A lesson folder given by its path, ending with a separator. */
        Screen (const juce::String& lessonPath, int moduleType, bool withDevice, bool waitForFile)
            : scale (ShellGlobals::uiScale), margin (ShellGlobals::synthAreaMargin), width (ShellGlobals::moduleAreaWidth)
        {
            ShellGlobals::uiScale = 1.0f;
            ShellGlobals::synthAreaMargin = 100;
            ShellGlobals::moduleAreaWidth = 672;
            hasDevice = withDevice && host.openDevice();
            tab = std::make_unique<ChallengeComponent> (host, moduleType, lessonPath);
            tab->spinnerDurationMs = 40;
            tab->setSize (872, 560);

            if (waitForFile)
                loaded = waitFor ([this] { return tab->fileLoaded || ! host.cancelled.isEmpty(); }) && tab->fileLoaded;
        }

        ~Screen()
        {
            dismissAlerts();
            tab.reset();
            Mouse::settle (30);
            MidiLearn::reset();
            ShellGlobals::uiScale = scale;
            ShellGlobals::synthAreaMargin = margin;
            ShellGlobals::moduleAreaWidth = width;
        }

        /** Clicks a button as the learner does and waits for the step it starts, if any. */
        void click (ButtonKelvora& button)
        {
            button.triggerClick();
            Mouse::settle (20);
            waitFor ([this] { return tab->stepIdle && ! tab->loadCover->isVisible(); });
            Mouse::settle (20);
        }

        SynthComponent& panel()         { return *tab->synthHost->panel; }
        SynthAudioSource& source()      { return *tab->synthHost->getAudioSource(); }

        /** What the engine was last told for a parameter, in control units' engine form. */
        bool engineHolds (int index, float controlValue)
        {
            auto& synth = source().getSynth();
            const auto expected = ParamChange::toEngineUnits (index, SynthParams::sanitise (index, controlValue), source().getTempo());
            return std::abs (synth.getQueuedTarget (index) - expected) < 1.0e-5f;
        }

        float scale;
        int margin, width;
        Recorder host;
        bool hasDevice = false, loaded = false;
        std::unique_ptr<ChallengeComponent> tab;
    };
}
