#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** File and tree helpers shared by the two stores: reading our own XML files
    without ever writing over one that is damaged, atomic saves that report
    failure, and tag look-ups that ignore case. */
namespace StoreFiles
{
    /** Our files are small; anything larger than this is not one of them. */
    constexpr juce::int64 maxOwnFileBytes = 64 * 1024 * 1024;

    struct ReadResult
    {
        enum class Status
        {
            ok,
            missing,      ///< no file at that path (or the path is empty)
            setAside,     ///< existed but did not parse: renamed to `setAsideFile`
            notSetAside   ///< did not parse and could not be renamed (its folder refuses writes too)
        };

        Status status = Status::missing;
        std::unique_ptr<juce::XmlElement> xml;
        juce::File setAsideFile;

        bool damaged() const noexcept { return status == Status::setAside || status == Status::notSetAside; }
    };

    /** Reads and parses one of our files through the guarded XML entry (XmlFiles);
        `fixText` may rewrite the text first. Null when the file is missing, unreadable,
        too large or refused by the entry. Never changes the file. */
    std::unique_ptr<juce::XmlElement> parseOwnXml (const juce::File& file,
                                                   const std::function<juce::String (const juce::String&)>& fixText = {});

    /** Reads and parses one of our files as parseOwnXml does, after deleting what saves
        of it cut short left (AtomicFile). A file that is there but cannot be read or
        parsed is moved aside to a dated ".bad" sibling, so that no later save can replace
        it and the user can recover it. */
    ReadResult readOwnXml (const juce::File& file,
                           const std::function<juce::String (const juce::String&)>& fixText = {});

    /** Renames the file to a dated ".bad" sibling; answers that file, empty when it could not be moved. */
    juce::File moveAside (const juce::File& file);

    /** Writes the tree in the default text format (declaration, wrap at 60, CRLF)
        through a hidden temporary file renamed over the target (AtomicFile). False when
        nothing was written; the previous file is then untouched. */
    bool writeXml (const juce::XmlElement& xml, const juce::File& file);

    /** The local date as MMDDYYYY, two-digit month and day. */
    juce::String dateStamp (juce::Time when = juce::Time::getCurrentTime());

    /** The first child whose tag equals `tag` ignoring case (JUCE's own look-up
        asserts on a case difference). */
    juce::XmlElement* findChild (const juce::XmlElement* parent, juce::StringRef tag);

    /** The first child whose "name" attribute equals `name` exactly. */
    juce::XmlElement* findNamed (const juce::XmlElement* parent, const juce::String& name);

    /** A name that can be written as an attribute and read back by JUCE's parser. */
    bool isSafeAttributeName (const juce::String& name);

    /** The leading decimal digits of `text` (0 when it does not start with one). */
    int leadingNumber (const juce::String& text);
}
