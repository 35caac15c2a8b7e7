#include "platform/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileLock::FileLock (const juce::File& file)
{
    descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (descriptor >= 0 && ::flock (descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (descriptor);
        descriptor = -1;
    }
}

FileLock::~FileLock()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

bool FileLock::isHeld (const juce::File& file)
{
    // A lock of this process's own counts too: each open file takes the lock on its own.
    const auto probe = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);

    if (probe < 0)
        return false;

    const auto held = ::flock (probe, LOCK_EX | LOCK_NB) != 0;
    ::close (probe);
    return held;
}
