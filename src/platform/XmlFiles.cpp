#include "platform/XmlFiles.h"

namespace XmlFiles
{
    std::unique_ptr<juce::XmlElement> parse (const juce::File& file, juce::int64 maxBytes)
    {
        if (! file.existsAsFile() || file.getSize() > maxBytes)
            return nullptr;

        return juce::parseXML (file.loadFileAsString());
    }
}
