#include "platform/AtomicFile.h"

#include <mutex>

namespace AtomicFile
{
    namespace
    {
        const juce::String suffix (".saving");
        constexpr int hexDigits = 8;

        juce::String randomHex()
        {
            // Saves run on more than one thread; one generator, seeded once, under a lock.
            static std::mutex lock;
            static juce::Random random;
            const std::lock_guard<std::mutex> hold (lock);
            return juce::String::toHexString (random.nextInt()).paddedLeft ('0', hexDigits);
        }

        juce::File temporaryFor (const juce::File& target)
        {
            for (;;)
            {
                auto file = target.getSiblingFile ("." + target.getFileName() + "." + randomHex() + suffix);

                if (! file.exists())
                    return file;
            }
        }

        /** Those of one target when it is named, else every one in the folder. */
        void removeLeftovers (const juce::File& folder, const juce::String& targetName)
        {
            const auto prefix = "." + targetName + ".";

            for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*" + suffix, juce::File::findFiles))
            {
                const auto file = entry.getFile();
                const auto name = file.getFileName();
                const auto ofTarget = name.startsWith (prefix) && name.length() == prefix.length() + hexDigits + suffix.length();

                if (isLeftover (file) && (targetName.isEmpty() || ofTarget))
                    file.deleteFile();
            }
        }
    }

    bool save (const juce::File& target, const std::function<bool (const juce::File& temporary)>& write)
    {
        // Its destructor deletes the temporary, whatever happened to it.
        const juce::TemporaryFile temporary (target, temporaryFor (target));
        return write (temporary.getFile()) && temporary.getFile().existsAsFile() && temporary.overwriteTargetFileWithTemporary();
    }

    bool saveXml (const juce::XmlElement& xml, const juce::File& target)
    {
        return save (target, [&xml] (const juce::File& temporary)
        {
            juce::FileOutputStream out (temporary);

            if (! out.openedOk())
                return false;

            xml.writeTo (out, {});
            out.flush();   // fsync on POSIX: the content is on the disk before the rename
            return ! out.getStatus().failed();
        });
    }

    bool isLeftover (const juce::File& file)
    {
        const auto name = file.getFileName();

        if (! name.startsWithChar ('.') || ! name.endsWith (suffix))
            return false;

        // "." + a name of at least one character + "." + the digits, then the suffix.
        const auto stem = name.dropLastCharacters (suffix.length());
        const auto digits = stem.getLastCharacters (hexDigits);

        return stem.length() >= 3 + hexDigits
            && stem[stem.length() - hexDigits - 1] == '.'
            && digits.containsOnly ("0123456789abcdef");
    }

    void removeLeftoversOf (const juce::File& target)
    {
        if (target != juce::File())
            removeLeftovers (target.getParentDirectory(), target.getFileName());
    }

    void removeLeftoversIn (const juce::File& folder)
    {
        removeLeftovers (folder, {});
    }
}
