// The help-video window on the stand-in player: its refusals, event names, buttons,
// close reasons and layout.
#include "video/HelpVideoComponent.h"
#include "video/VideoTestSupport.h"
#include "controls/CurrentLearner.h"
#include "controls/LanguageScope.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"
#include "platform/ServiceSettings.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
    struct Window
    {
        explicit Window (const juce::String& title = "Help Video", bool showNextLesson = false,
                         std::unique_ptr<FakePlayer> fakePlayer = std::make_unique<FakePlayer>())
        {
            learner.store.userXml->setAttribute ("videoSpeedWarning", "true");
            ServiceSettings::set ({ { ServiceSettings::supportEmail, "help@kelvora.test" } });
            fake = fakePlayer.get();
            window = std::make_unique<HelpVideoComponent> (&host, title, showNextLesson, std::move (fakePlayer));
            window->onDismissed = [this] { ++dismissals; };
        }

        ~Window()
        {
            while (findOpenAlert() != nullptr)
                dismissOpenAlert();

            window.reset();
            drainMessages();
            ServiceSettings::set ({});
        }

        juce::File video (const juce::String& relativePath)
        {
            auto file = folder.file (relativePath);
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("not a video: the stand-in player never opens it");
            return file;
        }

        /** Loads the file and lets the stand-in report a finished pre-roll. */
        void setUpUntilReady (const juce::File& file)
        {
            window->setup (file.getFullPathName(), [this]
            {
                ++readies;
                window->onClose = [this] (int reason) { closedWith.add (reason); };
            });
            window->vlcMediaParsed();
            drainMessages();
            window->vlcFirstFrame();
            drainMessages();
            window->vlcPaused();
            drainMessages();
        }

        LanguageScope language { "English" };
        CurrentLearner learner;
        TemporaryFolder folder;
        RecordingVideoHost host;
        FakePlayer* fake = nullptr;
        std::unique_ptr<HelpVideoComponent> window;
        juce::Array<int> closedWith;
        int dismissals = 0, readies = 0;
    };

    /** What a chatty player counted, kept beyond the player's own life. */
    struct ReportTally
    {
        std::atomic<bool> windowDying { false };
        std::atomic<int> reports { 0 }, throughDyingWindow { 0 };
    };

    /** Reports from a thread of its own until it is destroyed, as libvlc does until its
        events are detached: a report can be in flight while the window is torn down. */
    struct ChattyPlayer : FakePlayer
    {
        explicit ChattyPlayer (std::shared_ptr<ReportTally> t) : tally (std::move (t)) {}

        ~ChattyPlayer() override
        {
            quit = true;

            if (reporter.joinable())
                reporter.join();
        }

        void loadVideo (const juce::String& path, const VideoParameters& p, bool isReload) override
        {
            FakePlayer::loadVideo (path, p, isReload);

            if (! reporter.joinable())
                reporter = std::thread ([this]
                {
                    while (! quit)
                        if (auto* target = listener.load())
                        {
                            // The window itself is a component; what a report may go
                            // through while the window is being destroyed is not.
                            if (tally->windowDying && dynamic_cast<juce::Component*> (target) != nullptr)
                                ++tally->throughDyingWindow;

                            target->vlcPositionChanged (true, 0.5f);
                            ++tally->reports;
                        }
                });
        }

        std::shared_ptr<ReportTally> tally;
        std::thread reporter;
        std::atomic<bool> quit { false };
    };

    juce::String alertTitle (MyAlertWindow& alert)    { return alert.getAlertContent().titleLabel.getText(); }
    juce::String alertMessage (MyAlertWindow& alert)  { return alert.getAlertContent().messageText.getText(); }
}

TEST (HelpVideoWindow, AMissingVideoOrAnOlderPacksLessonAlertsAndItsDismissalCloses)
{
    const char* const missing = "Video is missing";
    const char* const olderPack = "Please re-download this Lesson Pack";

    struct Case { const char* video; const char* sibling; const char* path; const char* alert; };

    for (auto c : { Case { nullptr,                               nullptr,        "",                                      missing },
                    Case { nullptr,                               nullptr,        "Help Videos/Gone/Gone.mp4",             missing },
                    Case { "Demonstrations/Pack/Lesson/Demo.mp4", "Demo.mp3",     "Demonstrations/Pack/Lesson/Demo.mp4",   olderPack },
                    Case { "Help Videos/Overview/Overview.mp4",   "Overview.mp3", "Help Videos/Overview/Overview.mp4",     nullptr },
                    Case { "Demonstrations/Pack/Lesson/Demo.mp4", nullptr,        "Demonstrations/Pack/Lesson/Demo.mp4",   nullptr } })
    {
        Window rig;
        const juce::String label (c.path);

        if (c.video != nullptr)
            rig.video (c.video);

        if (c.sibling != nullptr)
            rig.video (c.video).getSiblingFile (c.sibling).replaceWithText ("older pack");

        rig.window->setup (juce::String (c.path).isEmpty() ? juce::String() : rig.folder.file (c.path).getFullPathName(),
                           [&rig] { ++rig.readies; });
        drainMessages();

        auto* alert = findOpenAlert();

        if (c.alert == nullptr)
        {
            EXPECT_EQ (alert, nullptr) << label;
            EXPECT_EQ (rig.fake->calls.joinIntoString (","), "load") << label;
            EXPECT_EQ (rig.window->videoName, label.fromLastOccurrenceOf ("/", false, false).upToLastOccurrenceOf (".", false, false)) << label;
            EXPECT_EQ (rig.host.events.joinIntoString (","), "helpVideoStart,helpLoadVideo") << label;
            continue;
        }

        ASSERT_NE (alert, nullptr) << label;
        EXPECT_EQ (alertTitle (*alert), c.alert) << label;

        if (c.alert == missing)
        {
            EXPECT_EQ (alertMessage (*alert), "Please contact help@kelvora.test") << label;
        }

        EXPECT_TRUE (rig.fake->calls.isEmpty()) << label << ": nothing loaded";
        EXPECT_TRUE (rig.window->videoName.isEmpty()) << label;

        rig.window->setVisible (true);
        dismissOpenAlert();
        EXPECT_FALSE (rig.window->isVisible()) << label;
        EXPECT_EQ (rig.dismissals, 1) << label;
        EXPECT_EQ (rig.readies, 0) << label;
        EXPECT_EQ (rig.host.spinnerStops, 1) << label;
        EXPECT_EQ (rig.host.statuses.joinIntoString (","), "Ready") << label << ": nobody was told, so the status says so";
    }
}

TEST (HelpVideoWindow, AVideoThatCannotPlayAlertsOnceAsMissing)
{
    Window rig;
    rig.window->setup (rig.video ("Help Videos/Noise/Noise.mp4").getFullPathName(), [&rig] { ++rig.readies; });
    rig.window->vlcFailed();
    rig.window->vlcFailed();
    drainMessages();

    auto* alert = findOpenAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alertTitle (*alert), "Video is missing");
    dismissOpenAlert();
    EXPECT_EQ (findOpenAlert(), nullptr) << "one alert for the one failure";
    EXPECT_EQ (rig.dismissals, 1);
    EXPECT_EQ (rig.readies, 0);
}

TEST (HelpVideoWindow, EventsAreNamedHelpAndRecordedOnlyWhileAllowed)
{
    struct Case { const char* sent; const char* recorded; };

    for (bool allowed : { true, false })
    {
        Window rig;
        rig.host.analyticsAllowed = allowed;

        for (auto c : { Case { "loadVideo", "helpLoadVideo" }, Case { "videoPlay", "helpVideoPlay" },
                        Case { "videoStop", "helpVideoStop" }, Case { "videoEnd", "helpVideoEnd" },
                        Case { "helpVideoStart", "helpVideoStart" }, Case { "openhelpNow", "openhelpNow" } })
        {
            juce::String name (c.sent);
            rig.window->sendVideoEvent (name);
            EXPECT_EQ (name, c.recorded) << c.sent << ": renamed whether or not it is recorded";
        }

        EXPECT_EQ (rig.host.events.size(), allowed ? 6 : 0);
    }

    // The title names the video unless it is the generic help caption.
    for (auto title : { "Help Video", "Message from Arlen" })
    {
        Window rig (title);
        rig.setUpUntilReady (rig.video ("Misc Videos/certificate.mp4"));
        juce::String name ("videoEnd");
        rig.window->sendVideoEvent (name);

        auto& p = rig.host.lastParameters;
        EXPECT_EQ (p.getAllKeys().joinIntoString (","), "videoName,videoLength,currentPosition,dateAndTime");
        EXPECT_EQ (p["videoName"], juce::String (title) == "Help Video" ? "certificate" : title);
        EXPECT_EQ (p["videoLength"], "2534");
    }
}

TEST (HelpVideoWindow, ExitAndNextLessonCloseWithTheirReasonAndEvents)
{
    struct Case { bool next; int reason; const char* lastEvents; };

    for (auto c : { Case { false, 0, "helpVideoExit,helpVideoExit" }, Case { true, 1, "helpVideoNextLesson,helpVideoExit" } })
    {
        Window rig ("Help Video", true);
        rig.setUpUntilReady (rig.video ("Help Videos/Overview/Overview.mp4"));
        ASSERT_EQ (rig.readies, 1);
        rig.window->setVisible (true);
        rig.window->addSpaceBarShortcut();
        rig.host.events.clear();

        (c.next ? rig.window->nextLessonButton : rig.window->exitButton).triggerClick();
        drainMessages();

        EXPECT_EQ (rig.host.events.joinIntoString (","), c.lastEvents);
        EXPECT_EQ (rig.closedWith, juce::Array<int> { c.reason });
        EXPECT_EQ (rig.dismissals, 1);
        EXPECT_FALSE (rig.window->isVisible());
        EXPECT_FALSE (rig.window->player->hasMedia()) << "the player is stopped";
        EXPECT_FALSE (rig.window->playButton.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::spaceKey)));
        EXPECT_FALSE (rig.host.statuses.contains ("Ready")) << "the opener restores the status";
    }
}

TEST (HelpVideoWindow, NextLessonIsOfferedOnlyForALessonThatIsNotThePacksLast)
{
    Window probe;
    juce::String lastLesson;

    ASSERT_NE (currentSectionElement, nullptr);

    for (auto* level : currentSectionElement->getChildIterator())
        for (auto* lesson : level->getChildIterator())
            if (probe.learner.store.isLastLesson (lesson->getStringAttribute ("name")))
                lastLesson = lesson->getStringAttribute ("name");

    ASSERT_TRUE (lastLesson.isNotEmpty());

    struct Case { const char* title; bool showNextLesson; bool offered; };

    for (auto c : { Case { "Saw and Pulse Waveforms", true, true }, Case { "Saw and Pulse Waveforms", false, false },
                    Case { nullptr, true, false } })
    {
        auto title = c.title != nullptr ? juce::String (c.title) : lastLesson;
        Window rig (title, c.showNextLesson);
        EXPECT_EQ (rig.window->nextLessonButton.isVisible(), c.offered) << title;
        EXPECT_TRUE (rig.window->exitButton.isVisible());
    }
}

TEST (HelpVideoWindow, TheBandHoldsTheTransportAndThePictureIsFittedOnceReady)
{
    Window rig;
    EXPECT_EQ (rig.window->getBounds(), juce::Rectangle<int> (0, 0, 912, 650));
    EXPECT_TRUE (rig.window->isAlwaysOnTop());

    rig.window->setBounds (0, 0, 1000, 700);
    auto& w = *rig.window;
    EXPECT_EQ (w.player->getBounds(), juce::Rectangle<int> (0, 0, 1000, 624)) << "the whole picture area before the size is known";
    EXPECT_EQ (w.timeSlider.getBounds(), juce::Rectangle<int> (43, 634, 914, 19));
    EXPECT_EQ (w.timeTotalLabel.getBounds(), juce::Rectangle<int> (955, 634, 34, 19));
    EXPECT_EQ (w.playButton.getBounds(), juce::Rectangle<int> (440, 658, 56, 32));
    EXPECT_EQ (w.speedBox.getBounds(), juce::Rectangle<int> (511, 658, 90, 28));
    EXPECT_EQ (w.volumeRotary.getBounds(), juce::Rectangle<int> (606, 658, 32, 32));
    EXPECT_EQ (w.exitButton.getBounds(), juce::Rectangle<int> (888, 658, 96, 32));
    EXPECT_EQ (w.nextLessonButton.getBounds(), juce::Rectangle<int> (776, 658, 96, 32));
    EXPECT_EQ (w.subtitlePositionBox.getX(), w.captionButton.getRight() + 10);

    rig.setUpUntilReady (rig.video ("Help Videos/Overview/Overview.mp4"));
    w.resized();
    auto picture = w.player->getBounds();
    EXPECT_EQ (picture.getWidth(), 1000);
    EXPECT_NEAR (picture.getHeight(), 1000 * 9 / 16, 1);
    EXPECT_NEAR (picture.getCentreY(), 1 + 624 / 2, 1) << "a 16:9 picture centred in the picture area";

    auto shot = Screenshots::of (w);
    EXPECT_EQ (shot.getPixelAt (4, 697), juce::Colour (0xff272f33)) << "the control band";
    EXPECT_EQ (shot.getPixelAt (4, 20), juce::Colours::black) << "the picture area around the fitted picture";
}

// The window's own destructor runs first and rewrites the vtable pointers of the player's
// base while its reports still arrive. Here the reports keep coming after the window's
// destruction has begun; none may go through the window itself, and the last must have
// arrived before the first part of the video component goes. (The race on the vtable
// pointer itself is ThreadSanitizer's to see, in its run of the whole suite.)
TEST (HelpVideoWindow, ReportsArrivingWhileTheWindowIsDestroyedReachOnlyLiveObjects)
{
    struct ObservedWindow : HelpVideoComponent
    {
        ObservedWindow (VideoHost* h, std::shared_ptr<ReportTally> t)
            : HelpVideoComponent (h, "Help Video", false, std::make_unique<ChattyPlayer> (t)), tally (std::move (t))
        {
        }

        ~ObservedWindow() override
        {
            // Destruction has begun: let more reports come in before it goes on.
            tally->windowDying = true;
            const auto before = tally->reports.load();

            for (int i = 0; i < 2000 && tally->reports.load() < before + 20; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        std::shared_ptr<ReportTally> tally;
    };

    /** How many reports had come in when the video component's parts began to go. */
    struct PartWatch : juce::ComponentListener
    {
        explicit PartWatch (ReportTally& t) : tally (t) {}
        void componentBeingDeleted (juce::Component&) override { reportsWhenPartsWent = tally.reports.load(); }
        ReportTally& tally;
        int reportsWhenPartsWent = -1;
    };

    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE (round);
        Window rig;
        rig.window.reset();

        auto tally = std::make_shared<ReportTally>();
        auto* window = new ObservedWindow (&rig.host, tally);
        rig.window.reset (window);
        rig.fake = static_cast<FakePlayer*> (window->player.get());

        // The last of its parts to be declared, so the first to go.
        PartWatch watch (*tally);
        window->saturationLabel.addComponentListener (&watch);
        window->setup (rig.video ("Help Videos/Overview/Overview.mp4").getFullPathName(), {});

        for (int i = 0; i < 2000 && tally->reports < 200; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        ASSERT_GE (tally->reports.load(), 200) << "the player reports";
        rig.window.reset();

        EXPECT_EQ (tally->throughDyingWindow.load(), 0) << "a report went through the window being destroyed";
        EXPECT_EQ (tally->reports.load(), watch.reportsWhenPartsWent) << "reports still came once its parts were going";
        EXPECT_GE (watch.reportsWhenPartsWent, 220) << "the reports went on into the window's destruction";
    }
}
