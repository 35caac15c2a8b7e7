#include "platform/ProcessMemory.h"

#if defined (__GLIBC__)
 #include <malloc.h>
#endif

namespace ProcessMemory
{
    void configureAllocator()
    {
       #if defined (__GLIBC__)
        // Measured over twenty lessons: with a third arena, or with the threshold left to
        // rise, memory piles up from lesson to lesson. Nothing on the audio thread allocates.
        static const bool configured = mallopt (M_ARENA_MAX, 2) == 1
                                    && mallopt (M_MMAP_THRESHOLD, 128 * 1024) == 1;
        juce::ignoreUnused (configured);
       #endif
    }

    void returnFreedMemory()
    {
       #if defined (__GLIBC__)
        malloc_trim (0);
       #endif
    }
}
