// The user progress file: reading, saving, transient elements, failures, and the
// plain accessors of the root.
#include "users/StoreTestSupport.h"

using namespace StoreTest;

namespace
{
    // The line JUCE writes for the leftover element in the fixture.
    const juce::String levelTopMarginLine { "      <levelTopMargin/>\r\n" };

    std::unique_ptr<UserStats> storeWithRoot (const juce::String& rootXml)
    {
        auto store = std::make_unique<UserStats>();
        store->userXml = juce::parseXML (rootXml);
        return store;
    }
}

TEST_F (LearnerFile, LoadThenSaveWritesTheFileBackByteForByte)
{
    ASSERT_TRUE (store.save());

    EXPECT_EQ (bytesOf (file), bytesOf (fixture ("learner.syn")));
    EXPECT_EQ (store.userName, juce::String (juce::CharPointer_UTF8 ("Zo\xc3\xab & \"Co\"")));
}

TEST_F (LearnerFile, SaveTakesTheSidebarMarkersAndLeftoversOutOnlyWhenMarkersAreIn)
{
    auto original = bytesOf (fixture ("learner.syn"));
    ASSERT_TRUE (original.contains (levelTopMarginLine));

    store.insertMilestoneMarkers();
    juce::StringArray rows;

    for (auto* position : currentSectionElement->getChildIterator())
        rows.add (position->getTagName() + ":" + position->getStringAttribute ("name"));

    EXPECT_EQ (rows.joinIntoString ("|"),
               "level:10. Bottom End|levelTopMargin:|level:11. Repeating Movement|milestone:Apprentice"
               "|level:22. Making Your Sound Metallic|milestone:Artisan|milestone:Alchemist");

    ASSERT_TRUE (store.save());
    EXPECT_EQ (bytesOf (file), original.replace (levelTopMarginLine, {}));
    EXPECT_EQ (StoreFiles::findChild (currentSectionElement, "milestone"), nullptr);
    EXPECT_EQ (StoreFiles::findChild (currentSectionElement, "levelTopMargin"), nullptr);

    // Markers in a section that is no longer current are never written either.
    store.insertMilestoneMarkers();
    currentSectionElement = StoreFiles::findChild (StoreFiles::findChild (store.userXml.get(), "masterRemakes"), "Master")
                                ->getFirstChildElement();
    ASSERT_TRUE (store.save());
    EXPECT_FALSE (bytesOf (file).contains ("milestone"));
}

TEST (UserFile, MilestoneElementsReadFromAFileAreDroppedWithoutLeaking)
{
    IsolatedStores stores;
    auto file = stores.file ("old.syn");
    file.replaceWithText ("<props currentSection=\"P\"><master><section name=\"P\">"
                          "<level name=\"1. A\"><lesson name=\"x\"/></level>"
                          "<milestone name=\"Apprentice\"/><levelTopMargin/></section></master></props>");
    UserStats store;
    loadUser (store, file);

    ASSERT_TRUE (store.save());
    EXPECT_FALSE (bytesOf (file).contains ("milestone"));
    EXPECT_FALSE (bytesOf (file).contains ("levelTopMargin"));
}

TEST (UserFile, FirstGenerationProgressAttributesAreRenamedOnlyInFilesWithProgress)
{
    IsolatedStores stores;
    struct Case { const char* text; const char* note; };
    const Case cases[] {
        { "<props note=\"a 7=b\"><master/><lesson><progress><scores 3=\"0.5\" 42=\"1\"/></progress></lesson></props>", "a p7=b" },
        { "<props note=\"a 7=b\"><master/><lesson><done p3=\"0.5\" p42=\"1\"/></lesson></props>", "a 7=b" },
    };

    for (auto& c : cases)
    {
        auto file = stores.file ("legacy.syn");
        file.replaceWithText (c.text);
        UserStats store;
        store.setUserFile (file);
        ASSERT_EQ (store.readUserFile(), UserStats::ReadStatus::ok) << c.text;

        auto* scores = store.userXml->getChildByName ("lesson")->getFirstChildElement();
        scores = scores->getNumChildElements() > 0 ? scores->getFirstChildElement() : scores;
        EXPECT_EQ (scores->getStringAttribute ("p3"), "0.5") << c.text;
        EXPECT_EQ (scores->getStringAttribute ("p42"), "1") << c.text;
        EXPECT_EQ (store.userXml->getStringAttribute ("note"), c.note) << c.text;
    }
}

TEST (UserFile, AFileThatDoesNotParseIsMovedAsideAndNeverWrittenOver)
{
    IsolatedStores stores;
    auto file = stores.file ("Users/Ann.syn");
    file.create();
    const juce::String damaged { "<props username=\"Ann\"><master><section name=\"The Orl" };
    file.replaceWithText (damaged);

    UserStats store;
    store.setUserFile (file);
    EXPECT_EQ (store.readUserFile(), UserStats::ReadStatus::setAside);

    EXPECT_FALSE (file.exists());
    EXPECT_EQ (store.setAsideFile.getFileName(), "Ann_" + StoreFiles::dateStamp() + ".bad");
    EXPECT_EQ (store.setAsideFile.loadFileAsString(), damaged);
    EXPECT_EQ (store.userXml, nullptr);

    EXPECT_FALSE (store.save());
    EXPECT_FALSE (store.lastSaveSucceeded());
    EXPECT_FALSE (file.exists());

    // A second damaged file the same day keeps the first one aside too.
    file.replaceWithText ("not xml");
    EXPECT_EQ (store.readUserFile(), UserStats::ReadStatus::setAside);
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.bad").size(), 2);
}

TEST (UserFile, AMissingFileIsReportedAndLeavesNoTree)
{
    IsolatedStores stores;
    UserStats store;

    bool reported = true;
    store.setUserFile ({}, [&] (bool exists) { reported = exists; });
    EXPECT_FALSE (reported);

    store.setUserFile (stores.file ("nobody.syn"), [&] (bool exists) { reported = exists; });
    EXPECT_FALSE (reported);
    EXPECT_EQ (store.readUserFile(), UserStats::ReadStatus::missing);
    EXPECT_FALSE (store.save());
}

TEST_F (LearnerFile, AFailedSaveIsReportedAndKeepsThePreviousFile)
{
    store.userXml->setAttribute ("keyWidth", 40);

    // Where the file should go is a folder, or its folder is a plain file.
    auto inTheWay = stores.file ("Taken.syn");
    inTheWay.getChildFile ("keep.txt").create();
    store.setUserFile (inTheWay);
    EXPECT_FALSE (store.save());
    EXPECT_TRUE (inTheWay.getChildFile ("keep.txt").existsAsFile());

    store.setUserFile (stores.file ("plain/Zoe.syn"));
    stores.file ("plain").replaceWithText ("a file, not a folder");
    EXPECT_FALSE (store.save());
    EXPECT_FALSE (store.lastSaveSucceeded());

    store.setUserFile (file);
    {
        FolderRefusingWrites readOnly (file.getParentDirectory());

        if (! readOnly.refusing())
            GTEST_SKIP() << "this file system lets the test write into a read-only folder";

        EXPECT_FALSE (store.save());
    }

    EXPECT_EQ (bytesOf (file), bytesOf (fixture ("learner.syn")));
    EXPECT_TRUE (store.save());
    EXPECT_TRUE (bytesOf (file).contains ("keyWidth=\"40\""));
}

TEST (UserFile, BoolPreferencesCountOnlyTheExactTextTrue)
{
    struct Case { const char* stored; const char* name; bool expected; };
    const Case cases[] {
        { nullptr, "tryAgainEnabled", false },
        { nullptr, "autoHideVisualizerEnabled", true },
        { nullptr, "showChallengeTooltipsEnabled", true },
        { nullptr, "showStandaloneTooltipsEnabled", true },
        { "true", "tryAgainEnabled", true },
        { "True", "autoHideVisualizerEnabled", false },
        { "1", "showChallengeTooltipsEnabled", false },
        { "false", "showStandaloneTooltipsEnabled", false },
    };

    for (auto& c : cases)
    {
        auto store = storeWithRoot ("<props/>");

        if (c.stored != nullptr)
            store->userXml->setAttribute (c.name, c.stored);

        EXPECT_EQ (store->getBoolPreference (c.name), c.expected) << c.name << "=" << (c.stored ? c.stored : "(absent)");
    }
}

TEST (UserFile, FinishVideoFlagIsDerivedOnceFromTheOlderFlags)
{
    struct Case { const char* root; bool expected; const char* storedAfter; };
    const Case cases[] {
        { "<props miscVidWatched=\"true\"/>", true, "true" },
        { "<props/>", true, "true" },
        { "<props quizVidWatched=\"false\"/>", false, "false" },
        { "<props miscVidWatched=\"false\" quizVidWatched=\"true\"/>", false, "false" },
        { "<props finishVidWatched=\"false\"/>", false, "false" },
        { "<props finishVidWatched=\"yes\" miscVidWatched=\"true\"/>", false, "yes" },
    };

    for (auto& c : cases)
    {
        auto store = storeWithRoot (c.root);
        EXPECT_EQ (store->isVideoWatched ("finishVidWatched"), c.expected) << c.root;
        EXPECT_EQ (store->userXml->getStringAttribute ("finishVidWatched"), c.storedAfter) << c.root;
        EXPECT_EQ (store->isVideoWatched ("finishVidWatched"), c.expected) << c.root;
    }

    auto store = storeWithRoot ("<props/>");
    EXPECT_FALSE (store->isVideoWatched ("introVidWatched"));
    EXPECT_FALSE (store->userXml->hasAttribute ("introVidWatched"));
}

TEST (UserFile, HintsAreRecordedOnlyUnderNamesTheFileCanHold)
{
    IsolatedStores stores;
    auto file = stores.file ("h.syn");
    file.replaceWithText ("<props><master/></props>");
    UserStats store;
    loadUser (store, file);

    EXPECT_FALSE (store.wasHintShown ("audioOutput"));
    EXPECT_TRUE (store.setHintShown ("audioOutput"));
    EXPECT_TRUE (store.setHintShown ("pbSlider"));
    EXPECT_EQ (store.userXml->getChildElement (store.userXml->getNumChildElements() - 1)->getTagName(), "hints");

    // Names a lesson file could carry: none may make the user file unreadable.
    for (auto name : { "bad name", "1stHint", "a<b", "", "x\"y", "caf\xc3\xa9", "x\xc2\xb7y", "ns:hint" })
    {
        auto text = juce::String (juce::CharPointer_UTF8 (name));
        EXPECT_FALSE (store.setHintShown (text)) << name;
        EXPECT_FALSE (store.wasHintShown (text)) << name;
    }

    UserStats reread;
    loadUser (reread, file);
    EXPECT_TRUE (reread.wasHintShown ("audioOutput"));
    EXPECT_TRUE (UserStats::wasHintShown (reread.userXml.get(), "pbSlider"));
    EXPECT_FALSE (reread.wasHintShown ("helpVid"));
    EXPECT_EQ (reread.userXml->getChildByName ("hints")->getNumAttributes(), 2);
}

TEST (UserFile, OptionalChildrenAnswerTheirDefaults)
{
    auto bare = storeWithRoot ("<props/>");
    auto filled = storeWithRoot ("<props><LASTMILESTONENOTIFIED dateAccomplished=\"May-1-2026\"/>"
                                 "<loadedPacks><pack name=\"The Orlimar\"/></loadedPacks>"
                                 "<hints toc=\"0\" helpVid=\" yes\"/></props>");

    EXPECT_EQ (UserStats::getLastMilestoneNotified (bare->userXml.get()), 1);
    EXPECT_EQ (UserStats::getLastMilestoneNotified (filled->userXml.get()), 0);
    EXPECT_FALSE (UserStats::isPackLoaded (bare->userXml.get(), "The Orlimar"));
    EXPECT_TRUE (UserStats::isPackLoaded (filled->userXml.get(), "The Orlimar"));
    EXPECT_FALSE (UserStats::isPackLoaded (filled->userXml.get(), "the orlimar"));
    EXPECT_FALSE (filled->wasHintShown ("toc"));
    EXPECT_TRUE (filled->wasHintShown ("helpVid"));
    EXPECT_EQ (UserStats::getCurrentSection (bare->userXml.get()), "The Orlimar");
    EXPECT_EQ (bare->getCurrentScreenWidth(), 0);
    EXPECT_FALSE (bare->shouldSidebarBeVisible());
}

TEST_F (LearnerFile, ClearProgressRemovesOnlyTheCurrentLessonsSavedState)
{
    ASSERT_TRUE (store.findCurrentLesson());
    currentLessonElement->createNewChildElement ("progress");
    currentLessonElement->createNewChildElement ("note");

    EXPECT_TRUE (store.clearProgress());

    UserStats reread;
    loadUser (reread, file);
    reread.findCurrentLesson();
    ASSERT_EQ (currentLessonElement->getStringAttribute ("name"), "LFO Rate");
    EXPECT_EQ (currentLessonElement->getNumChildElements(), 1);
    EXPECT_EQ (currentLessonElement->getFirstChildElement()->getTagName(), "note");
}

TEST_F (LearnerFile, WindowAndSidebarSettingsAreSavedAtOnce)
{
    EXPECT_TRUE (store.setScreenSize (1631, 1000));
    EXPECT_TRUE (store.setSidebarVisible (false));

    UserStats reread;
    loadUser (reread, file);
    EXPECT_EQ (reread.getCurrentScreenWidth(), 1631);
    EXPECT_EQ (reread.getCurrentScreenHeight(), 1000);
    EXPECT_FALSE (reread.shouldSidebarBeVisible());
    EXPECT_EQ (reread.getCurrentAppLanguage(), "German");
}

TEST (UserFile, DestroyingTheStoreReleasesMarkersAndGlobalPointers)
{
    IsolatedStores stores;
    auto file = copyFixture ("learner.syn", stores.file ("Zoe.syn"));

    {
        UserStats store;
        loadUser (store, file);
        currentUserStats = &store;
        store.findCurrentLesson();
        store.insertMilestoneMarkers();
    }

    EXPECT_EQ (currentUserStats, nullptr);
    EXPECT_EQ (currentSectionElement, nullptr);
    EXPECT_EQ (currentLevelElement, nullptr);
    EXPECT_EQ (currentLessonElement, nullptr);
}
