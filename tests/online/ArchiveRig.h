#pragma once

// Archives as a hostile server would send them, and a listing of a folder tree that
// tells files apart by their bytes, for "nothing else changed" checks.

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

#include <cstring>
#include <utility>
#include <vector>

namespace ArchiveRig
{
    /** Entries dated after 1980: the ZIP date field cannot hold earlier years. */
    inline juce::Time entryTime() { return juce::Time (2024, 0, 1, 12, 0); }

    inline juce::MemoryBlock bytes (const juce::String& text)
    {
        return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
    }

    inline juce::MemoryBlock zipOf (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries)
    {
        juce::ZipFile::Builder builder;

        for (const auto& [name, data] : entries)
            builder.addEntry (new juce::MemoryInputStream (data, true), 9, name, entryTime());

        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }

    /** Marks the first central-directory entry as a symbolic link. */
    inline juce::MemoryBlock withSymlinkEntry (juce::MemoryBlock zip)
    {
        auto* data = static_cast<juce::uint8*> (zip.getData());

        for (size_t i = 0; i + 46 < zip.getSize(); ++i)
            if (data[i] == 0x50 && data[i + 1] == 0x4b && data[i + 2] == 0x01 && data[i + 3] == 0x02)
            {
                const juce::uint32 link = 0xA1FF0000u;
                std::memcpy (data + i + 38, &link, 4);
                break;
            }

        return zip;
    }

    /** Bytes that do not compress. */
    inline juce::MemoryBlock noise (size_t size)
    {
        juce::MemoryBlock block (size);
        juce::Random random (size);
        random.fillBitsRandomly (block.getData(), block.getSize());
        return block;
    }

    /** Ten megabytes of zeros in one entry: a tiny archive that unpacks a thousand times larger. */
    inline juce::MemoryBlock bombOf (const juce::String& name)
    {
        juce::MemoryBlock zeros;
        zeros.setSize (10 * 1024 * 1024, true);
        return zipOf ({ { name, zeros } });
    }

    /** More entries than any pack item holds. */
    inline juce::MemoryBlock manyEntriesBelow (const juce::String& folder, int count = 20000)
    {
        juce::ZipFile::Builder builder;

        for (int i = 0; i < count; ++i)
            builder.addEntry (new juce::MemoryInputStream (bytes ("x"), true), 0, folder + "/" + juce::String (i), entryTime());

        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }

    /** Every file and folder below `root`, relative, each file with the MD5 of its bytes;
        sorted, without symbolic links followed. */
    inline juce::StringArray contentListing (const juce::File& root)
    {
        juce::StringArray lines;

        for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories,
                                                                 juce::File::FollowSymlinks::no))
        {
            const auto relative = entry.getFile().getRelativePathFrom (root);
            lines.add (entry.isDirectory() ? relative + "/" : relative + " " + juce::MD5 (entry.getFile()).toHexString());
        }

        lines.sort (false);
        return lines;
    }

    /** The lines of `after` not in `before` and of `before` not in `after`, each marked. */
    inline juce::StringArray changes (const juce::StringArray& before, const juce::StringArray& after)
    {
        juce::StringArray changed;

        for (const auto& line : after)
            if (! before.contains (line))
                changed.add ("+ " + line);

        for (const auto& line : before)
            if (! after.contains (line))
                changed.add ("- " + line);

        return changed;
    }
}
