// The controller around the lesson screens: a task is credited only when its screen went
// ahead, and a lesson screen opens through the ready poll.
#include "ControllerRig.h"
#include "controls/Screenshots.h"
#include "lessons/LessonComponent.h"
#include "lessons/TaskComponent.h"
#include "panel/SynthComponent.h"
#include "support/ScreenWaits.h"
#include "video/MyVideoComponent.h"

using namespace ControllerRig;
using namespace ShellGlobals;

namespace
{
    bool runUntil (const std::function<bool()>& condition, int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            runFor (20);
        }

        return true;
    }

    juce::String finishedOnDisk (UserStats& user, const juce::String& lessonName)
    {
        auto xml = juce::parseXML (user.userFile);

        for (auto* section : xml->getChildByName ("master")->getChildIterator())
            for (auto* level : section->getChildIterator())
                if (auto* lesson = level->getChildByAttribute ("name", lessonName))
                    return lesson->getStringAttribute ("finished");

        return "missing";
    }

    /** Puts a demonstration back as it was when the scope ends. */
    struct KeptFile
    {
        explicit KeptFile (const juce::File& f) : file (f)   { EXPECT_TRUE (file.loadFileAsData (original)); }
        ~KeptFile()                                           { file.replaceWithData (original.getData(), original.getSize()); }

        juce::File file;
        juce::MemoryBlock original;
    };
}

TEST (LessonShell, ATaskIsCreditedOnlyWhenItsScreenWentAhead)
{
    struct Row { const char* name; bool playable; };
    const Row rows[] = { { "plays", true }, { "unplayable demonstration", false } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Controller rig;
        rig.loadDemoUser();
        auto& top = rig.top();

        if (! rig.openOutputDevice())
            GTEST_SKIP() << "no audio output device";

        top.setSize (1000, 700);
        rig.selectLesson ("1. Your Basic Sound", "On Your Own 1");
        currentLessonElement->setAttribute ("finished", "false");
        ASSERT_TRUE (rig.user().save());

        KeptFile demonstration (juce::File (top.getDemonstrationFile (true)));

        if (! row.playable)
        {
            ASSERT_TRUE (demonstration.file.replaceWithText ("no video in here"));
        }

        top.launchModule (4, true, {});
        auto* task = dynamic_cast<TaskComponent*> (top.currentModule.get());
        ASSERT_NE (task, nullptr);

        if (row.playable)
        {
            ASSERT_TRUE (runUntil ([&] { return task->isVisible(); }, videoScreenWaitMs));
            EXPECT_GE (task->pollCount, 24);
            EXPECT_EQ (finishedOnDisk (rig.user(), "On Your Own 1"), "true");
            runFor (300);
            Screenshots::save (Screenshots::of (top), "task-screen");
        }
        else
        {
            // An unplayable file is known once its pre-roll has had its time.
            ASSERT_TRUE (runUntil ([] { return ! openAlerts().empty(); }, MyVideoComponent::defaultPrerollTimeoutMs + 5000));
            EXPECT_EQ (alertTitles(), juce::StringArray ("Demonstration is missing"));
            EXPECT_EQ (finishedOnDisk (rig.user(), "On Your Own 1"), "false") << "the file is unchanged";
            EXPECT_NE (currentLessonElement->getStringAttribute ("finished"), "true");
            answerAlert (1);
            EXPECT_EQ (top.currentModuleType, 1) << "home after the alert";
        }
    }
}

TEST (LessonShell, ACorruptChallengeFileCancelsTheLessonAndTheHomeScreenFollows)
{
    const struct { const char* name; const char* index; } rows[] = {
        { "no patches", "<challenge><controls osc1Wave=\"1\"/></challenge>" },
        { "not XML",    "<challenge><controls" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        Controller rig;
        rig.loadDemoUser();
        auto& top = rig.top();

        if (! rig.openOutputDevice())
            GTEST_SKIP() << "no audio output device";

        top.setSize (1000, 700);
        rig.selectLesson ("1. Your Basic Sound", "Saw and Pulse Waveforms");

        KeptFile index (juce::File (top.getLessonIndexFile()));
        ASSERT_TRUE (index.file.replaceWithText (row.index));

        top.launchModule (2, true, {});
        ASSERT_TRUE (runUntil ([] { return ! openAlerts().empty(); }, 15000)) << "the lesson waited for ever";
        EXPECT_EQ (alertTitles(), juce::StringArray ("The Challenge file is corrupt"));
        EXPECT_FALSE (top.isTimerRunning (6)) << "the lesson's ready poll stops";
        EXPECT_FALSE (top.spinner->isRunning()) << "nothing is loading any more";

        answerAlert (1);
        ASSERT_TRUE (runUntil ([&top] { return top.currentModuleType == 1 && top.currentModule != nullptr
                                               && top.currentModule->isVisible(); }, videoScreenWaitMs));
        EXPECT_FALSE (moduleLoading);
        EXPECT_EQ (finishedOnDisk (rig.user(), "Saw and Pulse Waveforms"), "false");
        EXPECT_TRUE (openAlerts().empty());
    }
}

TEST (LessonShell, ALessonOpenedBeforeTheStandaloneSynthShowsItsSynthPanel)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();

    if (! rig.openOutputDevice())
        GTEST_SKIP() << "no audio output device";

    moduleAreaWidth = 0;   // as a fresh process has it
    top.setSize (1000, 700);
    rig.selectLesson ("1. Your Basic Sound", "Saw and Pulse Waveforms");
    top.launchModule (2, true, {});
    auto* lesson = dynamic_cast<LessonComponent*> (top.currentModule.get());
    ASSERT_NE (lesson, nullptr);
    ASSERT_TRUE (runUntil ([lesson] { return lesson->isVisible() && lesson->challenge->fileLoaded; }, videoScreenWaitMs));

    const auto& panel = *lesson->challenge->synthHost->panel;
    EXPECT_EQ (panel.getWidth(), (int) (uiScale * 672)) << "the panel takes the synth area's width";
    EXPECT_GT (panel.getHeight(), 0);
}
