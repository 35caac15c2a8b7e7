#include "platform/AtomicFile.h"
#include "support/DiskWithRoom.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <thread>

namespace
{
    juce::MemoryBlock textOf (size_t bytes, char fill)
    {
        juce::MemoryBlock block (bytes);
        std::fill_n (static_cast<char*> (block.getData()), bytes, fill);
        return block;
    }

    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
            names.add (file.getFileName());

        names.sort (false);
        return names;
    }
}

TEST (AtomicFile, ASaveLeavesOnlyItsTargetAndAFailedOneLeavesTheTargetAsItWas)
{
    TemporaryFolder folder;
    const auto target = folder.file ("Tester.syn");
    ASSERT_TRUE (target.replaceWithText ("before"));

    {
        const DiskWithRoom disk (3);
        EXPECT_FALSE (AtomicFile::save (target, textOf (10, 'x')));
    }

    EXPECT_EQ (target.loadFileAsString(), "before");
    EXPECT_EQ (namesIn (folder.get()).joinIntoString ("|"), "Tester.syn");

    juce::XmlElement xml ("props");
    EXPECT_TRUE (AtomicFile::saveXml (xml, target));
    EXPECT_EQ (target.loadFileAsString(), xml.toString());
    EXPECT_EQ (namesIn (folder.get()).joinIntoString ("|"), "Tester.syn");
}

TEST (AtomicFile, TheTemporaryOfASaveStillRunningIsNeverRemoved)
{
    TemporaryFolder folder;
    const auto target = folder.file ("Tester.syn");
    juce::StringArray seen;

    // As another thread, or another instance, would while this save writes.
    const DiskWithRoom disk (DiskWithRoom::plenty, [&]
    {
        AtomicFile::removeLeftoversOf (target);
        AtomicFile::removeLeftoversIn (folder.get());
        seen = namesIn (folder.get());
    });

    EXPECT_TRUE (AtomicFile::save (target, textOf (5, 's')));
    ASSERT_EQ (seen.size(), 1);
    EXPECT_TRUE (AtomicFile::isLeftover (folder.file (seen[0])));
    EXPECT_EQ (target.loadFileAsString(), "sssss");
}

TEST (AtomicFile, SavesBesideALoopOfRemovalsNeverFail)
{
    TemporaryFolder folder;
    const auto target = folder.file ("Tester.syn");
    std::atomic<bool> saving { true };

    // The removals race the saves' first steps: a temporary made but not locked yet.
    std::thread remover ([&]
    {
        while (saving)
            AtomicFile::removeLeftoversIn (folder.get());
    });

    int failed = 0;

    for (int i = 0; i < 5000; ++i)
        if (! AtomicFile::save (target, textOf (64, (char) ('a' + i % 26))))
            ++failed;

    saving = false;
    remover.join();

    EXPECT_EQ (failed, 0);
    EXPECT_EQ (namesIn (folder.get()).joinIntoString ("|"), "Tester.syn");
}

TEST (AtomicFile, OnlyTheExactNameOfASavesTemporaryIsRemoved)
{
    struct Case { const char* name; bool ofTarget, inFolder; };
    const Case cases[] = {
        { ".Tester.syn.0badc0de.saving",  true,  true },
        { ".Other.syn.0badc0de.saving",   false, true },    // another file's
        { "Tester.syn",                   false, false },
        { "Tester_temp1a2b3c4d.syn",      false, false },   // the framework's own scheme: could be a learner's name
        { "Tester.syn.0badc0de.saving",   false, false },   // not hidden
        { ".Tester.syn.0badc0d.saving",   false, false },   // seven digits
        { ".Tester.syn.0BADC0DE.saving",  false, false },   // not as we write them
        { ".Tester.syn.0badc0dx.saving",  false, false },
        { ".Tester.syn0badc0de.saving",   false, false },
        { "..0badc0de.saving",            false, false },   // of no name
        { ".Tester.syn.0badc0de.saving2", false, false },
    };

    for (bool wholeFolder : { false, true })
    {
        TemporaryFolder folder;

        for (const auto& c : cases)
            ASSERT_TRUE (folder.file (c.name).replaceWithText ("x")) << c.name;

        if (wholeFolder)
            AtomicFile::removeLeftoversIn (folder.get());
        else
            AtomicFile::removeLeftoversOf (folder.file ("Tester.syn"));

        for (const auto& c : cases)
            EXPECT_EQ (folder.file (c.name).exists(), ! (wholeFolder ? c.inFolder : c.ofTarget))
                << c.name << (wholeFolder ? " in the folder" : " of Tester.syn");
    }
}

// The real thing: a small disk of its own, filled so that its space ends inside the last
// 16 KB of the new file. It needs the right to mount, which only this thread then uses.
TEST (AtomicFile, ASaveOnADiskThatFillsUpKeepsTheFileSavedBefore)
{
    TemporaryFolder folder;
    const auto disk = folder.file ("disk");
    ASSERT_TRUE (disk.createDirectory());
    const auto target = disk.getChildFile ("Tester.syn");
    const auto before = textOf (33 * 1024, 'o'), after = textOf (45 * 1024, 'n');
    juce::String skipped;

    std::thread ([&]
    {
        const auto* path = disk.getFullPathName().toRawUTF8();

        if (::unshare (CLONE_NEWNS) != 0 || ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount ("tmpfs", path, "tmpfs", 0, "size=256k") != 0)
        {
            skipped = "no right to mount a disk of its own";
            return;
        }

        ASSERT_TRUE (AtomicFile::save (target, before));

        // Fill the disk, then free what leaves the new file's last 8 KB without room.
        const auto filler = disk.getChildFile ("filler").getFullPathName();
        const auto handle = ::open (filler.toRawUTF8(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE (handle, 0);
        const auto block = textOf (4096, 'f');
        off_t filled = 0;

        for (ssize_t written; (written = ::write (handle, block.getData(), block.getSize())) > 0;)
            filled += written;

        ::close (handle);

        struct statvfs space {};
        ASSERT_EQ (::statvfs (path, &space), 0);
        ASSERT_EQ (::truncate (filler.toRawUTF8(), std::max<off_t> (0, filled - (off_t) after.getSize() + 8192)), 0);
        ASSERT_EQ (::statvfs (path, &space), 0);
        const auto free = (size_t) space.f_bavail * space.f_frsize;
        ASSERT_LT (free, after.getSize());
        ASSERT_GT (free + 16 * 1024, after.getSize());

        EXPECT_FALSE (AtomicFile::save (target, after));
        juce::MemoryBlock onDisk;
        EXPECT_TRUE (target.loadFileAsData (onDisk));
        EXPECT_TRUE (onDisk == before);
        EXPECT_EQ (namesIn (disk).joinIntoString ("|"), "Tester.syn|filler");

        ::umount2 (path, MNT_DETACH);
    }).join();

    if (skipped.isNotEmpty())
        GTEST_SKIP() << skipped;
}
