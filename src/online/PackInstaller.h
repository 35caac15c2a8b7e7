#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <map>

/** Unpacks downloaded pack archives without trusting them: every entry is checked
    before anything is written, each entry is written with a byte cap into a staging
    folder, the staged files are checked against what is on disk, and only then moved
    over. JUCE's own extraction has no cap, follows whatever names the archive holds and
    stops half way.

    The move over is the only step that changes what is installed. It moves the files of
    one or more staged items as one change, and survives the program being killed: before
    the first move, a journal in the first staging folder (and a copy of it beside it)
    names every file, where it goes, which file it is (its device and inode: a rename keeps
    them) and what the installed-pack record gains with it. The journal is sealed with its
    count of entries and a checksum, which a start checks: a journal cut short by a kill
    is never taken for a whole one. Once every file
    is in place a mark beside the journal says so, and only then is the record written. A
    failure or a stop takes back every move, keeping each file it replaced in its staging
    folder's "replaced" folder until then, and takes back only a file that is still the
    one it moved.

    At the next start (recoverStaging) a journal is held to the install's own rules: it
    must be whole, every place it names must be one the install may write (the caller
    judges the places, by the pack's record), no step of any path may be a symbolic link,
    and a file that has left its staging folder must be the very file the journal names.
    A journal that breaks any of these is set aside in its staging folder, which is kept,
    and nothing moves. Otherwise a journal without the mark is taken back, and one with it
    has its record change written; either way every staging folder it names is removed.
    When even taking back cannot be done whole, those backups are the only copies: the
    staging folder is kept (without its archive and unpacked files), and so is any staging
    folder whose "replaced" folder still holds a file at the next start. Every other
    ".kelvora-staging-*" folder left behind is removed then.

    Every slow step (the checksum, the unpacking, the move) checks its stop flag between
    chunks and files. */
namespace PackInstaller
{
    /** A download or an unpacking into a staging folder stops when the disk's free
        space would fall below this. */
    constexpr juce::int64 freeSpaceFloorBytes = juce::int64 (100) << 20;

    /** Free bytes on the volume of a folder. */
    using FreeSpace = std::function<juce::int64 (const juce::File&)>;

    struct Limits
    {
        int maxEntries = 10000;
        juce::int64 maxUnpackedBytes = juce::int64 (2) << 30;
        juce::int64 maxRatio = 100;   ///< unpacked bytes per byte of archive

        /** Asked before and while unpacking; empty asks the volume itself. */
        FreeSpace freeBytesOn;
    };

    /** How an install or a move over ended. */
    struct Outcome
    {
        juce::Result result = juce::Result::ok();

        /** An undo could not put everything back: the staging folder's backups are the
            only copies of what was replaced, and must be kept. */
        bool backupsKept = false;

        bool wasOk() const noexcept { return result.wasOk(); }
    };

    /** A hidden folder for one install beside the targets (same volume, so the final
        moves are renames). End it with endStaging. */
    juce::File makeStagingFolder (const juce::File& tokenFolder);

    /** Removes a staging folder once its install has ended; after an incomplete undo
        (`backupsKept`) keeps its backups, drops the rest and answers a line for the log
        that says where they are. */
    juce::String endStaging (const juce::File& staging, bool backupsKept);

    /** Writes a move-over's record change into the installed-pack record; false when it
        could not. */
    using RecordWriter = std::function<bool (const juce::XmlElement& recordChange)>;

    /** Why a journal's part may not write `leaf` into `destination` for the install the
        record change describes (null for an install that records nothing); empty when it
        may. */
    using PlaceCheck = std::function<juce::String (const juce::XmlElement* recordChange, const juce::File& destination,
                                                   const juce::String& leaf)>;

    /** At a start, for the staging folders in `folders`: finishes each move-over that a
        journal describes (its record change written through `writeRecord` when every file
        had moved, every move taken back when not), sets aside every journal that is not
        whole or breaks the install's rules (`checkPlace` judges its places), then removes
        every staging folder whose "replaced" folder holds no file and that holds no
        journal set aside; answers the folders kept, and puts in `setAsideNow` the line that
        says why, for each staging folder whose journal it set aside. */
    juce::Array<juce::File> recoverStaging (const juce::Array<juce::File>& folders, const RecordWriter& writeRecord,
                                            const PlaceCheck& checkPlace = {},
                                            std::map<juce::File, juce::String>* setAsideNow = nullptr);

    /** The same for one folder, for a move-over that records nothing. */
    juce::Array<juce::File> removeLeftoverStaging (const juce::File& folder);

    /** Seals a move-over's journal (its count of entries and checksum) and writes it and
        its copy into the staging folder, reading each back; false unless both are whole
        on the disk. The move-over writes its journal through this; tests plant journals
        with it. */
    bool writeJournal (const juce::File& staging, juce::XmlElement journal);

    /** Checks the archive's entries against the limits and against `leaf`: every
        entry must be `leaf` itself or lie below it (a "__MACOSX" folder of resource
        forks is left out). An error names the first fault. */
    juce::Result checkEntries (juce::ZipFile& zip, juce::int64 archiveBytes, const juce::String& leaf,
                               const Limits& limits = {}, juce::int64* unpackedBytes = nullptr);

    /** The file's SHA-256 in hex, read in chunks; empty when it cannot be read or `stop`
        came first. */
    juce::String sha256Of (const juce::File& file, const std::atomic<bool>* stop);

    /** Checks `archive`, which must hold `leaf` (a file or a folder) and nothing beside
        it, and unpacks it into the staging folder's "unpacked" folder. `staging` must be
        a folder of its own on the target's volume. Nothing is written when what the
        entries declare would leave less than freeSpaceFloorBytes free, and the writing
        stops when the free space falls below it meanwhile. */
    juce::Result unpack (const juce::File& archive, const juce::String& leaf, const juce::File& staging,
                         const std::atomic<bool>* stop = nullptr, const Limits& limits = {});

    /** Copies what `unpack` left for `leaf` in `staging` into the staging folder
        `copyStaging`, to move over as an item of its own; refused, as unpacking is, when
        the copy would leave less than freeSpaceFloorBytes free. */
    juce::Result stageCopy (const juce::File& staging, const juce::String& leaf, const juce::File& copyStaging,
                            const Limits& limits = {});

    /** Staged items moved into place as one change. */
    class MoveOver
    {
    public:
        /** The files `unpack` left in `staging` for `leaf` go into `destination` (created
            when missing), replacing files of the same names. `destination` lies in the
            folder that holds `staging`. `recheck`, when given, tells why the item's place
            may no longer be written; it is asked again right before anything moves. The
            files and folders moved are listed in the record change's child number
            `recordItem` (none when it is negative). */
        void add (const juce::File& staging, const juce::File& destination, const juce::String& leaf,
                  std::function<juce::String()> recheck = {}, int recordItem = -1);

        /** What the installed-pack record gains once every file is in place; the journal
            keeps it for a start after a crash. */
        void setRecordChange (const juce::XmlElement& change);

        /** Leaves in its staging folder every file and folder for whose place `skip`
            gives a reason (another pack's lesson that an archive carries): it is neither
            moved nor listed. */
        void skipTargets (std::function<juce::String (const juce::File& target)> skip);

        /** Checks every item's place again and that every staged file fits what is there
            (a file never replaces a folder nor a folder a file), writes the journal, then
            moves the files, checking right before each that no step of its way is a
            symbolic link and that nothing has come to stand at a place that was free,
            making each folder as its first file arrives, and marks the journal; `commit`
            (which writes the record change, with its lists) runs then. A failure, a stop
            or a failed commit takes every move back. */
        Outcome run (const std::atomic<bool>* stop, const std::function<bool (const juce::XmlElement& recordChange)>& commit = {});

        /** Ends every staging folder (endStaging), the journal's last; answers the lines
            for the log. */
        juce::StringArray end (const Outcome& outcome);

        /** A line for each place skipped by the last run. */
        const juce::StringArray& getSkipped() const noexcept { return skipped; }

    private:
        struct Item
        {
            juce::File staging, destination;
            juce::String leaf;
            std::function<juce::String()> recheck;
            int recordItem = -1;
        };

        juce::Array<Item> items;
        std::unique_ptr<juce::XmlElement> recordChange;
        std::function<juce::String (const juce::File&)> skipTarget;
        juce::StringArray skipped;
    };

    /** One archive unpacked and moved into `destination`: nothing there changes unless
        every entry unpacked and every file could be moved over. */
    Outcome install (const juce::File& archive, const juce::File& destination, const juce::String& leaf,
                     const juce::File& staging, const std::atomic<bool>* stop = nullptr, const Limits& limits = {});

    //==============================================================================
    /** Tests answer true for a target whose move should fail, to see the install
        taken back. Empty in the program. */
    extern std::function<bool (const juce::File& target)> moveFails;

    /** Tests answer true for a target whose old file cannot be put back when an install
        is taken back. Empty in the program. */
    extern std::function<bool (const juce::File& target)> restoreFails;

    /** The slow steps of an install; `commit` is reported with index 0 once every file
        of a move-over is in place, and 1 once the record is written. */
    enum class Step { download, checksum, unpack, moveOver, commit };

    /** Tests watch the slow steps through this: it is called on the installing thread
        before each chunk or file of each step. Empty in the program. */
    extern std::function<void (Step, int index)> stepObserver;

    /** Reports one chunk or file of a step to the observer; then whether to stop. */
    bool carryOn (Step step, int index, const std::atomic<bool>* stop);
}
