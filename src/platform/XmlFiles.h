#pragma once

#include <juce_core/juce_core.h>

/** The one way the program turns a file or downloaded text into XML. Every reader of
    XML uses it (patches and presets, hidden patches, the user and settings stores,
    catalogues, anything downloaded), and every new reader must: never call
    juce::parseXML or juce::XmlDocument directly.

    JUCE's parser is recursive, follows a DOCTYPE's SYSTEM path to another file,
    expands entities a DOCTYPE declares and returns a partial tree for some cut-off
    input. So before the text reaches it, this entry rejects text over the reader's
    size limit, nesting deeper than `maxDepth`, any DOCTYPE or ENTITY declaration
    (none of our formats has one), and a document whose root element does not close;
    afterwards it rejects anything the parser reported as an error. */
namespace XmlFiles
{
    /** Larger than any file we write; readers of small formats pass a smaller limit. */
    constexpr juce::int64 defaultMaxBytes = 4 * 1024 * 1024;

    /** Our formats nest fewer than ten levels. */
    constexpr int maxDepth = 64;

    enum class Problem
    {
        none,
        missing,       ///< no file at that path
        unreadable,    ///< there, but it could not be read
        tooLarge,      ///< over the reader's size limit
        declaration,   ///< holds a DOCTYPE or an ENTITY declaration
        tooDeep,       ///< nests deeper than maxDepth
        malformed      ///< empty, cut off or otherwise not well-formed XML
    };

    struct Parsed
    {
        std::unique_ptr<juce::XmlElement> xml;
        Problem problem = Problem::missing;

        bool ok() const noexcept { return xml != nullptr; }
    };

    /** Reads the file's text (up to maxBytes) and parses it as `parseText` does. */
    Parsed read (const juce::File& file, juce::int64 maxBytes = defaultMaxBytes);

    /** Parses text from anywhere (a file read elsewhere, a download). */
    Parsed parseText (const juce::String& text, juce::int64 maxBytes = defaultMaxBytes);

    /** The element alone: null when the file is missing or the text is refused. */
    std::unique_ptr<juce::XmlElement> parse (const juce::File& file, juce::int64 maxBytes = defaultMaxBytes);

    /** A file's whole text, when it exists, can be read and is no larger than maxBytes. */
    bool readText (const juce::File& file, juce::int64 maxBytes, juce::String& text, Problem& problem);

    /** Checks the text's structure without building a tree: declarations, depth, and that
        exactly one root element opens and closes. Problem::none when JUCE may parse it. */
    Problem checkStructure (const juce::String& text, juce::int64 maxBytes = defaultMaxBytes);
}
