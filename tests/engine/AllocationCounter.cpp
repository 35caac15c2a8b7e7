// Replaces the global operator new and delete of the test program with versions that
// count allocations made on a thread while that thread has asked for counting;
// everything else passes straight to malloc/free.

#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
    thread_local bool countingHere = false;
    std::atomic<int> allocationsWhileCounting { 0 };
    std::atomic<std::size_t> bytesWhileCounting { 0 };

    void* allocate (std::size_t size)
    {
        if (countingHere)
        {
            allocationsWhileCounting.fetch_add (1, std::memory_order_relaxed);
            bytesWhileCounting.fetch_add (size, std::memory_order_relaxed);
        }

        if (auto* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }
}

namespace AllocationCounter
{
    void startCountingOnThisThread()    { allocationsWhileCounting = 0; bytesWhileCounting = 0; countingHere = true; }
    void stopCountingOnThisThread()     { countingHere = false; }
    int count()                         { return allocationsWhileCounting.load(); }
    std::size_t bytes()                 { return bytesWhileCounting.load(); }
}

void* operator new (std::size_t size)                                   { return allocate (size); }
void* operator new[] (std::size_t size)                                 { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { try { return allocate (size); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { try { return allocate (size); } catch (...) { return nullptr; } }
void operator delete (void* p) noexcept                                 { std::free (p); }
void operator delete[] (void* p) noexcept                               { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                    { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                  { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept          { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept        { std::free (p); }
