// The task screen on a stand-in player: readiness after its 24th poll, start or cancel,
// its buttons and hiding the video.
#include "LessonRig.h"

using namespace LessonRig;
using ChallengeRig::Learner;

namespace
{
    struct TaskScreen
    {
        explicit TaskScreen (bool fileThere = true)
        {
            task = std::make_unique<TaskComponent> (&host);
            task->videoAvailable = fileThere;
            task->xButton = std::make_unique<ButtonKelvora> ("xButton", 4, task.get(), juce::String(), 12,
                                                             juce::Colour (0xff31393d), juce::Colour (0xffd4d9da));
            task->nextLessonButton = std::make_unique<ButtonKelvora> ("nextLessonButton", 4, task.get(), "Next Lesson", 36,
                                                                      juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da));
            auto fake = std::make_unique<FakePlayer>();
            player = fake.get();
            task->video = std::make_unique<MyVideoComponent> (&host.videoHost, VideoParameters(), std::move (fake));
            task->addChildComponent (*task->video);
            task->setSize (872, 600);
        }

        ~TaskScreen()
        {
            task = nullptr;
            drainMessages();
        }

        /** The answers of the first `count` polls. */
        juce::Array<bool> poll (int count)
        {
            juce::Array<bool> answers;

            for (int i = 0; i < count; ++i)
                answers.add (task->isContentReady());

            return answers;
        }

        Host host;
        FakePlayer* player = nullptr;
        std::unique_ptr<TaskComponent> task;
    };

    juce::Array<bool> notReadyThen (int falses, bool last)
    {
        juce::Array<bool> answers;
        answers.insertMultiple (0, false, falses);
        answers.add (last);
        return answers;
    }
}

TEST (TaskScreen, ReadyNoSoonerThanTheTwentyFourthPollAndOnlyWithAPlayableVideoOrNone)
{
    struct Row { const char* name; bool fileThere, videoReady, videoFailed, ready, starts; };
    const Row rows[] = {
        { "pre-rolled video",    true,  true,  false, true,  true },
        { "still pre-rolling",   true,  false, false, false, true },
        { "no file",             false, false, false, true,  false },
        { "unplayable",          true,  false, true,  true,  false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ShellFlags flags;
        TaskScreen screen (row.fileThere);
        screen.task->video->ready = row.videoReady;
        screen.task->video->failed = row.videoFailed;

        EXPECT_EQ (screen.poll (24), notReadyThen (23, row.ready));

        EXPECT_EQ (screen.task->start(), row.starts);
        EXPECT_EQ (screen.host.cancelled, row.starts ? juce::StringArray() : juce::StringArray ("Demonstration is missing"));
        EXPECT_EQ (screen.task->isVisible(), row.starts);
        EXPECT_EQ (screen.task->video->isVisible(), row.starts);
    }
}

TEST (TaskScreen, FinishOnTheLastLessonGoesHomeAndNextLessonMovesOn)
{
    ShellFlags flags;
    Learner learner;
    auto& user = *learner.user;

    // The pack's last lesson.
    juce::XmlElement* lastLevel = nullptr;

    for (auto* level : currentSectionElement->getChildIterator())
        if (level->getNumChildElements() > 0 && level->getTagName() == "level")
            lastLevel = level;

    ASSERT_NE (lastLevel, nullptr);
    auto* last = lastLevel->getChildElement (lastLevel->getNumChildElements() - 1);
    ASSERT_TRUE (user.setCurrentLevelAndLesson (lastLevel->getStringAttribute ("name"), last->getStringAttribute ("name")));
    ASSERT_TRUE (user.isLastLesson (last->getStringAttribute ("name")));

    {
        TaskScreen screen;
        ShellGlobals::lessonInProgress = true;
        screen.task->buttonClicked (screen.task->nextLessonButton.get());
        EXPECT_EQ (screen.host.launches, juce::Array<int> ({ 1 })) << "Finish goes home";
        EXPECT_EQ (user.userXml->getStringAttribute ("currentLesson"), last->getStringAttribute ("name")) << "and stays";
        EXPECT_FALSE (ShellGlobals::lessonInProgress);
    }

    auto* first = currentSectionElement->getFirstChildElement();
    const auto firstLesson = first->getFirstChildElement()->getStringAttribute ("name");

    struct Row { const char* name; bool close; juce::Array<int> launches; };
    const Row rows[] = {
        { "Next Lesson", false, { -1 } },
        { "close",       true,  { 1 } },
    };

    for (const auto& row : rows)
    {
        ASSERT_TRUE (user.setCurrentLevelAndLesson (first->getStringAttribute ("name"), firstLesson));
        TaskScreen screen;
        screen.task->buttonClicked (row.close ? screen.task->xButton.get() : screen.task->nextLessonButton.get());
        EXPECT_EQ (screen.host.launches, row.launches) << row.name;
        EXPECT_NE (user.userXml->getStringAttribute ("currentLesson"), firstLesson) << row.name << ": the lesson moved on";
    }
}

TEST (TaskScreen, HidingTheVideoPausesItAndShowingItDoesNotResume)
{
    ShellFlags flags;
    TaskScreen screen;
    screen.task->video->loadVideo (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName());
    screen.task->setVisible (true);
    screen.task->video->setPlaying (true);
    ASSERT_TRUE (screen.player->isPlaying());

    screen.task->setVideoVisible (false);
    EXPECT_FALSE (screen.player->isPlaying());
    EXPECT_FALSE (screen.task->video->isVisible());

    screen.task->setVideoVisible (true);
    EXPECT_TRUE (screen.task->video->isVisible());
    EXPECT_FALSE (screen.player->isPlaying());

    screen.task->setVisible (false);
    EXPECT_FALSE (screen.task->video->isVisible()) << "the video follows the screen";
}
