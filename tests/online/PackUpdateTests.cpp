#include "online/ArchiveRig.h"
#include "online/DownloadComponent.h"
#include "online/PackInstaller.h"
#include "support/DownloadRig.h"
#include "support/SourceTree.h"

using namespace ArchiveRig;
using namespace OnlineRig;

namespace
{
    const juce::String finale ("06 Night Drive Finale");
    const juce::String finaleLevel ("Challenges/The Orlimar/33 Final Round");
    const juce::String finaleAddress ("/packs/Challenges/V2/The Orlimar/33 Final Round/06 Night Drive Finale.zip");

    /** The download window on the desktop, over a copy of the catalogue. */
    struct Window : DownloadRig::Window
    {
        explicit Window (const juce::XmlElement& catalogue)
            : DownloadRig::Window (std::make_unique<juce::XmlElement> (catalogue)) {}

        DownloadItemComponent& nightDrive() { return row ("Night Drive"); }
    };

    /** Night Drive installed at version 1, and a catalogue whose version 2 adds a group:
        one more lesson in a level of the core course. */
    struct Update
    {
        Update()
        {
            for (const auto* folder : { "Challenges/Night Drive", "Demonstrations/Night Drive",
                                        "Challenges/The Orlimar/23 Echo Space/02 Night Drive, Slow Echo",
                                        "Demonstrations/The Orlimar/23 Echo Space/02 Night Drive, Slow Echo" })
                SourceTree::content().getChildFile ("online").getChildFile (folder).copyDirectoryTo (home.shared (folder));

            // The first window records what is on disk, at the catalogue's version 1.
            {
                Window recordVersionOne (*home.catalogue());
            }

            catalogue = home.catalogue();
            auto* nightDrive = StoreFiles::findNamed (catalogue.get(), "Night Drive");
            nightDrive->setAttribute ("version", "2");
            group = nightDrive->createNewChildElement ("installGroup");
            group->setAttribute ("dir", "library");
            group->setAttribute ("path", finaleLevel);
            auto* item = group->createNewChildElement ("installItem");
            item->setAttribute ("name", finale);
            item->setAttribute ("size", "0.1");

            // Every failure from the content server's first address is final.
            home.server.setSwitch ("/scripts/app/packRetriever.php", { 500, ContentServer::Body::normal, false, {} });
        }

        DownloadRig home;
        std::unique_ptr<juce::XmlElement> catalogue;
        juce::XmlElement* group = nullptr;
    };

    /** The finale lesson as a pack would send it: its index and twenty more files. */
    std::vector<std::pair<juce::String, juce::MemoryBlock>> finaleEntries()
    {
        std::vector<std::pair<juce::String, juce::MemoryBlock>> entries { { finale + "/Index.xml", bytes ("<challenge/>") } };

        for (int i = 1; i <= 20; ++i)
            entries.push_back ({ finale + "/f" + juce::String (i).paddedLeft ('0', 2), bytes ("file " + juce::String (i)) });

        return entries;
    }

    void serve (DownloadRig& home, const juce::MemoryBlock& body, ContentServer::Body how = ContentServer::Body::normal)
    {
        home.server.setSwitch (finaleAddress, { 200, how, true, body });
    }

    std::unique_ptr<juce::XmlElement> savedRecord()
    {
        return juce::parseXML (RecordStore::getLocalDownloadRecordFile());
    }

    juce::String recordedVersion()
    {
        const auto record = savedRecord();
        const auto* entry = StoreFiles::findNamed (record.get(), "Night Drive");
        return entry != nullptr ? entry->getStringAttribute ("version") : "no entry";
    }

    bool recordsFinale()
    {
        const auto record = savedRecord();

        if (const auto* entry = StoreFiles::findNamed (record.get(), "Night Drive"))
            for (auto* group : entry->getChildIterator())
                if (group->getChildByAttribute ("name", finale) != nullptr)
                    return true;

        return false;
    }
}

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

    ASSERT_EQ (std::size (cases), 18u);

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
    serve (update.home, zipOf (finaleEntries()));

    Window w (*update.catalogue);
    auto& row = w.nightDrive();
    ASSERT_EQ (row.getStatus(), updateAvailable);

    // Old files of the lesson, left there after the window opened; the new ones replace them.
    const auto lesson = update.home.shared (finaleLevel + "/" + finale);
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
    const auto backup = kept[0].getChildFile ("replaced").getChildFile (finaleLevel + "/" + finale + "/f03");
    EXPECT_EQ (backup.loadFileAsString(), "old third");
    EXPECT_TRUE (Folders::userDocuments().getChildFile ("Kelvora/Log.txt").loadFileAsString().contains (kept[0].getFullPathName()));

    // Everything else was put back; nothing was recorded.
    EXPECT_EQ (lesson.getChildFile ("Index.xml").loadFileAsString(), "old index");
    EXPECT_FALSE (lesson.getChildFile ("f01").exists());
    EXPECT_EQ (recordedVersion(), "1");
    EXPECT_FALSE (recordsFinale());
    EXPECT_EQ (row.getStatus(), updateAvailable);
}
