#include "online/ArchiveRig.h"
#include "online/PackInstaller.h"
#include "support/DiskWithRoom.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <optional>

using namespace ArchiveRig;

namespace
{
    /** One install into "pack" of a temporary folder, staged beside it as the downloader does. */
    struct Install
    {
        juce::Result run (const juce::MemoryBlock& zip, const juce::String& leaf)
        {
            const auto staging = PackInstaller::makeStagingFolder (home.get());
            const auto archive = staging.getChildFile ("archive.zip");
            EXPECT_TRUE (archive.replaceWithData (zip.getData(), zip.getSize()));
            const auto outcome = PackInstaller::install (archive, destination, leaf, staging);
            PackInstaller::endStaging (staging, outcome.backupsKept);
            return outcome.result;
        }

        void write (const juce::String& path, const juce::String& text)
        {
            ASSERT_TRUE (destination.getChildFile (path).create().wasOk());
            ASSERT_TRUE (destination.getChildFile (path).replaceWithText (text));
        }

        TemporaryFolder home;
        juce::File destination { home.file ("pack") };
    };

    /** A lesson folder's new content: its index and twenty more files. */
    std::vector<std::pair<juce::String, juce::MemoryBlock>> newLesson()
    {
        std::vector<std::pair<juce::String, juce::MemoryBlock>> entries { { "Lesson/Index.xml", bytes ("new index") } };

        for (int i = 1; i <= 20; ++i)
            entries.push_back ({ "Lesson/f" + juce::String (i).paddedLeft ('0', 2), bytes ("file " + juce::String (i)) });

        return entries;
    }
}

TEST (PackInstaller, AnArchiveThatDoesNotFitWhatIsThereChangesNothing)
{
    struct Case
    {
        const char* name;
        juce::String clash;
        bool withNewLesson;   // the clash comes after the new lesson's files
    };

    const Case cases[] = {
        { "a file where a folder stands", "Lesson/Presets", true },
        { "a folder where a file stands", "Lesson/Notes.txt/inside", true },
        { "a file where the item's folder stands", "Lesson", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Install install;
        install.write ("Lesson/Index.xml", "old index");
        install.write ("Lesson/Presets/Old", "old preset");
        install.write ("Lesson/Notes.txt", "old notes");
        const auto before = contentListing (install.home.get());

        auto entries = c.withNewLesson ? newLesson() : std::vector<std::pair<juce::String, juce::MemoryBlock>>();
        entries.push_back ({ c.clash, bytes ("in the way") });

        EXPECT_TRUE (install.run (zipOf (entries), "Lesson").failed());
        EXPECT_EQ (changes (before, contentListing (install.home.get())).joinIntoString ("\n"), "");
    }
}

TEST (PackInstaller, AMoveThatFailsHalfWayIsTakenBack)
{
    for (const bool packThere : { true, false })
    {
        SCOPED_TRACE (packThere ? "over an installed lesson" : "into a new folder");
        Install install;

        if (packThere)
        {
            install.write ("Lesson/Index.xml", "old index");
            install.write ("Lesson/f03", "old third");
        }

        const auto before = contentListing (install.home.get());
        int moves = 0;
        PackInstaller::moveFails = [&moves] (const juce::File& target) { ++moves; return target.getFileName() == "f15"; };

        const auto result = install.run (zipOf (newLesson()), "Lesson");
        PackInstaller::moveFails = nullptr;

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains ("nothing was changed")) << result.getErrorMessage();
        EXPECT_EQ (moves, 16);   // the index and f01 to f15
        EXPECT_EQ (changes (before, contentListing (install.home.get())).joinIntoString ("\n"), "");
    }

    // Without the fault the same archive lands whole, over the old files.
    Install install;
    install.write ("Lesson/Index.xml", "old index");
    install.write ("Lesson/Kept.txt", "kept");
    ASSERT_TRUE (install.run (zipOf (newLesson()), "Lesson").wasOk());
    EXPECT_EQ (install.destination.getChildFile ("Lesson/Index.xml").loadFileAsString(), "new index");
    EXPECT_EQ (install.destination.getChildFile ("Lesson/f20").loadFileAsString(), "file 20");
    EXPECT_EQ (install.destination.getChildFile ("Lesson/Kept.txt").loadFileAsString(), "kept");
    EXPECT_TRUE (install.home.get().findChildFiles (juce::File::findDirectories, false, ".kelvora-staging*").isEmpty());
}

TEST (PackInstaller, AnArchiveMayHoldOnlyItsOwnItem)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<juce::String, juce::MemoryBlock>> entries;
        juce::String leaf;
        bool installs;
    };

    const Case cases[] = {
        { "a folder item",                { { "Lesson/Index.xml", bytes ("x") } },                       "Lesson",     true },
        { "a file item",                  { { "Master.xml", bytes ("<master/>") } },                     "Master.xml", true },
        { "resource forks beside it",     { { "Lesson/Index.xml", bytes ("x") }, { "__MACOSX/._Lesson", bytes ("fork") } },
                                                                                                          "Lesson",     true },
        { "another item",                 { { "Other/Index.xml", bytes ("x") } },                        "Lesson",     false },
        { "a name that only starts alike", { { "Lesson/Index.xml", bytes ("x") }, { "Lessons/x", bytes ("x") } },
                                                                                                          "Lesson",     false },
        { "a file beside the item",       { { "Lesson/Index.xml", bytes ("x") }, { "localDownloadRecord.xml", bytes ("x") } },
                                                                                                          "Lesson",     false },
        { "climbing out of the item",     { { "Lesson/../../x", bytes ("x") } },                         "Lesson",     false },
        { "nothing but resource forks",   { { "__MACOSX/._Lesson", bytes ("fork") } },                   "Lesson",     false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Install install;
        const auto result = install.run (zipOf (c.entries), c.leaf);

        EXPECT_EQ (result.wasOk(), c.installs) << result.getErrorMessage();
        EXPECT_EQ (install.destination.getChildFile (c.leaf).exists(), c.installs);
        EXPECT_FALSE (install.destination.getChildFile ("__MACOSX").exists());

        // A refused archive leaves no trace, not even the folder it would have filled.
        if (! c.installs)
        {
            EXPECT_EQ (contentListing (install.home.get()).joinIntoString ("\n"), "");
        }
    }
}

TEST (PackInstaller, UnpackingStopsAtTheFreeSpaceFloorWithTheDiskStillAboveIt)
{
    struct Case
    {
        const char* name;
        juce::int64 freeAtStart;     ///< above the floor, on a disk that only the unpacking fills...
        juce::int64 filledMeanwhile; ///< ...but for what another program writes once it has begun
    };

    const Case cases[] = {
        { "what the archive declares does not fit", 2 << 20, 0 },
        { "the disk fills from elsewhere meanwhile", 8 << 20, 6 << 20 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Install install;
        const auto staging = PackInstaller::makeStagingFolder (install.home.get());
        const auto archive = staging.getChildFile ("archive.zip");
        const auto zip = zipOf ({ { "Lesson/a", noise (2 << 20) }, { "Lesson/b", noise (2 << 20) } });
        ASSERT_TRUE (archive.replaceWithData (zip.getData(), zip.getSize()));
        const auto unpacked = [&staging] { return staging.getChildFile ("unpacked"); };

        // A disk of its own: what the unpacking writes comes off the free space.
        int asked = 0;
        PackInstaller::Limits limits;
        limits.freeBytesOn = [&] (const juce::File&)
        {
            juce::int64 written = 0;

            for (const auto& entry : juce::RangedDirectoryIterator (unpacked(), true, "*", juce::File::findFiles))
                written += entry.getFileSize();

            return PackInstaller::freeSpaceFloorBytes + c.freeAtStart - written - (asked++ > 0 ? c.filledMeanwhile : 0);
        };

        const auto result = PackInstaller::unpack (archive, "Lesson", staging, nullptr, limits);

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains ("free on the disk")) << result.getErrorMessage();
        EXPECT_GE (limits.freeBytesOn (staging), PackInstaller::freeSpaceFloorBytes);
        PackInstaller::endStaging (staging, false);
        EXPECT_EQ (contentListing (install.home.get()).joinIntoString ("\n"), "");
    }
}

TEST (PackInstaller, AStartRemovesWhatADeadInstallLeftButNotAnInstallStillRunning)
{
    Install install;
    const auto running = PackInstaller::makeStagingFolder (install.home.get());
    ASSERT_TRUE (running.getChildFile ("unpacked/Lesson/Index.xml").create().wasOk());
    const auto dead = install.home.file (".kelvora-staging-dead");
    ASSERT_TRUE (dead.getChildFile ("unpacked/Lesson/Index.xml").create().wasOk());

    EXPECT_TRUE (PackInstaller::removeLeftoverStaging (install.home.get()).isEmpty());
    EXPECT_FALSE (dead.exists());
    EXPECT_TRUE (running.getChildFile ("unpacked/Lesson/Index.xml").existsAsFile());

    PackInstaller::endStaging (running, false);
    EXPECT_FALSE (running.exists());
}

TEST (PackInstaller, AMoveOverStopsWhenItsWayChangesUnderItAndTakesBackWhatItMoved)
{
    struct Case
    {
        const char* name;
        std::function<void (Install&, const juce::File& outside)> change;   ///< before the third file moves
        juce::String error;
    };

    const Case cases[] = {
        { "a file comes to stand at a place that was free",
          [] (Install& install, const juce::File&) { install.write ("Lesson/b/1", "someone's own"); },
          "came to stand there" },
        { "a folder on the way becomes a symbolic link",
          [] (Install& install, const juce::File& outside)
          {
              ASSERT_TRUE (outside.createSymbolicLink (install.destination.getChildFile ("Lesson/b"), false));
          },
          "symbolic link" },
        { "a journal cut short by a full disk",
          [] (Install&, const juce::File&) {},
          "cannot write the journal" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Install install;
        const auto outside = install.home.file ("outside");
        ASSERT_TRUE (outside.getChildFile ("0").create().wasOk());
        ASSERT_TRUE (outside.getChildFile ("0").replaceWithText ("outside"));

        // The journal is the install's only save: the disk's room ends inside it.
        std::optional<DiskWithRoom> fullDisk;

        if (juce::String (c.name).contains ("journal"))
            fullDisk.emplace (200);

        // Nothing may be written beyond a link, not even for a while.
        int outsideLater = 1;

        PackInstaller::stepObserver = [&] (PackInstaller::Step step, int index)
        {
            if (step == PackInstaller::Step::moveOver && index == 2)
                c.change (install, outside);

            if (step == PackInstaller::Step::moveOver && index == 3)
                outsideLater = outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
        };

        const auto before = contentListing (install.home.get());
        const auto result = install.run (zipOf ({ { "Lesson/a/1", bytes ("a1") }, { "Lesson/a/2", bytes ("a2") },
                                                  { "Lesson/b/1", bytes ("b1") }, { "Lesson/b/2", bytes ("b2") } }),
                                         "Lesson");
        PackInstaller::stepObserver = nullptr;
        fullDisk.reset();

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (c.error)) << result.getErrorMessage();
        EXPECT_EQ (outside.getChildFile ("0").loadFileAsString(), "outside");
        EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
        EXPECT_EQ (outsideLater, 1);
        EXPECT_FALSE (install.destination.getChildFile ("Lesson/a/1").exists());

        // Nothing else changed but what came to stand there.
        for (const auto& line : changes (before, contentListing (install.home.get())))
        {
            EXPECT_TRUE (line.startsWith ("+ pack/Lesson/b") || line == "+ pack/Lesson/" || line == "+ pack/") << line;
        }
    }
}
