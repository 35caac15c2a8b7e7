#include "app/DemoContent.h"
#include "platform/XmlFiles.h"
#include "users/StoreFiles.h"

namespace DemoContent
{
    juce::File bundledFolder()
    {
        auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("KELVORA_CONTENT_DIR", {});

        if (fromEnvironment.isNotEmpty() && juce::File::isAbsolutePath (fromEnvironment))
            return juce::File (fromEnvironment);

        auto besideExecutable = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                    .getParentDirectory().getChildFile ("content");

        if (besideExecutable.isDirectory())
            return besideExecutable;

        return juce::File (KELVORA_SOURCE_CONTENT_DIR);
    }

    namespace
    {
        /** Whether a file's text opens like XML; binary files (sounds, videos) are not judged. */
        bool looksLikeXml (const juce::File& file)
        {
            juce::FileInputStream in (file);
            char head[64] {};
            const auto count = in.openedOk() ? in.read (head, (int) sizeof (head)) : 0;

            for (int i = 0; i < count; ++i)
            {
                const auto c = (unsigned char) head[i];

                if (c == '<')
                    return true;

                // A UTF-8 byte order mark and leading whitespace may come first.
                if (! (c == 0xef || c == 0xbb || c == 0xbf || juce::CharacterFunctions::isWhitespace ((char) c)))
                    return false;
            }

            return false;
        }

        /** A present copy of a bundled XML file that has been damaged since it was installed. */
        bool isDamagedCopy (const juce::File& bundled, const juce::File& present)
        {
            // An untouched copy, the usual case at every start, needs no parsing.
            if (present.hasIdenticalContentTo (bundled) || ! looksLikeXml (bundled))
                return false;

            auto original = XmlFiles::read (bundled);

            if (! original.ok())
                return false;

            auto copy = XmlFiles::read (present);
            return ! copy.ok() || copy.xml->getTagName() != original.xml->getTagName();
        }

        bool replaceDamaged (const juce::File& source, const juce::File& target, juce::Array<juce::File>* setAside)
        {
            auto aside = target.getSiblingFile (target.getFileNameWithoutExtension() + "_" + StoreFiles::dateStamp() + ".bad")
                             .getNonexistentSibling();

            // Nothing is lost: the damaged copy is only replaced once it is safely aside.
            if (! target.moveFileTo (aside))
                return false;

            if (setAside != nullptr)
                setAside->add (aside);

            return source.copyFileTo (target);
        }
    }

    bool installMissing (const juce::File& from, const juce::File& to, juce::Array<juce::File>* setAside)
    {
        if (! from.isDirectory())
            return false;

        bool allCopied = true;

        for (const auto& entry : juce::RangedDirectoryIterator (from, true, "*", juce::File::findFiles))
        {
            auto source = entry.getFile();
            auto target = to.getChildFile (source.getRelativePathFrom (from));

            if (target.exists())
            {
                if (target.existsAsFile() && isDamagedCopy (source, target))
                    allCopied = replaceDamaged (source, target, setAside) && allCopied;

                continue;
            }

            allCopied = target.getParentDirectory().createDirectory().wasOk()
                        && source.copyFileTo (target)
                        && allCopied;
        }

        return allCopied;
    }
}
