// A returning learner's start waits for no device: the audio device is opened on a
// thread of its own while the window and the home screen come up, and what needs the
// device (a lesson, the audio settings) waits for it instead of being refused.
#include "ControllerRig.h"
#include "SlowAudioDevice.h"
#include "app/AudioPrefsWindow.h"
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
