#pragma once

#include "online/PackFolders.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** One install item of one pack, taken from the catalogue. */
struct InstallItem
{
    juce::String name, url, dir, path, onlinePath, makeDir, copyTo, fileExtension, sha256;
    float size = 0.0f;   ///< megabytes: the catalogue's size × 1.04
    bool installed = false;
};

enum PackStatus
{
    notInstalled = 0,
    partial = 1,
    installed = 2,
    updateAvailable = 3
};

/** The installed-pack record "localDownloadRecord.xml": one tree and its file, shared
    by every row of the download window and by their download threads. Every read or
    change of the tree and every write of the file holds `lock`. */
struct RecordStore
{
    /** The record file in the shared data folder, created with an empty "downloads"
        root when missing; a failure shows the file-error alert. */
    static juce::File getLocalDownloadRecordFile();

    /** Beside the record, what its last save wrote: a record that is damaged later is
        replaced by it. */
    static juce::File lastGoodCopyOf (const juce::File& record);

    /** Reads the record. One that does not parse (or is not a record) is set aside and
        its last good copy is used; without a good copy a fresh root is used (the rows'
        reconciliation finds again what the program installed itself). */
    static std::unique_ptr<RecordStore> open();

    /** Writes the root, then its last good copy; false when the record could not be
        written. */
    bool save();

    /** Writes the root as `change` leaves it; only once that is on disk does the root in
        memory take the change. `change` must do the same to any copy of the root. False,
        with the root as it was, when it could not be written. */
    bool saveChanged (const std::function<void (juce::XmlElement& root)>& change);

    juce::File file;
    std::unique_ptr<juce::XmlElement> root;
    juce::CriticalSection lock;

    /** Tests answer true to make every write of the record fail. Empty in the program. */
    static std::function<bool()> writeFails;

private:
    bool write (const juce::XmlElement& xml);
};

/** One pack's part of the record, against its catalogue item: the record entry, sizes,
    status, reconciliation with the disk and removal. The catalogue item and the
    server settings belong to the download window and outlive this. */
class PackRecord
{
public:
    PackRecord (RecordStore& store, const juce::XmlElement& catalogueItem);

    /** Finds or creates the pack's entry, reconciles it with the disk, lists the pack
        in the "NewPackTracker" and saves once. Reconciling forgets what is gone, and
        counts as the pack's only what its downloads wrote or the program installed with
        it (the local item list "downloadAllInfo3.xml" names it for the pack): whatever
        else stands at an item's place is not the pack's. */
    void setUp();

    juce::String getName() const                { return catalogueItem.getStringAttribute ("name"); }
    const juce::XmlElement& getCatalogueItem() const { return catalogueItem; }
    bool hasEntry() const;

    void createRecordItem();
    void recordInstalledItem (const InstallItem& item);
    std::vector<InstallItem> buildItemList() const;

    /** Where one of the pack's items goes: PackFolders::itemPlace, and refused as well
        when the place belongs to another pack. A folder below a token belongs to the
        first pack whose record lists something in it: that pack's group folder, and
        each of its items, may not be named by another pack, nor a place inside or
        holding them. The core course's folders belong to no add-on: add-ons put their
        lessons into its levels, though never over one of its items. */
    PackFolders::ItemPlace placeFor (const juce::String& dir, const juce::String& path, const juce::String& makeDir,
                                     const juce::String& leaf) const;
    PackFolders::ItemPlace placeFor (const InstallItem& item) const;

    /** Where a download may put the item: placeFor, and refused as well when something
        the pack's record does not list already stands there in the learner's documents
        or presets, or in the core course's folders (the core course's own lessons). */
    PackFolders::ItemPlace installPlaceFor (const InstallItem& item) const;

    /** Where the item's "copyTo" copy goes: the item's own file or folder, directly in the
        token's folder, by the rule of installPlaceFor. `folder` is the token's folder;
        both File() when the item has no copy, or with the reason when it is refused. */
    PackFolders::ItemPlace copyPlaceFor (const InstallItem& item) const;

    /** For each file an install of this pack would write: the other pack whose record
        lists that place (the core course's levels aside, whose own lessons
        installPlaceFor keeps), or empty; such files are left where they are. Reads the
        record once, when made. */
    std::function<juce::String (const juce::File& target)> otherPacksPlaces() const;

    /** Why the catalogue's groups and items may not all be this pack's; empty when they may. */
    juce::String catalogueRefusal() const;

    static float getItemSize (const juce::XmlElement& item);
    float getCatalogueSize() const;
    float getRecordedSize() const;
    float getRemainingSize() const;
    /** The core course's entry lists only lessons that come with the program. */
    bool hasOnlyPreinstalledCoreLessons() const;
    PackStatus computeStatus() const;

    /** After a finished update: the entry takes the catalogue's version. False, with the
        entry as it was, when the record could not be written. */
    bool takeCatalogueVersion();

    /** A paused pack that holds nothing loses its entry. */
    void removeEntry();

    /** Whether the entry lists any installed item, however small. */
    bool recordsAnything() const;

    //==============================================================================
    /** What the record gains with installed items (and, for an update, the catalogue's
        version): written into a move-over's journal, so that a start after a crash
        records exactly what this run would have. */
    juce::XmlElement installChange (const std::vector<InstallItem>& items, bool withCatalogueVersion) const;

    /** Writes an install change into the record and saves it; false, with the record in
        memory as it was, when it could not be saved. */
    bool commitInstall (const juce::XmlElement& change);

    /** The same for any record store, by the pack the change names: a start after a crash. */
    static bool applyInstallChange (RecordStore& store, const juce::XmlElement& change);

    /** At a start: finishes or takes back the move-overs a crash cut short, records those
        that had finished, and removes every other staging folder; writes those it must
        keep to the log. */
    static void recoverInterruptedInstalls();

    /** What a removal deletes, each with the token's folder it lies in, which no step
        of its way may leave through a symbolic link: files one by one, then folders that
        this leaves empty, deepest first; and whole trees only for items recorded without
        what they wrote (installed with the program, or recorded by an earlier version). */
    struct Removal
    {
        struct Place
        {
            juce::File file, top;
        };

        std::vector<Place> files, folders, trees;
    };

    /** What removing the pack deletes: the files its record lists as written by its
        downloads (and those of their copies), each at the place placeFor allows;
        anything else is left out and logged. The core course keeps every lesson that
        comes with the program (the local item list names it) and removes only what it
        downloaded; no pack's removal takes what another pack's record lists. */
    Removal planRemoval (juce::StringArray& refused) const;

    /** Deletes what was planned, following no symbolic link. Any thread. */
    static void deleteFiles (const Removal& removal);

    /** The record's side of a removal, once the files are gone; the pack's own group
        folders go too when nothing is left in them. */
    void forgetRemoved();

    static constexpr const char* corePack = "The Orlimar";

private:
    /** A place another pack's record lists: a group folder of its own, or one item. */
    struct Claim
    {
        juce::String pack;
        juce::File folder;      ///< the group folder, or a copy's token folder
        juce::String item;      ///< empty for the group folder itself
        bool core = false;
    };

    static juce::String journalPlaceRefusal (RecordStore& store, const juce::XmlElement* change, const juce::File& destination,
                                             const juce::String& leaf);
    juce::XmlElement* findEntry() const;
    void buildCoreEntry();
    void reconcile();
    bool listsItem (const juce::String& dir, const juce::String& path, const juce::String& name) const;
    const juce::XmlElement* listedItem (const juce::String& dir, const juce::String& path, const juce::String& name) const;
    juce::String heldBy (const juce::String& token, const juce::File& target) const;

    juce::XmlElement* recordGroupFor (const juce::XmlElement& catalogueGroup, bool pathFirst) const;
    static juce::XmlElement* addRecordGroupFor (juce::XmlElement& recordEntry, const juce::XmlElement& catalogue,
                                                const juce::String& dir, const juce::String& path);
    static void applyChange (juce::XmlElement& root, const juce::XmlElement& change, const juce::XmlElement* catalogue);
    std::vector<Claim> otherPacksClaims() const;
    static std::vector<Claim> claimsOf (const juce::XmlElement& entry);
    juce::String claimRefusal (const juce::File& folder, const juce::File& target) const;
    static void planCoreRemoval (const juce::File& file, const std::vector<Claim>& others, std::vector<Removal::Place>& trees,
                                 const juce::File& top);
    static bool listsWhatItWrote (const juce::XmlElement& recordedItem);
    static juce::String planWritten (const juce::XmlElement& recordedItem, const juce::File& target, const juce::File& top,
                                     const std::function<juce::String (const juce::File&)>& othersPlace, Removal& removal);
    static void planUnlisted (const juce::String& token, const juce::File& target, const juce::File& top, bool core,
                              const std::vector<Claim>& others, Removal& removal, juce::StringArray& refused);
    static bool names (const juce::File& file, const Claim& claim);
    static bool liesIn (const juce::File& file, const Claim& claim);
    static bool holdsOwnEntries (const juce::File& target, const std::vector<Claim>& others);
    const juce::XmlElement* catalogueItemFor (const juce::XmlElement& recordGroup, const juce::String& name) const;

    RecordStore& store;
    const juce::XmlElement& catalogueItem;
    juce::XmlElement* entry = nullptr;   // in store.root; guarded by store.lock
};

/** Megabytes cut to one decimal, towards zero. */
float cutToTenths (float megabytes);
