#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

/** Unpacks a downloaded pack archive without trusting it: every entry is checked
    before anything is written, each entry is written with a byte cap into a staging
    folder, the staged files are checked against what is on disk, and only then moved
    over. A move that fails takes back the moves before it, so an install either
    happens whole or changes nothing. JUCE's own extraction has no cap, follows
    whatever names the archive holds and stops half way. */
namespace PackInstaller
{
    struct Limits
    {
        int maxEntries = 10000;
        juce::int64 maxUnpackedBytes = juce::int64 (2) << 30;
        juce::int64 maxRatio = 100;   ///< unpacked bytes per byte of archive
    };

    /** A hidden folder for one install beside the targets (same volume, so the final
        moves are renames). The caller deletes it. */
    juce::File makeStagingFolder (const juce::File& tokenFolder);

    /** Checks the archive's entries against the limits and against `leaf`: every
        entry must be `leaf` itself or lie below it (a "__MACOSX" folder of resource
        forks is left out). An error names the first fault. */
    juce::Result checkEntries (juce::ZipFile& zip, juce::int64 archiveBytes, const juce::String& leaf,
                               const Limits& limits = {});

    /** Unpacks `archive`, which must hold `leaf` (a file or a folder) and nothing
        beside it, into `destination` (created when missing), replacing files of the
        same names. `staging` must be an empty folder of its own on the same volume.
        Nothing in `destination` changes unless every entry unpacked and every file
        could be moved over; a file never replaces a folder nor a folder a file. `stop`
        is polled between chunks of the unpacking. */
    juce::Result install (const juce::File& archive, const juce::File& destination, const juce::String& leaf,
                          const juce::File& staging, const std::atomic<bool>* stop = nullptr, const Limits& limits = {});

    /** Tests answer true for a target whose move should fail, to see the install
        taken back. Empty in the program. */
    extern std::function<bool (const juce::File& target)> moveFails;
}
