// What lessons leave behind: in the real window, a learner who opens and closes lesson
// after lesson keeps the memory the first lessons took, no more; and it is not the
// allocator alone that keeps it there: no thread, open file, window or heap block of a
// closed lesson (its video player, synth host, pictures) stays behind.
#include "ControllerRig.h"

#include <fstream>

#include <malloc.h>
#include <unistd.h>

using namespace ControllerRig;
using namespace ShellGlobals;

namespace
{
    double residentMegabytes()
    {
        // /proc reports a size of 0, which the framework's file streams take for empty.
        std::ifstream in ("/proc/self/statm");
        long pages = 0, resident = 0;
        in >> pages >> resident;
        return (double) resident * (double) ::sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
    }

    /** What is allocated and not yet freed, whatever the allocator keeps besides. */
    double heapInUseMegabytes()
    {
        const auto info = mallinfo2();
        return (double) (info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
    }

    int countEntries (const char* procFolder)
    {
        return juce::File ("/proc/self").getChildFile (procFolder).getNumberOfChildFiles (juce::File::findFilesAndDirectories);
    }

    struct Held
    {
        int threads = countEntries ("task"), files = countEntries ("fd");
        int windows = juce::Desktop::getInstance().getNumComponents();
        double heap = heapInUseMegabytes();
    };

    bool shown (TopComponent& top, int type)
    {
        return top.currentModuleType == type && top.currentModule != nullptr && top.currentModule->isVisible()
            && ! moduleLoading;
    }
}

TEST (LessonMemory, LessonAfterLessonKeepsTheResidentMemoryWhereTheFirstLessonsLeftIt)
{
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    // Their allocators keep freed blocks in quarantine or caches, never giving them back soon.
    GTEST_SKIP() << "the C library's allocator is replaced by the sanitizer's";
#endif

    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();

    if (! rig.openOutputDevice())
        GTEST_SKIP() << "no audio output device";

    top.setSize (1000, 700);

    // Challenge lessons with a demonstration: video player, synth host and challenge each time.
    const std::pair<const char*, const char*> lessons[] = {
        { "1. Your Basic Sound", "Saw and Pulse Waveforms" }, { "12. Shaping the Attack", "Attack and Release" },
        { "22. Wide and Detuned", "Unison Width" },           { "23. Echo Space", "Delay Time" } };

    const auto openAndClose = [&] (int index)
    {
        const auto& [level, lesson] = lessons[(size_t) index % std::size (lessons)];
        rig.selectLesson (level, lesson);
        top.launchModule (2, true, {});
        ASSERT_TRUE (runUntilHolds ([&] { return shown (top, 2); }, 30000)) << lesson;
        runFor (300);   // the demonstration plays

        top.launchModule (1, true, {});
        ASSERT_TRUE (runUntilHolds ([&] { return shown (top, 1); }, 30000));
        runFor (200);
    };

    for (int i = 0; i < 2; ++i)
        ASSERT_NO_FATAL_FAILURE (openAndClose (i));

    const auto afterFirst = residentMegabytes();
    const Held heldFirst;

    for (int i = 2; i < 10; ++i)
        ASSERT_NO_FATAL_FAILURE (openAndClose (i));

    EXPECT_LT (residentMegabytes() - afterFirst, 10.0)
        << "eight more lessons took " << residentMegabytes() - afterFirst << " MB that closing them did not give back";

    // A lesson's video player alone holds threads, files and megabytes of heap. Its
    // threads end shortly after it goes, later on a loaded machine.
    runUntilHolds ([&] { return Held().threads <= heldFirst.threads; }, 5000);
    const Held heldLast;
    EXPECT_LE (heldLast.threads, heldFirst.threads) << "threads of closed lessons still run";
    EXPECT_LE (heldLast.files, heldFirst.files) << "files of closed lessons are still open";
    EXPECT_EQ (heldLast.windows, heldFirst.windows);
    EXPECT_LT (heldLast.heap - heldFirst.heap, 2.0)
        << "eight closed lessons left " << heldLast.heap - heldFirst.heap << " MB allocated";
}
