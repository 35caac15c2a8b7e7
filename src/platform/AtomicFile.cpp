#include "platform/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

        /** Creates a temporary of a name nobody has and locks it for the save: a save that
            runs holds the lock, one that was killed has let it go. -1 when none could be made. */
        int createLockedTemporary (const juce::File& target, juce::File& temporary)
        {
            for (;;)
            {
                temporary = target.getSiblingFile ("." + target.getFileName() + "." + randomHex() + suffix);
                const auto handle = ::open (temporary.getFullPathName().toRawUTF8(),
                                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);

                if (handle >= 0)
                {
                    ::flock (handle, LOCK_EX);
                    return handle;
                }

                if (errno != EEXIST)
                    return -1;
            }
        }

        /** Deletes the leftover unless a save still holds its lock. */
        void removeUnlessInUse (const juce::File& file)
        {
            const auto& name = file.getFullPathName();
            const auto* path = name.toRawUTF8();
            const auto handle = ::open (path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);

            if (handle < 0)
                return;

            struct stat opened {}, named {};

            // The same file still under that name: not renamed into place meanwhile.
            if (::flock (handle, LOCK_EX | LOCK_NB) == 0 && ::fstat (handle, &opened) == 0 && ::lstat (path, &named) == 0
                && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
                ::unlink (path);

            ::close (handle);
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
                    removeUnlessInUse (file);
            }
        }
    }

    bool save (const juce::File& target, const std::function<bool (const juce::File& temporary)>& write)
    {
        juce::File file;
        const auto lock = createLockedTemporary (target, file);

        if (lock < 0)
            return false;

        bool saved = false;

        {
            // Its destructor deletes the temporary, whatever happened to it.
            const juce::TemporaryFile temporary (target, file);
            saved = write (file) && file.existsAsFile() && temporary.overwriteTargetFileWithTemporary();
        }

        ::close (lock);
        return saved;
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
