#include "navigation/PresetStepping.h"

#include <algorithm>

namespace PresetStepping
{
    Entry step (const std::vector<Entry>& entries, const juce::String& currentPath,
                Direction direction, const juce::String& fallbackName)
    {
        const bool forward = direction == Direction::next;

        if (currentPath.isEmpty())
        {
            if (entries.empty())
                return {};

            return forward ? entries.front() : entries.back();
        }

        const auto match = std::find_if (entries.begin(), entries.end(),
                                         [&currentPath] (const Entry& entry) { return entry.second == currentPath; });

        if (match == entries.end())
        {
            const auto fallback = std::find_if (entries.begin(), entries.end(),
                                                [&fallbackName] (const Entry& entry) { return entry.first == fallbackName; });
            return { fallbackName, fallback != entries.end() ? fallback->second : juce::String() };
        }

        if (forward)
            return std::next (match) != entries.end() ? *std::next (match) : entries.front();

        return match != entries.begin() ? *std::prev (match) : entries.back();
    }
}
