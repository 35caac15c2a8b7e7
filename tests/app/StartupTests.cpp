// A returning learner's start waits for no device: the audio device is opened on a
// thread of its own while the window and the home screen come up, and what needs the
// device (a lesson, the audio settings) waits for it instead of being refused.
#include "ControllerRig.h"
#include "SlowAudioDevice.h"
#include "app/AudioPrefsWindow.h"
#include "app/PrefsWindow.h"
#include "lessons/MilestonePopup.h"
#include "navigation/HomeComponent.h"
#include "navigation/HomeOrlimarComponent.h"
#include "users/StoreFiles.h"
#include "support/ScreenWaits.h"
#include "video/VLCComponent.h"

using namespace ControllerRig;
using namespace ShellGlobals;

namespace
{
    double now()   { return juce::Time::getMillisecondCounterHiRes(); }

    bool shown (TopComponent& top, int type)
    {
        return top.currentModuleType == type && top.currentModule != nullptr && top.currentModule->isVisible()
            && ! moduleLoading;
    }

    /** No settings file when the controller is built (so it opens no device of its own)
        and none left behind. */
    struct NoSettingsFile
    {
        NoSettingsFile()    { file().deleteFile(); }
        ~NoSettingsFile()   { file().deleteFile(); }
        static juce::File file()   { return juce::File (AppStats::getUsersMasterFile (AppStats::getMajorVersion(), false)); }
    };

    /** A source of the mixer that counts where it is prepared. */
    struct PreparedWhere : public juce::AudioSource
    {
        void prepareToPlay (int, double) override
        {
            ++(juce::MessageManager::existsAndIsCurrentThread() ? onMessageThread : elsewhere);
        }

        void releaseResources() override {}
        void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override  { info.clearActiveBufferRegion(); }

        std::atomic<int> onMessageThread { 0 }, elsewhere { 0 };
    };

    /** Every core lesson up to "Group 3" finished, no milestone celebrated: the next home
        screen shows the popup of milestone 2 with its fanfare. */
    void dueForMilestoneTwo (UserStats& user)
    {
        auto* section = StoreFiles::findChild (StoreFiles::findChild (user.userXml.get(), "master"), "section");
        ASSERT_NE (section, nullptr);
        bool finishing = true;

        for (auto* level : section->getChildIterator())
            for (auto* lesson : level->getChildIterator())
            {
                lesson->setAttribute ("finished", finishing ? "true" : "false");

                if (finishing)
                    lesson->setAttribute ("score", 3);

                if (lesson->getStringAttribute ("name") == "Group 3")
                    finishing = false;
            }

        if (auto* record = StoreFiles::findChild (user.userXml.get(), "lastMilestoneNotified"))
            user.userXml->removeChildElement (record, true);

        user.milestone = 0;
        ASSERT_TRUE (user.save());
    }

    /** The home screen with its milestone popup, and the Preferences playing their test
        sound, built while the device opens on the opener's thread; the device's start
        prepares the mixer, whose sources those two are. */
    void homeWithAMilestoneWhileTheDeviceOpens (int openingMs)
    {
        NoSettingsFile noSettings;
        Controller rig;
        rig.loadDemoUser();
        auto& top = rig.top();
        top.setSize (1000, 700);
        dueForMilestoneTwo (rig.user());

        auto* slow = new SlowAudioDeviceType (openingMs);
        top.deviceManager.addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (slow));
        PreparedWhere probe;
        top.getMixer().addInputSource (&probe, false);
        ASSERT_TRUE (AppStats::loadUsersMaster());

        top.setUpAudioDevices();
        top.launchModule (1, true, {});
        top.showPreferences();
        auto* prefs = openModal<PrefsWindow>();
        ASSERT_NE (prefs, nullptr);
        prefs->getPanel().buttonClicked (prefs->getPanel().testButton.get());

        ASSERT_TRUE (runUntilHolds ([&] { return shown (top, 1) && ! top.audioDevices->isBusy(); }, 10000));
        auto* home = dynamic_cast<HomeComponent*> (top.currentModule.get());
        auto* page = home != nullptr ? dynamic_cast<HomeOrlimarComponent*> (home->page.get()) : nullptr;
        ASSERT_NE (page, nullptr);
        EXPECT_NE (dynamic_cast<MileStonePopup*> (page->milestonePopup.get()), nullptr) << "no milestone popup";
        EXPECT_GE (slow->opensDone.load(), 1);

        EXPECT_GE (probe.onMessageThread.load(), 1) << "the mixer was never prepared";
        EXPECT_EQ (probe.elsewhere.load(), 0) << "the mixer's sources were prepared on the opener's thread";

        prefs->exitModalState (0);
        runFor (50);
        top.getMixer().removeInputSource (&probe);
    }

    juce::String joined (const std::vector<juce::String>& events)
    {
        juce::StringArray all;
        for (const auto& event : events)
            all.add (event);
        return all.joinIntoString ("|");
    }
}

//==============================================================================
TEST (AudioDeviceOpener, RunsItsJobsInOrderOnItsOwnThreadAndUsesWaitForTheLastStep)
{
    AudioDeviceOpener opener;
    std::vector<juce::String> events;
    std::atomic<bool> jobOnMessageThread { true };

    const auto asked = now();
    opener.enqueue ([&]
    {
        jobOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        juce::Thread::sleep (300);
        return [&] { events.push_back ("first step"); };
    });
    opener.enqueue ([&] { return [&] { events.push_back ("second step"); }; });
    EXPECT_LT (now() - asked, 150.0) << "giving a job waits for nothing";

    EXPECT_TRUE (opener.isBusy());
    opener.whenIdle ([&] { events.push_back ("use"); });
    EXPECT_TRUE (events.empty());

    ASSERT_TRUE (runUntilHolds ([&] { return ! opener.isBusy(); }, 5000));
    EXPECT_FALSE (jobOnMessageThread.load());
    EXPECT_EQ (joined (events), "first step|second step|use");

    bool atOnce = false;
    opener.whenIdle ([&] { atOnce = true; });
    EXPECT_TRUE (atOnce) << "idle: a use runs at once";
}

TEST (AudioDeviceOpener, AUseThatGivesAJobKeepsTheOtherUsesBehindIt)
{
    AudioDeviceOpener opener;
    std::vector<juce::String> events;

    opener.enqueue ([] { juce::Thread::sleep (50); return AudioDeviceOpener::Step(); });
    opener.whenIdle ([&]
    {
        events.push_back ("first use");
        opener.enqueue ([&] { juce::Thread::sleep (50); return [&] { events.push_back ("its job's step"); }; });
    });
    opener.whenIdle ([&] { events.push_back ("second use"); });

    ASSERT_TRUE (runUntilHolds ([&] { return ! opener.isBusy() && events.size() == 3; }, 5000));
    EXPECT_EQ (joined (events), "first use|its job's step|second use");
}

TEST (AudioDeviceOpener, GoingWhileAJobRunsLetsItEndAndDropsWhatIsLeft)
{
    std::atomic<bool> ended { false }, secondRan { false };
    bool stepRan = false, useRan = false;

    {
        AudioDeviceOpener opener;
        opener.enqueue ([&] { juce::Thread::sleep (300); ended = true; return [&] { stepRan = true; }; });
        opener.enqueue ([&] { secondRan = true; return AudioDeviceOpener::Step(); });
        opener.whenIdle ([&] { useRan = true; });
        juce::Thread::sleep (50);
    }

    EXPECT_TRUE (ended.load()) << "a device being opened is opened to the end";
    runFor (50);
    EXPECT_FALSE (secondRan.load());
    EXPECT_FALSE (stepRan);
    EXPECT_FALSE (useRan);
}

TEST (AudioDeviceOpener, MarksBecomingBusyAndIdleOnceEachAroundItsJobs)
{
    AudioDeviceOpener opener;
    std::vector<juce::String> events;
    opener.onBusy = [&] { events.push_back ("busy"); };
    opener.onIdle = [&] { events.push_back ("idle"); };

    opener.enqueue ([&] { juce::Thread::sleep (50); return [&] { events.push_back ("first step"); }; });
    opener.enqueue ([&] { return [&] { events.push_back ("second step"); }; });
    opener.whenIdle ([&] { events.push_back ("use"); });

    ASSERT_TRUE (runUntilHolds ([&] { return ! opener.isBusy() && events.size() == 5; }, 5000));
    EXPECT_EQ (joined (events), "busy|first step|second step|idle|use");
}

TEST (AudioDeviceOpener, AJobThatOutlastsTheWaitIsLeftToFinishWithWhatItHolds)
{
    // An opening that never ends in time: a sound server that does not answer.
    auto held = std::make_shared<int> (0);
    std::atomic<bool> ended { false };
    bool stepRan = false;

    {
        AudioDeviceOpener opener;
        opener.enqueue ([&, held] { juce::Thread::sleep (800); ended = true; return [&] { stepRan = true; }; });
        juce::Thread::sleep (50);

        const auto asked = now();
        EXPECT_FALSE (opener.finish (200)) << "the job cannot have ended";
        EXPECT_LT (now() - asked, 600.0) << "the wait was not bounded";
        EXPECT_FALSE (ended.load());
    }

    EXPECT_EQ (held.use_count(), 2) << "the running job lost what it holds";
    ASSERT_TRUE (runUntilHolds ([&] { return held.use_count() == 1; }, 5000)) << "the job never let go";
    EXPECT_TRUE (ended.load());
    runFor (50);
    EXPECT_FALSE (stepRan) << "a left job reached its owner";
}

//==============================================================================
TEST (Startup, TheHomeScreenShowsWhileTheAudioDeviceIsStillOpeningAndALessonWaitsForIt)
{
    NoSettingsFile noSettings;
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    top.setSize (1000, 700);
    VLCComponent::extraArguments = { "--aout=dummy" };

    // The only device type, and a slow one: opening it takes 5 s.
    auto* slow = new SlowAudioDeviceType (5000);
    top.deviceManager.addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (slow));

    ASSERT_TRUE (AppStats::loadUsersMaster());
    usersMasterXml->setAttribute ("analyticsOK", "false");
    usersMasterXml->setAttribute ("lastUser", rig.user().userFile.getFullPathName());

    // The returning learner's start from its deferred step on: the file, the set-up, home.
    top.firstTime = false;
    top.loadLastUserPending = true;
    top.handleAsyncUpdate();

    ASSERT_TRUE (runUntilHolds ([&] { return shown (top, 1); }, 10000)) << "no home screen";
    EXPECT_EQ (slow->opensDone.load(), 0) << "the home screen waited for the device";
    EXPECT_TRUE (top.audioDevices->isBusy());

    // Asked for now, a lesson is neither refused nor opened before the device is there.
    rig.selectLesson ("1. Your Basic Sound", "Saw and Pulse Waveforms");
    top.launchModule (2, true, {});
    EXPECT_TRUE (alertTitles().isEmpty()) << alertTitles().joinIntoString (", ");
    EXPECT_TRUE (moduleLoading) << "the launch has begun";
    EXPECT_EQ (top.currentModuleType, 1);

    ASSERT_TRUE (runUntilHolds ([&] { return shown (top, 2); }, videoScreenWaitMs))
        << "the lesson never opened";
    EXPECT_GE (slow->opensDone.load(), 1);
    EXPECT_EQ (top.deviceManager.getAudioDeviceSetup().outputDeviceName, "Slow Output");
    EXPECT_TRUE (alertTitles().isEmpty()) << alertTitles().joinIntoString (", ");
    EXPECT_TRUE (Controller::startupLog().contains ("AppStats::deviceManager.createStateXml"))
        << "the set-up's lines still reach the start-up log";
}

TEST (Startup, TheAudioSettingsAskedForWhileTheDeviceOpensShowTheOpenedDevice)
{
    NoSettingsFile noSettings;
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();

    ASSERT_TRUE (AppStats::loadUsersMaster());

    auto* slow = new SlowAudioDeviceType (500);
    top.deviceManager.addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (slow));
    top.setUpAudioDevices();

    bool closed = false;
    top.showAudioSettings ([&] { closed = true; });

    const auto dialog = [] () -> AudioPrefsWindow*
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* found = dynamic_cast<AudioPrefsWindow*> (modal.getModalComponent (i)))
                return found;
        return nullptr;
    };

    EXPECT_EQ (dialog(), nullptr) << "not over a device being opened";
    ASSERT_TRUE (runUntilHolds ([&] { return dialog() != nullptr; }, 10000));
    EXPECT_GE (slow->opensDone.load(), 1);
    EXPECT_EQ (top.deviceManager.getAudioDeviceSetup().outputDeviceName, "Slow Output");

    dialog()->closeButtonPressed();
    ASSERT_TRUE (runUntilHolds ([&] { return closed; }, 2000));
}

TEST (Startup, QuittingWhileTheDeviceOpensWaitsForTheOpeningAndRunsNothingThatWasWaiting)
{
    NoSettingsFile noSettings;
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    top.setSize (1000, 700);
    VLCComponent::extraArguments = { "--aout=dummy" };

    ASSERT_TRUE (AppStats::loadUsersMaster());

    auto* slow = new SlowAudioDeviceType (1500);
    const auto record = slow->record;
    top.deviceManager.addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (slow));
    top.setUpAudioDevices();

    // A lesson asked for meanwhile waits behind the device.
    rig.selectLesson ("1. Your Basic Sound", "Saw and Pulse Waveforms");
    top.launchModule (2, true, {});
    ASSERT_TRUE (top.audioDevices->isBusy());
    ASSERT_TRUE (runUntilHolds ([&] { return record->opening.load(); }, 5000)) << "the device never began to open";

    // As the application's shutdown ends the window.
    const auto quitAt = now();
    rig.window = nullptr;
    const auto quitTook = now() - quitAt;

    EXPECT_FALSE (record->deviceGoneWhileOpening.load()) << "the device manager went while its device was being opened";
    EXPECT_FALSE (record->opening.load()) << "the quit did not wait for the opening";
    EXPECT_GE (record->opensEnded.load(), 1);
    EXPECT_LT (quitTook, 10000.0);

    // The opened device's step and the waiting lesson went with the window.
    runFor (300);
    EXPECT_TRUE (alertTitles().isEmpty()) << alertTitles().joinIntoString (", ");
}

TEST (Startup, QuittingWhileADeviceOutlastsTheWaitLeavesItsOpeningToEndWithItsManager)
{
    NoSettingsFile noSettings;
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    ASSERT_TRUE (AppStats::loadUsersMaster());

    auto* slow = new SlowAudioDeviceType (AudioDeviceOpener::quitWaitMs + 1500);
    const auto record = slow->record;
    top.deviceManager.addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (slow));
    top.setUpAudioDevices();
    ASSERT_TRUE (runUntilHolds ([&] { return record->opening.load(); }, 5000)) << "the device never began to open";

    const auto quitAt = now();
    rig.window = nullptr;
    const auto quitTook = now() - quitAt;

    EXPECT_LT (quitTook, AudioDeviceOpener::quitWaitMs + 700.0) << "the quit waited for the whole opening";
    EXPECT_TRUE (record->opening.load()) << "the opening did not outlast the wait";
    EXPECT_FALSE (record->typeGone.load()) << "the device manager went while its device was being opened";

    ASSERT_TRUE (runUntilHolds ([&] { return record->typeGone.load(); }, 10000)) << "the manager outlived its opening";
    EXPECT_FALSE (record->deviceGoneWhileOpening.load());
    EXPECT_EQ (record->opensEnded.load(), 1);
}

// The race shows only when the home is built while the device starts: with a device that
// starts at once the opener and the home run side by side; with a slow one the home is
// up long before. ThreadSanitizer sees it either way when it happens.
TEST (Startup, TheHomesMilestoneAndTheTestSoundArePreparedOnTheMessageThreadWhileAFastDeviceOpens)
{
    homeWithAMilestoneWhileTheDeviceOpens (0);
}

TEST (Startup, TheHomesMilestoneAndTheTestSoundArePreparedOnTheMessageThreadWhileASlowDeviceOpens)
{
    homeWithAMilestoneWhileTheDeviceOpens (800);
}
