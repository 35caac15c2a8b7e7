// Bringing old user files up to date: the numbered steps, their record, running
// them again, the dated backups and failed writes.
#include "users/StoreTestSupport.h"

using namespace StoreTest;

namespace
{
    class UpgradeFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            usersMasterXml = std::make_unique<juce::XmlElement> ("users");
            usersMasterXml->setAttribute ("lastUser", "Anna");
            file = copyFixture ("v1-user.syn", stores.file ("Users/Anna.syn"));
        }

        UserStats::UpgradeResult upgrade (bool newUser = false)
        {
            UserStats store;
            store.setUserFile (file);
            EXPECT_EQ (store.readUserFile(), UserStats::ReadStatus::ok);
            store.resetPointers();
            return store.updateUserFile (newUser);
        }

        // The file as the store reads it (the old file's numeric progress attributes renamed).
        std::unique_ptr<juce::XmlElement> saved() const
        {
            UserStats reader;
            reader.setUserFile (file);
            reader.readUserFile();
            return std::move (reader.userXml);
        }

        static juce::XmlElement* level (juce::XmlElement& root, const juce::String& name)
        {
            return UserStats::findCoreLevel (&root, name);
        }

        static juce::String lessonNames (juce::XmlElement* level)
        {
            juce::StringArray names;

            for (auto* lesson : level->getChildIterator())
                names.add (lesson->getStringAttribute ("name"));

            return names.joinIntoString (", ");
        }

        void recordSteps (int count)
        {
            auto root = saved();
            auto* updates = root->createNewChildElement ("updates");

            for (int step = 0; step < count; ++step)
                updates->createNewChildElement ("update")->setAttribute ("updateID", step);

            root->createNewChildElement ("loadedPacks")->createNewChildElement ("pack")->setAttribute ("name", "The Orlimar");
            root->writeTo (file);
        }

        juce::File backupFolder() const { return file.getSiblingFile ("User Backups"); }

        IsolatedStores stores;
        juce::File file;
    };
}

TEST_F (UpgradeFixture, AnOldFileBecomesTheCurrentLessonList)
{
    auto result = upgrade();
    EXPECT_TRUE (result.changed);
    EXPECT_TRUE (result.saved);

    EXPECT_EQ (bytesOf (file), bytesOf (fixture ("v1-user-upgraded.syn")));
    EXPECT_EQ (usersMasterXml->getStringAttribute ("lastUser"), file.getFullPathName());
}

TEST_F (UpgradeFixture, RunningTheUpgradesAgainChangesNothing)
{
    for (bool newUser : { false, true })
    {
        SetUp();
        upgrade (newUser);
        auto once = bytesOf (file);
        backupFolder().deleteRecursively();

        auto again = upgrade (newUser);
        EXPECT_FALSE (again.changed);
        EXPECT_FALSE (again.backupTaken) << "all eighteen steps are recorded";
        EXPECT_EQ (bytesOf (file), once);
        EXPECT_FALSE (backupFolder().exists());
        EXPECT_EQ (saved()->hasAttribute ("upgradedV2"), ! newUser);
    }
}

TEST_F (UpgradeFixture, OscillatorMutationsIsMovedOutOfLevel18AndNeverDoubled)
{
    // Steps 0 to 16 done; what is left is the move of step 17 alone.
    struct Case { bool level26HasOne; const char* level26After; };
    const Case cases[] {
        { false, "Ring Mod and Waveforms, Quiz 32, Metal A, Oscillator Mutations, Metal B, Metal C" },
        { true, "Ring Mod and Waveforms, Oscillator Mutations, Quiz 32, Metal A, Metal B, Metal C" },
    };

    for (auto& c : cases)
    {
        SetUp();

        if (c.level26HasOne)
        {
            auto root = saved();
            auto* existing = new juce::XmlElement ("lesson");
            existing->setAttribute ("name", "Oscillator Mutations");
            level (*root, "26. A Different Kind of Metallic")->insertChildElement (existing, 1);
            root->writeTo (file);
        }

        recordSteps (17);
        auto result = upgrade();
        EXPECT_TRUE (result.backupTaken);

        auto root = saved();
        EXPECT_EQ (lessonNames (level (*root, "18. Smearing, Pulsating and Widening")), "Chorus Rate, On Your Own 18");
        EXPECT_EQ (lessonNames (level (*root, "26. A Different Kind of Metallic")), c.level26After);
        EXPECT_EQ (root->getChildByName ("updates")->getNumChildElements(), 18);

        // Only step 17 ran: everything the earlier steps would have changed is as it was.
        EXPECT_EQ (root->getStringAttribute ("currentSection"), "THE ORLIMAR");
        EXPECT_FALSE (root->hasAttribute ("upgradedV2"));
    }
}

TEST_F (UpgradeFixture, AFileWithEveryStepRecordedOnlyGetsWhatIsMissing)
{
    recordSteps (18);
    auto root = saved();
    root->removeChildElement (root->getChildByName ("loadedPacks"), true);
    root->writeTo (file);

    auto result = upgrade();
    EXPECT_TRUE (result.changed);
    EXPECT_FALSE (result.backupTaken);
    EXPECT_FALSE (backupFolder().exists());
    EXPECT_TRUE (UserStats::isPackLoaded (saved().get(), "The Orlimar"));
    EXPECT_EQ (lessonNames (level (*saved(), "27. Trippy Swirl")), "Quiz 34, Swirl, Quiz 34, On Your Own 27");
}

TEST_F (UpgradeFixture, StepsWithoutTheirTargetAreRetriedWithoutTouchingTheLessons)
{
    // No "The Orlimar" section: step 12 is never recorded, so later records sit out of place.
    auto text = bytesOf (file).replace ("THE ORLIMAR", "Another Pack");
    file.replaceWithText (text);

    upgrade();
    auto first = saved();
    EXPECT_EQ (first->getChildByName ("updates")->getNumChildElements(), 17);

    while (saved()->getChildByName ("updates")->getNumChildElements() < 18)
        ASSERT_TRUE (upgrade().backupTaken);

    auto sectionOf = [] (juce::XmlElement& root) { return root.getChildByName ("master")->getFirstChildElement(); };
    auto last = saved();
    EXPECT_TRUE (sectionOf (*last)->isEquivalentTo (sectionOf (*first), false));
}

TEST_F (UpgradeFixture, TheBackupIsADatedCopyOfTheFileAsItWasOnDisk)
{
    auto original = bytesOf (file);
    auto yesterday = juce::Time::getCurrentTime() - juce::RelativeTime::days (1);
    auto older = backupFolder().getChildFile ("Anna_backup_" + StoreFiles::dateStamp (yesterday) + ".syn");
    older.getParentDirectory().createDirectory();
    older.replaceWithText ("yesterday");

    ASSERT_TRUE (upgrade().backupTaken);

    auto today = backupFolder().getChildFile ("Anna_backup_" + StoreFiles::dateStamp() + ".syn");
    EXPECT_EQ (bytesOf (today), original);
    EXPECT_EQ (bytesOf (older), "yesterday");

    // A second backup the same day replaces the first.
    UserStats store;
    loadUser (store, file);
    ASSERT_TRUE (store.backupUserFile());
    EXPECT_EQ (bytesOf (today), bytesOf (file));
    EXPECT_EQ (backupFolder().getNumberOfChildFiles (juce::File::findFiles), 2);

    EXPECT_EQ (store.backupFileFor (juce::Time (2026, 2, 7, 12, 0)).getFileName(), "Anna_backup_03072026.syn");
}

TEST_F (UpgradeFixture, AFailedWriteLeavesThePreviousFileIntact)
{
    auto original = bytesOf (file);

    {
        UserStats store;
        loadUser (store, file);
        store.setUserFile (stores.file ("plain/Anna.syn"));
        stores.file ("plain").replaceWithText ("a file where the folder should be");

        auto result = store.updateUserFile (false);
        EXPECT_TRUE (result.changed);
        EXPECT_FALSE (result.saved);
        EXPECT_FALSE (result.backupTaken);
    }

    FolderRefusingWrites readOnly (file.getParentDirectory());

    if (! readOnly.refusing())
        GTEST_SKIP() << "this file system lets the test write into a read-only folder";

    auto result = upgrade();
    EXPECT_TRUE (result.changed);
    EXPECT_FALSE (result.saved);
    EXPECT_FALSE (result.backupTaken);
    EXPECT_EQ (bytesOf (file), original);
}

TEST (UpgradeSteps, FinishedIsDerivedFromWhetherTheNextLessonWasOpened)
{
    auto root = juce::parseXML ("<props><master><section name=\"The Orlimar\">"
                                "<level name=\"1. A\"><lesson name=\"a\" ul=\"true\"/><lesson name=\"b\" ul=\"true\"/>"
                                "<lesson name=\"c\" ul=\"true\"/><lesson name=\"d\" ul=\"yes\"/></level>"
                                "<level name=\"2. B\"><lesson name=\"e\" ul=\"false\" finished=\"true\"/><lesson name=\"f\" ul=\"false\"/></level>"
                                "<level name=\"3. C\"><lesson name=\"g\" finished=\"false\"/><lesson name=\"h\"/></level>"
                                "</section></master><updates/><loadedPacks/></props>");
    UserStats store;
    store.userXml = std::move (root);
    store.updateUserFile (true);

    juce::StringArray finished;

    for (auto* level : currentSectionElement->getChildIterator())
        for (auto* lesson : level->getChildIterator())
            finished.add (lesson->getStringAttribute ("name") + "=" + lesson->getStringAttribute ("finished"));

    EXPECT_EQ (finished.joinIntoString (" "), "a=true b=true c=false d=false e=true f=false g=false h=true");
}
