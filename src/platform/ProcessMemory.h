#pragma once

#include <juce_core/juce_core.h>

/** How the C library's allocator keeps the memory the program frees. Every thread that
    allocates may get an arena of its own, and freed memory stays in the arena: each
    lesson's video and synth threads would leave megabytes behind that the next lesson's
    threads, landing in other arenas, never reuse. */
namespace ProcessMemory
{
    /** Keeps the number of arenas small, so freed memory is found again. Call it before
        the threads that allocate much are started; later calls change nothing. */
    void limitAllocatorArenas();

    /** Gives the pages that freed memory holds back to the system. Takes a few
        milliseconds: call it when a large piece of work has just ended. */
    void returnFreedMemory();
}
