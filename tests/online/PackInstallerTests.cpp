#include "online/ArchiveRig.h"
#include "online/PackInstaller.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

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
            EXPECT_EQ (contentListing (install.home.get()).joinIntoString ("\n"), "");
    }
}
