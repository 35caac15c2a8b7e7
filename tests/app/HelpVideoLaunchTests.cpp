// Help videos launched over the controller on the real libvlc: the Help menu's
// commands, the status and menu flags around a video, the relaunch after a pause and
// the auto-launch rule.
#include "app/MainWindow.h"
#include "controls/Screenshots.h"
#include "controls/ShellGlobals.h"
#include "support/ScreenWaits.h"
#include "support/SourceTree.h"
#include "users/StoreTestSupport.h"
#include "users/TranslationUtility.h"
#include "video/VideoTestSupport.h"

#include <gtest/gtest.h>

using namespace ShellGlobals;

namespace
{
    const juce::File shippedHelpVideos = SourceTree::content().getChildFile ("shared/Help Videos");

    /** A screen that records what the controller asks of its own video. */
    struct ScreenWithVideo : Module
    {
        void setVideoVisible (bool visible) override        { calls.add (visible ? "show" : "hide"); }
        void setKeyboardWantsFocus (bool wants) override    { calls.add (wants ? "focus" : "no focus"); }
        void stopPlayback() override                        { calls.add ("stop"); }
        juce::StringArray calls;
    };

    /** The window and its controller with a user, the shipped help videos in the shared
        folder (unless left out) and a screen; libvlc plays into no device. */
    struct Shell
    {
        explicit Shell (juce::StringArray leftOut = {})
        {
            VLCComponent::extraArguments = { "--aout=dummy" };
            sidebarWidth = 35;
            sidebarClosed = true;
            windowFillsScreen = false;
            moduleLoading = moduleStarting = lessonInProgress = false;
            TranslationUtility::currentLanguage = "English";

            auto helpVideos = stores.shared ("Application Support/Kelvora/Help Videos");
            // The program installs the core pack's folder before it opens the window.
            stores.shared ("Application Support/Kelvora/Challenges/The Orlimar").createDirectory();

            for (const auto& folder : shippedHelpVideos.findChildFiles (juce::File::findDirectories, false))
                if (! leftOut.contains (folder.getFileName()))
                    folder.copyDirectoryTo (helpVideos.getChildFile (folder.getFileName()));

            window = std::make_unique<MainWindow>();
            top().cancelPendingUpdate();   // no stand-in screen: the test brings its own

            // A help video waits for the controller's listing of the MIDI inputs.
            for (int i = 0; i < 500 && top().audioDevices->isBusy(); ++i)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
            top().setSize (1000, 700);

            auto& stats = *top().userStats;
            stats.userFile = stores.file ("learner.syn");
            stats.userXml = juce::parseXML ("<props closedCaption=\"false\" videoSpeedWarning=\"true\"><master/></props>");
            EXPECT_TRUE (stats.save());
            currentUserStats = &stats;

            auto owned = std::make_unique<ScreenWithVideo>();
            screen = owned.get();
            top().currentModule = std::move (owned);
            top().addAndMakeVisible (*screen);
        }

        ~Shell()
        {
            while (findOpenAlert() != nullptr)
                dismissOpenAlert();

            window = nullptr;
            drainMessages();
            VLCComponent::extraArguments.clear();
            TranslationUtility::currentLanguage = {};
        }

        TopComponent& top()                { return *window->topComponent; }
        HelpVideoComponent* video()        { return top().helpVideo.get(); }
        juce::String status()              { return top().statusLabel->getText(); }
        bool showing()                     { return video() != nullptr && video()->isVisible(); }
        bool waitUntilShowing()            { return runUntil ([this] { return showing(); }, videoScreenWaitMs); }

        juce::String savedAttribute (const char* name)
        {
            auto xml = juce::parseXML (stores.file ("learner.syn"));
            return xml != nullptr ? xml->getStringAttribute (name) : juce::String();
        }

        /** Which of the four help-video commands are enabled, "1" or "0" each. */
        juce::String helpCommands()
        {
            juce::String flags;

            for (int id : { 8208, 8209, 8210, 8243 })
            {
                juce::ApplicationCommandInfo info (id);
                window->getCommandInfo (id, info);
                flags << ((info.flags & juce::ApplicationCommandInfo::isDisabled) == 0 ? "1" : "0");
            }

            return flags;
        }

        StoreTest::IsolatedStores stores;
        std::unique_ptr<MainWindow> window;
        ScreenWithVideo* screen = nullptr;
    };
}

TEST (HelpVideoLaunch, TheOverviewCommandPlaysOverTheControllerAndExitPutsEverythingBack)
{
    Shell shell;
    auto& top = shell.top();
    top.setStatusText ("Audio: out", false, false);

    ASSERT_TRUE (top.executeCommand (8208));
    EXPECT_EQ (shell.status(), "Loading");
    EXPECT_TRUE (top.spinner->isRunning());
    ASSERT_NE (shell.video(), nullptr);
    EXPECT_FALSE (shell.video()->isVisible()) << "hidden until its pre-roll is done";
    EXPECT_EQ (shell.savedAttribute ("overviewVidWatched"), "true");
    EXPECT_EQ (shell.helpCommands(), "0111");

    ASSERT_TRUE (shell.waitUntilShowing());
    EXPECT_EQ (shell.video()->getBounds(), top.getLocalBounds());
    EXPECT_FALSE (top.spinner->isRunning());
    EXPECT_FALSE (shell.window->helpVideosEnabled);
    EXPECT_EQ (shell.screen->calls.joinIntoString (","), "no focus,hide");
    EXPECT_TRUE (shell.video()->playButton.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (runUntil ([&] { return shell.status() == "Demonstration Playing"; }, 2000));

    runUntil ([&] { return shell.video()->player->getFramesPainted() > 3; }, 3000);
    Screenshots::save (Screenshots::of (top), "help-video-overview");

    shell.video()->exitButton.triggerClick();
    drainMessages();
    EXPECT_FALSE (shell.showing());
    EXPECT_EQ (shell.status(), "Audio: out");
    EXPECT_TRUE (shell.window->helpVideosEnabled);
    EXPECT_EQ (shell.helpCommands(), "1111");
    EXPECT_EQ (shell.screen->calls.joinIntoString (","), "no focus,hide,show");
}

TEST (HelpVideoLaunch, AMissingHelpVideoCountsAsWatchedAndItsAlertGivesTheMenusBack)
{
    Shell shell ({ "Lessons" });
    auto& top = shell.top();

    ASSERT_TRUE (top.executeCommand (8209));
    drainMessages();

    auto* alert = findOpenAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getAlertContent().titleLabel.getText(), "Video is missing");
    EXPECT_EQ (shell.savedAttribute ("lessonsVidWatched"), "true");
    EXPECT_FALSE (shell.window->helpVideosEnabled);

    dismissOpenAlert();
    EXPECT_EQ (findOpenAlert(), nullptr);
    EXPECT_EQ (shell.status(), "Ready");
    EXPECT_FALSE (top.spinner->isRunning());
    EXPECT_TRUE (shell.window->helpVideosEnabled) << "a video that never showed gives the menus back too";
    EXPECT_EQ (shell.helpCommands(), "1111");
    EXPECT_EQ (shell.screen->calls.joinIntoString (","), "no focus") << "its video was never hidden";
}

TEST (HelpVideoLaunch, RequestsWhileOneShowsWaitAPauseAndOnlyTheLastOpens)
{
    Shell shell;
    auto& top = shell.top();
    juce::Array<int> overviewClosed;
    int lessonsCalled = 0;

    top.launchHelpVideo ("Overview", "overviewVidWatched", [&overviewClosed] (int reason) { overviewClosed.add (reason); });
    ASSERT_TRUE (shell.waitUntilShowing());
    juce::Component::SafePointer<HelpVideoComponent> overview (shell.video());

    top.launchHelpVideo ("Lessons", "lessonsVidWatched", [&lessonsCalled] (int) { ++lessonsCalled; });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    top.launchHelpVideo ("Standalone Synth and Ostrel", "synthVidWatched", {});
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150);

    EXPECT_EQ (shell.video(), overview.getComponent()) << "the video on screen stays for the pause";
    EXPECT_TRUE (overviewClosed.isEmpty());

    ASSERT_TRUE (runUntil ([&] { return overview == nullptr; }, 1000));
    EXPECT_EQ (overviewClosed, juce::Array<int> { 0 });
    EXPECT_EQ (shell.video()->videoName, "Standalone Synth and Ostrel");
    ASSERT_TRUE (shell.waitUntilShowing());
    EXPECT_EQ (lessonsCalled, 0) << "a request replaced while waiting is dropped";
    EXPECT_EQ (shell.savedAttribute ("lessonsVidWatched"), "");
    EXPECT_EQ (shell.savedAttribute ("synthVidWatched"), "true");

    // Closed by the learner, the window stays hidden until a request replaces it at once.
    shell.video()->exitButton.triggerClick();
    drainMessages();
    juce::Component::SafePointer<HelpVideoComponent> closed (shell.video());
    ASSERT_NE (closed, nullptr);
    top.launchHelpVideo ("Overview", "overviewVidWatched", {});
    EXPECT_EQ (closed, nullptr) << "deleted at once";
    EXPECT_EQ (shell.video()->videoName, "Overview");
    EXPECT_EQ (overviewClosed.size(), 1);
}

TEST (HelpVideoLaunch, WithoutAutoLaunchOnlyTheTabletVelocityVideoOpens)
{
    struct Case { const char* name; bool autoLaunch; bool opens; };

    for (auto c : { Case { "Intro", false, false }, Case { "What's New in V2", false, false },
                    Case { "TabletVelocity", false, true }, Case { "Intro", true, true } })
    {
        Shell shell;
        auto& top = shell.top();
        top.userStats->autoLaunchHelpVideos = c.autoLaunch;
        juce::Array<int> reasons;

        top.launchVideoIfAllowed (c.name, "introVidWatched", [&reasons] (int reason) { reasons.add (reason); });
        const auto label = juce::String (c.name) + (c.autoLaunch ? " (auto-launch on)" : "");

        EXPECT_EQ (shell.video() != nullptr, c.opens) << label;
        EXPECT_EQ (reasons, c.opens ? juce::Array<int>() : juce::Array<int> { 0 }) << label;
        EXPECT_EQ (shell.savedAttribute ("introVidWatched"), c.opens ? "true" : "") << label;
    }
}
