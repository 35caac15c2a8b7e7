#pragma once

#include <juce_core/juce_core.h>

/** The demo content that ships with the program (lesson packs, presets, the
    metronome sample) and its installation into the shared data folder. */
namespace DemoContent
{
    /** Where the bundled content lies: $KELVORA_CONTENT_DIR, else "content" beside
        the executable, else the source tree's content folder. */
    juce::File bundledFolder();

    /** Copies every bundled file that the target does not have yet. A present copy of a
        bundled XML file that no longer parses, or whose root differs from the bundled
        one's, is damaged: it is kept aside as "<name>_MMDDYYYY.bad" (added to `setAside`
        when given) and the bundled copy takes its place. Any other present file is never
        touched, and the target's files without a bundled counterpart are never looked at.
        Returns false when a copy failed. */
    bool installMissing (const juce::File& from, const juce::File& to, juce::Array<juce::File>* setAside = nullptr);
}
