#include "platform/AtomicFile.h"

#include <atomic>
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

        std::atomic<WriteFunction> writeFunction { nullptr };

        juce::String randomHex()
        {
            // Saves run on more than one thread; one generator, seeded once, under a lock.
            static std::mutex lock;
            static juce::Random random;
            const std::lock_guard<std::mutex> hold (lock);
            return juce::String::toHexString (random.nextInt()).paddedLeft ('0', hexDigits);
        }

        bool namesOpenFile (const char* path, int handle)
        {
            struct stat opened {}, named {};
            return ::fstat (handle, &opened) == 0 && ::lstat (path, &named) == 0
                && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
        }

        /** Creates a temporary of a name nobody has and locks it for the save: a save that
            runs holds the lock, one that was killed has let it go. The name can be matched
            by a removal of leftovers before the lock is had: a temporary that has lost its
            name by then is given up for a new one. -1 when none could be made. */
        int createLockedTemporary (const juce::File& target, juce::File& temporary)
        {
            for (;;)
            {
                temporary = target.getSiblingFile ("." + target.getFileName() + "." + randomHex() + suffix);
                const auto name = temporary.getFullPathName();
                const auto* path = name.toRawUTF8();
                const auto handle = ::open (path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);

                if (handle < 0)
                {
                    if (errno == EEXIST)
                        continue;

                    return -1;
                }

                if (::flock (handle, LOCK_EX) == 0 && namesOpenFile (path, handle))
                    return handle;

                ::close (handle);
            }
        }

        bool writeAll (int handle, const void* data, size_t size)
        {
            const auto write = writeFunction.load();
            const auto* bytes = static_cast<const char*> (data);

            while (size > 0)
            {
                const auto written = write != nullptr ? write (handle, bytes, size) : ::write (handle, bytes, size);

                if (written < 0 && errno == EINTR)
                    continue;

                // A full disk answers the rest of a write short, then with an error.
                if (written <= 0)
                    return false;

                bytes += written;
                size -= (size_t) written;
            }

            return true;
        }

        bool hasSize (int handle, size_t size)
        {
            struct stat info {};
            return ::fstat (handle, &info) == 0 && info.st_size >= 0 && (juce::uint64) info.st_size == (juce::uint64) size;
        }

        /** Deletes the leftover unless a save still holds its lock. */
        void removeUnlessInUse (const juce::File& file)
        {
            const auto& name = file.getFullPathName();
            const auto* path = name.toRawUTF8();
            const auto handle = ::open (path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);

            if (handle < 0)
                return;

            // The same file still under that name: not renamed into place meanwhile.
            if (::flock (handle, LOCK_EX | LOCK_NB) == 0 && namesOpenFile (path, handle))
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

    bool save (const juce::File& target, const void* data, size_t size)
    {
        juce::File temporary;
        const auto handle = createLockedTemporary (target, temporary);

        if (handle < 0)
            return false;

        const auto temporaryPath = temporary.getFullPathName();
        const auto targetPath = target.getFullPathName();

        // The lock is held until the rename is done: until then the name is a leftover's.
        const auto saved = writeAll (handle, data, size)
                        && ::fsync (handle) == 0
                        && hasSize (handle, size)
                        && ::rename (temporaryPath.toRawUTF8(), targetPath.toRawUTF8()) == 0;

        if (! saved)
            ::unlink (temporaryPath.toRawUTF8());

        ::close (handle);
        return saved;
    }

    bool saveXml (const juce::XmlElement& xml, const juce::File& target)
    {
        juce::MemoryOutputStream text;
        xml.writeTo (text, {});
        return save (target, text.getData(), text.getDataSize());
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

    void setWriteFunction (WriteFunction function) noexcept
    {
        writeFunction = function;
    }
}
