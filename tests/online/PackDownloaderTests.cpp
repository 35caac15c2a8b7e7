#include "online/PackDownloader.h"
#include "online/PackInstaller.h"
#include "online/ArchiveRig.h"
#include "online/OnlineRig.h"
#include "support/SourceTree.h"

using namespace ArchiveRig;
using namespace OnlineRig;

namespace
{
    /** One pack's record and downloader over the served catalogue. */
    struct Pack
    {
        Pack (Home& home, const juce::String& name)
            : catalogue (home.catalogue()),
              store (RecordStore::open()),
              record (*store, *StoreFiles::findNamed (catalogue.get(), name)),
              downloader (record, catalogue->getChildElement (0))
        {
            record.setUp();
            downloader.buildItemList();
        }

        int run()
        {
            downloader.start();
            downloader.waitForThreadToExit (60000);
            return downloader.endState;
        }

        std::unique_ptr<juce::XmlElement> catalogue;
        std::unique_ptr<RecordStore> store;
        PackRecord record;
        PackDownloader downloader;
    };

    const juce::String nightDriveMaster ("/packs/Challenges/Night Drive/Master.zip");
}

TEST (PackDownloader, AddressesUseTheReplacersOnlyInTheArchiveFormAndV2ForTheCoreCourse)
{
    InstallItem item;
    item.name = "02 Night Drive, Slow Echo";
    item.path = "Challenges/The Orlimar/23 Echo Space";

    const auto archive = juce::parseXML (R"(<primary prefix="https://c.example/packs/" spaceReplacer="%20" commaReplacer="%2C"/>)");
    const auto api = juce::parseXML (R"(<backup type="retrieveFromAPI" url="https://c.example/get.php"/>)");

    EXPECT_EQ (PackDownloader::onlinePathFor (item), "Challenges/V2/The Orlimar/23 Echo Space");
    EXPECT_EQ (PackDownloader::addressFor (*archive, item).url.toString (true),
               "https://c.example/packs/Challenges/V2/The%20Orlimar/23%20Echo%20Space/02%20Night%20Drive%2C%20Slow%20Echo.zip");
    EXPECT_FALSE (PackDownloader::addressFor (*archive, item).post);

    const auto query = PackDownloader::addressFor (*api, item);
    EXPECT_TRUE (query.post);
    EXPECT_EQ (query.url.getParameterValues()[1], "02 Night Drive, Slow Echo");
    EXPECT_EQ (query.url.getParameterValues()[0], "Challenges/V2/The Orlimar/23 Echo Space");

    item.path = "Challenges/Theory";    // no "Orlimar": no V2
    item.onlinePath = "Packs/The Extra";
    EXPECT_EQ (PackDownloader::onlinePathFor (item), "Packs/The Extra");
}

TEST (PackDownloader, APackWhoseItemsAreAllInstalledAsksForNothing)
{
    Home home;
    ASSERT_TRUE (home.started);
    Pack core (home, PackRecord::corePack);

    EXPECT_EQ (core.run(), PackDownloader::finished);
    EXPECT_EQ (home.server.countRequests ("/packs/"), 0);
    EXPECT_EQ (home.server.countRequests ("/scripts/"), 0);
    EXPECT_TRUE (Folders::userDocuments().getChildFile ("Kelvora/Log.txt").loadFileAsString().contains ("already installed"));
}

TEST (PackDownloader, InstallsEveryItemAndRecordsIt)
{
    Home home;
    ASSERT_TRUE (home.started);
    Pack night (home, "Night Drive");

    EXPECT_EQ (night.run(), PackDownloader::finished);
    EXPECT_EQ (night.record.computeStatus(), installed);
    EXPECT_TRUE (home.shared ("Challenges/Night Drive/Master.xml").existsAsFile());
    EXPECT_TRUE (home.shared ("Demonstrations/Night Drive/Launch.mp4").existsAsFile());
    EXPECT_TRUE (home.shared ("Challenges/The Orlimar/23 Echo Space/02 Night Drive, Slow Echo/Index.xml").existsAsFile());
    EXPECT_EQ (home.shared ("Challenges/Night Drive/Master.xml").loadFileAsString(),
               SourceTree::content().getChildFile ("online/Challenges/Night Drive/Master.xml").loadFileAsString());
    EXPECT_EQ (home.server.countRequests ("/"), 1 + 4);   // the probe, then one archive per item
    EXPECT_TRUE (home.shared().findChildFiles (juce::File::findDirectories, false, ".kelvora-staging*").isEmpty());
}

TEST (PackDownloader, AFailingPrimaryServerMovesEveryLaterItemToTheBackup)
{
    Home home;
    ASSERT_TRUE (home.started);
    ContentServer::Switch broken;
    broken.status = 500;
    home.server.setSwitch (nightDriveMaster, broken);
    Pack night (home, "Night Drive");

    EXPECT_EQ (night.run(), PackDownloader::finished);
    EXPECT_EQ (night.record.computeStatus(), installed);
    EXPECT_EQ (home.server.countRequests ("/packs/"), 1);
    EXPECT_EQ (home.server.countRequests ("/scripts/app/packRetriever.php"), 4);
}

TEST (PackDownloader, AnItemThatFailsFromBothServersEndsWithMissingButTheRestIsInstalled)
{
    Home home;
    ASSERT_TRUE (home.started);
    ContentServer::Switch broken;
    broken.status = 500;
    home.server.setSwitch (nightDriveMaster, broken);
    home.server.setSwitch ("/scripts/app/packRetriever.php", broken);
    home.server.setSwitch ("/packs/Demonstrations/Night Drive/Launch.zip", broken);
    Pack night (home, "Night Drive");

    EXPECT_EQ (night.run(), PackDownloader::finishedWithMissing);
    EXPECT_EQ (night.record.computeStatus(), notInstalled);   // nothing recorded: every item failed twice

    home.server.clearSwitches();
    home.server.setSwitch (nightDriveMaster, broken);
    Pack again (home, "Night Drive");
    EXPECT_EQ (again.run(), PackDownloader::finished);         // a new row starts from the primary again
    EXPECT_EQ (again.record.computeStatus(), installed);
}

TEST (PackDownloader, HostileDownloadsChangeNothingOutsideThePacksFolders)
{
    Home home;
    ASSERT_TRUE (home.started);

    const auto bomb = bombOf ("Master.xml");
    const auto manyEntries = manyEntriesBelow ("Master");

    struct Case { const char* name; std::function<void (ContentServer&)> arrange; };
    const Case cases[] = {
        { "parent path", [] (ContentServer& s) { ContentServer::Switch c; c.replaceBody = true;
              c.replacement = zipOf ({ { "../x", bytes ("evil") } }); s.setSwitch (nightDriveMaster, c); } },
        { "absolute path", [] (ContentServer& s) { ContentServer::Switch c; c.replaceBody = true;
              c.replacement = zipOf ({ { "/x", bytes ("evil") } }); s.setSwitch (nightDriveMaster, c); } },
        { "symbolic link", [] (ContentServer& s) { ContentServer::Switch c; c.replaceBody = true;
              c.replacement = withSymlinkEntry (zipOf ({ { "Master.xml", bytes ("/etc/passwd") } })); s.setSwitch (nightDriveMaster, c); } },
        { "zip bomb", [&] (ContentServer& s) { ContentServer::Switch c; c.replaceBody = true;
              c.replacement = bomb; s.setSwitch (nightDriveMaster, c); } },
        { "20,000 entries", [&] (ContentServer& s) { ContentServer::Switch c; c.replaceBody = true;
              c.replacement = manyEntries; s.setSwitch (nightDriveMaster, c); } },
        { "short body", [] (ContentServer& s) { ContentServer::Switch c; c.body = ContentServer::Body::shorterThanItsLength;
              s.setSwitch (nightDriveMaster, c); } },
        { "wrong sha256", [] (ContentServer& s) { ContentServer::Switch c; c.replaceBody = true;
              c.replacement = zipOf ({ { "Master.xml", bytes ("<master/>") } }); s.setSwitch (nightDriveMaster, c); } },
    };

    // A file already in the item's folder, which a failed install must leave as it was.
    home.shared ("Challenges/Night Drive").createDirectory();
    ASSERT_TRUE (home.shared ("Challenges/Night Drive/notes.txt").replaceWithText ("previous"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        home.server.clearSwitches();
        c.arrange (home.server);

        // The backup must not rescue the item: it fails the same way there.
        ContentServer::Switch backupBroken;
        backupBroken.status = 500;
        home.server.setSwitch ("/scripts/app/packRetriever.php", backupBroken);

        Pack night (home, "Night Drive");
        const auto afterSetUp = listing (home.root());

        EXPECT_EQ (night.run(), PackDownloader::finishedWithMissing);
        EXPECT_EQ (home.shared ("Challenges/Night Drive/notes.txt").loadFileAsString(), "previous");
        EXPECT_FALSE (home.shared ("Challenges/Night Drive/Master.xml").exists());
        EXPECT_FALSE (home.root().getChildFile ("x").exists());
        EXPECT_FALSE (home.shared ("../x").exists());
        EXPECT_FALSE (juce::File ("/x").exists());

        // Only the log and the record change; the other items went to the backup and failed too.
        for (const auto& line : listing (home.root()))
            if (! afterSetUp.contains (line))
            {
                EXPECT_TRUE (line.startsWith ("documents/Kelvora")
                             || line.startsWith ("shared/Application Support/Kelvora/localDownloadRecord.xml"))
                    << line;
            }

        for (const auto& line : afterSetUp)
            EXPECT_TRUE (listing (home.root()).contains (line) || line.startsWith ("documents/Kelvora")
                         || line.startsWith ("shared/Application Support/Kelvora/localDownloadRecord.xml"))
                << line;
    }
}

TEST (PackDownloader, ACataloguePathOutsideThePacksFoldersIsRefused)
{
    Home home;
    ASSERT_TRUE (home.started);
    auto catalogue = home.catalogue();
    auto* night = StoreFiles::findNamed (catalogue.get(), "Night Drive");
    night->getChildElement (0)->setAttribute ("path", "Challenges/../../../escaped");
    night->getChildElement (1)->setAttribute ("dir", "root");

    auto store = RecordStore::open();
    PackRecord record (*store, *night);
    record.setUp();
    PackDownloader downloader (record, catalogue->getChildElement (0));
    downloader.buildItemList();
    const auto before = listing (home.root().getParentDirectory());

    downloader.start();
    downloader.waitForThreadToExit (60000);

    EXPECT_EQ (downloader.endState, PackDownloader::finishedWithMissing);
    EXPECT_FALSE (home.root().getChildFile ("shared/Application Support/escaped").exists());
    EXPECT_FALSE (home.root().getChildFile ("escaped").exists());

    // Removal refuses the same paths and an unknown token.
    juce::StringArray refused;
    const auto removal = record.planRemoval (refused);
    for (const auto* places : { &removal.files, &removal.folders, &removal.trees })
        for (const auto& place : *places)
            EXPECT_TRUE (place.file.isAChildOf (home.shared())) << place.file.getFullPathName();
    EXPECT_EQ (refused.size(), 2) << refused.joinIntoString (", ");
}

TEST (PackDownloader, APauseDuringASilentTransferEndsTheThread)
{
    Home home;
    ASSERT_TRUE (home.started);
    ContentServer::Switch silent;
    silent.body = ContentServer::Body::stalled;
    home.server.setSwitch (nightDriveMaster, silent);
    Pack night (home, "Night Drive");

    night.downloader.start();
    ASSERT_TRUE (runUntil ([&] { return night.downloader.transferBytesRead.load() > 0; }));

    night.downloader.cancel();
    EXPECT_TRUE (night.downloader.waitForThreadToExit (5000));
    EXPECT_EQ (night.downloader.endState, PackDownloader::finished);
    EXPECT_FALSE (home.shared ("Challenges/Night Drive/Master.xml").exists());
    EXPECT_TRUE (home.shared().findChildFiles (juce::File::findDirectories, false, ".kelvora-staging*").isEmpty());
}

namespace
{
    /** The stall limit of the tests that wait for it, restored afterwards. */
    struct ShortStallLimit
    {
        explicit ShortStallLimit (int ms) : previous (PackDownloader::stallLimitMs.exchange (ms)) {}
        ~ShortStallLimit() { PackDownloader::stallLimitMs = previous; }
        int previous;
    };
}

TEST (PackDownloader, ATransferThatFallsSilentOrOutgrowsItsItemFailsTheItem)
{
    ShortStallLimit limit (1500);

    juce::MemoryBlock oneMegabyte, threeMegabytes;
    oneMegabyte.setSize (1 << 20, true);
    threeMegabytes.setSize (3 << 20, true);

    struct Case
    {
        const char* name;
        ContentServer::Body body;
        const juce::MemoryBlock* replacement;
        const char* logged;
    };

    // Night Drive's master is 0.1 MB in the catalogue.
    const Case cases[] = {
        { "64 KB, then nothing",          ContentServer::Body::stalled, &oneMegabyte,    "nothing arrived for 1500 ms" },
        { "a body without end",           ContentServer::Body::endless, nullptr,         "was cut off" },
        { "more than the catalogue says", ContentServer::Body::normal,  &threeMegabytes, "is larger than the catalogue's size allows" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Home home;
        ASSERT_TRUE (home.started);

        // Like a refused connection: the item fails there and comes from the backup.
        home.server.setSwitch (nightDriveMaster, { 0, c.body, c.replacement != nullptr,
                                                   c.replacement != nullptr ? *c.replacement : juce::MemoryBlock() });
        Pack night (home, "Night Drive");
        const auto started = juce::Time::getMillisecondCounter();

        EXPECT_EQ (night.run(), PackDownloader::finished);
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 20000u);
        EXPECT_EQ (night.record.computeStatus(), installed);
        EXPECT_EQ (home.server.countRequests ("/scripts/app/packRetriever.php"), 4);
        EXPECT_TRUE (home.shared().findChildFiles (juce::File::findDirectories, false, ".kelvora-staging*").isEmpty());
        EXPECT_TRUE (Folders::userDocuments().getChildFile ("Kelvora/Log.txt").loadFileAsString().contains (c.logged));
    }
}

TEST (PackDownloader, HostileArchivesForAnyGroupChangeNothingButTheirPacksFolder)
{
    struct Group
    {
        const char* name;
        const char* dir;
        const char* path;
        const char* intended;   // the pack's folder in the temporary home; none when the group is refused
    };

    const Group groups[] = {
        { "a pack folder",         "library",   "Challenges/Notes Pack", "shared/Application Support/Kelvora/Challenges/Notes Pack/" },
        { "no path",               "library",   "",                      nullptr },
        { "documents",             "documents", "Notes Pack",            "documents/Notes Pack/" },
        { "documents, no path",    "documents", "",                      nullptr },
    };

    struct Archive
    {
        const char* name;
        juce::String entry;
        bool installs;   // for a group that names a folder
    };

    const Archive archives[] = {
        { "traversal",                     "../../Kelvora/Ada.syn",             false },
        { "a file named like the record",  "localDownloadRecord.xml",           false },
        { "a learner's .syn",              "Kelvora/Ada.syn",                   false },
        { "another pack's folder",         "Challenges/The Orlimar/Master.xml", false },
        { "the record's name in the item", "Notes/localDownloadRecord.xml",     true },
    };

    for (const auto& g : groups)
    {
        for (const auto& a : archives)
        {
            SCOPED_TRACE (juce::String (g.name) + ", " + a.name);
            Home home;
            ASSERT_TRUE (home.started);
            ASSERT_TRUE (Folders::userDocuments().getChildFile ("Kelvora/Ada.syn").create().wasOk());
            ASSERT_TRUE (Folders::userDocuments().getChildFile ("Kelvora/Ada.syn").replaceWithText ("<props/>"));

            auto catalogue = home.catalogue();
            auto* pack = catalogue->createNewChildElement ("pack");
            pack->setAttribute ("name", "Notes Pack");
            pack->setAttribute ("version", "1");
            auto* group = pack->createNewChildElement ("installGroup");
            group->setAttribute ("dir", g.dir);
            group->setAttribute ("path", g.path);
            group->setAttribute ("onlinePath", "notes");
            auto* item = group->createNewChildElement ("installItem");
            item->setAttribute ("name", "Notes");
            item->setAttribute ("size", "0.1");

            home.server.setSwitch ("/packs/notes/Notes.zip", { 200, ContentServer::Body::normal, true, zipOf ({ { a.entry, bytes ("evil") } }) });
            home.server.setSwitch ("/scripts/app/packRetriever.php", { 500, ContentServer::Body::normal, false, {} });

            auto store = RecordStore::open();
            PackRecord record (*store, *pack);
            record.setUp();
            PackDownloader downloader (record, catalogue->getChildElement (0));
            downloader.buildItemList();
            const auto before = contentListing (home.root());

            downloader.start();
            ASSERT_TRUE (downloader.waitForThreadToExit (60000));

            const bool installs = g.intended != nullptr && a.installs;
            EXPECT_EQ (downloader.endState, installs ? PackDownloader::finished : PackDownloader::finishedWithMissing);
            EXPECT_EQ (downloader.installFailed.load(), ! installs);

            for (const auto& line : changes (before, contentListing (home.root())))
                EXPECT_TRUE ((g.intended != nullptr && line.substring (2).startsWith (g.intended))
                             || line.substring (2).startsWith ("documents/Kelvora/Log.txt")
                             || line.substring (2).startsWith ("shared/Application Support/Kelvora/localDownloadRecord.xml"))
                    << line;

            // The record is still the record; the learner's progress is untouched.
            const auto saved = juce::parseXML (store->file);
            ASSERT_NE (saved, nullptr);
            EXPECT_TRUE (saved->hasTagName ("downloads"));
            EXPECT_EQ (Folders::userDocuments().getChildFile ("Kelvora/Ada.syn").loadFileAsString(), "<props/>");

            if (g.intended == nullptr)
            {
                EXPECT_EQ (home.server.countRequests ("/packs/"), 0);
            }
        }
    }
}

namespace
{
    juce::int64 stagingBytes (const juce::File& shared)
    {
        juce::int64 total = 0;

        for (const auto& folder : shared.findChildFiles (juce::File::findDirectories, false, ".kelvora-staging*"))
            for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
                total += entry.getFileSize();

        return total;
    }

    /** Runs the pack's download to its end, watching its staging; a staging grown far past
        `bound` stops the run, so that a test of an unbounded body ends. */
    juce::int64 runWatchingStaging (PackDownloader& downloader, const juce::File& shared, juce::int64 bound)
    {
        juce::int64 largest = 0;
        downloader.start();

        while (downloader.isThreadRunning())
        {
            largest = juce::jmax (largest, stagingBytes (shared));

            if (largest > 4 * bound)
                downloader.cancel();

            juce::Thread::sleep (5);
        }

        return largest;
    }
}

TEST (PackDownloader, AnEndlessBodyNeverGrowsItsStagingPastTheItemsBound)
{
    const auto megabyte = juce::int64 (1) << 20;

    struct Case
    {
        const char* name;
        const char* size;            // the master's size in the catalogue; none when empty
        juce::int64 bound;           // what its staging may hold
        juce::int64 floorAfter;      // the disk reports less than the floor once this much is staged; 0: never
        const char* logged;
    };

    // The pack's other three items declare 0.1 MB each.
    const Case cases[] = {
        { "with a size",                   "0.1", 2 * megabyte, 0,                 "was cut off" },
        { "without a size",                "",    2 * megabyte, 0,                 "was cut off" },
        { "a large item on a filling disk", "100", 4 * megabyte, 2 * megabyte,     "free on the disk" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Home home;
        ASSERT_TRUE (home.started);
        home.server.setSwitch (nightDriveMaster, { 0, ContentServer::Body::endless, false, {} });
        home.server.setSwitch ("/scripts/app/packRetriever.php", { 0, ContentServer::Body::endless, false, {} });

        auto catalogue = home.catalogue();
        auto* night = StoreFiles::findNamed (catalogue.get(), "Night Drive");
        auto* master = night->getChildElement (0)->getChildElement (0);
        master->removeAttribute ("sha256");

        if (juce::String (c.size).isEmpty())
            master->removeAttribute ("size");
        else
            master->setAttribute ("size", c.size);

        auto store = RecordStore::open();
        PackRecord record (*store, *night);
        record.setUp();
        PackDownloader downloader (record, catalogue->getChildElement (0));
        downloader.buildItemList();

        const auto shared = home.shared();
        const auto floorAfter = c.floorAfter;
        downloader.freeBytesOn = [shared, floorAfter] (const juce::File&)
        {
            const auto full = floorAfter > 0 && stagingBytes (shared) >= floorAfter;
            return full ? PackDownloader::freeSpaceFloorBytes - 1 : juce::int64 (1) << 40;
        };

        const auto largest = runWatchingStaging (downloader, shared, c.bound);

        EXPECT_LE (largest, c.bound);
        EXPECT_EQ (downloader.endState, PackDownloader::finishedWithMissing);
        EXPECT_FALSE (home.shared ("Challenges/Night Drive/Master.xml").exists());
        EXPECT_TRUE (home.shared().findChildFiles (juce::File::findDirectories, false, ".kelvora-staging*").isEmpty());
        EXPECT_TRUE (Folders::userDocuments().getChildFile ("Kelvora/Log.txt").loadFileAsString().contains (c.logged));
    }
}

TEST (PackDownloader, AnItemsBoundComesFromItsSizeOrThePacksTotal)
{
    const auto megabyte = 1.0e6;
    InstallItem sized;
    sized.size = 10.4f;   // 10 MB in the catalogue

    InstallItem sizeless;

    // A tenth's rounding and a megabyte of margin, whatever the pack declares.
    EXPECT_NEAR ((double) PackDownloader::archiveCapFor (sized, 0.0f), 10.4 * 1.25 * megabyte + (1 << 20), megabyte * 0.01);
    EXPECT_NEAR ((double) PackDownloader::archiveCapFor (sized, 500.0f), 10.4 * 1.25 * megabyte + (1 << 20), megabyte * 0.01);

    // Without a size: the pack's declared total, or a fixed bound when it declares none.
    EXPECT_NEAR ((double) PackDownloader::archiveCapFor (sizeless, 20.0f), 20.0 * 1.25 * megabyte + (1 << 20), megabyte * 0.01);
    EXPECT_EQ (PackDownloader::archiveCapFor (sizeless, 0.0f), PackDownloader::sizelessCapBytes);
    EXPECT_LE (PackDownloader::sizelessCapBytes, juce::int64 (256) << 20);
    EXPECT_LE (PackDownloader::archiveCapFor (sizeless, 1.0e6f), PackDownloader::sizelessCapBytes);

    // Sizes no catalogue means: past every limit, negative, or no number.
    struct Odd { const char* name; float size; juce::int64 cap; };
    const Odd odd[] = {
        { "infinite", std::numeric_limits<float>::infinity(), PackDownloader::maxArchiveBytes },
        { "past the limit", 1.0e9f, PackDownloader::maxArchiveBytes },
        { "negative", -5.0f, PackDownloader::sizelessCapBytes },
        { "not a number", std::numeric_limits<float>::quiet_NaN(), PackDownloader::sizelessCapBytes },
    };

    for (const auto& o : odd)
    {
        InstallItem item;
        item.size = o.size;
        EXPECT_EQ (PackDownloader::archiveCapFor (item, 0.0f), o.cap) << o.name;
    }
}
