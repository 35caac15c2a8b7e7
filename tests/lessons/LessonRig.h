#pragma once

// The lesson screen on a real challenge tab and synth host, with a recorder standing in for
// the controller, over the challenge tests' fixture lesson and a demo-course learner.

#include "challenge/ChallengeRig.h"
#include "lessons/LessonComponent.h"
#include "lessons/LessonFinishComponent.h"
#include "lessons/TaskComponent.h"
#include "users/AppStats.h"
#include "video/VideoTestSupport.h"

namespace LessonRig
{
    using ChallengeRig::waitFor;

    /** The controller as the lesson screens see it, recording every call. */
    struct Host : LessonHost, SynthHostShell
    {
        ~Host() override
        {
            deviceManager.closeAudioDevice();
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

        juce::String getChallengesFolder() override                    { return indexFile; }
        float getHeaderScoreStars() override                           { return ShellGlobals::headerScoreStars; }
        void resetScoreDisplay() override                              { ShellGlobals::headerScoreStars = -1.0f; }
        void setScoreDisplay (float stars) override                    { ShellGlobals::headerScoreStars = stars; }
        void setSubmittedDisplay (bool shown) override                 { headerStarsVisible = shown; }
        void showPatchResult (int) override {}
        void clearPatchResult() override {}
        void launchNextModule() override                               { launches.add (-1); }
        bool isBonusRoundActive() override                             { return ShellGlobals::bonusRoundActive; }
        void toggleTooltips (bool) override {}
        void updateTooltipWindow (bool) override {}
        bool isUsageAnalyticsAllowed() override                        { return analyticsAllowed; }

        void bufferEvent (const juce::String& name, const juce::StringPairArray& parameters, const juce::String&) override
        {
            events.add (name);
            lastEvent = parameters;
        }

        // LessonHost
        void launchModule (ModuleType type, bool, juce::File) override { launches.add (type); }

        void exitModule (const juce::String& question, std::function<void (bool)> then, bool, bool) override
        {
            exits.add (question);

            if (then)
                then (true);
        }

        juce::String getDemonstrationFile (bool) override              { return videoFile; }
        juce::String getOpenedLessonFolder() override                  { return openedFolder; }
        bool hasBonusRound (juce::String) override                     { return bonusRoundOffered; }
        VideoHost* getVideoHost() override                             { return &videoHost; }
        void refreshSidebarItems() override                            { ++sidebarRefreshes; }

        juce::AudioDeviceManager deviceManager;
        juce::MixerAudioSource mixer;
        RecordingVideoHost videoHost;

        juce::String indexFile, videoFile, openedFolder;
        juce::StringArray statuses, cancelled, events, exits;
        juce::StringPairArray lastEvent;
        juce::Array<int> launches;   ///< -1 for launchNextModule
        bool analyticsAllowed = true, headerStarsVisible = false, bonusRoundOffered = false;
        int sidebarRefreshes = 0;
    };

    /** Puts the process-wide lesson flags back as they were. */
    struct ShellFlags
    {
        ShellFlags()
        {
            ShellGlobals::uiScale = 1.0f;
            ShellGlobals::contentWidth = 872;
            ShellGlobals::synthAreaMargin = 100;
        }

        ~ShellFlags()
        {
            ShellGlobals::uiScale = scale;
            ShellGlobals::contentWidth = width;
            ShellGlobals::synthAreaMargin = margin;
            ShellGlobals::bonusRoundActive = false;
            ShellGlobals::lessonInProgress = false;
            ShellGlobals::headerScoreStars = -1.0f;
            ShellGlobals::moduleStarting = false;
            isRemakesSection = false;
        }

        float scale = ShellGlobals::uiScale;
        int width = ShellGlobals::contentWidth, margin = ShellGlobals::synthAreaMargin;
    };

    /** An eight-second clip made once per run; empty when ffmpeg is missing. Long enough
        that a thread-sanitizer build's pre-roll sees a picture before the clip ends. */
    inline juce::File demonstrationClip()
    {
        static const juce::File clip = []
        {
            auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("kelvora-lesson-clip-" + juce::String (juce::Time::currentTimeMillis()) + ".mp4");
            return generateFlatClip (file, 320, 180, 25, 8.0) ? file : juce::File();
        }();

        return clip;
    }

    /** Tears down a lesson screen and what it left on the message queue. */
    inline void destroy (std::unique_ptr<LessonComponent>& screen)
    {
        ChallengeRig::dismissAlerts();
        screen.reset();
        Mouse::settle (30);
        MidiLearn::reset();
    }
}
