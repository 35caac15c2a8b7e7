// Launching screens: refusals, alerts, analytics events and the ready polls, with the
// device manager the launch asks swapped for one without an output where a case needs it.
#include "app/AudioPrefsWindow.h"
#include "ControllerRig.h"
#include "controls/Screenshots.h"
#include "lessons/LessonComponent.h"
#include "lessons/QuizComponent.h"
#include "lessons/TaskComponent.h"
#include "navigation/HomeComponent.h"

using namespace ControllerRig;
using namespace ShellGlobals;

namespace
{
    /** The learner has been told of the first milestone only. */
    void milestoneOneNotified (UserStats& user)
    {
        auto* notified = user.userXml->getChildByName ("lastMilestoneNotified");
        if (notified == nullptr)
            notified = user.userXml->createNewChildElement ("lastMilestoneNotified");
        notified->setAttribute ("level", 1);
    }

    juce::StringArray keysOf (const juce::StringPairArray& parameters)
    {
        return parameters.getAllKeys();
    }
}

TEST (Launch, RefusalsAlertsAndEventsFollowTheTable)
{
    const struct
    {
        const char* name;
        int from, type;
        const char* lesson;       // in "1. Your Basic Sound"
        bool lessonFilePresent, device;
        const char* alerts;       // titles, oldest first
        const char* event;        // analytics event, "" for none
        const char* reason;
        int currentAfter;
        int timer;
    } cases[] = {
        { "lesson",                         1, 2, "Saw and Pulse Waveforms", true,  true,  "", "", "", 2, 6 },
        { "missing lesson",                 2, 2, "Saw and Pulse Waveforms", false, true,  "You haven't downloaded this lesson yet", "invalidLesson", "no lesson", 1, 5 },
        { "missing lesson, no device",      2, 2, "Saw and Pulse Waveforms", false, false, "You have no audio output device selected!", "invalidLesson", "no audio", 1, 5 },
        { "home needs nothing",             2, 1, "Saw and Pulse Waveforms", false, false, "", "", "", 1, 5 },
        { "randomizer needs no lesson",     1, 6, "Saw and Pulse Waveforms", false, true,  "", "", "", 6, 10 },
        { "randomizer needs a device",      1, 6, "Saw and Pulse Waveforms", true,  false, "You have no audio output device selected!", "invalidLesson", "no audio", 1, -1 },
        { "synth",                          1, 5, "Saw and Pulse Waveforms", true,  true,  "", "startSynth", "", 5, 7 },
        { "synth needs a device",           3, 5, "Saw and Pulse Waveforms", true,  false, "You have no audio output device selected!", "invalidLesson", "no audio", 1, 5 },
        { "quiz",                           1, 3, "Quiz 1",                  true,  true,  "", "", "", 3, 8 },
        { "task checks the plain folder",   1, 4, "On Your Own 1",           true,  true,  "", "", "", 4, 9 },
        { "folder lesson without folder",   1, 7, "Saw and Pulse Waveforms", true,  true,  "You haven't downloaded this lesson yet", "invalidLesson", "no lesson", 1, -1 },
    };

    for (const auto& c : cases)
    {
        Controller rig;
        rig.loadDemoUser();
        auto& top = rig.top();

        if (c.device && ! rig.openOutputDevice())
            GTEST_SKIP() << "no audio output device";

        juce::AudioDeviceManager withoutOutput;
        if (! c.device)
            top.launchDevices = &withoutOutput;

        rig.selectLesson ("1. Your Basic Sound", c.lesson);
        analyticsAllowed = true;
        RecordedAnalytics analytics;

        // The screen the launch starts from.
        top.currentModule = std::make_unique<HomeComponent>();
        top.currentModuleType = c.from;
        top.addAndMakeVisible (*top.currentModule);
        juce::Component::SafePointer<Module> previous (top.currentModule.get());

        const juce::File lessonFile (c.type == 4 ? top.getDemonstrationFile (false) : top.getLessonIndexFile());
        const juce::File keptAside (lessonFile.getFullPathName() + ".aside");
        if (! c.lessonFilePresent)
            lessonFile.moveFileTo (keptAside);

        rig.user().clearEvents();
        // Checked before the message loop runs: the poll would show a ready screen.
        top.launchModule (c.type, true, {});

        const juce::String label (c.name);
        EXPECT_EQ (alertTitles().joinIntoString (" / "), juce::String (c.alerts)) << label;
        EXPECT_EQ (top.currentModuleType, c.currentAfter) << label;
        const bool replaced = c.currentAfter == c.type || c.from != 1;
        EXPECT_EQ (previous == nullptr, replaced) << label << ": a refusal from home keeps home";
        ASSERT_NE (top.currentModule, nullptr) << label;
        EXPECT_EQ (top.currentModule->isVisible(), ! replaced) << label << ": a new screen waits for the poll";

        for (int id : { 5, 6, 7, 8, 9, 10 })
            EXPECT_EQ (top.isTimerRunning (id), id == c.timer) << label << ", timer " << id;

        // The launch's own events (a task's video records its loading too).
        auto events = analytics.names();
        events.removeString ("loadVideo");
        EXPECT_EQ (events.joinIntoString (" "), juce::String (c.event)) << label;

        if (juce::String (c.reason).isNotEmpty())
        {
            const auto& parameters = analytics.events.front().parameters;
            EXPECT_EQ (parameters["reason"], juce::String (c.reason)) << label;
            EXPECT_EQ (keysOf (parameters).joinIntoString (","), "moduleType,moduleName,pack,name,type,section,reason") << label;
        }

        // Lessons record their start with the screen's other events.
        const bool buffered = c.event[0] == 0 && c.type != 1 && c.currentAfter == c.type;
        EXPECT_EQ (rig.user().bufferedEvents.size(), buffered ? 1 : 0) << label;

        if (buffered)
        {
            const auto& parameters = rig.user().bufferedEvents.getReference (0).parameters;
            EXPECT_EQ (rig.user().bufferedEvents.getReference (0).name, "startLesson");

            if (c.type == 6)
            {
                EXPECT_EQ (keysOf (parameters).joinIntoString (","), "moduleType,pack,name,type,dateAndTime") << label;
                EXPECT_EQ (parameters["pack"], "Random Challenge");
                EXPECT_EQ (parameters["name"], "randomChallenge");
                EXPECT_EQ (parameters["type"], "chal");
            }
            else
            {
                EXPECT_EQ (keysOf (parameters).joinIntoString (","),
                           "moduleType,moduleName,pack,name,type,section,helpVideo,lessonRetry,dateAndTime") << label;
                EXPECT_EQ (parameters["moduleType"], juce::String (c.type));
                EXPECT_EQ (parameters["moduleName"], "");
                EXPECT_EQ (parameters["pack"], "The Orlimar");
                EXPECT_EQ (parameters["name"], juce::String (c.lesson));
                EXPECT_EQ (parameters["section"], rig.user().lessonFolderPath);
                EXPECT_EQ (parameters["helpVideo"], "true");
                EXPECT_EQ (parameters["lessonRetry"], "false");
                EXPECT_EQ (currentLessonElement->getStringAttribute ("ul"), "true") << label << ": unlocked";
            }
        }

        EXPECT_EQ (lessonInProgress, c.currentAfter >= 2 && c.currentAfter <= 4) << label;
        EXPECT_EQ (rig.window->loadPresetEnabled, c.currentAfter == 5) << label << ": the menus of the screen that is current";

        dismissAllAlerts();

        if (! c.lessonFilePresent)
            keptAside.moveFileTo (lessonFile);

        top.launchDevices = &top.deviceManager;
    }
}

TEST (Launch, TheRefusalAlertsLeadOnToTheDownloadAndTheAudioSettings)
{
    for (bool device : { true, false })
    {
        Controller rig;
        rig.loadDemoUser();
        auto& top = rig.top();

        if (device && ! rig.openOutputDevice())
            GTEST_SKIP() << "no audio output device";

        juce::AudioDeviceManager withoutOutput;
        if (! device)
            top.launchDevices = &withoutOutput;

        rig.selectLesson ("1. Your Basic Sound", "Quiz 1");
        juce::File (top.getLessonIndexFile()).deleteFile();

        const auto logBefore = Controller::startupLog().length();
        top.launchModule (3, true, {});
        runFor (30);
        answerAlert (1);

        const auto log = Controller::startupLog().substring (logBefore);

        if (device)
        {
            EXPECT_TRUE (log.contains ("requestLessonPackDownloadInfo launchDownload###The Orlimar"));
            EXPECT_EQ (rig.user().userXml->getStringAttribute ("currentLesson"), "Saw and Pulse Waveforms")
                << "the first unfinished lesson was chosen again";
        }
        else
        {
            EXPECT_TRUE (log.contains ("showAudioSettings"));
            EXPECT_FALSE (log.contains ("requestLessonPackDownloadInfo"));

            auto* dialog = dynamic_cast<AudioPrefsWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
            ASSERT_NE (dialog, nullptr) << "the audio and MIDI settings are open";
            dialog->closeButtonPressed();
            runFor (30);
        }

        top.launchDevices = &top.deviceManager;
    }
}

TEST (Launch, TheReadyPollShowsTheScreenAndAHelpVideoTaskKeepsTheOldOne)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();

    if (! rig.openOutputDevice())
        GTEST_SKIP() << "no audio output device";

    top.setSize (1000, 700);
    milestoneOneNotified (rig.user());
    rig.selectLesson ("1. Your Basic Sound", "Saw and Pulse Waveforms");
    top.launchModule (2, true, {});
    auto* lesson = dynamic_cast<LessonComponent*> (top.currentModule.get());
    ASSERT_NE (lesson, nullptr);

    // The lesson shows once its challenge has loaded and its demonstration pre-rolled.
    for (int i = 0; i < 750 && ! lesson->isVisible(); ++i)
        runFor (20);

    EXPECT_TRUE (lesson->isVisible());
    EXPECT_FALSE (moduleLoading);
    EXPECT_EQ (lesson->getY(), (int) (44 * uiScale)) << "below the header";
    Screenshots::save (Screenshots::of (top), "launch-lesson-screen");

    // "On Your Own 12" plays in the help-video player over the lesson.
    rig.selectLesson ("12. Shaping the Attack", "On Your Own 12");
    top.launchModule (4, true, {});
    EXPECT_EQ (top.currentModule.get(), lesson);
    EXPECT_TRUE (Controller::startupLog().contains ("launchExternalVideo On Your Own 12: "
                                                   + Folders::sharedDataFolder() + "Demonstrations/The Orlimar/12 Shaping the Attack/02 On Your Own 12/Demo.mp4"));

    // Closed with "next lesson": the task is credited and the next lesson launched.
    top.helpVideoTaskClosed (1);
    runFor (30);
    auto* level = currentSectionElement->getChildByAttribute ("name", "12. Shaping the Attack");
    EXPECT_EQ (level->getChildByAttribute ("name", "On Your Own 12")->getStringAttribute ("finished"), "true");
    EXPECT_EQ (rig.user().userXml->getStringAttribute ("currentLesson"), "Unison Width");
    EXPECT_EQ (top.currentModuleType, 2);
}

TEST (Launch, TheNextScreenIsHomeForANewMilestoneElseByTheLessonsType)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();

    if (! rig.openOutputDevice())
        GTEST_SKIP() << "no audio output device";

    const struct { const char* level; const char* lesson; const char* finishedThrough; int expected; } cases[] = {
        { "1. Your Basic Sound", "Quiz 1", "", 3 },
        { "1. Your Basic Sound", "On Your Own 1", "", 4 },
        { "11. Moving the Filter", "Cutoff and Resonance", "", 2 },
        { "12. Shaping the Attack", "Attack and Release", "Group 3", 1 },
    };

    milestoneOneNotified (rig.user());

    for (const auto& c : cases)
    {
        for (auto* level : currentSectionElement->getChildIterator())
            for (auto* lesson : level->getChildIterator())
                lesson->setAttribute ("finished", "false");

        if (juce::String (c.finishedThrough).isNotEmpty())
        {
            bool done = false;

            for (auto* level : currentSectionElement->getChildIterator())
                for (auto* lesson : level->getChildIterator())
                    if (! done)
                    {
                        lesson->setAttribute ("finished", "true");
                        done = lesson->getStringAttribute ("name") == c.finishedThrough;
                    }
        }

        rig.selectLesson (c.level, c.lesson);
        rig.user().milestone = 0;
        top.launchNextModule();
        EXPECT_EQ (top.currentModuleType, c.expected) << c.lesson;
        dismissAllAlerts();
    }
}
