#pragma once

#include <juce_core/juce_core.h>

namespace XmlFiles
{
    /** Parses an XML file that may come from outside (lesson packs, downloads,
        files the user picks). The text is read here, up to `maxBytes`, and parsed
        as a string, so a DOCTYPE can never make the parser open another file.
        Returns null when the file is missing, too large or does not parse. */
    std::unique_ptr<juce::XmlElement> parse (const juce::File& file, juce::int64 maxBytes = 4 * 1024 * 1024);
}
