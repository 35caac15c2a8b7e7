#include "online/PackInstaller.h"
#include "online/PackFolders.h"
#include "platform/Folders.h"

#include <juce_cryptography/juce_cryptography.h>

namespace PackInstaller
{
    std::function<bool (const juce::File&)> moveFails;
    std::function<bool (const juce::File&)> restoreFails;
    std::function<void (Step, int)> stepObserver;

    namespace
    {
        const juce::String stagingPrefix { ".kelvora-staging-" };
        constexpr const char* unpackedFolder = "unpacked";
        constexpr const char* replacedFolder = "replaced";
        constexpr int chunkBytes = 65536;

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

        bool holdsAnyFile (const juce::File& folder)
        {
            for ([[maybe_unused]] const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                                                     juce::File::FollowSymlinks::no))
                return true;

            return false;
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

            juce::HeapBlock<char> buffer (chunkBytes);
            juce::int64 written = 0;

            for (;;)
            {
                if (stopRequested (stop))
                    return juce::Result::fail ("stopped");

                const auto n = in->read (buffer, chunkBytes);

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

        /** Ends early once a stop is asked for, asking between chunks: lets a reader that
            knows no stop flag (the framework's SHA-256) end within a chunk. */
        class StoppableStream : public juce::InputStream
        {
        public:
            StoppableStream (juce::InputStream& sourceToUse, Step stepToReport, const std::atomic<bool>* stopFlag)
                : source (sourceToUse), step (stepToReport), stop (stopFlag) {}

            juce::int64 getTotalLength() override   { return source.getTotalLength(); }
            bool isExhausted() override              { return stopped || source.isExhausted(); }
            juce::int64 getPosition() override      { return source.getPosition(); }
            bool setPosition (juce::int64 p) override { return source.setPosition (p); }
            bool wasStopped() const noexcept         { return stopped; }

            int read (void* destination, int maxBytes) override
            {
                if (! stopped && sinceAsked >= chunkBytes)
                {
                    stopped = ! carryOn (step, chunks++, stop);
                    sinceAsked = 0;
                }

                if (stopped)
                    return 0;

                const auto n = source.read (destination, maxBytes);
                sinceAsked += juce::jmax (0, n);
                return n;
            }

        private:
            juce::InputStream& source;
            const Step step;
            const std::atomic<bool>* stop;
            int chunks = 0, sinceAsked = chunkBytes;
            bool stopped = false;
        };

        /** What a move-over changed, so that a failure can take it back. */
        class Journal
        {
        public:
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

            /** Puts `staged` at `target`, keeping a file it replaces at `backup`. */
            bool move (const juce::File& staged, const juce::File& target, const juce::File& backup)
            {
                juce::File kept;

                if (target.existsAsFile())
                {
                    if (! backup.getParentDirectory().createDirectory() || ! target.moveFileTo (backup))
                        return false;

                    kept = backup;
                }

                moved.add ({ target, kept });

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

                    if (backup != juce::File()
                        && ((restoreFails != nullptr && restoreFails (target)) || ! backup.moveFileTo (target)))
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
    }

    //==============================================================================
    bool carryOn (Step step, int index, const std::atomic<bool>* stop)
    {
        if (stepObserver != nullptr)
            stepObserver (step, index);

        return ! stopRequested (stop);
    }

    juce::File makeStagingFolder (const juce::File& tokenFolder)
    {
        auto folder = tokenFolder.getChildFile (stagingPrefix + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        folder.createDirectory();
        return folder;
    }

    juce::String endStaging (const juce::File& staging, bool backupsKept)
    {
        if (! backupsKept || ! holdsAnyFile (staging.getChildFile (replacedFolder)))
        {
            // Renamed first: a start after a crash half way through the deletion must not
            // take what is left of them for backups to keep.
            if (const auto replaced = staging.getChildFile (replacedFolder); replaced.isDirectory())
                replaced.moveFileTo (staging.getChildFile ("discarded"));

            staging.deleteRecursively (false);
            return {};
        }

        for (const auto& child : staging.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            if (child.getFileName() != replacedFolder)
                child.deleteRecursively (false);

        return "the files an install replaced could not all be put back; they are kept in "
               + staging.getChildFile (replacedFolder).getFullPathName();
    }

    juce::Array<juce::File> removeLeftoverStaging (const juce::File& folder)
    {
        juce::Array<juce::File> kept;

        for (const auto& staging : folder.findChildFiles (juce::File::findDirectories, false, stagingPrefix + "*"))
        {
            if (staging.isSymbolicLink())
                staging.deleteFile();
            else if (holdsAnyFile (staging.getChildFile (replacedFolder)))
                kept.add (staging);
            else
                staging.deleteRecursively (false);
        }

        return kept;
    }

    void removeLeftoverStaging()
    {
        juce::StringArray done;

        for (const auto* token : { "library", "documents", "globalPresets" })
        {
            const auto path = PackFolders::resolveDirToken (token);

            if (path.isEmpty() || done.contains (path))
                continue;

            done.add (path);

            for (const auto& staging : removeLeftoverStaging (juce::File (path)))
            {
                const auto line = "an install could not put back every file it replaced; they are kept in "
                                  + staging.getChildFile (replacedFolder).getFullPathName();
                const auto log = Folders::userDocuments().getChildFile ("Kelvora").getChildFile ("Log.txt");
                log.getParentDirectory().createDirectory();
                juce::FileLogger (log, "Staging").logMessage (line);
                juce::Logger::writeToLog ("Downloads: " + line);
            }
        }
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

    juce::String sha256Of (const juce::File& file, const std::atomic<bool>* stop)
    {
        juce::FileInputStream in (file);

        if (! in.openedOk())
            return {};

        juce::BufferedInputStream buffered (in, chunkBytes);
        StoppableStream stoppable (buffered, Step::checksum, stop);
        const juce::SHA256 hash (stoppable, -1);
        return stoppable.wasStopped() || in.getStatus().failed() ? juce::String() : hash.toHexString();
    }

    juce::Result unpack (const juce::File& archive, const juce::String& leaf, const juce::File& staging,
                         const std::atomic<bool>* stop, const Limits& limits)
    {
        juce::ZipFile zip (archive);

        if (zip.getNumEntries() == 0)
            return juce::Result::fail ("not a zip archive, or an empty one");

        if (auto checked = checkEntries (zip, archive.getSize(), leaf, limits); checked.failed())
            return checked;

        const auto unpacked = staging.getChildFile (unpackedFolder);
        auto budget = limits.maxUnpackedBytes;

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto& entry = *zip.getEntry (i);

            if (isResourceFork (entryPath (entry)))
                continue;

            if (! carryOn (Step::unpack, i, stop))
                return juce::Result::fail ("stopped");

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

        return juce::Result::ok();
    }

    //==============================================================================
    void MoveOver::add (const juce::File& staging, const juce::File& destination)
    {
        items.add ({ staging, destination });
    }

    Outcome MoveOver::run (const std::atomic<bool>* stop)
    {
        struct Planned
        {
            juce::File staged, target, backup;
        };

        juce::Array<juce::File> foldersToCreate;
        juce::Array<Planned> files;

        for (const auto& item : items)
        {
            const auto unpacked = item.staging.getChildFile (unpackedFolder);
            juce::Array<juce::File> stagedFolders, stagedFiles;

            for (const auto& found : juce::RangedDirectoryIterator (unpacked, true, "*", juce::File::findFilesAndDirectories,
                                                                       juce::File::FollowSymlinks::no))
                (found.isDirectory() ? stagedFolders : stagedFiles).add (found.getFile());

            // Sorted, a folder comes before what it holds.
            stagedFolders.sort();
            stagedFiles.sort();

            if (auto fits = checkFit (stagedFolders, stagedFiles, unpacked, item.destination); fits.failed())
                return { fits, false };

            // Folders the archive names but leaves empty still belong to the install.
            foldersToCreate.add (item.destination);

            for (const auto& folder : stagedFolders)
                foldersToCreate.add (item.destination.getChildFile (folder.getRelativePathFrom (unpacked)));

            // A replaced file waits in its own staging folder, under its path from the
            // folder the staging folder sits in.
            const auto top = item.staging.getParentDirectory();

            for (const auto& file : stagedFiles)
            {
                const auto relative = file.getRelativePathFrom (unpacked);
                const auto target = item.destination.getChildFile (relative);
                const auto backup = item.staging.getChildFile (replacedFolder)
                                        .getChildFile (target.isAChildOf (top) ? target.getRelativePathFrom (top) : relative);
                files.add ({ file, target, backup });
            }
        }

        Journal journal;

        const auto fail = [&journal] (const juce::String& what) -> Outcome
        {
            if (journal.undo())
                return { juce::Result::fail (what + "; nothing was changed"), false };

            return { juce::Result::fail (what + "; not everything could be put back"), true };
        };

        for (const auto& folder : foldersToCreate)
            if (! journal.createFolder (folder))
                return fail ("cannot create " + folder.getFullPathName());

        for (int i = 0; i < files.size(); ++i)
        {
            const auto& file = files.getReference (i);

            if (! carryOn (Step::moveOver, i, stop))
                return fail ("stopped");

            if (! journal.createFolder (file.target.getParentDirectory()) || ! journal.move (file.staged, file.target, file.backup))
                return fail ("cannot move into " + file.target.getFullPathName());
        }

        return {};
    }

    Outcome install (const juce::File& archive, const juce::File& destination, const juce::String& leaf,
                     const juce::File& staging, const std::atomic<bool>* stop, const Limits& limits)
    {
        if (auto unpacked = unpack (archive, leaf, staging, stop, limits); unpacked.failed())
            return { unpacked, false };

        MoveOver move;
        move.add (staging, destination);
        return move.run (stop);
    }
}
