// The controller around the lesson screens: a task is credited only when its screen went
// ahead, and a lesson screen opens through the ready poll.
#include "ControllerRig.h"
#include "controls/Screenshots.h"
#include "lessons/LessonComponent.h"
#include "lessons/TaskComponent.h"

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
            ASSERT_TRUE (runUntil ([&] { return task->isVisible(); }, 15000));
            EXPECT_GE (task->pollCount, 24);
            EXPECT_EQ (finishedOnDisk (rig.user(), "On Your Own 1"), "true");
            runFor (300);
            Screenshots::save (Screenshots::of (top), "task-screen");
        }
        else
        {
            ASSERT_TRUE (runUntil ([] { return ! openAlerts().empty(); }, 15000));
            EXPECT_EQ (alertTitles(), juce::StringArray ("Demonstration is missing"));
            EXPECT_EQ (finishedOnDisk (rig.user(), "On Your Own 1"), "false") << "the file is unchanged";
            EXPECT_NE (currentLessonElement->getStringAttribute ("finished"), "true");
            answerAlert (1);
            EXPECT_EQ (top.currentModuleType, 1) << "home after the alert";
        }
    }
}
