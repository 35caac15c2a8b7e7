// Every folder below a token belongs to the first pack that records it: a catalogue pack
// that names another pack's folder or lesson is refused, and removing it deletes nothing
// of the other pack's. A pack owns only what its own downloads wrote: the learner's
// files, the core course's lessons and other packs' lessons are never counted, replaced
// or removed as its own, nor are those of the core course's removal. A remove takes the
// files a download wrote, one by one; the course's remove keeps all that ships. A damaged
// record comes back from its last good copy, and a start holds every journal of an
// install cut short to the install's own rules.
#include "app/DemoContent.h"
#include "online/ArchiveRig.h"
#include "online/PackInstaller.h"
#include "online/UpdateRig.h"
#include "patch/PresetFolders.h"
#include "support/DownloadRig.h"
#include "support/SourceTree.h"

#include <sys/stat.h>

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

    // So do the course's own lessons: they all come with the program.
    EXPECT_TRUE (home.shared ("Challenges/The Orlimar/11 Moving the Filter/01 Cutoff and Resonance").isDirectory());
    EXPECT_TRUE (home.shared ("Challenges/The Orlimar/33 Final Round").isDirectory());
    EXPECT_TRUE (home.shared ("Demonstrations/The Orlimar/23 Echo Space/01 Delay Time").isDirectory());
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

TEST (PackOwnership, ARecordCutShortIsReplacedByItsLastGoodCopyAndTheCoursesRemoveNeverTakesAnotherPacksLessons)
{
    for (const bool copyKept : { true, false })
    {
        SCOPED_TRACE (copyKept ? "with its last good copy" : "with its last good copy lost too");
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

        if (! copyKept)
        {
            ASSERT_TRUE (RecordStore::lastGoodCopyOf (file).deleteFile());
        }

        DownloadRig::Window w (home.catalogue());
        auto& night = w.row ("Night Drive");
        auto& core = w.row (PackRecord::corePack);
        EXPECT_EQ (night.getStatus(), copyKept ? installed : notInstalled);
        EXPECT_EQ (juce::File (Folders::sharedDataFolder()).findChildFiles (juce::File::findFiles, false, "*.bad").size(), 1);

        // The course's remove keeps Night Drive's lessons, whatever the record knows of them.
        core.buttonClicked (&core.trashButton);
        ASSERT_TRUE (runUntil ([&] { return w.idle (PackRecord::corePack); }, 20000));
        EXPECT_EQ (nightDrive(), installedFiles);

        if (! copyKept)
            continue;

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
}

//==============================================================================
namespace
{
    /** One more level of the course in the catalogue, in both of its groups; one that
        does not come with the program. */
    void addCoreLevel (juce::XmlElement& catalogue, const juce::String& level)
    {
        for (auto* group : StoreFiles::findNamed (&catalogue, PackRecord::corePack)->getChildIterator())
        {
            auto* item = group->createNewChildElement ("installItem");
            item->setAttribute ("name", level);
            item->setAttribute ("size", "0.1");
        }
    }

    /** The level's archives on the content server, one lesson in each. */
    void serveLevel (DownloadRig& home, const juce::String& level)
    {
        for (const auto* kind : { "Challenges", "Demonstrations" })
            home.server.setSwitch ("/packs/" + juce::String (kind) + "/V2/The Orlimar/" + level + ".zip",
                                   { 200, ContentServer::Body::normal, true,
                                     zipOf ({ { level + "/01 Last Call/Index.xml", bytes (juce::String (kind) + " of " + level) } }) });
    }

    /** The course's folders, every file with its bytes: its own lessons and the add-ons' in its levels. */
    juce::StringArray courseListing (const DownloadRig& home)
    {
        juce::StringArray lines;

        for (const auto* kind : { "Challenges", "Demonstrations" })
            for (const auto& line : contentListing (home.shared (juce::String (kind) + "/The Orlimar")))
                lines.add (juce::String (kind) + "/" + line);

        return lines;
    }

    /** What a start does before the window can open: cut-short installs are finished or
        taken back, and the bundled content is copied where it is missing. */
    void restart()
    {
        PackRecord::recoverInterruptedInstalls();
        DemoContent::installMissing (SourceTree::content().getChildFile ("shared"), juce::File (Folders::sharedDataFolder()));
    }
}

TEST (PackOwnership, TheCoursesRemoveTakesOnlyItsDownloadedLevelsStaysAsItLeftItAfterARestartAndTheCourseDownloadsAgain)
{
    NightDriveInstalled night;
    auto& home = night.home;
    ASSERT_TRUE (home.started);

    // Two levels beyond those that come with the program; the second is not there yet.
    auto catalogue = home.catalogue();
    addCoreLevel (*catalogue, "34 Encore");
    addCoreLevel (*catalogue, "35 Afterglow");
    serveLevel (home, "34 Encore");
    const auto shippedCourse = courseListing (home);

    {
        DownloadRig::Window w (std::make_unique<juce::XmlElement> (*catalogue));
        auto& core = w.row (PackRecord::corePack);
        EXPECT_EQ (core.getStatus(), notInstalled);

        core.buttonClicked (&core.primaryButton);
        ASSERT_TRUE (runUntil ([&] { return w.idle (PackRecord::corePack); }, 60000));
        dismissAlerts();

        // With some levels downloaded, the course can be removed.
        EXPECT_TRUE (home.shared ("Demonstrations/The Orlimar/34 Encore/01 Last Call/Index.xml").existsAsFile());
        EXPECT_EQ (core.getStatus(), partial);
        EXPECT_TRUE (core.trashButton.isVisible() && core.trashButton.isEnabled());

        core.buttonClicked (&core.trashButton);
        ASSERT_TRUE (runUntil ([&] { return w.idle (PackRecord::corePack); }, 20000));

        // Only the downloaded level went: what came with the program, and the add-ons'
        // lessons in its levels, are there byte for byte.
        EXPECT_EQ (courseListing (home), shippedCourse);
        EXPECT_EQ (core.getStatus(), notInstalled);
        EXPECT_EQ (w.row ("Night Drive").getStatus(), installed);
        EXPECT_EQ (w.row ("Bright Corners").getStatus(), installed);
    }

    // The next start leaves the course as the remove left it.
    restart();
    EXPECT_EQ (courseListing (home), shippedCourse);

    serveLevel (home, "35 Afterglow");
    DownloadRig::Window w (std::make_unique<juce::XmlElement> (*catalogue));
    auto& core = w.row (PackRecord::corePack);
    EXPECT_EQ (core.getStatus(), notInstalled);

    core.buttonClicked (&core.primaryButton);
    ASSERT_TRUE (runUntil ([&] { return w.idle (PackRecord::corePack); }, 60000));
    EXPECT_TRUE (openAlerts().empty());
    EXPECT_EQ (core.getStatus(), installed);

    for (const auto* level : { "34 Encore", "35 Afterglow" })
        EXPECT_TRUE (home.shared ("Demonstrations/The Orlimar/" + juce::String (level) + "/01 Last Call/Index.xml").existsAsFile()) << level;
}

TEST (PackOwnership, TheCoursesDownloadAndUpdateOfLevelsHoldingAddOnLessonsInstallTheirOwnAndKeepThoseByteForByte)
{
    struct Case
    {
        const char* name;
        bool asUpdate;
    };

    const Case cases[] = { { "a download", false }, { "an update", true } };
    // Each level with the add-on lesson it holds.
    const juce::StringArray levels { "11 Moving the Filter", "23 Echo Space" };
    const juce::StringArray addOnLessons { "01 Bright Sweep", "02 Night Drive, Slow Echo" };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        NightDriveInstalled night;
        auto& home = night.home;
        ASSERT_TRUE (home.started);

        // The course as an earlier version's remove left it: in two of its levels only
        // Bright Corners' and Night Drive's lessons, and its record lists neither level.
        { DownloadRig::Window w (home.catalogue()); }

        for (const auto* kind : { "Challenges", "Demonstrations" })
            for (const auto& level : levels)
                for (const auto& child : home.shared (juce::String (kind) + "/The Orlimar/" + level)
                                             .findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                {
                    if (! addOnLessons.contains (child.getFileName()))
                    {
                        ASSERT_TRUE (child.deleteRecursively());
                    }
                }

        {
            const auto file = RecordStore::getLocalDownloadRecordFile();
            auto record = juce::parseXML (file);

            for (auto* group : StoreFiles::findNamed (record.get(), PackRecord::corePack)->getChildIterator())
                for (const auto& level : levels)
                    group->removeChildElement (group->getChildByAttribute ("name", level), true);

            ASSERT_TRUE (record->writeTo (file));
        }

        const auto addOns = [&]
        {
            juce::StringArray lines;

            for (const auto& line : courseListing (home))
                if (line.contains (addOnLessons[0]) || line.contains (addOnLessons[1]))
                    lines.add (line);

            return lines;
        };

        const auto addOnsBefore = addOns();

        for (const auto* kind : { "Challenges", "Demonstrations" })
            for (const auto& lesson : { "11 Moving the Filter/01 Bright Sweep/", "23 Echo Space/02 Night Drive, Slow Echo/" })
                ASSERT_TRUE (addOnsBefore.contains (juce::String (kind) + "/" + lesson)) << kind << "/" << lesson;

        // Each level's archive carries the course's own lessons, as they ship, and its
        // own copy of the add-on's lesson. Its hash is left out of the catalogue.
        auto catalogue = home.catalogue();
        auto* core = StoreFiles::findNamed (catalogue.get(), PackRecord::corePack);

        for (auto* group : core->getChildIterator())
            for (auto* item : group->getChildIterator())
                item->removeAttribute ("sha256");

        if (c.asUpdate)
            core->setAttribute ("version", "2");

        for (const auto* kind : { "Challenges", "Demonstrations" })
        {
            for (int i = 0; i < levels.size(); ++i)
            {
                const auto& level = levels[i];
                const auto shipped = SourceTree::content().getChildFile ("shared").getChildFile (juce::String (kind) + "/The Orlimar/" + level);
                std::vector<std::pair<juce::String, juce::MemoryBlock>> entries;

                for (const auto& entry : juce::RangedDirectoryIterator (shipped, true, "*", juce::File::findFiles))
                {
                    const auto path = level + "/" + entry.getFile().getRelativePathFrom (shipped);
                    juce::MemoryBlock data;
                    entry.getFile().loadFileAsData (data);

                    if (! addOnLessons.contains (path.fromFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("/", false, false)))
                        entries.push_back ({ path, data });
                }

                entries.push_back ({ level + "/" + addOnLessons[i] + "/Index.xml", bytes ("the level's own copy of " + addOnLessons[i]) });

                home.server.setSwitch ("/packs/" + juce::String (kind) + "/V2/The Orlimar/" + level + ".zip",
                                       { 200, ContentServer::Body::normal, true, zipOf (entries) });
            }
        }

        DownloadRig::Window w (std::move (catalogue));
        auto& course = w.row (PackRecord::corePack);
        EXPECT_EQ (course.getStatus(), c.asUpdate ? updateAvailable : notInstalled);

        course.buttonClicked (&course.primaryButton);
        ASSERT_TRUE (runUntil ([&] { return w.idle (PackRecord::corePack); }, 60000));

        EXPECT_TRUE (openAlerts().empty());
        EXPECT_EQ (course.getStatus(), installed);
        EXPECT_FALSE (course.secondaryLabel.isVisible());
        EXPECT_EQ (changes (addOnsBefore, addOns()).joinIntoString ("\n"), "");
        EXPECT_EQ (w.row ("Night Drive").getStatus(), installed);
        EXPECT_EQ (w.row ("Bright Corners").getStatus(), installed);

        for (const auto* kind : { "Challenges", "Demonstrations" })
            for (const auto& lesson : { "11 Moving the Filter/01 Cutoff and Resonance", "23 Echo Space/01 Delay Time" })
            {
                const auto path = juce::String (kind) + "/The Orlimar/" + lesson;
                EXPECT_EQ (contentListing (home.shared (path)), contentListing (SourceTree::content().getChildFile ("shared/" + path))) << path;
            }
    }
}

TEST (PackOwnership, ACopyFolderTheLearnerAddedToKeepsTheLearnersFileAfterThePacksRemove)
{
    NightDriveInstalled night;
    auto& home = night.home;
    ASSERT_TRUE (home.started);

    // Version 2 adds a folder of sounds, copied to the learner's documents.
    auto catalogue = home.catalogue();
    auto* nightDrive = StoreFiles::findNamed (catalogue.get(), "Night Drive");
    nightDrive->setAttribute ("version", "2");
    auto* item = nightDrive->getChildElement (0)->createNewChildElement ("installItem");
    item->setAttribute ("name", "Sounds");
    item->setAttribute ("size", "0.1");
    item->setAttribute ("copyTo", "documents");
    home.server.setSwitch ("/packs/Challenges/Night Drive/Sounds.zip",
                           { 200, ContentServer::Body::normal, true, zipOf ({ { "Sounds/a.txt", bytes ("a") }, { "Sounds/b.txt", bytes ("b") } }) });

    DownloadRig::Window w (std::move (catalogue));
    auto& row = w.row ("Night Drive");
    row.buttonClicked (&row.primaryButton);
    ASSERT_TRUE (runUntil ([&] { return w.idle ("Night Drive"); }, 60000));
    ASSERT_EQ (row.getStatus(), installed);

    const auto sounds = Folders::userDocuments().getChildFile ("Sounds");
    ASSERT_TRUE (sounds.getChildFile ("a.txt").existsAsFile());
    ASSERT_TRUE (sounds.getChildFile ("mine.txt").replaceWithText ("my own sound"));

    row.buttonClicked (&row.trashButton);
    ASSERT_TRUE (runUntil ([&] { return w.idle ("Night Drive"); }, 20000));

    EXPECT_EQ (row.getStatus(), notInstalled);
    EXPECT_EQ (contentListing (sounds), juce::StringArray ("mine.txt " + juce::MD5 (bytes ("my own sound")).toHexString()));
    EXPECT_FALSE (home.shared ("Challenges/Night Drive").exists());
}

TEST (PackOwnership, SomethingPutAtAnItemsPlaceWhileItDownloadsIsNeverWrittenOver)
{
    struct Case
    {
        const char* name;
        juce::String path;     ///< of the item's group, below the shared data folder
        juce::String copyTo;
        juce::String placed;   ///< saved there by someone else during the download, below the token's folder
    };

    const Case cases[] = {
        { "a file saved in the copy's folder of the documents", "Challenges/Night Drive", "documents", "Sounds/mine.txt" },
        { "a lesson saved at the item's place in a level of the course", "Challenges/The Orlimar/33 Final Round", {},
          "Challenges/The Orlimar/33 Final Round/Sounds/Index.xml" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        NightDriveInstalled night;
        auto& home = night.home;
        ASSERT_TRUE (home.started);
        const auto placed = juce::File (PackFolders::resolveDirToken (c.copyTo.isNotEmpty() ? c.copyTo : "library")).getChildFile (c.placed);

        auto catalogue = home.catalogue();
        auto* nightDrive = StoreFiles::findNamed (catalogue.get(), "Night Drive");
        nightDrive->setAttribute ("version", "2");
        auto* group = nightDrive->createNewChildElement ("installGroup");
        group->setAttribute ("dir", "library");
        group->setAttribute ("path", c.path);
        auto* item = group->createNewChildElement ("installItem");
        item->setAttribute ("name", "Sounds");
        item->setAttribute ("size", "0.1");

        if (c.copyTo.isNotEmpty())
            item->setAttribute ("copyTo", c.copyTo);

        home.server.setSwitch ("/packs/" + c.path.replace ("/The", "/V2/The") + "/Sounds.zip",
                               { 200, ContentServer::Body::normal, true, zipOf ({ { "Sounds/Index.xml", bytes ("the pack's") } }) });

        DownloadRig::Window w (std::move (catalogue));
        auto& row = w.row ("Night Drive");
        ASSERT_EQ (row.getStatus(), updateAvailable);
        const auto before = contentListing (home.root());

        // Saved while the archive arrives, after the download judged the place.
        PackInstaller::stepObserver = [placed] (PackInstaller::Step step, int index)
        {
            if (step == PackInstaller::Step::download && index == 0 && ! placed.exists())
                placed.create() && placed.replaceWithText ("someone's own");
        };

        row.buttonClicked (&row.primaryButton);
        const bool ended = runUntil ([&] { return w.idle ("Night Drive"); }, 60000);
        PackInstaller::stepObserver = nullptr;
        ASSERT_TRUE (ended);
        dismissAlerts();

        EXPECT_EQ (placed.loadFileAsString(), "someone's own");
        EXPECT_EQ (row.getStatus(), updateAvailable);
        EXPECT_EQ (row.secondaryLabel.getText(), "Could not be installed");

        // Nothing else changed but the log, the record, and what was saved.
        const auto saved = placed.getRelativePathFrom (home.root());

        for (const auto& line : changes (before, contentListing (home.root())))
        {
            EXPECT_TRUE (line.contains ("documents/Kelvora/") || line.contains ("localDownloadRecord.xml")
                         || line.substring (2).startsWith (saved) || saved.startsWith (line.substring (2)))
                << line;
        }
    }
}

//==============================================================================
namespace
{
    /** What Night Drive's update to version 2 records once its files are in place. */
    juce::XmlElement nightDriveUpdateChange (const juce::XmlElement& catalogue)
    {
        auto store = RecordStore::open();
        PackRecord night (*store, *StoreFiles::findNamed (&catalogue, "Night Drive"));
        night.setUp();
        std::vector<InstallItem> items;

        for (const auto& item : night.buildItemList())
            if (! item.installed)
                items.push_back (item);

        return night.installChange (items, true);
    }

    /** Which file this is, as a move-over's journal names it: its device and inode. */
    juce::String identityOf (const juce::File& file)
    {
        struct stat info {};
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0
                   ? juce::String ((juce::uint64) info.st_dev) + ":" + juce::String ((juce::uint64) info.st_ino)
                   : juce::String();
    }

    /** A whole journal, as a move-over writes it, in a staging folder of `top` whose
        files have all left it (an empty "unpacked" folder, no "moved" mark): it names one
        file, `path` below `destination`, as the very file there (`sameFile`) or another. */
    void plantJournal (const juce::File& top, const juce::File& destination, const juce::String& path, const juce::XmlElement& change,
                       bool sameFile)
    {
        const auto staging = top.getChildFile (".kelvora-staging-planted");
        ASSERT_TRUE (staging.getChildFile ("unpacked").createDirectory().wasOk());

        juce::XmlElement journal ("moveOver");
        auto* part = journal.createNewChildElement ("part");
        part->setAttribute ("staging", staging.getFullPathName());
        part->setAttribute ("destination", destination.getFullPathName());
        part->setAttribute ("leaf", path.upToFirstOccurrenceOf ("/", false, false));
        part->setAttribute ("recordItem", 0);
        auto* file = part->createNewChildElement ("file");
        file->setAttribute ("path", path);
        file->setAttribute ("id", sameFile ? identityOf (destination.getChildFile (path)) : juce::String ("1:1"));
        journal.createNewChildElement ("record")->addChildElement (new juce::XmlElement (change));
        ASSERT_TRUE (PackInstaller::writeJournal (staging, journal));
    }

    void cutShort (const juce::File& file, size_t bytes)
    {
        juce::MemoryBlock head;
        ASSERT_TRUE (file.loadFileAsData (head));
        ASSERT_GT (head.getSize(), bytes);
        head.setSize (bytes);
        ASSERT_TRUE (file.replaceWithData (head.getData(), head.getSize()));
    }

    juce::File onlyStagingFolder (const juce::File& top)
    {
        const auto found = top.findChildFiles (juce::File::findDirectories, false, ".kelvora-staging*");
        return found.size() == 1 ? found[0] : juce::File();
    }
}

TEST (PackOwnership, AStartHoldsEveryJournalToTheInstallsRulesAndMovesNothingOutsideThePack)
{
    using UpdateRig::Update;
    constexpr int presets = 200;   // with the index, files 0 to 200 move

    struct Case
    {
        const char* name;
        juce::String killAt;   ///< where the update's child process is killed; empty: nothing ran
        std::function<void (Update&, const juce::File& outside)> harm;   ///< then done to the folders
        bool updated;          ///< after the next start the pack is all version 2, else all version 1
        bool setAside;         ///< the journal is set aside and its staging folder kept
    };

    const auto shared = [] (const juce::String& path) { return juce::File (Folders::sharedDataFolder()).getChildFile (path); };
    const auto documents = [] { return Folders::userDocuments(); };
    const auto finaleFolder = [shared] { return shared (UpdateRig::finaleLevel + "/" + UpdateRig::finale); };
    const auto journalIn = [shared] (const char* name) { return onlyStagingFolder (shared ({})).getChildFile (name); };

    const Case cases[] = {
        { "a journal naming a learner's document as the pack's", {},
          [documents] (Update& u, const juce::File&)
          {
              auto change = nightDriveUpdateChange (*u.catalogue);
              auto* item = new juce::XmlElement ("installItem");
              change.insertChildElement (item, 0);   // the part's item
              item->setAttribute ("dir", "documents");
              item->setAttribute ("path", "Projects");
              item->setAttribute ("name", "thesis");
              item->setAttribute ("leaf", "thesis.txt");
              plantJournal (documents(), documents().getChildFile ("Projects"), "thesis.txt", change, false);
          },
          false, true },
        // These two name the very file at the place: only the place's rule keeps it.
        { "a journal naming a learner's file", {},
          [documents] (Update& u, const juce::File&)
          {
              plantJournal (documents(), documents().getChildFile ("Kelvora"), "Tester.syn", nightDriveUpdateChange (*u.catalogue), true);
          },
          false, true },
        { "a journal naming a core lesson's preset", {},
          [shared] (Update& u, const juce::File&)
          {
              plantJournal (shared ({}), shared ("Challenges/The Orlimar/11 Moving the Filter/01 Cutoff and Resonance/Presets"),
                            "Warm Low Pass", nightDriveUpdateChange (*u.catalogue), true);
          },
          false, true },
        { "a symbolic link put in the pack's folder after a kill half way", "moveOver:100",
          [finaleFolder] (Update& u, const juce::File&)
          {
              // The lesson's folder, with the files moved so far, goes outside the data
              // folder, and a folder of the same name takes its place, holding a link to
              // the presets out there.
              const auto elsewhere = u.home.root().getChildFile ("elsewhere");
              ASSERT_TRUE (finaleFolder().moveFileTo (elsewhere));
              ASSERT_TRUE (finaleFolder().createDirectory().wasOk());
              ASSERT_TRUE (elsewhere.getChildFile ("Presets").createSymbolicLink (finaleFolder().getChildFile ("Presets"), false));
          },
          false, true },
        { "a journal cut short after a kill half way", "moveOver:100",
          [journalIn] (Update&, const juce::File&) { cutShort (journalIn ("journal.xml"), 400); }, false, false },
        { "a journal cut short after every file moved", "commit:0",
          [journalIn] (Update&, const juce::File&) { cutShort (journalIn ("journal.xml"), 400); }, true, false },
        { "a journal and its copy cut short before a file moved", "moveOver:0",
          [journalIn] (Update&, const juce::File&)
          {
              cutShort (journalIn ("journal.xml"), 400);
              cutShort (journalIn ("journal-copy.xml"), 4000);
          },
          false, true },
    };

    const auto archive = zipOf (UpdateRig::largeFinale (presets));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Update update;
        ASSERT_TRUE (update.home.started);
        UpdateRig::serve (update.home, archive);

        // What is not the pack's: the learner's files, a core lesson, a folder outside the data folder.
        const auto outside = update.home.root().getChildFile ("outside");
        ASSERT_TRUE (outside.getChildFile ("Presets/p00000").create().wasOk());
        ASSERT_TRUE (outside.getChildFile ("Index.xml").replaceWithText ("not the pack's"));
        ASSERT_TRUE (documents().getChildFile ("Projects/thesis.txt").create().wasOk());
        ASSERT_TRUE (documents().getChildFile ("Projects/thesis.txt").replaceWithText ("my thesis"));
        ASSERT_TRUE (documents().getChildFile ("Kelvora/Tester.syn").create().wasOk());
        ASSERT_TRUE (documents().getChildFile ("Kelvora/Tester.syn").replaceWithText ("<learner/>"));

        const auto elsewhere = update.home.root().getChildFile ("elsewhere");
        const auto notThePacks = [&]
        {
            auto lines = contentListing (outside);
            lines.addArray (contentListing (elsewhere));
            lines.addArray (contentListing (documents().getChildFile ("Projects")));
            lines.addArray (contentListing (shared ("Challenges/The Orlimar/11 Moving the Filter")));
            lines.add (documents().getChildFile ("Kelvora/Tester.syn").loadFileAsString());
            return lines;
        };

        // The pack's files: the shared folder's, but for staging folders and what was put
        // in the pack's folder, which is not the pack's.
        const auto packFiles = [&]
        {
            juce::StringArray lines;

            for (const auto& line : UpdateRig::packFiles (update.home))
                if (! line.startsWith (".kelvora-staging") && ! (elsewhere.exists() && line.startsWith (UpdateRig::finaleLevel + "/" + UpdateRig::finale)))
                    lines.add (line);

            return lines;
        };

        const auto versionOne = packFiles();

        if (c.killAt.isNotEmpty())
        {
            ASSERT_TRUE (UpdateRig::killedUpdate (update, c.killAt));
        }

        c.harm (update, outside);
        const auto before = notThePacks();

        // The next start.
        PackRecord::recoverInterruptedInstalls();

        EXPECT_EQ (notThePacks(), before);
        EXPECT_EQ (UpdateRig::recordedVersion(), c.updated ? "2" : "1");
        EXPECT_EQ (UpdateRig::recordsFinale(), c.updated);

        const auto changed = changes (versionOne, packFiles());

        if (c.updated)
        {
            EXPECT_EQ (changed.size(), presets + 3);

            for (const auto& line : changed)
                EXPECT_TRUE (line.startsWith ("+ " + UpdateRig::finaleLevel + "/" + UpdateRig::finale)) << line;
        }
        else
        {
            EXPECT_EQ (changed.joinIntoString ("\n"), "");
        }

        // A journal set aside is kept where it was, and the log says where.
        juce::Array<juce::File> left;

        for (const auto& top : { shared ({}), documents() })
            left.addArray (top.findChildFiles (juce::File::findDirectories, false, ".kelvora-staging*"));

        EXPECT_EQ (left.size(), c.setAside ? 1 : 0);

        if (c.setAside && left.size() == 1)
        {
            EXPECT_TRUE (left[0].getChildFile ("set-aside").isDirectory());
            EXPECT_TRUE (documents().getChildFile ("Kelvora/Log.txt").loadFileAsString().contains (left[0].getFullPathName()));
        }

        UpdateRig::Window w (*update.catalogue);
        EXPECT_EQ (w.nightDrive().getStatus(), c.updated ? installed : updateAvailable);
    }
}
