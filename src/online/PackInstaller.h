#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** Unpacks a downloaded pack archive without trusting it: every entry is checked
    before anything is written, each entry is written with a byte cap into a staging
    folder, and only a complete unpack is moved over the targets. JUCE's own
    extraction has no cap and follows whatever names the archive holds. */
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

    /** Checks the archive's entries against the limits; an error names the first fault. */
    juce::Result checkEntries (juce::ZipFile& zip, juce::int64 archiveBytes, const Limits& limits = {});

    /** Unpacks `archive` into `destination` (created when missing), overwriting files
        of the same names. `staging` must be an empty folder of its own on the same
        volume. Nothing reaches `destination` unless every entry unpacked; `stop` is
        polled between chunks. */
    juce::Result install (const juce::File& archive, const juce::File& destination, const juce::File& staging,
                          const std::atomic<bool>* stop = nullptr, const Limits& limits = {});
}
