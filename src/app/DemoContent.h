#pragma once

#include <juce_core/juce_core.h>

/** The demo content that ships with the program (lesson packs, presets, the
    metronome sample) and its installation into the shared data folder. */
namespace DemoContent
{
    /** Where the bundled content lies: $KELVORA_CONTENT_DIR, else "content" beside
        the executable, else the source tree's content folder. */
    juce::File bundledFolder();

    /** Copies every bundled file that the target does not have yet; files the user
        already has are never overwritten. Returns false when a copy failed. */
    bool installMissing (const juce::File& from, const juce::File& to);
}
