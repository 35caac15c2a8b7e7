#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** Previous and next through the preset menu, as a pure function of the menu's (name, path)
    entries and the current preset's path, so the wrap-around rules can be checked alone. */
namespace PresetStepping
{
    using Entry = std::pair<juce::String, juce::String>;   ///< (name, path)

    enum class Direction { previous, next };

    /** The entry to load. An empty current path (a random or reset sound) starts from the
        end the step leads to; the ends wrap; a path the menu does not list falls back to
        the entry named `fallbackName` (empty path when none). An empty menu gives an
        empty entry from an empty path. */
    Entry step (const std::vector<Entry>& entries, const juce::String& currentPath,
                Direction direction, const juce::String& fallbackName);
}
