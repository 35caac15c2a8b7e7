#include "online/PackDownloader.h"
#include "online/PackFolders.h"
#include "online/PackInstaller.h"
#include "platform/WebTransfer.h"
#include "platform/Folders.h"
#include "platform/ServiceSettings.h"

namespace
{
    juce::File logFile()
    {
        return Folders::userDocuments().getChildFile ("Kelvora").getChildFile ("Log.txt");
    }
}

PackDownloader::PackDownloader (PackRecord& recordToUse, const juce::XmlElement* settings)
    : juce::Thread ("Download Thread"), record (recordToUse), serverSettings (settings)
{
}

PackDownloader::~PackDownloader()
{
    cancelAndWait();
}

void PackDownloader::buildItemList()
{
    jassert (! isThreadRunning());
    items = record.buildItemList();
    lowestRemainingMB = 0.0f;
}

void PackDownloader::start (bool asOneUpdate)
{
    jassert (! isThreadRunning());
    wholeUpdate = asOneUpdate;
    stopFlag = false;
    endState = running;
    startThread();
}

void PackDownloader::cancel()
{
    stopFlag = true;
    signalThreadShouldExit();
}

void PackDownloader::cancelAndWait()
{
    cancel();
    waitForThreadToExit (-1);
}

//==============================================================================
juce::String PackDownloader::onlinePathFor (const InstallItem& item)
{
    auto path = item.onlinePath.isNotEmpty() ? item.onlinePath : item.path;

    if (path.contains ("Orlimar"))
        path = path.replace ("/The", "/V2/The");

    return path;
}

PackDownloader::Address PackDownloader::addressFor (const juce::XmlElement& entry, const InstallItem& item)
{
    const auto path = onlinePathFor (item);

    if (entry.getStringAttribute ("type") == "retrieveFromAPI")
        return { juce::URL (entry.getStringAttribute ("url")).withParameter ("path", path).withParameter ("installItem", item.name),
                 true };

    const auto replace = [&entry] (const juce::String& text)
    {
        return text.replace (" ", entry.getStringAttribute ("spaceReplacer"))
                   .replace (",", entry.getStringAttribute ("commaReplacer"));
    };

    return { juce::URL (entry.getStringAttribute ("prefix") + replace (path) + "/" + replace (item.name) + ".zip"), false };
}

const juce::XmlElement* PackDownloader::serverEntry() const
{
    const juce::String wanted (useBackupServer ? "backup" : "primary");

    if (serverSettings != nullptr)
        for (auto* entry : serverSettings->getChildIterator())
            if (entry->getTagName().equalsIgnoreCase (wanted))
                return entry;

    return nullptr;
}

void PackDownloader::log (const juce::String& line)
{
    if (logger != nullptr)
        logger->logMessage (line);
}

//==============================================================================
void PackDownloader::run()
{
    missingItems = false;
    installFailed = false;
    logFile().getParentDirectory().createDirectory();
    logger = std::make_unique<juce::FileLogger> (logFile(), "Downloader", 128 * 1024);
    log ("run");

    int end = running;

    if (! probeConnection())
    {
        log ("bad connection");
        end = finishedNoInternet;
    }
    else
    {
        log ("good connection");
        std::vector<Staged> staged;   // an update's items, until all of them are there
        bool stopped = false;

        for (int index = 0; index < (int) items.size(); ++index)
        {
            currentItemIndex = index;
            const auto& item = items[(size_t) index];
            log ("index: " + juce::String (index));

            if (item.installed)
            {
                log ("already installed");
                continue;
            }

            downloadStarted = true;
            Staged next { (size_t) index, record.installPlaceFor (item), record.copyPlaceFor (item), {}, {} };
            const auto refused = next.place.target == juce::File() ? next.place.refused
                               : item.copyTo.isNotEmpty() && next.copyPlace.target == juce::File() ? "its copy: " + next.copyPlace.refused
                                                                                                  : juce::String();

            if (refused.isNotEmpty())
            {
                log ("DOWNLOAD FAIL: " + item.name + " names a place the pack may not write: " + refused);
                installFailed = true;
                onItemFailed();
                index = currentItemIndex;

                if (wholeUpdate && missingItems)
                    break;

                continue;
            }

            const juce::File top (PackFolders::resolveDirToken (item.dir));
            top.createDirectory();
            next.staging = PackInstaller::makeStagingFolder (top);
            const auto result = stageItem (item, next);

            if (result == Stage::ok)
            {
                if (wholeUpdate)
                {
                    staged.push_back (next);
                }
                else if (! moveOver ({ next }) && threadShouldExit())
                {
                    stopped = true;
                    break;
                }

                continue;
            }

            endStaging (next);

            if (result == Stage::stopped)
            {
                stopped = true;
                break;
            }

            if (result == Stage::failed)
                onItemFailed();

            index = currentItemIndex;

            // An update with an item missing is not installed: the others need not come.
            if (wholeUpdate && missingItems)
                break;
        }

        if (wholeUpdate)
        {
            if (! stopped && ! missingItems && ! threadShouldExit())
            {
                moveOver (staged);
            }
            else
            {
                for (const auto& s : staged)
                    endStaging (s);
            }

            if (missingItems)
            {
                log ("the update was not installed: the pack stays as it was");
                installFailed = true;
            }
        }

        end = missingItems ? finishedWithMissing : finished;
    }

    transferOpen = false;
    log ("finish");
    logger = nullptr;
    endState = end;
}

bool PackDownloader::probeConnection()
{
    const auto site = ServiceSettings::address (ServiceSettings::makerSite);

    if (site.isEmpty())
        return false;

    WebTransfer probe (juce::URL (site + "/"), true, [this] { return threadShouldExit(); });
    probe.withNumRedirectsToFollow (5).withStallLimit (stallLimitMs.load());

    return probe.connect() && probe.getStatusCode() > 0;
}

PackDownloader::Fetch PackDownloader::fetchItem (const InstallItem& item, const juce::File& archive)
{
    const auto* entry = serverEntry();

    if (entry == nullptr)
    {
        log ("DOWNLOAD FAIL: no server entry for " + item.name);
        return Fetch::failed;
    }

    const auto address = addressFor (*entry, item);
    log ("installing " + item.name + " - " + address.url.toString (true));

    if (! ServiceSettings::isAllowedAddress (address.url.toString (false)))
    {
        log ("DOWNLOAD FAIL: the address for " + item.name + " is neither https nor loopback");
        return Fetch::failed;
    }

    if (threadShouldExit())
        return Fetch::stopped;

    const auto cap = archiveCapFor (item, record.getCatalogueSize());
    const auto folder = archive.getParentDirectory();

    WebTransfer stream (address.url, address.post, [this] { return threadShouldExit(); });
    stream.withNumRedirectsToFollow (5).withStallLimit (stallLimitMs.load()).withMaxBodyBytes (cap)
          .withFreeSpaceFloor ([this, folder] { return freeBytesOn (folder); }, freeSpaceFloorBytes);

    struct Release
    {
        PackDownloader& owner;
        ~Release() { owner.transferOpen = false; }
    } release { *this };

    const auto connected = stream.connect();
    const auto status = connected ? stream.getStatusCode() : 0;
    log ("statusCode: " + juce::String (status));

    if (connected)
    {
        const auto headers = stream.getResponseHeaders();

        for (const auto& key : headers.getAllKeys())
            log (key + " -> " + headers[key]);
    }

    if (! connected || status != 200)
    {
        if (threadShouldExit())
        {
            log ("break 2");
            return Fetch::stopped;
        }

        if (stream.hasStalled())
            log ("DOWNLOAD FAIL: nothing arrived for " + juce::String (stallLimitMs.load()) + " ms for " + item.name);

        if (stream.wasCutOff())
            log ("DOWNLOAD FAIL FOR " + item.name + ": the announced length " + juce::String (stream.getTotalLength())
                 + " is larger than the catalogue's size allows");

        if (stream.ranOutOfSpace())
            log ("DOWNLOAD FAIL FOR " + item.name + ": less than " + juce::String (freeSpaceFloorBytes >> 20) + " MB free on the disk");

        log ("DOWNLOAD FAIL: no inputstream or non-200 response for " + item.name);
        return Fetch::failed;
    }

    log ("inputstream valid");
    const auto streamSize = stream.getTotalLength();
    transferTotalLength = streamSize;
    transferBytesRead = 0;
    transferOpen = true;

    juce::int64 bytesRead = 0;

    {
        juce::FileOutputStream out (archive);

        if (! out.openedOk())
        {
            log ("DOWNLOAD FAIL FOR " + item.name + ": cannot write " + archive.getFullPathName());
            return Fetch::failed;
        }

        juce::HeapBlock<char> buffer (65536);

        for (int chunk = 0; PackInstaller::carryOn (PackInstaller::Step::download, chunk, &stopFlag) && ! threadShouldExit(); ++chunk)
        {
            const auto n = stream.read (buffer, 65536);

            if (n <= 0)
                break;

            bytesRead += n;
            transferBytesRead = bytesRead;

            if (bytesRead > maxArchiveBytes || ! out.write (buffer, (size_t) n))
            {
                log ("DOWNLOAD FAIL FOR " + item.name + ": the archive is larger than allowed or cannot be written");
                return Fetch::failed;
            }
        }
    }

    if (threadShouldExit())
    {
        log ("break 1");
        return Fetch::stopped;
    }

    if (stream.hasStalled())
    {
        log ("DOWNLOAD FAIL: nothing arrived for " + juce::String (stallLimitMs.load()) + " ms for " + item.name
             + " after " + juce::String (bytesRead) + " bytes");
        return Fetch::failed;
    }

    if (stream.wasCutOff())
    {
        log ("DOWNLOAD FAIL FOR " + item.name + ": the archive grew past " + juce::String (cap) + " bytes and was cut off");
        return Fetch::failed;
    }

    if (stream.ranOutOfSpace())
    {
        log ("DOWNLOAD FAIL FOR " + item.name + ": less than " + juce::String (freeSpaceFloorBytes >> 20)
             + " MB free on the disk after " + juce::String (bytesRead) + " bytes");
        return Fetch::failed;
    }

    // An announced length must be met exactly: a shorter body is a broken transfer.
    if (stream.isError() || (streamSize >= 0 && streamSize != bytesRead))
    {
        log ("DOWNLOAD FAIL FOR " + item.name + ": streamSize is " + juce::String (streamSize)
             + " download size is " + juce::String (bytesRead));
        return Fetch::failed;
    }

    log ("streamSize: " + juce::String (streamSize));
    return Fetch::ok;
}

PackDownloader::Stage PackDownloader::stageItem (const InstallItem& item, Staged& staged)
{
    const auto archive = staged.staging.getChildFile ("archive.zip");
    const auto fetched = fetchItem (item, archive);

    if (fetched != Fetch::ok)
        return fetched == Fetch::stopped ? Stage::stopped : Stage::failed;

    if (item.sha256.isNotEmpty())
    {
        const auto sha256 = PackInstaller::sha256Of (archive, &stopFlag);

        if (threadShouldExit())
        {
            log ("break 1");
            return Stage::stopped;
        }

        if (! sha256.equalsIgnoreCase (item.sha256))
        {
            log ("DOWNLOAD FAIL FOR " + item.name + ": the archive does not match its sha256");
            return Stage::failed;
        }
    }

    log ("destPath: " + staged.place.folder.getFullPathName() + "/");
    log ("zip");
    log ("uncompress");

    auto unpacked = PackInstaller::unpack (archive, staged.place.target.getRelativePathFrom (staged.place.folder), staged.staging,
                                           &stopFlag, limits());
    archive.deleteFile();

    if (unpacked.wasOk() && item.copyTo.isNotEmpty())
        unpacked = stageCopy (item, staged);

    if (unpacked.failed())
    {
        if (threadShouldExit())
            return Stage::stopped;

        // A refused archive is a missing item; it is not fetched again in this run.
        log ("Uncompress failed: " + unpacked.getErrorMessage());
        missingItems = true;
        installFailed = true;
        return Stage::refused;
    }

    return Stage::ok;
}

juce::Result PackDownloader::stageCopy (const InstallItem& item, Staged& staged)
{
    log ("copyToPath: " + staged.copyPlace.folder.getFullPathName());
    staged.copyStaging = PackInstaller::makeStagingFolder (staged.copyPlace.folder);

    const auto copied = PackInstaller::stageCopy (staged.staging, staged.place.target.getFileName(), staged.copyStaging, limits());

    if (copied.failed())
        return juce::Result::fail ("the copy of " + item.name + ": " + copied.getErrorMessage());

    log ("copy");
    return copied;
}

bool PackDownloader::moveOver (const std::vector<Staged>& staged)
{
    PackInstaller::MoveOver move;
    std::vector<InstallItem> moved;

    for (const auto& s : staged)
    {
        const auto& item = items[s.index];
        const auto leaf = s.place.target.getFileName();

        // Asked again right before anything moves: the learner or another pack may have
        // put something at the place while the archive arrived.
        const auto placeNow = [this, item, target = s.place.target, copy = s.copyPlace.target] (bool ofCopy) -> juce::String
        {
            const auto now = ofCopy ? record.copyPlaceFor (item) : record.installPlaceFor (item);

            if (now.target == juce::File())
                return now.refused;

            return now.target == (ofCopy ? copy : target) ? juce::String() : "the place of " + item.name + " has changed";
        };

        move.add (s.staging, s.place.folder, leaf, [placeNow] { return placeNow (false); }, (int) moved.size());

        if (s.copyStaging != juce::File())
            move.add (s.copyStaging, s.copyPlace.folder, leaf, [placeNow] { return placeNow (true); });

        moved.push_back (item);
    }

    move.setRecordChange (record.installChange (moved, wholeUpdate));
    move.skipTargets (record.otherPacksPlaces());
    const auto outcome = move.run (&stopFlag, [this] (const juce::XmlElement& change)
    {
        log ("recordDownload");
        return record.commitInstall (change);
    });

    for (const auto& line : move.getSkipped())
        log (line);

    for (const auto& line : move.end (outcome))
    {
        log (line);
        juce::Logger::writeToLog ("Downloads: " + line);
    }

    if (! outcome.wasOk())
    {
        log ("Uncompress failed: " + outcome.result.getErrorMessage());

        if (! threadShouldExit())
        {
            missingItems = true;
            installFailed = true;
        }

        return false;
    }

    log ("uncompressed");
    return true;
}

PackInstaller::Limits PackDownloader::limits() const
{
    PackInstaller::Limits bounds;
    bounds.freeBytesOn = freeBytesOn;
    return bounds;
}

void PackDownloader::endStaging (const Staged& staged)
{
    for (const auto& staging : { staged.staging, staged.copyStaging })
        if (staging != juce::File())
            if (const auto line = PackInstaller::endStaging (staging, false); line.isNotEmpty())
            {
                log (line);
                juce::Logger::writeToLog ("Downloads: " + line);
            }
}

juce::int64 PackDownloader::archiveCapFor (const InstallItem& item, float packTotalMB)
{
    // Catalogue sizes are megabytes rounded to a tenth: a quarter more, and a megabyte.
    // A size too large for the limit (or no number at all) gets the limit.
    const auto capOf = [] (double megabytes, juce::int64 limit)
    {
        const auto bytes = megabytes * 1.0e6 * 1.25 + (double) (1 << 20);
        return bytes < (double) limit ? (juce::int64) bytes : limit;
    };

    if (item.size > 0.0f)
        return capOf (item.size, maxArchiveBytes);

    if (packTotalMB > 0.0f)
        return capOf (packTotalMB, sizelessCapBytes);

    return sizelessCapBytes;
}

void PackDownloader::onItemFailed()
{
    const auto& name = items[(size_t) currentItemIndex.load()].name;

    if (failedItemNames.contains (name))
    {
        missingItems = true;
        return;
    }

    useBackupServer = true;
    failedItemNames.add (name);
    currentItemIndex = currentItemIndex - 1;
}
