// A save of the learner's file cut short by a kill: what it leaves is never taken for a
// learner, and the next start removes it.
#include "users/StoreTestSupport.h"
#include "support/DemoUser.h"

using namespace StoreTest;

namespace
{
    const char* const savingLearner = "KELVORA_TEST_SAVING_LEARNER";

    /** A learner of the demo course with thousands of lesson packs: a file of several
        megabytes, whose save takes a while. */
    void writeLargeLearner (const juce::File& file)
    {
        ASSERT_TRUE (DemoUser::writeNewUserFile (file, "Tester"));
        auto xml = juce::parseXML (file);
        auto* master = xml->getChildByName ("master");
        const auto course = *master->getFirstChildElement();

        for (int i = 0; i < 5000; ++i)
        {
            auto* pack = new juce::XmlElement (course);
            pack->setAttribute ("name", "Pack " + juce::String (i));
            master->addChildElement (pack);
        }

        ASSERT_TRUE (xml->writeTo (file));
        ASSERT_GT (file.getSize(), 8 * 1024 * 1024);
    }

    /** The names of the files there (hidden ones too), sorted, joined by "|". */
    juce::String namesIn (const juce::File& folder, const juce::String& pattern)
    {
        juce::StringArray names;

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, pattern))
            names.add (file.getFileName());

        names.sort (false);
        return names.joinIntoString ("|");
    }
}

// The child of the test below: saves the learner named in the environment over and over
// until it is killed (or a minute has passed).
TEST (StoreFilesChild, DISABLED_SavesTheLearnerUntilKilled)
{
    UserStats store;
    store.setUserFile (juce::File (juce::SystemStats::getEnvironmentVariable (savingLearner, {})));
    ASSERT_EQ (store.readUserFile(), UserStats::ReadStatus::ok);

    for (const auto end = juce::Time::getMillisecondCounter() + 60000; juce::Time::getMillisecondCounter() < end;)
        ASSERT_TRUE (store.save());
}

TEST (StoreFiles, AKillInTheMiddleOfALargeSaveLeavesOnlyTheLearnersOwnFileAfterARestart)
{
    IsolatedStores stores;
    const auto folder = stores.file ("documents/Kelvora");
    const auto learner = folder.getChildFile ("Tester.syn");
    writeLargeLearner (learner);
    ASSERT_FALSE (HasFatalFailure());

    // What a backup's save cut short left beside the backups.
    const auto backups = folder.getChildFile ("User Backups");
    ASSERT_TRUE (backups.createDirectory());
    ASSERT_TRUE (backups.getChildFile (".Tester_backup_03052024.syn.0badc0de.saving").replaceWithText ("<props"));

    ::setenv (savingLearner, learner.getFullPathName().toRawUTF8(), 1);
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    bool killedMidSave = false;

    // A kill can land between two saves: then again, until one lands in the middle of one.
    for (int attempt = 0; attempt < 5 && ! killedMidSave; ++attempt)
    {
        juce::ChildProcess child;
        ASSERT_TRUE (child.start ({ self, "--gtest_also_run_disabled_tests",
                                    "--gtest_filter=StoreFilesChild.DISABLED_SavesTheLearnerUntilKilled" }, 0));

        // A save half written: a file beside the learner's, a megabyte long and growing.
        auto halfWritten = [&]
        {
            for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
                if (file != learner && file.getSize() > 1024 * 1024)
                    return true;

            return false;
        };

        for (const auto end = juce::Time::getMillisecondCounter() + 30000;
             ! halfWritten() && child.isRunning() && juce::Time::getMillisecondCounter() < end;)
            juce::Thread::yield();

        child.kill();
        child.waitForProcessToFinish (10000);
        killedMidSave = namesIn (folder, "*") != "Tester.syn";
    }

    ASSERT_TRUE (killedMidSave) << "no kill landed in the middle of a save";

    // The restart: the learner set up as a start sets up the last user.
    UserStats restarted;
    restarted.setUserFile (learner);
    bool setUp = false;
    restarted.setupUser (nullptr, false, [&setUp] (bool ok) { setUp = ok; });
    EXPECT_TRUE (setUp);

    EXPECT_EQ (namesIn (folder, "*.syn"), "Tester.syn") << "what Load User lists";
    EXPECT_EQ (namesIn (folder, "*"), "Tester.syn") << "the leftover is gone";
    EXPECT_EQ (namesIn (backups, ".*"), "") << "so is the backup's";
    EXPECT_TRUE (UserStats::isUserFile (StoreFiles::parseOwnXml (learner).get()));
}
