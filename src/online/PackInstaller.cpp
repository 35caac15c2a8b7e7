#include "online/PackInstaller.h"
#include "online/PackFolders.h"

namespace PackInstaller
{
    namespace
    {
        juce::String entryPath (const juce::ZipFile::ZipEntry& entry)
        {
            auto name = entry.filename;
            return name.endsWithChar ('/') ? name.dropLastCharacters (1) : name;
        }

        bool isFolderEntry (const juce::ZipFile::ZipEntry& entry)
        {
            return entry.filename.endsWithChar ('/');
        }

        bool stopRequested (const std::atomic<bool>* stop)
        {
            return stop != nullptr && stop->load();
        }

        juce::Result writeEntry (juce::ZipFile& zip, int index, const juce::File& target, juce::int64 cap,
                                 juce::int64& budget, const std::atomic<bool>* stop)
        {
            std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));

            if (in == nullptr)
                return juce::Result::fail ("cannot read " + zip.getEntry (index)->filename);

            if (! target.getParentDirectory().createDirectory())
                return juce::Result::fail ("cannot create " + target.getParentDirectory().getFullPathName());

            juce::FileOutputStream out (target);

            if (! out.openedOk() || ! out.truncate())
                return juce::Result::fail ("cannot write " + target.getFullPathName());

            juce::HeapBlock<char> buffer (65536);
            juce::int64 written = 0;

            for (;;)
            {
                if (stopRequested (stop))
                    return juce::Result::fail ("stopped");

                const auto n = in->read (buffer, 65536);

                if (n <= 0)
                    break;

                written += n;

                if (written > cap || written > budget)
                    return juce::Result::fail (zip.getEntry (index)->filename + " unpacks to more than it declares");

                if (! out.write (buffer, (size_t) n))
                    return juce::Result::fail ("cannot write " + target.getFullPathName());
            }

            budget -= written;
            out.flush();
            return out.getStatus();
        }

        juce::Result moveOver (const juce::File& staged, const juce::File& destination)
        {
            for (const auto& found : juce::RangedDirectoryIterator (staged, true, "*", juce::File::findFiles,
                                                                       juce::File::FollowSymlinks::no))
            {
                const auto relative = found.getFile().getRelativePathFrom (staged);
                const auto target = destination.getChildFile (relative);

                if (! target.isAChildOf (destination) || target.isDirectory())
                    return juce::Result::fail ("cannot replace " + target.getFullPathName());

                if (! target.getParentDirectory().createDirectory() || ! found.getFile().moveFileTo (target))
                    return juce::Result::fail ("cannot move into " + target.getFullPathName());
            }

            return juce::Result::ok();
        }
    }

    juce::File makeStagingFolder (const juce::File& tokenFolder)
    {
        auto folder = tokenFolder.getChildFile (".kelvora-staging-"
                                                + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        folder.createDirectory();
        return folder;
    }

    juce::Result checkEntries (juce::ZipFile& zip, juce::int64 archiveBytes, const Limits& limits)
    {
        const auto count = zip.getNumEntries();

        if (count > limits.maxEntries)
            return juce::Result::fail ("the archive holds " + juce::String (count) + " entries");

        juce::int64 total = 0;

        for (int i = 0; i < count; ++i)
        {
            const auto& entry = *zip.getEntry (i);
            const auto path = entryPath (entry);

            if (path.isEmpty() || ! PackFolders::isSafeRelativePath (path))
                return juce::Result::fail ("unsafe entry name \"" + entry.filename + "\"");

            if (entry.isSymbolicLink)
                return juce::Result::fail ("symbolic link entry \"" + entry.filename + "\"");

            if (entry.uncompressedSize < 0)
                return juce::Result::fail ("bad size for \"" + entry.filename + "\"");

            total += entry.uncompressedSize;

            if (total > limits.maxUnpackedBytes || total > juce::jmax<juce::int64> (1, archiveBytes) * limits.maxRatio)
                return juce::Result::fail ("the archive unpacks to more than allowed");
        }

        return juce::Result::ok();
    }

    juce::Result install (const juce::File& archive, const juce::File& destination, const juce::File& staging,
                          const std::atomic<bool>* stop, const Limits& limits)
    {
        juce::ZipFile zip (archive);

        if (zip.getNumEntries() == 0)
            return juce::Result::fail ("not a zip archive, or an empty one");

        if (auto checked = checkEntries (zip, archive.getSize(), limits); checked.failed())
            return checked;

        const auto unpacked = staging.getChildFile ("unpacked");
        auto budget = limits.maxUnpackedBytes;

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto& entry = *zip.getEntry (i);
            const auto target = unpacked.getChildFile (entryPath (entry));

            if (! target.isAChildOf (unpacked))
                return juce::Result::fail ("unsafe entry name \"" + entry.filename + "\"");

            if (isFolderEntry (entry))
            {
                if (! target.createDirectory())
                    return juce::Result::fail ("cannot create " + target.getFullPathName());

                continue;
            }

            if (auto written = writeEntry (zip, i, target, entry.uncompressedSize, budget, stop); written.failed())
                return written;
        }

        if (! destination.createDirectory())
            return juce::Result::fail ("cannot create " + destination.getFullPathName());

        // Folders the archive names but leaves empty still belong to the install.
        for (const auto& found : juce::RangedDirectoryIterator (unpacked, true, "*", juce::File::findDirectories,
                                                                       juce::File::FollowSymlinks::no))
            destination.getChildFile (found.getFile().getRelativePathFrom (unpacked)).createDirectory();

        return moveOver (unpacked, destination);
    }
}
