// Preloaded into the real app by the check that the quit table notices a sanitizer's
// report: as the app ends, it gives the build's sanitizer something to report, as a
// fault in the app would.
#include <cstdlib>
#include <thread>

namespace
{
    void* volatile kept = nullptr;
    int counter = 0;

    void misbehave()
    {
        // Blocks nothing points to any more: a leak report.
        for (int i = 0; i < 8; ++i)
            kept = std::malloc (64);

        kept = nullptr;

        // Two threads writing one number unguarded: a data race report.
        std::thread other ([] { ++counter; });
        ++counter;
        other.join();
    }

    // Registered after the sanitizer's own exit check, so it runs before that check.
    __attribute__ ((constructor)) void registerAtExit()
    {
        std::atexit (misbehave);
    }
}
