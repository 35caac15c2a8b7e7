#include "online/PackInstaller.h"
#include "online/PackFolders.h"

namespace PackInstaller
{
    std::function<bool (const juce::File&)> moveFails;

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

        /** Archives made on some desktops carry their resource forks beside the content. */
        bool isResourceFork (const juce::String& path)
        {
            return path == "__MACOSX" || path.startsWith ("__MACOSX/");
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

        /** What a move-over changed, so that a failure can take it back. */
        class Journal
        {
        public:
            explicit Journal (const juce::File& backupFolder) : backups (backupFolder) {}

            /** Creates `folder` and the folders above it that are missing. */
            bool createFolder (const juce::File& folder)
            {
                juce::Array<juce::File> missing;

                for (auto f = folder; ! f.exists() && f != f.getParentDirectory(); f = f.getParentDirectory())
                    missing.insert (0, f);

                if (! folder.createDirectory())
                    return false;

                createdFolders.addArray (missing);
                return true;
            }

            /** Puts `staged` at `target`, keeping a file it replaces aside. */
            bool move (const juce::File& staged, const juce::File& target, const juce::String& relative)
            {
                juce::File backup;

                if (target.existsAsFile())
                {
                    backup = backups.getChildFile (relative);

                    if (! backup.getParentDirectory().createDirectory() || ! target.moveFileTo (backup))
                        return false;
                }

                moved.add ({ target, backup });

                return ! (moveFails != nullptr && moveFails (target)) && staged.moveFileTo (target);
            }

            /** Takes every change back, the last first; false when one could not be. */
            bool undo()
            {
                bool complete = true;

                for (int i = moved.size(); --i >= 0;)
                {
                    const auto& [target, backup] = moved.getReference (i);

                    if (target.existsAsFile() && ! target.deleteFile())
                        complete = false;

                    if (backup != juce::File() && ! backup.moveFileTo (target))
                        complete = false;
                }

                for (int i = createdFolders.size(); --i >= 0;)
                    if (! createdFolders.getReference (i).deleteFile())
                        complete = false;

                moved.clear();
                createdFolders.clear();
                return complete;
            }

        private:
            struct Move
            {
                juce::File target, backup;
            };

            juce::File backups;
            juce::Array<Move> moved;
            juce::Array<juce::File> createdFolders;
        };

        /** The staged tree must fit over what is there before anything moves. */
        juce::Result checkFit (const juce::Array<juce::File>& stagedFolders, const juce::Array<juce::File>& stagedFiles,
                               const juce::File& unpacked, const juce::File& destination)
        {
            if (destination.existsAsFile())
                return juce::Result::fail ("a file stands where the folder " + destination.getFullPathName() + " belongs");

            const auto check = [&] (const juce::File& staged, bool isFolder)
            {
                const auto target = destination.getChildFile (staged.getRelativePathFrom (unpacked));

                if (! target.isAChildOf (destination) || PackFolders::passesThroughLink (target, destination))
                    return juce::Result::fail ("cannot replace " + target.getFullPathName());

                if (isFolder && target.existsAsFile())
                    return juce::Result::fail ("a file stands where the folder " + target.getFullPathName() + " belongs");

                if (! isFolder && target.isDirectory())
                    return juce::Result::fail ("a folder stands where the file " + target.getFullPathName() + " belongs");

                return juce::Result::ok();
            };

            for (const auto& folder : stagedFolders)
                if (auto fits = check (folder, true); fits.failed())
                    return fits;

            for (const auto& file : stagedFiles)
                if (auto fits = check (file, false); fits.failed())
                    return fits;

            return juce::Result::ok();
        }

        juce::Result moveOver (const juce::File& unpacked, const juce::File& destination, const juce::File& backups)
        {
            juce::Array<juce::File> folders, files;

            for (const auto& found : juce::RangedDirectoryIterator (unpacked, true, "*", juce::File::findFilesAndDirectories,
                                                                       juce::File::FollowSymlinks::no))
                (found.isDirectory() ? folders : files).add (found.getFile());

            // Sorted, a folder comes before what it holds.
            folders.sort();
            files.sort();

            if (auto fits = checkFit (folders, files, unpacked, destination); fits.failed())
                return fits;

            Journal journal (backups);

            const auto fail = [&journal] (const juce::String& what)
            {
                return juce::Result::fail (what + (journal.undo() ? "; nothing was changed"
                                                                  : "; not everything could be put back"));
            };

            if (! journal.createFolder (destination))
                return fail ("cannot create " + destination.getFullPathName());

            // Folders the archive names but leaves empty still belong to the install.
            for (const auto& folder : folders)
                if (const auto target = destination.getChildFile (folder.getRelativePathFrom (unpacked));
                    ! journal.createFolder (target))
                    return fail ("cannot create " + target.getFullPathName());

            for (const auto& file : files)
            {
                const auto relative = file.getRelativePathFrom (unpacked);
                const auto target = destination.getChildFile (relative);

                if (! journal.createFolder (target.getParentDirectory()) || ! journal.move (file, target, relative))
                    return fail ("cannot move into " + target.getFullPathName());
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

    juce::Result checkEntries (juce::ZipFile& zip, juce::int64 archiveBytes, const juce::String& leaf, const Limits& limits)
    {
        const auto count = zip.getNumEntries();

        if (count > limits.maxEntries)
            return juce::Result::fail ("the archive holds " + juce::String (count) + " entries");

        if (leaf.isEmpty() || ! PackFolders::isSafeRelativePath (leaf))
            return juce::Result::fail ("the install names no file or folder");

        juce::int64 total = 0;

        for (int i = 0; i < count; ++i)
        {
            const auto& entry = *zip.getEntry (i);
            const auto path = entryPath (entry);

            if (path.isEmpty() || ! PackFolders::isSafeRelativePath (path))
                return juce::Result::fail ("unsafe entry name \"" + entry.filename + "\"");

            if (isResourceFork (path))
                continue;

            if (path != leaf && ! path.startsWith (leaf + "/"))
                return juce::Result::fail ("the entry \"" + entry.filename + "\" lies outside \"" + leaf + "\"");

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

    juce::Result install (const juce::File& archive, const juce::File& destination, const juce::String& leaf,
                          const juce::File& staging, const std::atomic<bool>* stop, const Limits& limits)
    {
        juce::ZipFile zip (archive);

        if (zip.getNumEntries() == 0)
            return juce::Result::fail ("not a zip archive, or an empty one");

        if (auto checked = checkEntries (zip, archive.getSize(), leaf, limits); checked.failed())
            return checked;

        const auto unpacked = staging.getChildFile ("unpacked");
        auto budget = limits.maxUnpackedBytes;

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto& entry = *zip.getEntry (i);

            if (isResourceFork (entryPath (entry)))
                continue;

            const auto target = unpacked.getChildFile (entryPath (entry));

            if (! target.isAChildOf (unpacked))
                return juce::Result::fail ("unsafe entry name \"" + entry.filename + "\"");

            if (isFolderEntry (entry))
            {
                if (! target.createDirectory())
                    return juce::Result::fail ("cannot create " + target.getFullPathName());

                continue;
            }

            if (target.isDirectory())
                return juce::Result::fail ("the archive holds \"" + entry.filename + "\" as a file and as a folder");

            if (auto written = writeEntry (zip, i, target, entry.uncompressedSize, budget, stop); written.failed())
                return written;
        }

        if (! unpacked.getChildFile (leaf).exists())
            return juce::Result::fail ("the archive does not hold \"" + leaf + "\"");

        return moveOver (unpacked, destination, staging.getChildFile ("replaced"));
    }
}
