#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Saves that never leave a half-written file under the target's name, nor anything a
    listing of our files takes for one of them. The content goes to a hidden sibling named
    "." + the target's name + "." + eight hex digits + ".saving", is flushed to the disk and
    renamed over the target: in the same folder, so the rename is atomic. A save cut short
    (a kill, a power cut) leaves only that sibling, which no pattern of ours matches (Load
    User's "*.syn"; the preset lists skip hidden files) and the removeLeftovers functions
    delete. A save holds a lock on its temporary while it runs, so they never take the
    temporary of a save still running, in this process or another. */
namespace AtomicFile
{
    /** Creates the temporary sibling, empty, has `write` fill it (writing to it, not
        replacing it: the lock is on that file), then renames it over the target. False
        when any of these failed: the target is then untouched and the temporary gone. */
    bool save (const juce::File& target, const std::function<bool (const juce::File& temporary)>& write);

    /** The tree in the framework's default text format, saved as above. */
    bool saveXml (const juce::XmlElement& xml, const juce::File& target);

    /** Whether the name is exactly that of a save's temporary. */
    bool isLeftover (const juce::File& file);

    /** Deletes what cut-short saves of this target left. */
    void removeLeftoversOf (const juce::File& target);

    /** Deletes what cut-short saves left in the folder (not below it). */
    void removeLeftoversIn (const juce::File& folder);
}
