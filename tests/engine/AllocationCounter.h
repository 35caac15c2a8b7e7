#pragma once

// The test program's global operator new counts allocations made on a thread while that
// thread has asked for counting (see AllocationCounter.cpp); there is only one such
// operator in a program, so every allocation test uses this counter.

#include <cstddef>

namespace AllocationCounter
{
    void startCountingOnThisThread();
    void stopCountingOnThisThread();
    int count();

    /** The bytes those allocations asked for. */
    size_t bytes();
}

/** Counts the allocations of the current thread while in scope. */
struct ScopedAllocationCount
{
    ScopedAllocationCount()     { AllocationCounter::startCountingOnThisThread(); }
    ~ScopedAllocationCount()    { AllocationCounter::stopCountingOnThisThread(); }
    int count() const           { return AllocationCounter::count(); }
    size_t bytes() const        { return AllocationCounter::bytes(); }
};
