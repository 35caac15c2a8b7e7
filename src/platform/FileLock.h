#pragma once

#include <juce_core/juce_core.h>

/** An advisory lock on one file, between processes: held until the object goes, or
    until the process ends however it ends (the system lets go of it then). A crash
    can therefore never leave it held. */
class FileLock
{
public:
    /** Takes the lock on `file` (created when missing) without waiting; held() tells
        whether it was had. */
    explicit FileLock (const juce::File& file);
    ~FileLock();

    bool held() const noexcept { return descriptor >= 0; }

    /** Whether a live holder, in this process or another, has the lock on `file`. */
    static bool isHeld (const juce::File& file);

private:
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (FileLock)
};
