#include "online/PackInstaller.h"
#include "online/PackFolders.h"
#include "platform/FileLock.h"
#include "users/StoreFiles.h"

#include <juce_cryptography/juce_cryptography.h>

#include <map>
#include <sys/stat.h>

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
        constexpr const char* journalName = "journal.xml";
        constexpr const char* journalCopyName = "journal-copy.xml";
        constexpr const char* setAsideFolder = "set-aside";
        constexpr const char* movedMarkName = "moved";
        constexpr const char* lockName = ".lock";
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

        juce::String megabytes (juce::int64 bytes)
        {
            return juce::String ((double) bytes / 1.0e6, 1) + " MB";
        }

        juce::int64 freeBytesOn (const juce::File& folder, const Limits& limits)
        {
            return limits.freeBytesOn != nullptr ? limits.freeBytesOn (folder) : folder.getBytesFreeOnVolume();
        }

        juce::Result outOfSpace()
        {
            return juce::Result::fail ("less than " + megabytes (freeSpaceFloorBytes) + " would be left free on the disk");
        }

        juce::Result writeEntry (juce::ZipFile& zip, int index, const juce::File& target, juce::int64 cap,
                                 juce::int64& budget, const std::atomic<bool>* stop,
                                 const std::function<bool (juce::int64)>& roomFor)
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

                // The disk may fill from elsewhere while we write.
                if (! roomFor (n))
                    return outOfSpace();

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

        //==============================================================================
        /** Which file this is, as a rename keeps it: its device and inode. Empty for
            anything but a plain file (a link is not followed). */
        juce::String identityOf (const juce::File& file)
        {
            struct stat info {};

            if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
                return {};

            return juce::String ((juce::uint64) info.st_dev) + ":" + juce::String ((juce::uint64) info.st_ino);
        }

        /** Whether anything, a dangling link too, stands at that path. */
        bool standsThere (const juce::File& file)
        {
            struct stat info {};
            return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
        }

        /** One staged item of a move-over, as its journal names it: paths inside the
            staging folder's "unpacked" folder, each below `leaf`, the files with their
            identity. */
        struct Part
        {
            juce::File staging, destination;
            juce::String leaf;
            int recordItem = -1;
            juce::StringArray files, folders, identities;
        };

        /** One file of a move-over: where it waits, where it goes, where the file it
            replaces waits meanwhile, which file it is, and whether its place was taken
            when the move-over was planned. */
        struct PlannedFile
        {
            juce::File staging, staged, target, backup;
            juce::String identity;
            bool placeTaken = false;

            /** Why a step of one of its ways is a symbolic link: to its place from the
                folder its staging folder is in, and within its staging folder. */
            juce::String linkOnTheWay() const
            {
                const auto top = staging.getParentDirectory();

                for (const auto& [path, from] : { std::pair { target, top }, { staged, staging }, { backup, staging } })
                    if (PackFolders::passesThroughLink (path, from))
                        return "a step of the way to " + path.getFullPathName() + " is a symbolic link";

                return {};
            }
        };

        struct Plan
        {
            juce::Array<PlannedFile> files;
            juce::Array<juce::File> folders;      ///< the destinations and the folders the archives name
            juce::Array<juce::File> newFolders;   ///< missing before the move-over, parents first
        };

        Plan planOf (const juce::Array<Part>& parts)
        {
            Plan plan;

            for (const auto& part : parts)
            {
                const auto unpacked = part.staging.getChildFile (unpackedFolder);
                const auto top = part.staging.getParentDirectory();
                plan.folders.add (part.destination);

                for (const auto& folder : part.folders)
                    plan.folders.add (part.destination.getChildFile (folder));

                // A replaced file waits in its own staging folder, under its path from the
                // folder the staging folder sits in.
                for (int i = 0; i < part.files.size(); ++i)
                {
                    const auto target = part.destination.getChildFile (part.files[i]);
                    plan.files.add ({ part.staging, unpacked.getChildFile (part.files[i]), target,
                                      part.staging.getChildFile (replacedFolder).getChildFile (target.getRelativePathFrom (top)),
                                      part.identities[i], false });
                }
            }

            return plan;
        }

        /** The folders that the plan's files and folders need and that are missing now. */
        juce::Array<juce::File> missingFolders (const Plan& plan)
        {
            juce::Array<juce::File> missing;

            const auto addMissing = [&missing] (const juce::File& folder)
            {
                for (auto f = folder; ! f.exists() && f != f.getParentDirectory(); f = f.getParentDirectory())
                    missing.addIfNotAlreadyThere (f);
            };

            for (const auto& file : plan.files)
                addMissing (file.target.getParentDirectory());

            for (const auto& folder : plan.folders)
                addMissing (folder);

            missing.sort();   // a folder before what it holds
            return missing;
        }

        /** The staging folders of this process's installs, each locked from its making to
            its end: another instance's start (another account sharing the data folder)
            must not take back or remove an install that is still running. */
        struct StagingLocks
        {
            juce::CriticalSection lock;
            std::map<juce::String, std::unique_ptr<FileLock>> held;
        };

        StagingLocks& stagingLocks()
        {
            static StagingLocks locks;
            return locks;
        }

        juce::File journalOf (const juce::File& staging)     { return staging.getChildFile (journalName); }
        juce::File journalCopyOf (const juce::File& staging) { return staging.getChildFile (journalCopyName); }
        juce::File movedMarkOf (const juce::File& staging)   { return staging.getChildFile (movedMarkName); }
        juce::File setAsideOf (const juce::File& staging)    { return staging.getChildFile (setAsideFolder); }

        bool hasJournal (const juce::File& staging)
        {
            return journalOf (staging).existsAsFile() || journalCopyOf (staging).existsAsFile();
        }

        void deleteJournal (const juce::File& staging)
        {
            journalOf (staging).deleteFile();
            journalCopyOf (staging).deleteFile();
        }

        //==============================================================================
        int entriesBelow (const juce::XmlElement& element)
        {
            int count = 0;

            for (auto* child : element.getChildIterator())
                count += 1 + entriesBelow (*child);

            return count;
        }

        juce::String checksumOf (const juce::XmlElement& journal)
        {
            juce::String text;

            for (auto* child : journal.getChildIterator())
                text << child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) << "\n";

            return juce::SHA256 (text.toUTF8()).toHexString();
        }

        bool isWhole (const juce::XmlElement* journal)
        {
            return journal != nullptr && journal->hasTagName ("moveOver")
                   && journal->getIntAttribute ("count", -1) == entriesBelow (*journal)
                   && journal->getStringAttribute ("sha256") == checksumOf (*journal);
        }

        /** The first whole one of the journal and its copy, or null. */
        std::unique_ptr<juce::XmlElement> readWholeJournal (const juce::File& staging)
        {
            for (const auto& file : { journalOf (staging), journalCopyOf (staging) })
                if (auto xml = StoreFiles::parseOwnXml (file); isWhole (xml.get()))
                    return xml;

            return nullptr;
        }

        juce::XmlElement journalXml (const juce::Array<Part>& parts, const Plan& plan, const juce::XmlElement* recordChange)
        {
            juce::XmlElement journal ("moveOver");

            for (const auto& part : parts)
            {
                auto* element = journal.createNewChildElement ("part");
                element->setAttribute ("staging", part.staging.getFullPathName());
                element->setAttribute ("destination", part.destination.getFullPathName());
                element->setAttribute ("leaf", part.leaf);
                element->setAttribute ("recordItem", part.recordItem);

                for (int i = 0; i < part.files.size(); ++i)
                {
                    auto* file = element->createNewChildElement ("file");
                    file->setAttribute ("path", part.files[i]);
                    file->setAttribute ("id", part.identities[i]);
                }

                for (const auto& folder : part.folders)
                    element->createNewChildElement ("folder")->setAttribute ("path", folder);
            }

            for (const auto& folder : plan.newFolders)
                journal.createNewChildElement ("newFolder")->setAttribute ("path", folder.getFullPathName());

            if (recordChange != nullptr)
                journal.createNewChildElement ("record")->addChildElement (new juce::XmlElement (*recordChange));

            return journal;
        }

        /** Lists what each part moves in the record change's item it belongs to, in place
            of whatever the change listed before. */
        void listInRecordChange (juce::XmlElement& change, const juce::Array<Part>& parts)
        {
            for (const auto& part : parts)
            {
                auto* item = change.getChildElement (part.recordItem);

                if (part.recordItem < 0 || item == nullptr || ! item->hasTagName ("installItem"))
                    continue;

                item->deleteAllChildElements();

                for (const auto& file : part.files)
                    item->createNewChildElement ("file")->setAttribute ("path", file);

                for (const auto& folder : part.folders)
                    item->createNewChildElement ("folder")->setAttribute ("path", folder);
            }
        }

        /** A path of a part: plain, relative, and the part's leaf or below it. */
        bool isBelowLeaf (const juce::String& path, const juce::String& leaf)
        {
            return path.isNotEmpty() && PackFolders::isSafeRelativePath (path) && (path == leaf || path.startsWith (leaf + "/"));
        }

        /** A journal read back at a start: staging folders among `tops`, destinations
            beside them, plain paths below each part's leaf, an identity for each file,
            and new folders on the way to a part's leaf or inside it. Why it is not, or empty. */
        juce::String readJournal (const juce::XmlElement& journal, const juce::Array<juce::File>& tops, juce::Array<Part>& parts,
                                  Plan& plan)
        {
            for (auto* element : journal.getChildWithTagNameIterator ("part"))
            {
                Part part { juce::File (element->getStringAttribute ("staging")), juce::File (element->getStringAttribute ("destination")),
                            element->getStringAttribute ("leaf"), element->getIntAttribute ("recordItem", -1), {}, {}, {} };
                const auto top = part.staging.getParentDirectory();

                if (! part.staging.getFileName().startsWith (stagingPrefix) || ! tops.contains (top)
                    || ! (part.destination == top || part.destination.isAChildOf (top)))
                    return "a staging folder or destination lies elsewhere";

                if (part.leaf.isEmpty() || part.leaf.containsChar ('/') || ! PackFolders::isSafeRelativePath (part.leaf))
                    return "a part names no item";

                for (auto* child : element->getChildIterator())
                {
                    const auto path = child->getStringAttribute ("path");

                    if (! isBelowLeaf (path, part.leaf))
                        return "\"" + path + "\" lies outside " + part.destination.getChildFile (part.leaf).getFullPathName();

                    if (child->hasTagName ("file"))
                    {
                        if (child->getStringAttribute ("id").isEmpty())
                            return "\"" + path + "\" is not told which file it is";

                        part.files.add (path);
                        part.identities.add (child->getStringAttribute ("id"));
                    }
                    else
                    {
                        part.folders.add (path);
                    }
                }

                parts.add (part);
            }

            plan = planOf (parts);

            for (auto* element : journal.getChildWithTagNameIterator ("newFolder"))
            {
                const juce::File folder (element->getStringAttribute ("path"));
                const auto onTheWay = std::any_of (parts.begin(), parts.end(), [&folder] (const Part& p)
                {
                    const auto leaf = p.destination.getChildFile (p.leaf);
                    return folder.isAChildOf (p.staging.getParentDirectory())
                           && (leaf == folder || leaf.isAChildOf (folder) || folder.isAChildOf (leaf));
                });

                if (! onTheWay)
                    return "the new folder " + folder.getFullPathName() + " is on no part's way";

                plan.newFolders.add (folder);
            }

            return parts.isEmpty() ? juce::String ("it names nothing") : juce::String();
        }

        /** Why a step of the way to `folder`, from the folder of the staging folder it
            lies beside, is a symbolic link, or empty. */
        juce::String linkOnTheWayTo (const juce::File& folder, const juce::Array<Part>& parts)
        {
            for (const auto& part : parts)
                if (const auto top = part.staging.getParentDirectory();
                    folder.isAChildOf (top) && PackFolders::passesThroughLink (folder, top))
                    return "a step of the way to " + folder.getFullPathName() + " is a symbolic link";

            return {};
        }

        /** Why a step of a path the plan touches is a symbolic link, or empty. */
        juce::String linkOnTheWay (const juce::Array<Part>& parts, const Plan& plan)
        {
            for (const auto& part : parts)
                if (part.staging.isSymbolicLink())
                    return "the staging folder " + part.staging.getFullPathName() + " is a symbolic link";

            for (const auto& file : plan.files)
                if (const auto why = file.linkOnTheWay(); why.isNotEmpty())
                    return why;

            for (const auto* folders : { &plan.folders, &plan.newFolders })
                for (const auto& folder : *folders)
                    if (const auto why = linkOnTheWayTo (folder, parts); why.isNotEmpty())
                        return why;

            return {};
        }

        /** A file that has left its staging folder must be the one the journal names
            wherever it stands: anything else at its place is not the install's. */
        juce::String notTheInstallsFile (const Plan& plan)
        {
            for (const auto& file : plan.files)
                if (! standsThere (file.staged) && standsThere (file.target) && identityOf (file.target) != file.identity)
                    return file.target.getFullPathName() + " is not the file the install moved there";

            return {};
        }

        /** Moves one planned file, keeping the file it replaces as its backup. */
        bool moveInto (const PlannedFile& file)
        {
            if (file.target.existsAsFile()
                && (! file.backup.getParentDirectory().createDirectory() || ! file.target.moveFileTo (file.backup)))
                return false;

            return ! (moveFails != nullptr && moveFails (file.target)) && file.staged.moveFileTo (file.target);
        }

        /** Takes back whatever part of the plan has moved, the last file first: a file no
            longer waiting in its staging folder has moved and goes back there, when what
            stands at its place is still that file; a file's backup goes back where it
            stood. Folders the move-over made go when empty. False when something could not
            be put back. Safe to repeat, also after a crash half way through. */
        bool takeBack (const Plan& plan)
        {
            bool complete = true;

            for (int i = plan.files.size(); --i >= 0;)
            {
                const auto& file = plan.files.getReference (i);

                if (! standsThere (file.staged) && file.identity.isNotEmpty() && identityOf (file.target) == file.identity
                    && ! (file.staged.getParentDirectory().createDirectory() && file.target.moveFileTo (file.staged))
                    && ! file.target.deleteFile())
                    complete = false;

                if (file.backup.existsAsFile()
                    && (standsThere (file.target) || (restoreFails != nullptr && restoreFails (file.target))
                        || ! file.backup.moveFileTo (file.target)))
                    complete = false;
            }

            for (int i = plan.newFolders.size(); --i >= 0;)
            {
                const auto& folder = plan.newFolders.getReference (i);

                if (folder.isDirectory() && ! folder.isSymbolicLink()
                    && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0 && ! folder.deleteFile())
                    complete = false;
            }

            return complete;
        }

        /** Keeps the journal and its copy out of later starts' way, in the staging folder,
            which is then kept. */
        juce::String setAside (const juce::File& staging, const juce::String& why)
        {
            const auto aside = setAsideOf (staging);
            aside.createDirectory();

            for (const auto& file : { journalOf (staging), journalCopyOf (staging), movedMarkOf (staging) })
                if (file.existsAsFile())
                    file.moveFileTo (aside.getChildFile (file.getFileName()));

            return "the journal of an install cut short was set aside (" + why + "); nothing was moved, and it is kept in "
                   + staging.getFullPathName();
        }

        /** At a start: finishes the move-over the journal in `staging` describes. Answers
            the staging folders it names, each removed or, when something could not be put
            back or recorded, kept with its journal for the next start to try again. A
            journal that is not whole or breaks the install's rules is set aside. */
        juce::Array<juce::File> recoverJournal (const juce::File& staging, const juce::Array<juce::File>& tops,
                                                const RecordWriter& writeRecord, const PlaceCheck& checkPlace,
                                                juce::Array<juce::File>& kept,
                                                std::map<juce::File, juce::String>* setAsideNow)
        {
            juce::Array<Part> parts;
            Plan plan;
            auto xml = readWholeJournal (staging);

            const auto why = [&]() -> juce::String
            {
                if (xml == nullptr)
                    return "it is not whole";

                if (const auto read = readJournal (*xml, tops, parts, plan); read.isNotEmpty())
                    return read;

                // Only a journal in the first staging folder it names is this folder's own.
                if (parts.getReference (0).staging != staging)
                    return "it belongs to another staging folder";

                const auto* recordElement = xml->getChildByName ("record");
                const auto* change = recordElement != nullptr ? recordElement->getFirstChildElement() : nullptr;

                if (checkPlace != nullptr)
                    for (const auto& part : parts)
                        if (const auto refused = checkPlace (change, part.destination, part.leaf); refused.isNotEmpty())
                            return refused;

                if (const auto link = linkOnTheWay (parts, plan); link.isNotEmpty())
                    return link;

                return notTheInstallsFile (plan);
            }();

            if (why.isNotEmpty())
            {
                const auto line = setAside (staging, why);

                if (setAsideNow != nullptr)
                    (*setAsideNow)[staging] = line;

                kept.add (staging);
                return { staging };
            }

            juce::Array<juce::File> named;

            for (const auto& part : parts)
                named.addIfNotAlreadyThere (part.staging);

            bool done = false;

            if (movedMarkOf (staging).existsAsFile())
            {
                auto* recordElement = xml->getChildByName ("record");
                auto* change = recordElement != nullptr ? recordElement->getFirstChildElement() : nullptr;

                // What the record gains is what the parts moved, whatever the change lists.
                if (change != nullptr)
                    listInRecordChange (*change, parts);

                done = change == nullptr || (writeRecord != nullptr && writeRecord (*change));
            }
            else
            {
                done = takeBack (plan);
            }

            if (! done)
            {
                kept.addArray (named);
                return named;
            }

            // Its own staging folder last: the journal stays until the others are gone.
            for (int i = named.size(); --i >= 0;)
                if (named[i] != staging)
                    endStaging (named[i], false);

            endStaging (staging, false);
            return named;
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

        auto& locks = stagingLocks();
        const juce::ScopedLock sl (locks.lock);
        locks.held[folder.getFullPathName()] = std::make_unique<FileLock> (folder.getChildFile (lockName));
        return folder;
    }

    namespace
    {
        juce::String removeStaging (const juce::File& staging, bool backupsKept)
        {
            // The journal goes first: a start after a crash half way through must not take
            // back a move-over from what is left of it.
            deleteJournal (staging);
            movedMarkOf (staging).deleteFile();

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
    }

    juce::String endStaging (const juce::File& staging, bool backupsKept)
    {
        auto line = removeStaging (staging, backupsKept);

        auto& locks = stagingLocks();
        const juce::ScopedLock sl (locks.lock);
        locks.held.erase (staging.getFullPathName());
        return line;
    }

    juce::Array<juce::File> recoverStaging (const juce::Array<juce::File>& folders, const RecordWriter& writeRecord,
                                            const PlaceCheck& checkPlace,
                                            std::map<juce::File, juce::String>* setAsideNow)
    {
        juce::Array<juce::File> kept, handled;

        // Another instance's running install is its own to finish.
        const auto running = [] (const juce::File& staging) { return FileLock::isHeld (staging.getChildFile (lockName)); };

        for (const auto& folder : folders)
            for (const auto& staging : folder.findChildFiles (juce::File::findDirectories, false, stagingPrefix + "*"))
                if (! staging.isSymbolicLink() && ! handled.contains (staging) && ! running (staging) && hasJournal (staging))
                    handled.addArray (recoverJournal (staging, folders, writeRecord, checkPlace, kept, setAsideNow));

        for (const auto& folder : folders)
        {
            for (const auto& staging : folder.findChildFiles (juce::File::findDirectories, false, stagingPrefix + "*"))
            {
                if (handled.contains (staging) || (! staging.isSymbolicLink() && running (staging)))
                    continue;

                if (staging.isSymbolicLink())
                    staging.deleteFile();
                else if (holdsAnyFile (staging.getChildFile (replacedFolder)) || setAsideOf (staging).isDirectory())
                    kept.addIfNotAlreadyThere (staging);
                else
                    staging.deleteRecursively (false);
            }
        }

        return kept;
    }

    juce::Array<juce::File> removeLeftoverStaging (const juce::File& folder)
    {
        return recoverStaging ({ folder }, nullptr);
    }

    bool writeJournal (const juce::File& staging, juce::XmlElement journal)
    {
        journal.removeAttribute ("count");
        journal.removeAttribute ("sha256");
        journal.setAttribute ("count", entriesBelow (journal));
        journal.setAttribute ("sha256", checksumOf (journal));

        // Each save is whole on disk or fails.
        for (const auto& file : { journalOf (staging), journalCopyOf (staging) })
            if (! StoreFiles::writeXml (journal, file))
                return false;

        return true;
    }

    juce::Result checkEntries (juce::ZipFile& zip, juce::int64 archiveBytes, const juce::String& leaf, const Limits& limits,
                               juce::int64* unpackedBytes)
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

        if (unpackedBytes != nullptr)
            *unpackedBytes = total;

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

        juce::int64 declared = 0;

        if (auto checked = checkEntries (zip, archive.getSize(), leaf, limits, &declared); checked.failed())
            return checked;

        const auto freeBytes = [&limits, &staging] { return freeBytesOn (staging, limits); };

        // Every entry is cut at its declared size, so the sum bounds what is written.
        if (freeBytes() - declared < freeSpaceFloorBytes)
            return juce::Result::fail ("the archive unpacks to " + megabytes (declared) + ", and " + outOfSpace().getErrorMessage());

        const auto roomFor = [&freeBytes] (juce::int64 bytes) { return freeBytes() - bytes >= freeSpaceFloorBytes; };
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

            if (auto written = writeEntry (zip, i, target, entry.uncompressedSize, budget, stop, roomFor); written.failed())
                return written;
        }

        if (! unpacked.getChildFile (leaf).exists())
            return juce::Result::fail ("the archive does not hold \"" + leaf + "\"");

        return juce::Result::ok();
    }

    juce::Result stageCopy (const juce::File& staging, const juce::String& leaf, const juce::File& copyStaging,
                            const Limits& limits)
    {
        const auto source = staging.getChildFile (unpackedFolder).getChildFile (leaf);
        const auto copy = copyStaging.getChildFile (unpackedFolder).getChildFile (leaf);
        auto bytes = source.getSize();

        for (const auto& entry : juce::RangedDirectoryIterator (source, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
            bytes += entry.getFileSize();

        if (freeBytesOn (copyStaging, limits) - bytes < freeSpaceFloorBytes)
            return juce::Result::fail ("a copy of " + megabytes (bytes) + ", and " + outOfSpace().getErrorMessage());

        if (! source.exists() || ! copy.getParentDirectory().createDirectory()
            || ! (source.isDirectory() ? source.copyDirectoryTo (copy) : source.copyFileTo (copy)))
            return juce::Result::fail ("cannot copy " + source.getFullPathName() + " to " + copy.getFullPathName());

        return juce::Result::ok();
    }

    //==============================================================================
    void MoveOver::add (const juce::File& staging, const juce::File& destination, const juce::String& leaf,
                        std::function<juce::String()> recheck, int recordItem)
    {
        items.add ({ staging, destination, leaf, std::move (recheck), recordItem });
    }

    void MoveOver::setRecordChange (const juce::XmlElement& change)
    {
        recordChange = std::make_unique<juce::XmlElement> (change);
    }

    void MoveOver::skipTargets (std::function<juce::String (const juce::File&)> skip)
    {
        skipTarget = std::move (skip);
    }

    Outcome MoveOver::run (const std::atomic<bool>* stop, const std::function<bool (const juce::XmlElement&)>& commit)
    {
        skipped.clear();

        if (items.isEmpty())
            return {};

        // The places were judged when the items were asked for; things may have come to
        // stand there since.
        for (const auto& item : items)
            if (item.recheck != nullptr)
                if (const auto why = item.recheck(); why.isNotEmpty())
                    return { juce::Result::fail (why), false };

        juce::Array<Part> parts;

        for (const auto& item : items)
        {
            const auto top = item.staging.getParentDirectory();

            if (! (item.destination == top || item.destination.isAChildOf (top)))
                return { juce::Result::fail (item.destination.getFullPathName() + " does not lie beside its staging folder"), false };

            const auto unpacked = item.staging.getChildFile (unpackedFolder);
            juce::Array<juce::File> stagedFolders, stagedFiles;

            for (const auto& found : juce::RangedDirectoryIterator (unpacked, true, "*", juce::File::findFilesAndDirectories,
                                                                       juce::File::FollowSymlinks::no))
            {
                const auto staged = found.getFile();
                const auto target = item.destination.getChildFile (staged.getRelativePathFrom (unpacked));

                if (const auto why = skipTarget != nullptr ? skipTarget (target) : juce::String(); why.isNotEmpty())
                {
                    // Once for what the archive carries there, not for each file below it.
                    if (skipTarget (target.getParentDirectory()).isEmpty())
                        skipped.add (why + "; it is left as it is");

                    continue;
                }

                (found.isDirectory() ? stagedFolders : stagedFiles).add (staged);
            }

            // Sorted, a folder comes before what it holds.
            stagedFolders.sort();
            stagedFiles.sort();

            if (auto fits = checkFit (stagedFolders, stagedFiles, unpacked, item.destination); fits.failed())
                return { fits, false };

            Part part { item.staging, item.destination, item.leaf, item.recordItem, {}, {}, {} };

            for (const auto& file : stagedFiles)
            {
                part.files.add (file.getRelativePathFrom (unpacked));
                part.identities.add (identityOf (file));
            }

            for (const auto& folder : stagedFolders)
                part.folders.add (folder.getRelativePathFrom (unpacked));

            parts.add (part);
        }

        auto plan = planOf (parts);
        plan.newFolders = missingFolders (plan);

        for (auto& file : plan.files)
            file.placeTaken = standsThere (file.target);

        if (recordChange != nullptr)
            listInRecordChange (*recordChange, parts);

        const auto staging = items.getReference (0).staging;

        const auto fail = [&plan, &staging] (const juce::String& what) -> Outcome
        {
            if (takeBack (plan))
            {
                deleteJournal (staging);
                return { juce::Result::fail (what + "; nothing was changed"), false };
            }

            return { juce::Result::fail (what + "; not everything could be put back"), true };
        };

        // Nothing moves before the journal that can take it back is on disk, whole.
        if (! writeJournal (staging, journalXml (parts, plan, recordChange.get())))
        {
            deleteJournal (staging);
            return { juce::Result::fail ("cannot write the journal in " + staging.getFullPathName()), false };
        }

        for (int i = 0; i < plan.files.size(); ++i)
        {
            const auto& file = plan.files.getReference (i);

            if (! carryOn (Step::moveOver, i, stop))
                return fail ("stopped");

            // Right before the write: no step of the way is a link, and nothing has come to
            // stand at a place that was free.
            if (const auto why = file.linkOnTheWay(); why.isNotEmpty())
                return fail (why);

            if (! file.placeTaken && standsThere (file.target))
                return fail (file.target.getFullPathName() + " came to stand there while the install ran");

            if (! file.target.getParentDirectory().createDirectory() || ! moveInto (file))
                return fail ("cannot move into " + file.target.getFullPathName());
        }

        // Folders the archives name but leave empty still belong to the install.
        for (const auto& folder : plan.folders)
        {
            if (const auto why = linkOnTheWayTo (folder, parts); why.isNotEmpty())
                return fail (why);

            if (! folder.createDirectory())
                return fail ("cannot create " + folder.getFullPathName());
        }

        if (! movedMarkOf (staging).create())
            return fail ("cannot mark the journal in " + staging.getFullPathName());

        carryOn (Step::commit, 0, nullptr);

        if (commit != nullptr && ! commit (recordChange != nullptr ? *recordChange : juce::XmlElement ("install")))
        {
            movedMarkOf (staging).deleteFile();
            return fail ("the installed-pack record could not be written");
        }

        carryOn (Step::commit, 1, nullptr);
        return {};
    }

    juce::StringArray MoveOver::end (const Outcome& outcome)
    {
        juce::StringArray lines;

        if (items.isEmpty())
            return lines;

        // Taken back, the journal is of no more use; moved, it stays until the other
        // staging folders are gone, so that a crash meanwhile still finishes the record.
        if (! outcome.wasOk())
            deleteJournal (items.getReference (0).staging);

        for (int i = items.size(); --i >= 0;)
            if (const auto line = endStaging (items.getReference (i).staging, outcome.backupsKept); line.isNotEmpty())
                lines.add (line);

        return lines;
    }

    Outcome install (const juce::File& archive, const juce::File& destination, const juce::String& leaf,
                     const juce::File& staging, const std::atomic<bool>* stop, const Limits& limits)
    {
        if (auto unpacked = unpack (archive, leaf, staging, stop, limits); unpacked.failed())
            return { unpacked, false };

        MoveOver move;
        move.add (staging, destination, leaf);
        return move.run (stop);
    }
}
