// Every folder below a token belongs to the first pack that records it: a catalogue pack
// that names another pack's folder or lesson is refused, and removing it deletes nothing
// of the other pack's. A pack owns only what its own downloads wrote: the learner's
// files, the core course's lessons and other packs' lessons are never counted, replaced
// or removed as its own, nor are those of the core course's removal.
#include "online/ArchiveRig.h"
#include "online/PackInstaller.h"
#include "patch/PresetFolders.h"
#include "support/DownloadRig.h"
#include "support/SourceTree.h"

using namespace ArchiveRig;
using namespace OnlineRig;

namespace
{
    /** Night Drive installed by its download. */
    struct NightDriveInstalled
    {
        NightDriveInstalled()
        {
            home.installedByItsDownload ("Night Drive");
        }

        DownloadRig home;
    };

    /** A pack of one group and one item, added to a copy of the served catalogue. */
    std::unique_ptr<juce::XmlElement> withPack (const juce::XmlElement& served, const juce::String& pack, const juce::String& dir,
                                                const juce::String& path, const juce::String& item, const juce::String& extension)
    {
        auto catalogue = std::make_unique<juce::XmlElement> (served);
        auto* added = catalogue->createNewChildElement ("pack");
        added->setAttribute ("name", pack);
        added->setAttribute ("displayName", pack);
        added->setAttribute ("version", "1");
        added->setAttribute ("minimumKelvoraVersion", "2.3.000");
        auto* group = added->createNewChildElement ("installGroup");
        group->setAttribute ("dir", dir);
        group->setAttribute ("path", path);
        auto* entry = group->createNewChildElement ("installItem");
        entry->setAttribute ("name", item);
        entry->setAttribute ("size", "0.1");

        if (extension.isNotEmpty())
            entry->setAttribute ("fileExtension", extension);

        return catalogue;
    }

    /** Whether the saved record lists `item` for `pack`. */
    bool recordLists (const juce::String& pack, const juce::String& item)
    {
        const auto record = juce::parseXML (RecordStore::getLocalDownloadRecordFile());

        if (const auto* entry = StoreFiles::findNamed (record.get(), pack))
            for (auto* group : entry->getChildIterator())
                if (group->getChildByAttribute ("name", item) != nullptr)
                    return true;

        return false;
    }

    /** Only the log (and its folder) and the record may have changed. */
    void expectOnlyLogAndRecordChanged (const juce::StringArray& before, const juce::StringArray& after)
    {
        for (const auto& line : changes (before, after))
            EXPECT_TRUE (line.contains ("documents/Kelvora/") || line.contains ("localDownloadRecord.xml")) << line;
    }

    /** The served catalogue with one more pack, "Evil", of one group and one item. */
    std::unique_ptr<juce::XmlElement> withEvil (const juce::XmlElement& served, const juce::String& path, const juce::String& item,
                                                const juce::String& extension)
    {
        return withPack (served, "Evil", "library", path, item, extension);
    }

    /** A record in which an earlier version let Evil list the item as its own. */
    void recordEvilAsOwner (const juce::String& path, const juce::String& item)
    {
        const auto file = RecordStore::getLocalDownloadRecordFile();
        auto record = juce::parseXML (file);
        ASSERT_NE (record, nullptr);
        auto* evil = record->createNewChildElement ("item");
        evil->setAttribute ("name", "Evil");
        evil->setAttribute ("version", "1");
        auto* group = evil->createNewChildElement ("installGroup");
        group->setAttribute ("dir", "library");
        group->setAttribute ("path", path);
        auto* recorded = group->createNewChildElement ("installItem");
        recorded->setAttribute ("name", item);
        recorded->setAttribute ("size", "0.104");
        ASSERT_TRUE (record->writeTo (file));
    }
}

TEST (PackOwnership, APackNamingAnotherPacksFolderIsRefusedAndItsRemovalLeavesThatPackByteForByte)
{
    struct Case
    {
        const char* name;
        juce::String path, item, extension;
        bool recordedByAnEarlierVersion;
    };

    const Case cases[] = {
        { "the other pack's folder",                 "Challenges/Night Drive", "Master", "xml", false },
        { "the other pack's folder, recorded before", "Challenges/Night Drive", "Master", "xml", true },
        { "a folder inside the other pack's",        "Demonstrations/Night Drive/Extras", "Notes", "txt", false },
        { "the other pack's lesson in a core level", "Challenges/The Orlimar/23 Echo Space", "02 Night Drive, Slow Echo", "", false },
        { "the other pack's lesson, recorded before", "Challenges/The Orlimar/23 Echo Space", "02 Night Drive, Slow Echo", "", true },
        { "a folder inside the other pack's lesson", "Challenges/The Orlimar/23 Echo Space/02 Night Drive, Slow Echo", "Index", "xml", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        NightDriveInstalled night;
        auto& home = night.home;
        ASSERT_TRUE (home.started);

        if (c.recordedByAnEarlierVersion)
            recordEvilAsOwner (c.path, c.item);

        const auto before = contentListing (home.shared());
        DownloadRig::Window w (withEvil (*home.catalogue(), c.path, c.item, c.extension));
        auto& evil = w.row ("Evil");

        // Nothing of Night Drive's counts as Evil's.
        EXPECT_EQ (evil.getStatus(), notInstalled);
        EXPECT_EQ (w.row ("Night Drive").getStatus(), installed);

        // Its download is refused like a group without a path, before anything is asked.
        evil.buttonClicked (&evil.primaryButton);
        runFor (100);
        const auto alerts = openAlerts();
        EXPECT_EQ (alerts.size(), 1u);
        EXPECT_EQ (alerts.empty() ? juce::String() : alerts[0].title, "There was a problem connecting online");
        EXPECT_EQ (home.server.countRequests ("/packs/"), 0);
        dismissAlerts();
        ASSERT_TRUE (runUntil ([&] { return w.idle ("Evil"); }, 20000));

        // Its removal takes nothing of Night Drive's.
        evil.buttonClicked (&evil.trashButton);
        ASSERT_TRUE (runUntil ([&] { return w.idle ("Evil"); }, 20000));

        for (const auto& line : changes (before, contentListing (home.shared())))
            EXPECT_TRUE (line.substring (2).startsWith ("localDownloadRecord.xml")) << line;

        EXPECT_EQ (w.row ("Night Drive").getStatus(), installed);
    }
}

TEST (PackOwnership, APlaceThePackNeverWroteIsNotItsOwnAndNeitherItsDownloadNorItsRemovalChangesIt)
{
    struct Case
    {
        const char* name;
        juce::String dir, path, item, extension;
        juce::String existing;   ///< below the token's folder, there before the pack
    };

    const Case cases[] = {
        { "a learner's file in the documents", "documents", "Projects", "thesis", "txt", "Projects/thesis.txt" },
        { "a core lesson inside a level", "library", "Challenges/The Orlimar/11 Moving the Filter", "01 Cutoff and Resonance", "",
          "Challenges/The Orlimar/11 Moving the Filter/01 Cutoff and Resonance/Index.xml" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DownloadRig home;
        ASSERT_TRUE (home.started);
        const juce::File top (PackFolders::resolveDirToken (c.dir));

        if (! top.getChildFile (c.existing).existsAsFile())
        {
            ASSERT_TRUE (top.getChildFile (c.existing).create().wasOk());
            ASSERT_TRUE (top.getChildFile (c.existing).replaceWithText ("my own work"));
        }

        const auto before = contentListing (home.root());
        DownloadRig::Window w (withPack (*home.catalogue(), "Tidy", c.dir, c.path, c.item, c.extension));
        auto& tidy = w.row ("Tidy");

        EXPECT_EQ (tidy.getStatus(), notInstalled);
        EXPECT_FALSE (tidy.downloader->getItems()[0].installed);
        EXPECT_FALSE (recordLists ("Tidy", c.item));

        // Its download does not write over it, nor ask for anything.
        tidy.buttonClicked (&tidy.primaryButton);
        ASSERT_TRUE (runUntil ([&] { return w.idle ("Tidy"); }, 20000));
        EXPECT_EQ (home.server.countRequests ("/packs/"), 0);
        EXPECT_EQ (tidy.secondaryLabel.getText(), "Could not be installed");
        dismissAlerts();

        // Its removal takes nothing.
        tidy.buttonClicked (&tidy.trashButton);
        ASSERT_TRUE (runUntil ([&] { return w.idle ("Tidy"); }, 20000));
        expectOnlyLogAndRecordChanged (before, contentListing (home.root()));
        EXPECT_EQ (tidy.getStatus(), notInstalled);
    }
}

TEST (PackOwnership, ACoreLessonNamedOnceByAnInstalledPacksCatalogueNeverBecomesItsOwn)
{
    NightDriveInstalled night;
    auto& home = night.home;
    ASSERT_TRUE (home.started);
    const juce::String level ("Challenges/The Orlimar/11 Moving the Filter"), lesson ("01 Cutoff and Resonance");
    const auto coreLesson = [&home, &level, &lesson] { return contentListing (home.shared (level + "/" + lesson)); };
    const auto lessonBefore = coreLesson();
    ASSERT_FALSE (lessonBefore.isEmpty());

    // A catalogue that names the core lesson as Night Drive's, once.
    {
        auto catalogue = home.catalogue();
        auto* group = StoreFiles::findNamed (catalogue.get(), "Night Drive")->createNewChildElement ("installGroup");
        group->setAttribute ("dir", "library");
        group->setAttribute ("path", level);
        group->createNewChildElement ("installItem")->setAttribute ("name", lesson);
        group->getChildElement (0)->setAttribute ("size", "0.1");

        DownloadRig::Window w (std::move (catalogue));
        auto& row = w.row ("Night Drive");
        EXPECT_NE (row.getStatus(), installed);
        EXPECT_FALSE (recordLists ("Night Drive", lesson));

        // Resuming it does not write over the lesson.
        row.buttonClicked (&row.pauseButton);
        ASSERT_TRUE (runUntil ([&] { return w.idle ("Night Drive"); }, 20000));
        dismissAlerts();
        EXPECT_FALSE (recordLists ("Night Drive", lesson));
        EXPECT_EQ (coreLesson(), lessonBefore);
    }

    // With the real catalogue back, Night Drive's removal takes its own lessons only.
    DownloadRig::Window w (home.catalogue());
    auto& row = w.row ("Night Drive");
    EXPECT_EQ (row.getStatus(), installed);
    row.buttonClicked (&row.trashButton);
    ASSERT_TRUE (runUntil ([&] { return w.idle ("Night Drive"); }, 20000));

    EXPECT_EQ (row.getStatus(), notInstalled);
    EXPECT_FALSE (home.shared ("Challenges/The Orlimar/23 Echo Space/02 Night Drive, Slow Echo").exists());
    EXPECT_EQ (coreLesson(), lessonBefore);
}

TEST (PackOwnership, RemovingTheCoreCourseKeepsEveryLessonAnotherPackRecordsByteForByte)
{
    NightDriveInstalled night;
    auto& home = night.home;
    ASSERT_TRUE (home.started);

    const juce::StringArray addOnLessons { "11 Moving the Filter/01 Bright Sweep", "22 Wide and Detuned/07 Stereo Chorus",
                                           "23 Echo Space/02 Night Drive, Slow Echo" };
    const auto addOns = [&]
    {
        juce::StringArray lines;

        for (const auto* kind : { "Challenges", "Demonstrations" })
            for (const auto& lesson : addOnLessons)
            {
                const auto folder = home.shared (juce::String (kind) + "/The Orlimar/" + lesson);
                lines.add (folder.getFullPathName() + (folder.isDirectory() ? "" : " missing"));
                lines.addArray (contentListing (folder));
            }

        return lines;
    };

    const auto before = addOns();
    ASSERT_FALSE (before.joinIntoString ("\n").contains ("missing")) << before.joinIntoString ("\n");

    DownloadRig::Window w (home.catalogue());
    auto& core = w.row (PackRecord::corePack);
    ASSERT_EQ (core.getStatus(), installed);
    ASSERT_EQ (w.row ("Bright Corners").getStatus(), installed);
    core.buttonClicked (&core.trashButton);
    ASSERT_TRUE (runUntil ([&] { return w.idle (PackRecord::corePack); }, 20000));

    EXPECT_EQ (addOns(), before);
    EXPECT_EQ (w.row ("Bright Corners").getStatus(), installed);
    EXPECT_EQ (w.row ("Night Drive").getStatus(), installed);

    // The course's own lessons went, but for those that come with the program.
    EXPECT_FALSE (home.shared ("Challenges/The Orlimar/11 Moving the Filter/01 Cutoff and Resonance").exists());
    EXPECT_FALSE (home.shared ("Challenges/The Orlimar/33 Final Round").exists());
    EXPECT_FALSE (home.shared ("Demonstrations/The Orlimar/23 Echo Space/01 Delay Time").exists());
    EXPECT_TRUE (home.shared ("Challenges/The Orlimar/01 Your Basic Sound").isDirectory());
    EXPECT_TRUE (home.shared ("Challenges/The Orlimar/Master.xml").existsAsFile());
}

TEST (PackOwnership, ACopyGoesOnlyWhereThePackMayWriteAndLeavesWithThePack)
{
    struct Case
    {
        const char* name;
        juce::String item, extension, copyTo;
        bool installs;
    };

    const Case cases[] = {
        { "over the learner's folder", "Projects", "", "documents", false },
        { "over a factory preset", "Init", "xml", "globalPresets", false },
        { "a preset of its own", "Night Drive Pad", "xml", "globalPresets", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        NightDriveInstalled night;
        auto& home = night.home;
        ASSERT_TRUE (home.started);
        const juce::File presets (PresetFolders::global());
        SourceTree::content().getChildFile ("presets").copyDirectoryTo (presets);
        ASSERT_TRUE (Folders::userDocuments().getChildFile ("Projects/thesis.txt").create().wasOk());
        ASSERT_TRUE (Folders::userDocuments().getChildFile ("Projects/thesis.txt").replaceWithText ("my thesis"));

        // Version 2 adds the item to Night Drive's own folder, with a copy.
        auto catalogue = home.catalogue();
        auto* nightDrive = StoreFiles::findNamed (catalogue.get(), "Night Drive");
        nightDrive->setAttribute ("version", "2");
        auto* item = nightDrive->getChildElement (0)->createNewChildElement ("installItem");
        item->setAttribute ("name", c.item);
        item->setAttribute ("size", "0.1");
        item->setAttribute ("copyTo", c.copyTo);

        if (c.extension.isNotEmpty())
            item->setAttribute ("fileExtension", c.extension);

        const auto leaf = PackFolders::leafOf (c.item, c.extension);
        const auto preset = bytes ("<Kelvora version=\"1\"/>");
        const auto archive = c.extension.isEmpty() ? zipOf ({ { leaf + "/notes.txt", bytes ("the pack's notes") } })
                                                   : zipOf ({ { leaf, preset } });
        home.server.setSwitch ("/packs/Challenges/Night Drive/" + c.item + ".zip", { 200, ContentServer::Body::normal, true, archive });

        const auto presetsBefore = contentListing (presets);
        const auto before = contentListing (home.root());

        DownloadRig::Window w (std::move (catalogue));
        auto& row = w.row ("Night Drive");
        ASSERT_EQ (row.getStatus(), updateAvailable);
        row.buttonClicked (&row.primaryButton);
        ASSERT_TRUE (runUntil ([&] { return w.idle ("Night Drive"); }, 60000));
        dismissAlerts();

        // Nothing of the group folder but the item itself is copied.
        EXPECT_FALSE (Folders::userDocuments().getChildFile ("Master.xml").exists());
        EXPECT_FALSE (presets.getChildFile ("Master.xml").exists());
        EXPECT_EQ (Folders::userDocuments().getChildFile ("Projects/thesis.txt").loadFileAsString(), "my thesis");

        if (! c.installs)
        {
            EXPECT_EQ (row.getStatus(), updateAvailable);
            EXPECT_EQ (row.secondaryLabel.getText(), "Could not be installed");
            expectOnlyLogAndRecordChanged (before, contentListing (home.root()));
            continue;
        }

        EXPECT_EQ (row.getStatus(), installed);
        EXPECT_TRUE (recordLists ("Night Drive", c.item));
        EXPECT_EQ (changes (presetsBefore, contentListing (presets)), juce::StringArray ("+ " + leaf + " " + juce::MD5 (preset).toHexString()));
        EXPECT_EQ (home.shared ("Challenges/Night Drive/" + leaf).loadFileAsString(), preset.toString());

        // The copy leaves with the pack; the factory presets stay.
        row.buttonClicked (&row.trashButton);
        ASSERT_TRUE (runUntil ([&] { return w.idle ("Night Drive"); }, 20000));
        EXPECT_EQ (contentListing (presets), presetsBefore);
        EXPECT_EQ (Folders::userDocuments().getChildFile ("Projects/thesis.txt").loadFileAsString(), "my thesis");
    }
}

TEST (PackOwnership, TheCourseDownloadedAgainAfterItsRemovalNeitherCountsNorWritesOverAnotherPacksLessons)
{
    NightDriveInstalled night;
    auto& home = night.home;
    ASSERT_TRUE (home.started);
    const juce::String level ("Challenges/The Orlimar/23 Echo Space");
    const auto nightLesson = [&] { return contentListing (home.shared (level + "/02 Night Drive, Slow Echo")); };
    const auto before = nightLesson();

    {
        DownloadRig::Window w (home.catalogue());
        auto& core = w.row (PackRecord::corePack);
        core.buttonClicked (&core.trashButton);
        ASSERT_TRUE (runUntil ([&] { return w.idle (PackRecord::corePack); }, 20000));
    }

    // Its levels that hold only other packs' lessons are not the course's. (The level's
    // archive below goes unchecked by a hash, as a catalogue without one leaves it.)
    auto catalogue = home.catalogue();

    for (auto* group : StoreFiles::findNamed (catalogue.get(), PackRecord::corePack)->getChildIterator())
        for (auto* item : group->getChildIterator())
            item->removeAttribute ("sha256");

    DownloadRig::Window w (std::move (catalogue));
    auto& core = w.row (PackRecord::corePack);
    EXPECT_EQ (core.getStatus(), notInstalled);

    for (const auto& item : core.downloader->getItems())
    {
        if (item.name != "01 Your Basic Sound" && item.name != "Master")
        {
            EXPECT_FALSE (item.installed) << item.path << "/" << item.name;
        }
    }

    // A level's archive that carries Night Drive's lesson is refused whole (the second
    // address, tried after a failure, answers nothing).
    home.server.setSwitch ("/scripts/app/packRetriever.php", { 500, ContentServer::Body::normal, false, {} });
    home.server.setSwitch ("/packs/Challenges/V2/The Orlimar/23 Echo Space.zip",
                           { 200, ContentServer::Body::normal, true,
                             zipOf ({ { "23 Echo Space/01 Delay Time/Index.xml", bytes ("<challenge/>") },
                                      { "23 Echo Space/02 Night Drive, Slow Echo/Index.xml", bytes ("evil") } }) });
    core.buttonClicked (&core.primaryButton);
    ASSERT_TRUE (runUntil ([&] { return w.idle (PackRecord::corePack); }, 60000));
    dismissAlerts();

    EXPECT_EQ (nightLesson(), before);
    EXPECT_FALSE (home.shared (level + "/01 Delay Time").exists());
    EXPECT_EQ (core.secondaryLabel.getText(), "Could not be installed");

    // The course's own archive brings the level back beside Night Drive's lesson.
    home.server.clearSwitches();
    core.buttonClicked (&core.pauseButton);
    ASSERT_TRUE (runUntil ([&] { return w.idle (PackRecord::corePack); }, 60000));

    EXPECT_EQ (core.getStatus(), installed);
    EXPECT_TRUE (home.shared (level + "/01 Delay Time/Index.xml").existsAsFile());
    EXPECT_EQ (nightLesson(), before);
    EXPECT_EQ (w.row ("Night Drive").getStatus(), installed);
}

TEST (PackOwnership, ARecordCutShortIsReplacedByItsLastGoodCopyAndEveryPackKeepsWhatItOwns)
{
    DownloadRig home;
    ASSERT_TRUE (home.started);

    // Night Drive downloaded from the window, as a learner gets it.
    {
        DownloadRig::Window w (home.catalogue());
        auto& night = w.row ("Night Drive");
        night.buttonClicked (&night.primaryButton);
        ASSERT_TRUE (runUntil ([&] { return w.idle ("Night Drive"); }, 60000));
        ASSERT_EQ (night.getStatus(), installed);
    }

    const juce::StringArray places { "Challenges/Night Drive", "Demonstrations/Night Drive",
                                     "Challenges/The Orlimar/23 Echo Space/02 Night Drive, Slow Echo",
                                     "Demonstrations/The Orlimar/23 Echo Space/02 Night Drive, Slow Echo" };
    const auto nightDrive = [&]
    {
        juce::StringArray lines;

        for (const auto& place : places)
        {
            lines.add (place + (home.shared (place).isDirectory() ? "" : " missing"));
            lines.addArray (contentListing (home.shared (place)));
        }

        return lines;
    };

    const auto installedFiles = nightDrive();
    ASSERT_FALSE (installedFiles.joinIntoString ("\n").contains ("missing"));

    // The record cut to its first 400 bytes.
    const auto file = RecordStore::getLocalDownloadRecordFile();
    juce::MemoryBlock head;
    ASSERT_TRUE (file.loadFileAsData (head));
    ASSERT_GT (head.getSize(), 400u);
    head.setSize (400);
    ASSERT_TRUE (file.replaceWithData (head.getData(), head.getSize()));

    DownloadRig::Window w (home.catalogue());
    auto& night = w.row ("Night Drive");
    auto& core = w.row (PackRecord::corePack);
    EXPECT_EQ (night.getStatus(), installed);
    EXPECT_EQ (juce::File (Folders::sharedDataFolder()).findChildFiles (juce::File::findFiles, false, "*.bad").size(), 1);

    // The core's remove keeps Night Drive's lessons.
    core.buttonClicked (&core.trashButton);
    ASSERT_TRUE (runUntil ([&] { return w.idle (PackRecord::corePack); }, 20000));
    EXPECT_EQ (nightDrive(), installedFiles);

    // Night Drive is removed from the window, and downloaded again.
    night.buttonClicked (&night.trashButton);
    ASSERT_TRUE (runUntil ([&] { return w.idle ("Night Drive"); }, 20000));
    EXPECT_EQ (night.getStatus(), notInstalled);

    for (const auto& place : places)
        EXPECT_FALSE (home.shared (place).exists()) << place;

    night.buttonClicked (&night.primaryButton);
    ASSERT_TRUE (runUntil ([&] { return w.idle ("Night Drive"); }, 60000));
    EXPECT_EQ (night.getStatus(), installed);
    EXPECT_EQ (nightDrive(), installedFiles);
    EXPECT_TRUE (openAlerts().empty());
}
