#include "platform/ProcessMemory.h"

#if defined (__GLIBC__)
 #include <malloc.h>
#endif

namespace ProcessMemory
{
    void limitAllocatorArenas()
    {
       #if defined (__GLIBC__)
        // The main arena and one more: measured, a third or fourth arena already lets
        // memory pile up from lesson to lesson, and nothing on the audio thread allocates.
        static const bool limited = mallopt (M_ARENA_MAX, 2) == 1;
        juce::ignoreUnused (limited);
       #endif
    }

    void returnFreedMemory()
    {
       #if defined (__GLIBC__)
        malloc_trim (0);
       #endif
    }
}
