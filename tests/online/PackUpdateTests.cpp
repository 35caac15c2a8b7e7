#include "online/UpdateRig.h"

#include <csignal>
#include <unistd.h>

using namespace ArchiveRig;
using namespace OnlineRig;
using namespace UpdateRig;

TEST (PackUpdate, HostileUpdatesLeaveTheInstalledPackByteForByteWithOneAlertEach)
{
    const juce::String missing ("One or more items in the download didn't make it");
    const juce::String connecting ("There was a problem connecting online");

    struct Case
    {
        const char* name;
        std::function<void (juce::XmlElement& group)> catalogue;
        std::function<void (DownloadRig& home)> server;
        juce::String alert;
        bool couldNotBeInstalled;   // the row says so: the update was tried and failed
    };

    const auto none = [] (juce::XmlElement&) {};
    const auto nothing = [] (DownloadRig&) {};

    const Case cases[] = {
        { "a parent path", none, [] (DownloadRig& h) { serve (h, zipOf ({ { "../../Master.xml", bytes ("evil") } })); }, missing, true },
        { "a file named like the record", none,
          [] (DownloadRig& h) { serve (h, zipOf ({ { finale + "/Index.xml", bytes ("x") }, { "localDownloadRecord.xml", bytes ("evil") } })); },
          missing, true },
        { "a learner's .syn", none, [] (DownloadRig& h) { serve (h, zipOf ({ { "Kelvora/Ada.syn", bytes ("evil") } })); }, missing, true },
        { "a core lesson beside it", none,
          [] (DownloadRig& h) { serve (h, zipOf ({ { finale + "/Index.xml", bytes ("x") }, { "04 Last Patch/Index.xml", bytes ("evil") } })); },
          missing, true },
        { "a symbolic link", none,
          [] (DownloadRig& h) { serve (h, withSymlinkEntry (zipOf ({ { finale + "/Index.xml", bytes ("/etc/passwd") } }))); }, missing, true },
        { "a zip bomb", none, [] (DownloadRig& h) { serve (h, bombOf (finale + "/Index.xml")); }, missing, true },
        { "20,000 entries", [] (juce::XmlElement& g) { g.getChildElement (0)->setAttribute ("size", "5"); },   // its true size
          [] (DownloadRig& h) { serve (h, manyEntriesBelow (finale)); }, missing, true },
        { "a file over a folder", none,
          [] (DownloadRig& h)
          {
              // Left there after the window opened, so the row does not count it as installed.
              ASSERT_TRUE (h.shared (finaleLevel + "/" + finale + "/Presets/Old").create().wasOk());
              auto entries = finaleEntries();
              entries.push_back ({ finale + "/Presets", bytes ("a file") });
              serve (h, zipOf (entries));
          },
          missing, true },
        { "a move that fails half way", none,
          [] (DownloadRig& h)
          {
              PackInstaller::moveFails = [] (const juce::File& target) { return target.getFileName() == "f15"; };
              serve (h, zipOf (finaleEntries()));
          },
          missing, true },
        { "not a zip", none, [] (DownloadRig& h) { serve (h, bytes ("<html>error</html>")); }, missing, true },
        { "a short body", none,
          [] (DownloadRig& h) { serve (h, zipOf (finaleEntries()), ContentServer::Body::shorterThanItsLength); }, missing, true },
        { "a wrong sha256", [] (juce::XmlElement& g) { g.getChildElement (0)->setAttribute ("sha256", juce::String::repeatedString ("0", 64)); },
          [] (DownloadRig& h) { serve (h, zipOf (finaleEntries())); }, missing, true },
        { "more than the catalogue announces", none,
          [] (DownloadRig& h) { juce::MemoryBlock big; big.setSize (3 << 20, true); serve (h, big); }, missing, true },
        { "an endless body", none, [] (DownloadRig& h) { serve (h, {}, ContentServer::Body::endless); }, missing, true },
        { "an archive that unpacks past the free-space floor", [] (juce::XmlElement& g) { g.getChildElement (0)->setAttribute ("size", "3"); },
          [] (DownloadRig& h)
          {
              // Two megabytes above the floor: the download fits, its three unpacked do not.
              DownloadItemComponent::freeBytesProbe = [] (const juce::File&) { return PackInstaller::freeSpaceFloorBytes + (2 << 20); };
              serve (h, zipOf ({ { finale + "/Index.xml", noise (3 << 20) } }));
          },
          missing, true },
        { "64 KB, then nothing for the real limit", none,
          [] (DownloadRig& h) { juce::MemoryBlock body; body.setSize (1 << 20, true); serve (h, body, ContentServer::Body::stalled); },
          missing, true },
        { "a group without a path",
          [] (juce::XmlElement& g)
          {
              g.setAttribute ("path", "");
              g.getChildElement (0)->setAttribute ("name", finaleLevel + "/" + finale);
          },
          nothing, connecting, false },
        { "a group in the learner's folder", [] (juce::XmlElement& g) { g.setAttribute ("dir", "documents"); g.setAttribute ("path", "Kelvora"); },
          nothing, connecting, false },
        { "a group over the core course", [] (juce::XmlElement& g) { g.setAttribute ("path", "Challenges/The Orlimar"); },
          nothing, connecting, false },
    };

    ASSERT_EQ (std::size (cases), 19u);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Update update;
        ASSERT_TRUE (update.home.started);
        c.catalogue (*update.group);

        Window w (*update.catalogue);
        auto& row = w.nightDrive();
        ASSERT_EQ (row.getStatus(), updateAvailable);
        c.server (update.home);
        const auto before = contentListing (update.home.root());

        const auto started = juce::Time::getMillisecondCounter();
        row.buttonClicked (&row.primaryButton);
        EXPECT_TRUE (runUntil ([&] { return ! row.isBusy(); }, 60000));
        const auto elapsed = juce::Time::getMillisecondCounter() - started;
        runFor (300);   // a second alert would show by now
        PackInstaller::moveFails = nullptr;

        const auto alerts = openAlerts();
        EXPECT_EQ (alerts.size(), 1u);
        EXPECT_EQ (alerts.empty() ? juce::String() : alerts[0].title, c.alert);

        if (c.alert == connecting)
        {
            EXPECT_TRUE (! alerts.empty() && alerts[0].message.contains ("\"Night Drive\"")) << c.name;
            EXPECT_EQ (update.home.server.countRequests ("/packs/"), 0);
        }

        EXPECT_LT (elapsed, 40000u);
        dismissAlerts();

        // Nothing half-installed: only the log and the record may differ, and the record only in its bytes.
        for (const auto& line : changes (before, contentListing (update.home.root())))
            EXPECT_TRUE (line.substring (2).startsWith ("documents/Kelvora/Log.txt")
                         || line.substring (2).startsWith ("shared/Application Support/Kelvora/localDownloadRecord.xml"))
                << line;

        EXPECT_EQ (recordedVersion(), "1");
        EXPECT_FALSE (recordsFinale());
        EXPECT_EQ (row.getStatus(), updateAvailable);
        EXPECT_EQ (row.primaryButton.text.current, "Update (0 mb)");
        EXPECT_EQ (row.secondaryLabel.isVisible(), c.couldNotBeInstalled);

        if (c.couldNotBeInstalled)
        {
            EXPECT_EQ (row.secondaryLabel.getText(), "Could not be installed");
        }
    }
}

TEST (PackUpdate, AnUpdateThatAddsAGroupIsRecordedAndItsRemovalKeepsTheCoreLessons)
{
    Update update;
    ASSERT_TRUE (update.home.started);
    serve (update.home, zipOf (finaleEntries()));

    {
        Window w (*update.catalogue);
        auto& row = w.nightDrive();
        ASSERT_EQ (row.getStatus(), updateAvailable);
        row.buttonClicked (&row.primaryButton);
        ASSERT_TRUE (runUntil ([&] { return ! row.isBusy(); }, 60000));

        EXPECT_TRUE (openAlerts().empty());
        EXPECT_EQ (row.getStatus(), installed);
        EXPECT_EQ (recordedVersion(), "2");
        EXPECT_TRUE (recordsFinale());
        EXPECT_EQ (update.home.shared (finaleLevel + "/" + finale + "/f20").loadFileAsString(), "file 20");
    }

    // A new window still finds it installed, and removing it takes only Night Drive's own lessons.
    Window w (*update.catalogue);
    auto& row = w.nightDrive();
    EXPECT_EQ (row.getStatus(), installed);
    row.buttonClicked (&row.trashButton);
    ASSERT_TRUE (runUntil ([&] { return ! row.isBusy(); }, 20000));

    EXPECT_EQ (row.getStatus(), notInstalled);
    EXPECT_FALSE (update.home.shared (finaleLevel + "/" + finale).exists());
    EXPECT_FALSE (update.home.shared ("Challenges/The Orlimar/23 Echo Space/02 Night Drive, Slow Echo").exists());
    EXPECT_TRUE (update.home.shared (finaleLevel + "/04 Last Patch/Index.xml").existsAsFile());
    EXPECT_TRUE (update.home.shared ("Challenges/The Orlimar/23 Echo Space/01 Delay Time").isDirectory());
    EXPECT_TRUE (update.home.shared ("Challenges/The Orlimar/Master.xml").existsAsFile());
}

TEST (PackUpdate, ARecordThatCannotBeWrittenKeepsTheOldVersionInMemoryAndOnDiskAndTheUpdateOffered)
{
    struct Case
    {
        const char* name;
        bool newLesson;   // else the update changes the version alone
    };

    const Case cases[] = { { "an update with a new lesson", true }, { "an update of the version alone", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Update update;
        ASSERT_TRUE (update.home.started);

        if (c.newLesson)
            serve (update.home, zipOf (finaleEntries()));
        else
            StoreFiles::findNamed (update.catalogue.get(), "Night Drive")->removeChildElement (update.group, true);

        Window w (*update.catalogue);
        auto& row = w.nightDrive();
        ASSERT_EQ (row.getStatus(), updateAvailable);
        const auto recordBefore = RecordStore::getLocalDownloadRecordFile().loadFileAsString();
        const auto inMemory = [&row] { return StoreFiles::findNamed (row.store.root.get(), "Night Drive")->getStringAttribute ("version"); };

        RecordStore::writeFails = [] { return true; };
        row.buttonClicked (&row.primaryButton);
        const bool ended = runUntil ([&] { return ! row.isBusy(); }, 60000);
        RecordStore::writeFails = nullptr;
        ASSERT_TRUE (ended);
        dismissAlerts();

        EXPECT_EQ (row.secondaryLabel.getText(), "Could not be installed");
        EXPECT_TRUE (row.secondaryLabel.isVisible());
        EXPECT_EQ (row.getStatus(), updateAvailable);
        EXPECT_TRUE (row.primaryButton.isEnabled());
        EXPECT_EQ (inMemory(), "1");
        EXPECT_EQ (RecordStore::getLocalDownloadRecordFile().loadFileAsString(), recordBefore);
        EXPECT_FALSE (update.home.shared (finaleLevel + "/" + finale).exists());

        // Offered again, the update installs once the record can be written.
        row.buttonClicked (&row.primaryButton);
        ASSERT_TRUE (runUntil ([&] { return ! row.isBusy(); }, 60000));
        EXPECT_EQ (row.getStatus(), installed);
        EXPECT_EQ (inMemory(), "2");
        EXPECT_EQ (recordedVersion(), "2");
        EXPECT_EQ (recordsFinale(), c.newLesson);
    }
}

TEST (PackUpdate, AnUpdateWhoseMiddleItemFailsLeavesThePackByteForByteAtItsVersion)
{
    const juce::String prelude ("05 Night Drive Prelude"), coda ("07 Night Drive Coda");

    Update update;
    ASSERT_TRUE (update.home.started);

    // Three new lessons: the first and the last arrive whole, the middle one is no archive.
    for (const auto& name : { prelude, coda })
    {
        auto* item = update.group->createNewChildElement ("installItem");
        item->setAttribute ("name", name);
        item->setAttribute ("size", "0.1");
        update.home.server.setSwitch ("/packs/Challenges/V2/The Orlimar/33 Final Round/" + name + ".zip",
                                      { 200, ContentServer::Body::normal, true, zipOf ({ { name + "/Index.xml", bytes ("<challenge/>") } }) });
    }

    auto* middle = update.group->getChildElement (0);
    update.group->removeChildElement (middle, false);
    update.group->insertChildElement (middle, 1);
    serve (update.home, bytes ("<html>error</html>"));

    Window w (*update.catalogue);
    auto& row = w.nightDrive();
    ASSERT_EQ (row.getStatus(), updateAvailable);
    const auto before = contentListing (update.home.root());

    row.buttonClicked (&row.primaryButton);
    ASSERT_TRUE (runUntil ([&] { return ! row.isBusy(); }, 60000));
    runFor (300);

    // The first lesson arrived whole and was staged; after the middle one failed, the last
    // was not asked for, and nothing moved.
    EXPECT_EQ (update.home.server.countRequests ("/packs/Challenges/V2/The Orlimar/33 Final Round/"), 2);

    for (const auto& line : changes (before, contentListing (update.home.root())))
        EXPECT_TRUE (line.substring (2).startsWith ("documents/Kelvora/Log.txt")
                     || line.substring (2).startsWith ("shared/Application Support/Kelvora/localDownloadRecord.xml"))
            << line;

    EXPECT_EQ (recordedVersion(), "1");
    const auto record = savedRecord();
    const auto* entry = StoreFiles::findNamed (record.get(), "Night Drive");
    ASSERT_NE (entry, nullptr);

    for (auto* group : entry->getChildIterator())
        for (const auto& name : { prelude, finale, coda })
            EXPECT_EQ (group->getChildByAttribute ("name", name), nullptr) << name;

    EXPECT_EQ (row.getStatus(), updateAvailable);
    EXPECT_EQ (row.secondaryLabel.getText(), "Could not be installed");
    EXPECT_TRUE (row.secondaryLabel.isVisible());
    EXPECT_EQ (openAlerts().size(), 1u);
    EXPECT_TRUE (update.home.shared().findChildFiles (juce::File::findDirectories, false, ".kelvora-staging*").isEmpty());
}

TEST (PackUpdate, AnUpdateThatCannotBeTakenBackWholeKeepsTheOldFilesAndSaysWhere)
{
    Update update;
    ASSERT_TRUE (update.home.started);

    // The new lesson goes into Night Drive's own folder: stray files there are the pack's to replace.
    const juce::String ownFolder ("Challenges/Night Drive");
    update.group->setAttribute ("path", ownFolder);
    update.home.server.setSwitch ("/packs/" + ownFolder + "/" + finale + ".zip",
                                  { 200, ContentServer::Body::normal, true, zipOf (finaleEntries()) });

    Window w (*update.catalogue);
    auto& row = w.nightDrive();
    ASSERT_EQ (row.getStatus(), updateAvailable);

    // Old files of the lesson, left there after the window opened; the new ones replace them.
    const auto lesson = update.home.shared (ownFolder + "/" + finale);
    ASSERT_TRUE (lesson.getChildFile ("Index.xml").create().wasOk());
    ASSERT_TRUE (lesson.getChildFile ("Index.xml").replaceWithText ("old index"));
    ASSERT_TRUE (lesson.getChildFile ("f03").replaceWithText ("old third"));

    // The move fails at the fifteenth file, and the old third file cannot be put back.
    PackInstaller::moveFails = [] (const juce::File& target) { return target.getFileName() == "f15"; };
    PackInstaller::restoreFails = [] (const juce::File& target) { return target.getFileName() == "f03"; };
    row.buttonClicked (&row.primaryButton);
    const bool ended = runUntil ([&] { return ! row.isBusy(); }, 60000);
    PackInstaller::moveFails = nullptr;
    PackInstaller::restoreFails = nullptr;
    ASSERT_TRUE (ended);

    // The only copy of the old third file is kept, and the log says where.
    const auto kept = update.home.shared().findChildFiles (juce::File::findDirectories, false, ".kelvora-staging*");
    ASSERT_EQ (kept.size(), 1);
    const auto backup = kept[0].getChildFile ("replaced").getChildFile (ownFolder + "/" + finale + "/f03");
    EXPECT_EQ (backup.loadFileAsString(), "old third");
    EXPECT_TRUE (Folders::userDocuments().getChildFile ("Kelvora/Log.txt").loadFileAsString().contains (kept[0].getFullPathName()));

    // Everything else was put back; nothing was recorded.
    EXPECT_EQ (lesson.getChildFile ("Index.xml").loadFileAsString(), "old index");
    EXPECT_FALSE (lesson.getChildFile ("f01").exists());
    EXPECT_EQ (recordedVersion(), "1");
    EXPECT_FALSE (recordsFinale());
    EXPECT_EQ (row.getStatus(), updateAvailable);
}

TEST (PackUpdate, APausedUpdateKeepsItsRecordAndResumesAsOneUpdate)
{
    Update update;
    ASSERT_TRUE (update.home.started);

    // Five new lessons of 0.1 MB; Night Drive's version 1 records less than one megabyte.
    const juce::StringArray lessons { "05 A", "05 B", "05 C", "05 D", "05 E" };
    update.group->deleteAllChildElements();

    for (const auto& name : lessons)
    {
        auto* item = update.group->createNewChildElement ("installItem");
        item->setAttribute ("name", name);
        item->setAttribute ("size", "0.1");
        update.home.server.setSwitch ("/packs/Challenges/V2/The Orlimar/33 Final Round/" + name + ".zip",
                                      { 200, ContentServer::Body::normal, true, zipOf ({ { name + "/Index.xml", bytes ("<challenge/>") } }) });
    }

    const auto recordBefore = savedRecord();
    const auto* entryBefore = StoreFiles::findNamed (recordBefore.get(), "Night Drive");
    ASSERT_NE (entryBefore, nullptr);

    Window w (*update.catalogue);
    auto& row = w.nightDrive();
    ASSERT_EQ (row.getStatus(), updateAvailable);
    const auto before = contentListing (update.home.root());

    // The download thread waits at the fourth lesson until the learner has paused.
    juce::CriticalSection lock;
    std::vector<PackInstaller::Step> steps;
    int lessonsBegun = 0;
    std::atomic<bool> atFourth { false };
    juce::WaitableEvent paused (true);
    PackInstaller::stepObserver = [&] (PackInstaller::Step step, int index)
    {
        if (index != 0)
            return;

        bool wait = false;
        {
            const juce::ScopedLock sl (lock);
            steps.push_back (step);
            wait = step == PackInstaller::Step::download && ++lessonsBegun == 4 && ! paused.wait (0);
        }

        if (wait)
        {
            atFourth = true;
            paused.wait (20000);
        }
    };

    row.buttonClicked (&row.primaryButton);
    ASSERT_TRUE (runUntil ([&] { return atFourth.load(); }, 20000));
    row.buttonClicked (&row.pauseButton);
    paused.signal();
    ASSERT_TRUE (runUntil ([&] { return ! row.isBusy(); }, 20000));

    // Paused: the record keeps version 1 and its items, and the files are as they were.
    const auto recordPaused = savedRecord();
    const auto* entryPaused = StoreFiles::findNamed (recordPaused.get(), "Night Drive");
    ASSERT_NE (entryPaused, nullptr);
    EXPECT_TRUE (entryPaused->isEquivalentTo (entryBefore, false));
    EXPECT_EQ (row.getStatus(), updateAvailable);
    EXPECT_EQ (row.primaryButton.text.current, "Update (0 mb)");

    for (const auto& line : changes (before, contentListing (update.home.root())))
        EXPECT_TRUE (line.substring (2).startsWith ("documents/Kelvora/Log.txt")
                     || line.substring (2).startsWith ("shared/Application Support/Kelvora/localDownloadRecord.xml"))
            << line;

    // Resumed, it is still one update: every lesson arrives before any moves, then all at once.
    {
        const juce::ScopedLock sl (lock);
        steps.clear();
    }

    row.buttonClicked (&row.primaryButton);
    ASSERT_TRUE (runUntil ([&] { return ! row.isBusy(); }, 60000));
    PackInstaller::stepObserver = nullptr;
    const juce::ScopedLock sl (lock);

    EXPECT_EQ (row.getStatus(), installed);
    EXPECT_EQ (recordedVersion(), "2");
    const auto firstMove = std::find (steps.begin(), steps.end(), PackInstaller::Step::moveOver);
    EXPECT_EQ (std::count (steps.begin(), firstMove, PackInstaller::Step::download), 5);
    EXPECT_EQ (std::count (firstMove, steps.end(), PackInstaller::Step::download), 0);

    for (const auto& name : lessons)
        EXPECT_TRUE (update.home.shared (finaleLevel + "/" + name + "/Index.xml").existsAsFile()) << name;
}

//==============================================================================
// Runs only as the crash test's child: it updates Night Drive and kills itself where told.
TEST (PackUpdateChild, DISABLED_UpdatesNightDriveAndIsKilledWhereTold)
{
    const auto killAt = juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable (killAtVariable, {}), ":", {});
    ASSERT_EQ (killAt.size(), 2);
    const auto step = killAt[0] == "commit" ? PackInstaller::Step::commit : PackInstaller::Step::moveOver;
    const auto index = killAt[1].getIntValue();
    const juce::File reached (juce::SystemStats::getEnvironmentVariable (reachedVariable, {}));

    // The parent's folders, not this run's: its own temporary home would outlive the kill.
    juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})).getParentDirectory().deleteRecursively();

    for (const auto* variable : folderVariables)
        ::setenv (variable, juce::SystemStats::getEnvironmentVariable (handedOver + variable, {}).toRawUTF8(), 1);

    const auto server = juce::SystemStats::getEnvironmentVariable (serverVariable, {});
    ServiceSettings::set ({ { ServiceSettings::makerSite, server }, { ServiceSettings::contentServer, server } });
    downloadWindowOpened = true;

    PackInstaller::stepObserver = [step, index, reached] (PackInstaller::Step s, int i)
    {
        if (s == step && i == index)
        {
            reached.create();
            ::kill (::getpid(), SIGKILL);
        }
    };

    DownloadRig::Window w (juce::parseXML (juce::File (juce::SystemStats::getEnvironmentVariable (catalogueVariable, {}))));
    auto& row = w.row ("Night Drive");
    ASSERT_EQ (row.getStatus(), updateAvailable);
    row.buttonClicked (&row.primaryButton);
    runUntil ([&] { return ! row.isBusy(); }, 120000);
    PackInstaller::stepObserver = nullptr;
    FAIL() << "the update ended without reaching " << killAt.joinIntoString (":");
}

TEST (PackUpdate, AnUpdateKilledAnywhereInItsMoveOverIsWholeAtOneVersionAfterTheNextStart)
{
    constexpr int presets = 1500;   // with the index, files 0 to 1500 move

    struct Case
    {
        const char* name;
        juce::String killAt;
        bool updated;
    };

    const Case cases[] = {
        { "before the first file moves", "moveOver:0", false },
        { "half way", "moveOver:" + juce::String (presets / 2), false },
        { "before the last file", "moveOver:" + juce::String (presets), false },
        { "with every file moved, before the record", "commit:0", true },
        { "recorded, before the staging folder goes", "commit:1", true },
    };

    const auto archive = zipOf (largeFinale (presets));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Update update;
        ASSERT_TRUE (update.home.started);
        serve (update.home, archive);

        const auto versionOne = packFiles (update.home);
        ASSERT_TRUE (killedUpdate (update, c.killAt));

        // The next start finishes or takes back what the child left.
        PackRecord::recoverInterruptedInstalls();

        EXPECT_TRUE (update.home.shared().findChildFiles (juce::File::findDirectories, false, ".kelvora-staging*").isEmpty());
        EXPECT_EQ (recordedVersion(), c.updated ? "2" : "1");
        EXPECT_EQ (recordsFinale(), c.updated);

        const auto now = packFiles (update.home);

        if (c.updated)
        {
            const auto added = changes (versionOne, now);
            EXPECT_EQ (added.size(), presets + 3);   // the level's lesson folder, its presets folder and every file

            for (const auto& line : added)
                EXPECT_TRUE (line.startsWith ("+ " + finaleLevel + "/" + finale)) << line;
        }
        else
        {
            EXPECT_EQ (changes (versionOne, now).joinIntoString ("\n"), "");
        }

        Window w (*update.catalogue);
        EXPECT_EQ (w.nightDrive().getStatus(), c.updated ? installed : updateAvailable);
    }
}
