#pragma once

#include <juce_core/juce_core.h>

/** How the C library's allocator keeps the memory the program frees. Left to itself it
    gives every allocating thread an arena of its own, and after large blocks have been
    freed it raises the size from which blocks get pages of their own: each lesson's
    video and synth threads would then leave megabytes in arenas and heaps that the next
    lesson's threads never reuse. */
namespace ProcessMemory
{
    /** Two arenas, and pages of their own for blocks from 128 KB, whatever was freed
        before. Call it before the threads that allocate much are started; later calls
        change nothing. */
    void configureAllocator();

    /** Gives the pages that freed memory holds back to the system. Takes a few
        milliseconds: call it when a large piece of work has just ended. */
    void returnFreedMemory();
}
