#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

/** Saves that never leave a half-written file under the target's name, nor anything a
    listing of our files takes for one of them. The content goes to a hidden sibling named
    "." + the target's name + "." + eight hex digits + ".saving", is synced to the disk and
    renamed over the target: in the same folder, so the rename is atomic. A save cut short
    (a kill, a power cut) leaves only that sibling, which no pattern of ours matches (Load
    User's "*.syn"; the preset lists skip hidden files) and the removeLeftovers functions
    delete. A save holds a lock on its temporary while it runs, so they never take the
    temporary of a save still running, in this process or another.

    The bytes are written by hand, not through a framework stream: a disk that fills up
    cuts a write short without a word to the stream, and its file would then replace a
    whole one. */
namespace AtomicFile
{
    /** Writes the bytes to the locked temporary, every write's count checked, syncs it,
        checks its size, then renames it over the target. False when any step failed: the
        target is then untouched and the temporary gone. */
    bool save (const juce::File& target, const void* data, size_t size);

    inline bool save (const juce::File& target, const juce::MemoryBlock& bytes)
    {
        return save (target, bytes.getData(), bytes.getSize());
    }

    /** The tree in the framework's default text format, saved as above. */
    bool saveXml (const juce::XmlElement& xml, const juce::File& target);

    /** Whether the name is exactly that of a save's temporary. */
    bool isLeftover (const juce::File& file);

    /** Deletes what cut-short saves of this target left. */
    void removeLeftoversOf (const juce::File& target);

    /** Deletes what cut-short saves left in the folder (not below it). */
    void removeLeftoversIn (const juce::File& folder);

    /** How a save puts its bytes into the file: ::write's signature and answers. Tests
        swap it for one that runs out of space; null puts ::write back. */
    using WriteFunction = ssize_t (*) (int handle, const void* data, size_t size);
    void setWriteFunction (WriteFunction) noexcept;
}
