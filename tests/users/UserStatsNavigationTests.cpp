// Lesson navigation, unlocking, score totals and milestones over a small pack
// that another pack has placed lessons into ("Square Plus" and "Guest" belong to
// "Bonus Pack"; "Square" is the host lesson that "Square Plus" may replace).
#include "users/StoreTestSupport.h"

using namespace StoreTest;

namespace
{
    class PackFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            file = copyFixture ("pack.syn", stores.file ("Ada.syn"));
            loadUser (store, file);
        }

        void openPack (const juce::String& pack)
        {
            store.userXml->setAttribute ("currentSection", pack);
            store.resetPointers();
        }

        void goTo (const juce::String& level, const juce::String& lesson)
        {
            ASSERT_TRUE (store.setCurrentLevelAndLesson (level, lesson)) << level << " / " << lesson;
        }

        juce::XmlElement* lesson (const juce::String& name) const { return findLesson (currentSectionElement, name); }

        juce::String unlocked() const
        {
            juce::StringArray names;

            for (auto* level : currentSectionElement->getChildIterator())
                for (auto* each : level->getChildIterator())
                    if (each->getStringAttribute ("ul") == "true")
                        names.add (each->getStringAttribute ("name"));

            return names.joinIntoString (", ");
        }

        juce::String current() const
        {
            return store.userXml->getStringAttribute ("currentLevel") + " / " + store.userXml->getStringAttribute ("currentLesson");
        }

        IsolatedStores stores;
        juce::File file;
        UserStats store;
    };
}

TEST_F (PackFixture, FinishingALessonUnlocksTheNextOneOfThisPackAndItsSwapAlternatives)
{
    struct Case { const char* level; const char* lesson; const char* answer; const char* unlockedAfter; };
    const Case cases[] {
        { "1. Start", "Saw", "Square", "Saw, Square, Square Plus" },
        { "1. Start", "Square", "Quiz 1", "Saw, Quiz 1" },      // the other pack's lessons are passed over
        { "1. Start", "Quiz 1", "Pulse", "Saw, Pulse" },        // end of the level: the next level opens
        { "2. Next", "Group 1", "", "Saw" },                    // end of the pack
    };

    for (auto& c : cases)
    {
        SetUp();
        goTo (c.level, c.lesson);
        EXPECT_EQ (store.finishLesson(), c.answer) << c.lesson;
        EXPECT_EQ (current(), juce::String (c.level) + " / " + c.lesson) << "finishing does not move on";

        UserStats reread;
        loadUser (reread, file);
        reread.findCurrentLesson();
        EXPECT_EQ (unlocked(), c.unlockedAfter) << c.lesson;
        EXPECT_EQ (currentLessonElement->getStringAttribute ("finished"), "true") << c.lesson;
    }
}

TEST_F (PackFixture, NextLessonStepsOverOtherPacksAndIntoTheNextLevel)
{
    struct Case { const char* level; const char* lesson; const char* after; const char* folder; bool moves; };
    const Case cases[] {
        { "1. Start", "Saw", "1. Start / Square", "01 Start/02 Square/", true },
        { "1. Start", "Square", "1. Start / Quiz 1", "01 Start/04 Quiz/", true },
        { "1. Start", "Quiz 1", "2. Next / Pulse", "02 Next/01 Pulse/", true },
        { "2. Next", "Group 1", "2. Next / Group 1", "02 Next/02 Group/", false },
    };

    for (auto& c : cases)
    {
        goTo (c.level, c.lesson);
        auto before = bytesOf (file);
        bool sidebarAsked = false;
        store.onCurrentLevelChanged = [&] { sidebarAsked = true; };

        store.goToNextLesson();

        EXPECT_EQ (current(), c.after) << c.lesson;
        EXPECT_EQ (store.lessonFolderPath, c.folder) << c.lesson;
        EXPECT_EQ (sidebarAsked, c.moves) << c.lesson;
        EXPECT_EQ (bytesOf (file) == before, ! c.moves) << "the last lesson changes nothing, not even the file";
    }

    EXPECT_EQ (store.levelIndex, 2);
}

TEST_F (PackFixture, ScoreTotalsCountOnlyTheCurrentPacksLessons)
{
    struct Case { const char* pack; int startScore; int passed; };
    const Case cases[] {
        { "The Orlimar", 3 + 1 + 2, 1 },          // Quiz 1 has no "finished": not passed
        { "Bonus Pack", 3 + 2 + 3 + 2, 2 },       // its lessons in place of the host's "Square"
    };

    for (auto& c : cases)
    {
        openPack (c.pack);
        ASSERT_EQ (currentSectionElement->getStringAttribute ("name"), "The Orlimar");
        store.updateScoreTotals();

        EXPECT_EQ (currentSectionElement->getChildElement (0)->getIntAttribute ("score"), c.startScore) << c.pack;
        EXPECT_EQ (currentSectionElement->getIntAttribute ("score"), c.startScore) << c.pack;
        EXPECT_EQ (currentSectionElement->getIntAttribute ("lessonsPassed"), c.passed) << c.pack;
        EXPECT_EQ (store.masterElement->getIntAttribute ("lessonsPassed"), c.passed + 4) << c.pack;
        EXPECT_TRUE (bytesOf (file).contains ("lessonsPassed=\"" + juce::String (c.passed + 4) + "\""));
    }
}

TEST_F (PackFixture, FirstUnfinishedLessonIsChosenPerPackAndAFinishedPackEndsOnItsLastLesson)
{
    store.selectFirstUnfinishedLesson (false);
    EXPECT_EQ (current(), "1. Start / Square");

    openPack ("Bonus Pack");
    store.selectFirstUnfinishedLesson (false);
    EXPECT_EQ (current(), "1. Start / Square Plus");
    EXPECT_FALSE (currentSectionElement->hasAttribute ("finished"));

    openPack ("The Orlimar");

    for (auto name : { "Square", "Square Plus", "Pulse", "Group 1" })
        lesson (name)->setAttribute ("finished", "true");

    store.selectFirstUnfinishedLesson (false);
    EXPECT_EQ (current(), "2. Next / Group 1");
    EXPECT_EQ (store.lessonFolderPath, "02 Next/02 Group/");

    UserStats reread;
    loadUser (reread, file);
    EXPECT_EQ (currentSectionElement->getStringAttribute ("finished"), "true");
    EXPECT_EQ (reread.userXml->getStringAttribute ("currentLesson"), "Group 1");
}

TEST_F (PackFixture, RandomizerChoiceFollowsItsFilterAndNeverWritesTheFile)
{
    struct Case { const char* filter; const char* expected; };
    const Case cases[] {
        { "", "1. Start / Square" },
        { "1. Start:Saw", "1. Start / Saw" },      // finished: it is still the one the filter names
        { "2. Next:", "2. Next / Pulse" },
        { "9. None:Nothing", "1. Start / Quiz 1" } // nothing matches: the current lesson stays
    };

    for (auto& c : cases)
    {
        goTo ("1. Start", "Quiz 1");
        auto before = bytesOf (file);
        store.randomizerLessonFilter = c.filter;

        store.selectFirstUnfinishedLesson (true);

        EXPECT_EQ (current(), c.expected) << c.filter;
        EXPECT_EQ (currentLessonElement->getStringAttribute ("name"), juce::String (c.expected).fromFirstOccurrenceOf (" / ", false, false));
        EXPECT_EQ (bytesOf (file), before) << c.filter;
    }
}

TEST_F (PackFixture, AnUnknownLessonLeavesTheCurrentLessonAsItWas)
{
    goTo ("2. Next", "Pulse");
    EXPECT_EQ (store.levelIndex, 2);
    const auto* level = currentLevelElement;
    const auto* pulse = currentLessonElement;
    const auto path = store.lessonFolderPath;
    store.userXml->setAttribute ("keyWidth", 30);

    for (const auto& [levelName, lessonName] : { std::pair ("2. Next", "Nope"), std::pair ("9. Nowhere", "Pulse") })
    {
        EXPECT_FALSE (store.setCurrentLevelAndLesson (levelName, lessonName)) << lessonName;

        EXPECT_EQ (current(), "2. Next / Pulse");
        EXPECT_EQ (currentLevelElement, level) << lessonName;
        EXPECT_EQ (currentLessonElement, pulse) << lessonName;
        EXPECT_EQ (store.levelIndex, 2);
        EXPECT_EQ (store.lessonFolderPath, path);
    }

    EXPECT_TRUE (bytesOf (file).contains ("keyWidth=\"30\"")) << "it still saves";
}

TEST_F (PackFixture, LastLessonIsTheLastOneOfThisPack)
{
    EXPECT_TRUE (store.isLastLesson ("Group 1"));
    EXPECT_FALSE (store.isLastLesson ("Pulse"));

    lesson ("Group 1")->setAttribute ("integration", "");
    lesson ("Group 1")->setAttribute ("lessonPack", "Bonus Pack");
    EXPECT_TRUE (store.isLastLesson ("Pulse"));
}

TEST_F (LearnerFile, MarkersAndLeftoversBetweenLevelsArePassedOver)
{
    // "10. Bottom End", a "levelTopMargin" leftover, "11. Repeating Movement", "22. …"
    ASSERT_TRUE (store.setCurrentLevelAndLesson ("10. Bottom End", "Octaves"));
    ASSERT_NE (StoreFiles::findChild (currentSectionElement, "levelTopMargin"), nullptr);
    EXPECT_EQ (store.finishLesson(), "LFO Basics");

    // With the sidebar's markers in: Apprentice after level 11, Alchemist last.
    store.insertMilestoneMarkers();
    store.goToNextLesson();
    EXPECT_EQ (store.userXml->getStringAttribute ("currentLesson"), "LFO Basics");

    ASSERT_TRUE (store.setCurrentLevelAndLesson ("11. Repeating Movement", "Quiz 12"));
    store.insertMilestoneMarkers();
    EXPECT_EQ (store.finishLesson(), "Ring Mod");

    store.insertMilestoneMarkers();
    store.goToNextLesson();
    EXPECT_EQ (store.userXml->getStringAttribute ("currentLesson"), "Ring Mod");

    store.insertMilestoneMarkers();
    EXPECT_TRUE (store.isLastLesson ("Ring Mod"));
    EXPECT_EQ (store.finishLesson(), "");
}

//==============================================================================
namespace
{
    // One level holding a finished lesson followed by an unfinished one.
    std::unique_ptr<UserStats> oneLevel (const juce::String& levelPath, const juce::String& lessonPath, int id)
    {
        auto store = std::make_unique<UserStats>();
        store->userXml = juce::parseXML ("<props><master><section name=\"The Orlimar\"><level path=\"" + levelPath + "\">"
                                         "<lesson type=\"chal\" finished=\"true\" path=\"" + lessonPath + "\" id=\"" + juce::String (id) + "\"/>"
                                         "<lesson type=\"chal\" finished=\"false\" path=\"99 Later\" id=\"900\"/>"
                                         "</level></section></master></props>");
        store->resetPointers();
        return store;
    }
}

TEST (Milestone, FollowsTheLevelAndLessonOfTheLastFinishedLesson)
{
    struct Case { const char* levelPath; const char* lessonPath; int id; int expected; };
    const Case cases[] {
        { "09 Something", "01 A", 100, 1 },
        { "11 Repeating Movement", "07 Group", 700, 2 },
        { "11 Repeating Movement", "06 On Your Own", 600, 1 },
        { "15 Putting Your Sound in a Room", "01 A", 100, 2 },
        { "21 Cutting Lows", "01 A", 100, 2 },
        { "22 Metallic", "07 Group", 700, 3 },
        { "22 Metallic", "06 A", 600, 2 },
        { "23 Noise", "01 A", 100, 3 },
        { "32 The Pitch Wheel", "01 A", 100, 3 },
        { "33 Final Challenges", "05 On Your Own", 500, 4 },
        { "33 Final Challenges", "04 Final Challenge", 400, 3 },
        { "3", "01 A", 100, 1 },           // a one-digit path reads as 3
        { "Final", "09 A", 100, 1 },       // no leading digit reads as 0
    };

    for (auto& c : cases)
        EXPECT_EQ (oneLevel (c.levelPath, c.lessonPath, c.id)->milestone, c.expected) << c.levelPath << " / " << c.lessonPath;
}

TEST (Milestone, StopsAtTheFirstUnfinishedLessonAndRemembersTheLastOneFound)
{
    auto store = oneLevel ("15 Room", "01 A", 100);
    ASSERT_EQ (store->milestone, 2);

    auto* first = store->lastFinishedLesson;
    first->setAttribute ("finished", "false");
    store->computeMilestone();
    EXPECT_EQ (store->milestone, 2) << "no lesson passed: the earlier finding stands";

    store->resetPointers();
    EXPECT_EQ (store->milestone, 1);

    // A missing "finished" counts as finished, and so does any text but "false";
    // an unfinished task that another pack placed here does not stop the walk.
    first->removeAttribute ("finished");
    first->getNextElement()->setAttribute ("finished", "");
    auto* otherTask = new juce::XmlElement ("lesson");
    otherTask->setAttribute ("type", "task");
    otherTask->setAttribute ("lessonPack", "Bonus Pack");
    otherTask->setAttribute ("finished", "false");
    currentSectionElement->getFirstChildElement()->insertChildElement (otherTask, 1);

    store->computeMilestone();
    EXPECT_EQ (store->lastFinishedLesson->getStringAttribute ("path"), "99 Later");
}

TEST (LevelIds, OnlyChildrenOfThisPackWithoutAnIdGetOneFromTheirPosition)
{
    auto section = juce::parseXML ("<section><level/><level id=\"50\"/><level lessonPack=\"Other\"/>"
                                   "<level lessonPack=\"The Orlimar\"/></section>");
    UserStats::assignLevelIds (section.get(), "The Orlimar");

    juce::StringArray ids;

    for (auto* level : section->getChildIterator())
        ids.add (level->getStringAttribute ("id", "-"));

    EXPECT_EQ (ids.joinIntoString (","), "100,50,-,400");
}
