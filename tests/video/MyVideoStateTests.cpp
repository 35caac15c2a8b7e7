// The player's state machine driven by a stand-in for libvlc: the pre-roll, reports in
// any order and in bursts, reloads, the end, and failures.
#include "video/VideoTestSupport.h"
#include "controls/CurrentLearner.h"
#include "controls/LanguageScope.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    struct Rig
    {
        explicit Rig (const juce::String& videoName = "Demo.mp4")
        {
            video = folder.file (videoName);
            video.replaceWithText ("not a video: the fake player never opens it");
            learner.store.userXml->setAttribute ("videoSpeedWarning", "true");
            auto fakePlayer = std::make_unique<FakePlayer>();
            fake = fakePlayer.get();
            component = std::make_unique<Probe> (&host, VideoParameters(), std::move (fakePlayer));
            component->setSize (700, 600);
        }

        ~Rig()
        {
            component.reset();
            drainMessages();
        }

        struct Probe : MyVideoComponent
        {
            using MyVideoComponent::MyVideoComponent;
            void doShowError() override { ++errors; }
            int errors = 0;
        };

        void settle()  { drainMessages(); }

        /** Parse, first frame while playing, the pause it causes: ready. */
        void prerollToReady()
        {
            component->loadVideo (video.getFullPathName());
            component->vlcMediaParsed();
            settle();
            component->vlcFirstFrame();
            settle();
            component->vlcPaused();
            settle();
        }

        LanguageScope language { "English" };
        CurrentLearner learner;
        TemporaryFolder folder;
        juce::File video;
        RecordingVideoHost host;
        FakePlayer* fake = nullptr;
        std::unique_ptr<Probe> component;
    };
}

TEST (VideoPlayerStates, PrerollIsSilentThenPausedAtTheStartBeforeReady)
{
    Rig rig;
    rig.learner.store.userXml->setAttribute ("currentVideoVolume", -3.7);

    rig.component->loadVideo (rig.video.getFullPathName());
    rig.component->vlcMediaParsed();
    rig.settle();
    EXPECT_FALSE (rig.component->isVideoReady());
    EXPECT_EQ (rig.fake->calls.joinIntoString (","), "load,play@0");

    rig.component->vlcFirstFrame();
    rig.component->vlcPositionChanged (true, 0.02f);
    rig.settle();
    EXPECT_FALSE (rig.component->isVideoReady()) << "ready only once the pause is reported";

    rig.component->vlcPaused();
    rig.settle();
    ASSERT_TRUE (rig.component->isVideoReady());
    EXPECT_EQ (rig.fake->calls.joinIntoString (","), "load,play@0,pause,seek 0.00");

    rig.component->startVideo (true);
    rig.settle();
    EXPECT_EQ (rig.fake->calls[rig.fake->calls.size() - 1], "play@" + juce::String (videoVolumeFromDecibels (-3.0f)));
    EXPECT_EQ (rig.component->timeTotalLabel.getText(), "00:02");
    EXPECT_TRUE (rig.host.statuses.contains ("Demonstration Playing"));
    EXPECT_EQ (rig.learner.store.userXml->getDoubleAttribute ("currentVideoVolume"), -3.0);
}

TEST (VideoPlayerStates, ReportsInAnyOrderAndInBurstsStillEndReady)
{
    using Report = std::function<void (MyVideoComponent&)>;
    const Report parsed = [] (MyVideoComponent& c) { c.vlcMediaParsed(); };
    const Report frame = [] (MyVideoComponent& c) { c.vlcFirstFrame(); };
    const Report position = [] (MyVideoComponent& c) { c.vlcPositionChanged (true, 0.1f); };
    const Report paused = [] (MyVideoComponent& c) { c.vlcPaused(); };

    // Each burst is delivered before the message thread runs once.
    const std::vector<std::vector<std::vector<Report>>> orders {
        { { parsed, frame, position, paused } },                // all at once: the pause comes too early
        { { frame, position }, { parsed }, { position }, { paused } },
        { { parsed }, { position, position, frame, position }, { paused, position } },
        { { position, paused, parsed }, { frame }, { paused } },
    };

    int index = 0;

    for (auto& bursts : orders)
    {
        Rig rig;
        rig.component->loadVideo (rig.video.getFullPathName());

        for (auto& burst : bursts)
        {
            for (auto& report : burst)
                report (*rig.component);

            rig.settle();
        }

        EXPECT_TRUE (rig.component->isVideoReady()) << "order " << index;
        EXPECT_FALSE (rig.component->hasVideoFailed()) << "order " << index;
        EXPECT_FALSE (rig.fake->playing) << "order " << index;
        ++index;
    }
}

TEST (VideoPlayerStates, AReloadWithoutPlayPausesAgainAtItsFirstPosition)
{
    Rig rig;
    rig.prerollToReady();
    rig.component->startVideo (true);
    rig.settle();
    rig.fake->position = 0.4f;

    rig.component->reloadVideo (false, -1.0f);
    rig.component->vlcMediaParsed();
    rig.settle();
    EXPECT_TRUE (rig.fake->playing);
    EXPECT_EQ (rig.fake->calls[rig.fake->calls.size() - 1], "seek 0.40");
    EXPECT_EQ (rig.host.events[rig.host.events.size() - 1], "videoPlay");

    rig.component->vlcPositionChanged (true, 0.41f);
    rig.settle();
    EXPECT_FALSE (rig.fake->playing);
    EXPECT_EQ (rig.component->playButton.getActiveState(), 2);

    // Later reports only move the slider.
    rig.component->vlcPositionChanged (false, 0.5f);
    rig.settle();
    EXPECT_NEAR (rig.component->timeSlider.getValue(), 0.5, 0.001);
    EXPECT_EQ (rig.component->timeCurrentLabel.getText(), "00:01");
}

TEST (VideoPlayerStates, TheEndSaysSoAndPlayAfterwardsStartsOver)
{
    Rig rig;
    bool endHook = false;
    rig.component->onDemonstrationEnd = [&] { endHook = true; };
    rig.prerollToReady();
    rig.component->startVideo (true);
    rig.settle();

    rig.fake->mediaLoaded = false;   // libvlc drops the media at the end
    rig.component->vlcStopped();
    rig.settle();
    EXPECT_EQ (rig.host.statuses[rig.host.statuses.size() - 1], "End Of Demonstration");
    EXPECT_EQ (rig.host.events[rig.host.events.size() - 1], "videoEnd");
    EXPECT_EQ (rig.component->playButton.getActiveState(), 2);
    EXPECT_TRUE (endHook);
    EXPECT_FALSE (rig.component->hasVideoFailed());

    rig.component->playButton.setActiveState (3);
    rig.component->buttonClicked (&rig.component->playButton);
    rig.component->vlcMediaParsed();
    rig.settle();
    EXPECT_TRUE (rig.fake->calls.contains ("reload"));
    EXPECT_EQ (rig.fake->calls[rig.fake->calls.size() - 1], "seek 0.00");
    EXPECT_TRUE (rig.fake->playing);
}

TEST (VideoPlayerStates, VideosThatCannotPlayFailOnceAndNeverHang)
{
    struct Case { const char* name; std::function<void (Rig&)> drive; };

    const std::vector<Case> cases {
        { "missing file", [] (Rig& r) { r.component->loadVideo (r.folder.file ("Gone.mp4").getFullPathName()); } },
        { "failed parse", [] (Rig& r) { r.component->loadVideo (r.video.getFullPathName()); r.component->vlcFailed(); } },
        { "end before a frame", [] (Rig& r) {
              r.component->loadVideo (r.video.getFullPathName());
              r.component->vlcMediaParsed(); r.settle();
              r.component->vlcStopped(); r.component->vlcStopped(); } },
        { "no pre-roll in time", [] (Rig& r) {
              r.component->prerollTimeoutMs = 150;
              r.component->loadVideo (r.video.getFullPathName());
              r.fake->duration = 0;   // libvlc never learns the length
              r.component->vlcMediaParsed(); } },
    };

    for (auto& c : cases)
    {
        Rig rig;
        c.drive (rig);
        EXPECT_TRUE (runUntil ([&] { return rig.component->hasVideoFailed(); }, 2000)) << c.name;
        rig.settle();
        EXPECT_EQ (rig.component->errors, 1) << c.name;
        EXPECT_FALSE (rig.component->isVideoReady()) << c.name;
    }
}

TEST (VideoPlayerStates, AnalyticsFollowConsentAndKeepTheirOrder)
{
    Rig rig;
    rig.host.analyticsAllowed = false;
    rig.prerollToReady();
    EXPECT_TRUE (rig.host.events.isEmpty());

    rig.host.analyticsAllowed = true;
    rig.component->setPlaying (false);
    ASSERT_EQ (rig.host.events.joinIntoString (","), "videoStop");
    EXPECT_EQ (rig.host.lastParameters.getAllKeys().joinIntoString (","),
               "pack,name,section,type,videoLength,videoPosition,dateAndTime");
    EXPECT_EQ (rig.host.lastParameters["videoLength"], "2534");
}

TEST (VideoPlayerStates, SubtitleChoiceDependsOnLanguageAndIsRemembered)
{
    {
        CurrentLearner learner;
        LanguageScope german ("German");
        learner.store.userXml->removeAttribute ("closedCaption");
        RecordingVideoHost host;
        MyVideoComponent player (&host, {});
        EXPECT_EQ (player.captionButton.getActiveState(), 3);
        EXPECT_EQ (learner.store.userXml->getStringAttribute ("closedCaption"), "true");
    }
    {
        CurrentLearner learner;
        LanguageScope english ("English");
        learner.store.userXml->removeAttribute ("closedCaption");
        RecordingVideoHost host;
        MyVideoComponent player (&host, {});
        EXPECT_NE (player.captionButton.getActiveState(), 3);
        EXPECT_FALSE (learner.store.userXml->hasAttribute ("closedCaption"));
    }
    drainMessages();
}

TEST (VideoPlayerStates, SpeedIsRestoredAndTheArrowKeysStopAtTheEnds)
{
    Rig rig;
    rig.learner.store.userXml->setAttribute ("lastVideoSpeed", "1.50x");
    rig.learner.store.userXml->setAttribute ("videoSpeedWarning", "true");
    rig.component->speedWarningShown = true;
    rig.component->loadVideo (rig.video.getFullPathName());
    rig.settle();
    EXPECT_EQ (rig.component->speedBox.getSelectedId(), 5);
    EXPECT_FLOAT_EQ (rig.fake->rate.load(), 1.5f);

    rig.component->speedBox.setSelectedId (6, juce::dontSendNotification);
    EXPECT_TRUE (rig.component->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    rig.settle();
    EXPECT_EQ (rig.component->speedBox.getSelectedId(), 6);

    rig.component->speedBox.setSelectedId (1, juce::dontSendNotification);
    rig.component->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    rig.settle();
    EXPECT_EQ (rig.component->speedBox.getSelectedId(), 1);
    EXPECT_FALSE (rig.component->keyPressed (juce::KeyPress ('a')));
}

TEST (VideoPlayerNumbers, TimeTextsAndVolumes)
{
    struct Time { int seconds; const char* text; };

    for (auto t : { Time { 0, "00:00" }, Time { 599, "09:59" }, Time { 600, "10:00" }, Time { 7507, "125:07" } })
        EXPECT_EQ (formatVideoTime (t.seconds), t.text);

    struct Volume { float decibels; int volume; };

    for (auto v : { Volume { -82.0f, 0 }, Volume { -8.0f, 39 }, Volume { 0.0f, 100 }, Volume { 6.0f, 149 } })
        EXPECT_EQ (videoVolumeFromDecibels (v.decibels), v.volume) << v.decibels;
}
