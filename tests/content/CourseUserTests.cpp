// A learner made from the demo course and upgraded holds exactly the course's lessons,
// and finishing them in order unlocks each in turn and reaches the milestones.

#include "support/DemoUser.h"
#include "users/StoreTestSupport.h"

namespace
{
    struct Row
    {
        juce::String level, lesson;
        int milestoneAfter;
    };

    // The course in order, and the milestone the learner holds once the lesson is finished.
    const std::vector<Row> course {
        { "1. Your Basic Sound", "Saw and Pulse Waveforms", 1 },
        { "1. Your Basic Sound", "Quiz 1", 1 },
        { "1. Your Basic Sound", "On Your Own 1", 1 },
        { "11. Moving the Filter", "Cutoff and Resonance", 1 },
        { "11. Moving the Filter", "Group 3", 2 },
        { "12. Shaping the Attack", "Attack and Release", 2 },
        { "12. Shaping the Attack", "On Your Own 12", 2 },
        { "22. Wide and Detuned", "Unison Width", 2 },
        { "22. Wide and Detuned", "Detune and Chorus", 3 },
        { "23. Echo Space", "Delay Time", 3 },
        { "33. Final Round", "Last Patch", 3 },
        { "33. Final Round", "Quiz 2", 4 },
    };

    juce::StringArray lessonsOf (const juce::XmlElement& section)
    {
        juce::StringArray lessons;

        for (auto* level : section.getChildWithTagNameIterator ("level"))
            for (auto* lesson : level->getChildIterator())
                lessons.add (level->getStringAttribute ("name") + " | " + lesson->getStringAttribute ("name") + " | "
                             + lesson->getStringAttribute ("path") + " | " + lesson->getStringAttribute ("type") + " | "
                             + lesson->getStringAttribute ("id"));

        return lessons;
    }
}

TEST (DemoCourseUser, ANewUserUpgradedHoldsExactlyTheCoursesLessons)
{
    StoreTest::IsolatedStores stores;
    auto user = DemoUser::create (stores.file ("Users/Demo Learner.syn"));
    ASSERT_NE (user, nullptr);

    auto master = juce::parseXML (DemoUser::courseMaster());
    auto* section = StoreFiles::findChild (user->masterElement, "section");
    ASSERT_NE (section, nullptr);
    EXPECT_EQ (lessonsOf (*section), lessonsOf (*master->getChildByName ("section")));
    EXPECT_EQ (lessonsOf (*section).size(), (int) course.size());

    EXPECT_TRUE (UserStats::isPackLoaded (user->userXml.get(), "The Orlimar"));
    EXPECT_FALSE (user->userXml->hasAttribute ("upgradedV2")) << "a new user is not an upgraded one";
    EXPECT_EQ (user->userXml->getStringAttribute ("currentLesson"), "Saw and Pulse Waveforms");
    EXPECT_EQ (currentLessonElement->getStringAttribute ("ul"), "true");
    EXPECT_EQ (section->getFirstChildElement()->getIntAttribute ("totalStars"), 6) << "a challenge and a quiz, not the task";

    // What was saved is what is in memory.
    UserStats again;
    again.setUserFile (user->userFile);
    ASSERT_EQ (again.readUserFile(), UserStats::ReadStatus::ok);
    EXPECT_TRUE (again.userXml->isEquivalentTo (user->userXml.get(), false));
}

TEST (DemoCourseUser, FinishingInOrderUnlocksEachLessonAndReachesTheMilestones)
{
    StoreTest::IsolatedStores stores;
    auto user = DemoUser::create (stores.file ("Demo Learner.syn"));
    ASSERT_NE (user, nullptr);

    for (size_t i = 0; i < course.size(); ++i)
    {
        const auto& row = course[i];
        SCOPED_TRACE (row.lesson.toStdString());
        ASSERT_NE (currentLessonElement, nullptr);
        ASSERT_EQ (currentLevelElement->getStringAttribute ("name"), row.level);
        ASSERT_EQ (currentLessonElement->getStringAttribute ("name"), row.lesson);
        EXPECT_EQ (currentLessonElement->getStringAttribute ("ul"), "true") << "unlocked by the lesson before";

        const auto unlocked = user->finishLesson();
        EXPECT_EQ (user->milestone, row.milestoneAfter);

        if (i + 1 == course.size())
        {
            EXPECT_TRUE (unlocked.isEmpty());
            EXPECT_TRUE (user->isLastLesson (row.lesson));
            break;
        }

        EXPECT_EQ (unlocked, course[i + 1].lesson);
        user->goToNextLesson();
    }

    // Loaded again from disk, the learner stands at the last milestone.
    UserStats again;
    again.setUserFile (user->userFile);
    ASSERT_EQ (again.readUserFile(), UserStats::ReadStatus::ok);
    again.resetPointers();
    EXPECT_EQ (again.milestone, 4);
}

TEST (DemoCourseUser, TheMilestoneMarkersFollowLevels11And22)
{
    StoreTest::IsolatedStores stores;
    auto user = DemoUser::create (stores.file ("Demo Learner.syn"));
    ASSERT_NE (user, nullptr);

    user->insertMilestoneMarkers();
    juce::StringArray order;

    for (auto* child : currentSectionElement->getChildIterator())
        order.add (child->hasTagName ("milestone") ? "* " + child->getStringAttribute ("name")
                                                   : child->getStringAttribute ("name"));

    EXPECT_EQ (order, juce::StringArray ({ "1. Your Basic Sound", "11. Moving the Filter", "* Apprentice",
                                           "12. Shaping the Attack", "22. Wide and Detuned", "* Artisan",
                                           "23. Echo Space", "33. Final Round", "* Alchemist" }));
    user->stripMilestones();
}
