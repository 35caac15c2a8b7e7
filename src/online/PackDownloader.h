#pragma once

#include "online/PackFolders.h"
#include "online/PackInstaller.h"
#include "online/PackRecord.h"

#include <atomic>
#include <functional>

/** The download thread of one pack row: fetches every install item that is not
    installed yet from the catalogue's server entry, checks and unpacks it into a
    staging folder beside the pack's folders, moves it into place and records it. It
    moves from the "primary" to the "backup" entry after the first failure and retries
    each failed item once.

    A new pack is installed item by item: what arrived stays, and a later run fetches
    the rest. An update is staged whole: every new item is downloaded, checked and
    unpacked before anything moves, then all of them move over as one change; a failure
    of any item leaves the installed pack as it was and records nothing. An item's
    "copyTo" copy is its own file or folder, staged beside the copy's place and moved
    over with it. Nothing goes where the pack's record does not allow it
    (PackRecord::installPlaceFor, copyPlaceFor, asked when the item is fetched and again
    right before it moves), what an archive carries where another pack's record lists a
    lesson stays where it is, and a move-over is recorded, with the files it wrote, in
    the same step that makes it whole (PackInstaller::MoveOver).

    Every body is bounded (archiveCapFor) and stops when the disk's free space falls
    under PackInstaller::freeSpaceFloorBytes.

    What the row's progress timer reads is published as atomics; the record is
    changed through PackRecord, under the record's lock. Stopping is a request the
    thread sees within a poll of its transfer and between chunks and files of every
    later step. */
class PackDownloader : public juce::Thread
{
public:
    enum EndState
    {
        running = 0,
        finished,
        finishedNoInternet,
        finishedWithMissing
    };

    PackDownloader (PackRecord& record, const juce::XmlElement* serverSettings);
    ~PackDownloader() override;

    /** Only while the thread is not running. */
    void buildItemList();
    const std::vector<InstallItem>& getItems() const noexcept { return items; }

    /** Starts a run; endState reads running until it ends. `asOneUpdate`: the run is
        an update, all or nothing. */
    void start (bool asOneUpdate = false);

    /** Asks the thread to stop; does not wait. */
    void cancel();

    /** Cancels and waits for the thread to end. */
    void cancelAndWait();

    //==============================================================================
    /** The address of one item from a server entry, and whether it is sent as a POST
        with its parameters ("retrieveFromAPI") rather than fetched as an archive path. */
    struct Address
    {
        juce::URL url;
        bool post = false;
    };

    static juce::String onlinePathFor (const InstallItem& item);
    static Address addressFor (const juce::XmlElement& serverEntry, const InstallItem& item);

    //==============================================================================
    std::atomic<int> endState { finished };
    std::atomic<int> currentItemIndex { 0 };
    std::atomic<bool> downloadStarted { false };
    std::atomic<bool> transferOpen { false };
    std::atomic<juce::int64> transferBytesRead { 0 }, transferTotalLength { -1 };
    std::atomic<float> lowestRemainingMB { 0.0f };   ///< read and written by the row's timer

    /** Set when an archive of the last run was refused or could not be moved into
        place, or when an update failed: the row says the pack could not be installed. */
    std::atomic<bool> installFailed { false };

    /** Replies larger than this are not pack archives. */
    static constexpr juce::int64 maxArchiveBytes = juce::int64 (2) << 30;

    /** A transfer that receives nothing for this long fails like a refused connection.
        Tests shorten it. */
    static inline std::atomic<int> stallLimitMs { 30000 };

    /** The most an item's archive may weigh: its size in the catalogue with a margin
        for rounding. Without a size, no item is larger than the pack the catalogue
        declares (`packTotalMB`, with the same margin), nor than sizelessCapBytes. */
    static juce::int64 archiveCapFor (const InstallItem& item, float packTotalMB);
    static constexpr juce::int64 sizelessCapBytes = juce::int64 (256) << 20;

    static constexpr juce::int64 freeSpaceFloorBytes = PackInstaller::freeSpaceFloorBytes;

    /** Free bytes on the volume of a folder, asked while a body arrives; the row and
        tests replace it. Set while the thread is not running. */
    std::function<juce::int64 (const juce::File&)> freeBytesOn = [] (const juce::File& f) { return f.getBytesFreeOnVolume(); };

private:
    /** An item unpacked into its staging folder, waiting to move over; with its copy
        staged beside the copy's place when the item has one. */
    struct Staged
    {
        size_t index;
        PackFolders::ItemPlace place, copyPlace;
        juce::File staging, copyStaging;
    };

    void run() override;
    bool probeConnection();
    enum class Fetch { ok, failed, stopped };
    Fetch fetchItem (const InstallItem& item, const juce::File& archive);
    enum class Stage { ok, failed, refused, stopped };
    Stage stageItem (const InstallItem& item, Staged& staged);
    juce::Result stageCopy (const InstallItem& item, Staged& staged);
    bool moveOver (const std::vector<Staged>& staged);
    PackInstaller::Limits limits() const;
    void endStaging (const Staged& staged);
    void onItemFailed();
    const juce::XmlElement* serverEntry() const;
    void log (const juce::String& line);

    PackRecord& record;
    const juce::XmlElement* serverSettings;
    std::vector<InstallItem> items;
    juce::StringArray failedItemNames;
    bool useBackupServer = false;
    bool missingItems = false;
    bool wholeUpdate = false;   // set before the thread starts
    std::atomic<bool> stopFlag { false };
    std::unique_ptr<juce::FileLogger> logger;

    JUCE_DECLARE_NON_COPYABLE (PackDownloader)
};
