#pragma once

#include "platform/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <unistd.h>

/** A disk with this many bytes left for the saves of its scope: the write that reaches
    past them is cut short and the next one refused, as a full disk answers. `beforeEach`
    runs before each write, for a test that does something in the middle of a save. */
class DiskWithRoom
{
public:
    explicit DiskWithRoom (size_t bytes, std::function<void()> beforeEachWrite = {})
    {
        room = bytes;
        beforeEach = std::move (beforeEachWrite);
        AtomicFile::setWriteFunction (&write);
    }

    ~DiskWithRoom()
    {
        AtomicFile::setWriteFunction (nullptr);
        beforeEach = nullptr;
    }

    static constexpr size_t plenty = (size_t) 1 << 40;

private:
    static ssize_t write (int handle, const void* data, size_t size)
    {
        if (beforeEach)
            beforeEach();

        if (room == 0)
        {
            errno = ENOSPC;
            return -1;
        }

        const auto written = ::write (handle, data, std::min (size, room));

        if (written > 0)
            room -= (size_t) written;

        return written;
    }

    static inline size_t room = 0;
    static inline std::function<void()> beforeEach;
};
