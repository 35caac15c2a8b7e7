#include "users/StoreFiles.h"
#include "platform/AtomicFile.h"
#include "platform/XmlFiles.h"

namespace StoreFiles
{
    std::unique_ptr<juce::XmlElement> parseOwnXml (const juce::File& file,
                                                   const std::function<juce::String (const juce::String&)>& fixText)
    {
        juce::String text;
        XmlFiles::Problem problem;

        if (! XmlFiles::readText (file, maxOwnFileBytes, text, problem))
            return nullptr;

        return XmlFiles::parseText (fixText ? fixText (text) : text, maxOwnFileBytes).xml;
    }

    ReadResult readOwnXml (const juce::File& file, const std::function<juce::String (const juce::String&)>& fixText)
    {
        ReadResult result;

        if (file == juce::File())
            return result;

        AtomicFile::removeLeftoversOf (file);

        if (! file.existsAsFile())
            return result;

        result.xml = parseOwnXml (file, fixText);

        if (result.xml != nullptr)
        {
            result.status = ReadResult::Status::ok;
            return result;
        }

        result.setAsideFile = moveAside (file);
        result.status = result.setAsideFile != juce::File() ? ReadResult::Status::setAside
                                                            : ReadResult::Status::notSetAside;
        return result;
    }

    juce::File moveAside (const juce::File& file)
    {
        // Renaming needs the same folder rights as our atomic save, so a file we
        // cannot move aside is also one we cannot write over.
        auto aside = file.getSiblingFile (file.getFileNameWithoutExtension() + "_" + dateStamp() + ".bad")
                         .getNonexistentSibling();

        return file.moveFileTo (aside) ? aside : juce::File();
    }

    bool writeXml (const juce::XmlElement& xml, const juce::File& file)
    {
        if (file == juce::File() || file.isDirectory() || ! file.getParentDirectory().isDirectory())
            return false;

        return AtomicFile::saveXml (xml, file);
    }

    juce::String dateStamp (juce::Time when)
    {
        return juce::String::formatted ("%02d%02d%04d", when.getMonth() + 1, when.getDayOfMonth(), when.getYear());
    }

    juce::XmlElement* findChild (const juce::XmlElement* parent, juce::StringRef tag)
    {
        if (parent == nullptr)
            return nullptr;

        for (auto* child : parent->getChildIterator())
            if (child->getTagName().equalsIgnoreCase (tag))
                return child;

        return nullptr;
    }

    juce::XmlElement* findNamed (const juce::XmlElement* parent, const juce::String& name)
    {
        if (parent != nullptr)
            for (auto* child : parent->getChildIterator())
                if (child->getStringAttribute ("name") == name)
                    return child;

        return nullptr;
    }

    bool isSafeAttributeName (const juce::String& name)
    {
        // JUCE writes any valid XML name but its parser reads back only ASCII
        // letters, digits and "_-.:" reliably; ":" would also imply a namespace.
        return juce::XmlElement::isValidXmlName (name)
            && name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.");
    }

    int leadingNumber (const juce::String& text)
    {
        int value = 0;

        for (auto c : text)
        {
            // Stop before the value could overflow; no number we read is that long.
            if (! juce::CharacterFunctions::isDigit (c) || value > 99999999)
                break;

            value = value * 10 + (int) (c - '0');
        }

        return value;
    }
}
