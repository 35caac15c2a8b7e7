// Saves cut short: by a kill, what a save leaves is never taken for a learner and the next
// start removes it; by a disk that fills up, the file saved before stays whole and the
// save says it failed.
#include "users/StoreTestSupport.h"
#include "support/DemoUser.h"
#include "online/PackRecord.h"
#include "patch/ParamIndex.h"
#include "patch/PatchFile.h"
#include "platform/AtomicFile.h"
#include "support/DiskWithRoom.h"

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

    // A new learner's first save cut short: that learner is never loaded.
    ASSERT_TRUE (folder.getChildFile (".Bo.syn.0badc0de.saving").replaceWithText ("<props"));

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

namespace
{
    /** One store's file: how the store writes it first, and then a change to it. */
    struct StoreRow
    {
        const char* what;
        std::function<juce::File (IsolatedStores&)> write;
        std::function<bool (IsolatedStores&)> writeAChange;
    };

    /** Every store that saves through the atomic save, each row with a store of its own. */
    std::vector<StoreRow> everyStore()
    {
        auto learner = std::make_shared<UserStats>();
        auto record = std::make_shared<std::unique_ptr<RecordStore>>();

        return {
            { "a learner's file",
              [learner] (IsolatedStores& stores)
              {
                  const auto file = stores.file ("documents/Kelvora/Tester.syn");
                  file.getParentDirectory().createDirectory();
                  EXPECT_TRUE (DemoUser::writeNewUserFile (file, "Tester"));
                  learner->setUserFile (file);
                  EXPECT_EQ (learner->readUserFile(), UserStats::ReadStatus::ok);
                  return file;
              },
              [learner] (IsolatedStores&)
              {
                  const auto saved = learner->setHintShown ("chooseAPatch");
                  EXPECT_EQ (learner->lastSaveSucceeded(), saved) << "what the learner is told";
                  return saved;
              } },

            { "a learner's backup",
              [learner] (IsolatedStores& stores)
              {
                  const auto file = stores.file ("documents/Kelvora/Tester.syn");
                  file.getParentDirectory().createDirectory();
                  EXPECT_TRUE (DemoUser::writeNewUserFile (file, "Tester"));
                  learner->setUserFile (file);
                  EXPECT_TRUE (learner->backupUserFile());
                  return learner->backupFileFor (juce::Time::getCurrentTime());
              },
              [learner] (IsolatedStores& stores)
              {
                  DemoUser::writeNewUserFile (stores.file ("documents/Kelvora/Tester.syn"), "Tester Two");
                  return learner->backupUserFile();
              } },

            { "the settings",
              [] (IsolatedStores& stores)
              {
                  usersMasterPath = stores.account ("UsersMaster2.xml").getFullPathName();
                  usersMasterXml = std::make_unique<juce::XmlElement> ("users");
                  usersMasterXml->setAttribute ("lastUser", "Tester");
                  EXPECT_TRUE (AppStats::saveUsersMaster());
                  return juce::File (usersMasterPath);
              },
              [] (IsolatedStores&)
              {
                  usersMasterXml->setAttribute ("lastUser", "Bo");
                  return AppStats::saveUsersMaster();
              } },

            { "a preset",
              [] (IsolatedStores& stores)
              {
                  const auto file = stores.account ("Presets/Warm Pad");
                  EXPECT_TRUE (PatchFile::writePreset (SynthParams::defaultPatch(), file));
                  return file;
              },
              [] (IsolatedStores& stores)
              {
                  auto values = SynthParams::defaultPatch();
                  values[(size_t) ParamIndex::sAmpEnv] = 0.5f;
                  return PatchFile::writePreset (values, stores.account ("Presets/Warm Pad"));
              } },

            { "the pack record",
              [record] (IsolatedStores&)
              {
                  *record = RecordStore::open();
                  (*record)->root->createNewChildElement ("pack")->setAttribute ("name", "Night Drive");
                  EXPECT_TRUE ((*record)->save());
                  return (*record)->file;
              },
              [record] (IsolatedStores&)
              {
                  (*record)->root->getChildElement (0)->setAttribute ("version", 2);
                  return (*record)->save();
              } },
        };
    }

    /** The saves' leftovers in the folder. */
    juce::StringArray leftoversIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
            if (AtomicFile::isLeftover (file))
                names.add (file.getFileName());

        return names;
    }
}

TEST (StoreFiles, ADiskThatFillsUpInASaveKeepsTheFileSavedBeforeAndTheSaveFails)
{
    // Where the space ends in the changed file of `size` bytes.
    const struct { const char* what; std::function<size_t (size_t size)> room; } spaces[] = {
        { "at its first byte",              [] (size_t)      { return (size_t) 0; } },
        { "inside its last 16 KB",          [] (size_t size) { return size - std::min<size_t> (100, size / 2); } },   // a framework stream's last write
        { "one byte before its end",        [] (size_t size) { return size - 1; } },
    };

    for (size_t row = 0; row < everyStore().size(); ++row)
    {
        // With room first: the change is real, and its size is known.
        size_t changedSize = 0;

        {
            IsolatedStores stores;
            const auto store = everyStore()[row];
            const auto file = store.write (stores);
            ASSERT_TRUE (file.existsAsFile()) << store.what;
            const auto before = bytesOf (file);
            ASSERT_TRUE (store.writeAChange (stores)) << store.what;
            ASSERT_NE (bytesOf (file), before) << store.what << ": the change changes nothing";
            changedSize = (size_t) file.getSize();
        }

        for (const auto& space : spaces)
        {
            IsolatedStores stores;
            const auto store = everyStore()[row];
            const auto file = store.write (stores);
            const auto before = bytesOf (file);
            const auto trace = juce::String (store.what) + ", the space ending " + space.what;
            bool saved;

            {
                const DiskWithRoom disk (space.room (changedSize));
                saved = store.writeAChange (stores);
            }

            EXPECT_FALSE (saved) << trace;
            EXPECT_EQ (bytesOf (file), before) << trace;
            EXPECT_EQ (leftoversIn (file.getParentDirectory()).joinIntoString ("|"), "") << trace;
        }
    }
}
