#include "online/PackRecord.h"
#include "controls/MyAlertWindow.h"
#include "online/PackFolders.h"
#include "online/PackInstaller.h"
#include "platform/Folders.h"
#include "platform/ServiceSettings.h"
#include "users/StoreFiles.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    const juce::String resourcesPrefix { "Application Support/Resources/" };

    juce::XmlElement* findItemNamed (const juce::XmlElement* group, const juce::String& name)
    {
        if (group != nullptr)
            for (auto* item : group->getChildIterator())
                if (item->getStringAttribute ("name") == name)
                    return item;

        return nullptr;
    }

    juce::String leafOf (const juce::XmlElement& item)
    {
        return PackFolders::leafOf (item.getStringAttribute ("name"), item.getStringAttribute ("fileExtension"));
    }

    void logLine (const juce::String& line)
    {
        juce::Logger::writeToLog ("Downloads: " + line);
    }

    /** The local item list that ships with the program: the packs it installs itself. */
    std::unique_ptr<juce::XmlElement> readLocalList()
    {
        return StoreFiles::parseOwnXml (juce::File (Folders::sharedDataFolder() + "downloadAllInfo3.xml"));
    }

    /** The first group of a pack entry with exactly this "dir" and "path". */
    juce::XmlElement* groupAt (const juce::XmlElement* entry, const juce::String& dir, const juce::String& path)
    {
        if (entry != nullptr)
            for (auto* group : entry->getChildIterator())
                if (group->getStringAttribute ("dir") == dir && group->getStringAttribute ("path") == path)
                    return group;

        return nullptr;
    }

    /** Whether the core course's item comes with the program: the local item list names
        it for the course (`shipped`, its entry there); without the list, by the kept
        lesson folders' names. */
    bool isShippedCoreItem (const juce::XmlElement* shipped, const juce::String& dir, const juce::String& path,
                            const juce::String& name)
    {
        if (shipped == nullptr)
            return PackFolders::isKeptLessonFolder (name);

        return findItemNamed (groupAt (shipped, dir, path), name) != nullptr;
    }

    /** Where a recorded copy lies: its token's folder and the name it was copied as. */
    juce::File copyOf (const juce::XmlElement& recordedItem, const juce::String& pack, juce::String* why = nullptr)
    {
        const auto token = recordedItem.getStringAttribute ("copyTo");
        const auto name = recordedItem.getStringAttribute ("copyName");

        if (token.isEmpty() || name.isEmpty())
            return {};

        const auto top = PackFolders::resolveDirToken (token);

        if (top.isEmpty())
        {
            if (why != nullptr)
                *why = "the folder token \"" + token + "\" is unknown";

            return {};
        }

        return PackFolders::confined (juce::File (top), { name }, pack, why);
    }
}

float cutToTenths (float megabytes)
{
    return (float) (int) (megabytes * 10.0f) * 0.1f;
}

//==============================================================================
std::function<bool()> RecordStore::writeFails;

namespace
{
    bool isRecord (const std::unique_ptr<juce::XmlElement>& xml)
    {
        return xml != nullptr && xml->hasTagName ("downloads");
    }
}

juce::File RecordStore::lastGoodCopyOf (const juce::File& record)
{
    return record.getSiblingFile (record.getFileName() + ".last");
}

juce::File RecordStore::getLocalDownloadRecordFile()
{
    const juce::File file (Folders::sharedDataFolder() + "localDownloadRecord.xml");

    if (file.exists())
        return file;

    const auto created = file.getParentDirectory().createDirectory();

    // A record that went missing or was set aside comes back as its last save left it:
    // every pack keeps what it owned.
    auto copy = StoreFiles::readOwnXml (lastGoodCopyOf (file)).xml;
    const auto restored = isRecord (copy);

    if (created.wasOk() && StoreFiles::writeXml (restored ? *copy : juce::XmlElement ("downloads"), file))
    {
        if (restored)
            logLine ("the record was missing or damaged; its last good copy took its place");

        return file;
    }

    const auto why = created.failed() ? created.getErrorMessage() : juce::String ("cannot write " + file.getFullPathName());
    MyAlertWindow::show (0, juce::translate ("Sorry. There is a File error: "), juce::translate ("Close"),
                         why + ". " + juce::translate ("Please contact ") + ServiceSettings::value (ServiceSettings::supportEmail),
                         {}, nullptr);
    return file;
}

std::unique_ptr<RecordStore> RecordStore::open()
{
    auto store = std::make_unique<RecordStore>();
    const juce::File file (Folders::sharedDataFolder() + "localDownloadRecord.xml");
    auto read = StoreFiles::readOwnXml (file);

    // Whole but not a record: set aside as well, so that no save writes over it.
    if (read.xml != nullptr && ! isRecord (read.xml))
    {
        read.xml = nullptr;
        read.status = StoreFiles::moveAside (file) != juce::File() ? StoreFiles::ReadResult::Status::setAside
                                                                 : StoreFiles::ReadResult::Status::notSetAside;
    }

    if (read.damaged())
        logLine ("the record did not parse and was set aside");

    store->file = getLocalDownloadRecordFile();

    if (isRecord (read.xml))
        store->root = std::move (read.xml);
    else if (auto replaced = StoreFiles::parseOwnXml (store->file); isRecord (replaced))
        store->root = std::move (replaced);
    else
        store->root = std::make_unique<juce::XmlElement> ("downloads");

    return store;
}

bool RecordStore::write (const juce::XmlElement& xml)
{
    if ((writeFails != nullptr && writeFails()) || ! StoreFiles::writeXml (xml, file))
        return false;

    // A copy that cannot be written leaves the one before it, still whole.
    if (! StoreFiles::writeXml (xml, lastGoodCopyOf (file)))
        logLine ("cannot write " + lastGoodCopyOf (file).getFullPathName());

    return true;
}

bool RecordStore::save()
{
    const juce::ScopedLock sl (lock);
    return write (*root);
}

bool RecordStore::saveChanged (const std::function<void (juce::XmlElement&)>& change)
{
    const juce::ScopedLock sl (lock);
    juce::XmlElement changed (*root);
    change (changed);

    if (! write (changed))
        return false;

    change (*root);
    return true;
}

//==============================================================================
PackRecord::PackRecord (RecordStore& storeToUse, const juce::XmlElement& item)
    : store (storeToUse), catalogueItem (item)
{
}

juce::XmlElement* PackRecord::findEntry() const
{
    return StoreFiles::findNamed (store.root.get(), getName());
}

bool PackRecord::hasEntry() const
{
    const juce::ScopedLock sl (store.lock);
    return entry != nullptr;
}

void PackRecord::setUp()
{
    const juce::ScopedLock sl (store.lock);
    entry = findEntry();

    if (entry == nullptr && getName() == corePack)
        buildCoreEntry();

    if (entry == nullptr)
        createRecordItem();

    reconcile();

    auto* tracker = StoreFiles::findChild (store.root.get(), "NewPackTracker");

    if (tracker == nullptr)
        tracker = store.root->createNewChildElement ("NewPackTracker");

    if (StoreFiles::findNamed (tracker, getName()) == nullptr)
        tracker->createNewChildElement ("pack")->setAttribute ("name", getName());

    store.save();
}

void PackRecord::createRecordItem()
{
    const juce::ScopedLock sl (store.lock);
    auto* newEntry = store.root->createNewChildElement ("item");

    for (int i = 0; i < catalogueItem.getNumAttributes(); ++i)
        newEntry->setAttribute (catalogueItem.getAttributeName (i), catalogueItem.getAttributeValue (i));

    for (auto* group : catalogueItem.getChildIterator())
    {
        auto* recordGroup = newEntry->createNewChildElement ("installGroup");

        for (int i = 0; i < group->getNumAttributes(); ++i)
            recordGroup->setAttribute (group->getAttributeName (i), group->getAttributeValue (i));
    }

    entry = newEntry;
    store.save();
}

void PackRecord::buildCoreEntry()
{
    const auto local = readLocalList();
    const auto* core = StoreFiles::findNamed (local.get(), corePack);

    // Without the local list the core pack is recorded like any other pack.
    if (core == nullptr)
        return;

    auto newEntry = std::make_unique<juce::XmlElement> ("item");

    for (int i = 0; i < core->getNumAttributes(); ++i)
        newEntry->setAttribute (core->getAttributeName (i), core->getAttributeValue (i));

    for (auto* group : core->getChildIterator())
    {
        auto* recordGroup = newEntry->createNewChildElement ("installGroup");
        const auto path = group->getStringAttribute ("path");
        const int preinstalled = path == "Demonstrations/The Orlimar" ? 4 : path == "Challenges/The Orlimar" ? 5 : 0;

        if (preinstalled == 0)
            continue;

        for (int i = 0; i < group->getNumAttributes(); ++i)
            recordGroup->setAttribute (group->getAttributeName (i), group->getAttributeValue (i));

        for (int i = 0; i < juce::jmin (preinstalled, group->getNumChildElements()); ++i)
            recordGroup->addChildElement (new juce::XmlElement (*group->getChildElement (i)));
    }

    entry = newEntry.get();
    store.root->addChildElement (newEntry.release());
}

juce::XmlElement* PackRecord::recordGroupFor (const juce::XmlElement& catalogueGroup, bool pathFirst) const
{
    const auto dir = catalogueGroup.getStringAttribute ("dir");
    const auto path = catalogueGroup.getStringAttribute ("path");

    if (pathFirst || path.isNotEmpty())
        for (auto* group : entry->getChildIterator())
            if (group->getStringAttribute ("path") == path)
                return group;

    for (auto* group : entry->getChildIterator())
        if (group->getStringAttribute ("dir") == dir)
            return group;

    return nullptr;
}

void PackRecord::reconcile()
{
    const auto local = readLocalList();
    const auto* shipped = StoreFiles::findNamed (local.get(), getName());
    const auto others = otherPacksClaims();

    for (auto* group : catalogueItem.getChildIterator())
    {
        for (auto* item : group->getChildIterator())
        {
            const auto expected = placeFor (group->getStringAttribute ("dir"), group->getStringAttribute ("path"),
                                            item->getStringAttribute ("makeDir"), leafOf (*item));
            const auto name = item->getStringAttribute ("name");

            if (expected.target == juce::File())
            {
                // Not the pack's to list, whatever an earlier version recorded.
                for (auto* recordGroup : entry->getChildIterator())
                    if (recordGroup->getStringAttribute ("dir") == group->getStringAttribute ("dir")
                        && recordGroup->getStringAttribute ("path") == group->getStringAttribute ("path"))
                        if (auto* listed = findItemNamed (recordGroup, name))
                            recordGroup->removeChildElement (listed, true);

                logLine ("\"" + getName() + "\" names a place that is not its own (" + expected.refused
                         + "); its item is not looked for");
                continue;
            }

            const bool recorded = findItemNamed (recordGroupFor (*group, true), name) != nullptr;
            const bool onDisk = expected.target.exists();

            if (onDisk && ! recorded)
            {
                // Only what the program installed with the pack: anything else at the place
                // is the learner's, the core course's or another pack's.
                const auto dir = group->getStringAttribute ("dir"), path = group->getStringAttribute ("path");

                // A level of the course that holds only other packs' lessons is not there.
                if (findItemNamed (groupAt (shipped, dir, path), name) == nullptr || ! holdsOwnEntries (expected.target, others))
                {
                    logLine (expected.target.getFullPathName() + " was not installed by \"" + getName()
                             + "\" and is not counted as its own");
                    continue;
                }

                InstallItem found;
                found.name = name;
                found.url = item->getStringAttribute ("url");
                found.dir = dir;
                found.path = path;
                found.size = getItemSize (*item) * 1.04f;
                found.installed = true;
                recordInstalledItem (found);
            }
            else if (! onDisk && recorded)
            {
                if (auto* recordGroup = recordGroupFor (*group, false))
                    if (auto* gone = findItemNamed (recordGroup, name))
                        recordGroup->removeChildElement (gone, true);
            }
        }
    }
}

void PackRecord::recordInstalledItem (const InstallItem& item)
{
    const juce::ScopedLock sl (store.lock);

    if (entry != nullptr)
    {
        juce::XmlElement* target = nullptr;

        for (auto* group : entry->getChildIterator())
            if (group->getStringAttribute ("dir") == item.dir && group->getStringAttribute ("path") == item.path)
            {
                target = group;
                break;
            }

        // A group the catalogue gained after the entry was made (an update) joins the entry.
        if (target == nullptr)
            target = addRecordGroupFor (*entry, catalogueItem, item.dir, item.path);

        if (target != nullptr)
        {
            auto* recorded = target->createNewChildElement ("installItem");
            recorded->setAttribute ("name", item.name);
            recorded->setAttribute ("url", item.url);
            recorded->setAttribute ("size", juce::String (item.size));
        }
    }

    store.save();
}

juce::XmlElement* PackRecord::addRecordGroupFor (juce::XmlElement& recordEntry, const juce::XmlElement& catalogue,
                                                const juce::String& dir, const juce::String& path)
{
    int index = 0;

    for (auto* group : catalogue.getChildIterator())
    {
        if (group->getStringAttribute ("dir") == dir && group->getStringAttribute ("path") == path)
        {
            auto* recordGroup = new juce::XmlElement ("installGroup");

            for (int i = 0; i < group->getNumAttributes(); ++i)
                recordGroup->setAttribute (group->getAttributeName (i), group->getAttributeValue (i));

            // In catalogue order, as the entry's other groups are.
            recordEntry.insertChildElement (recordGroup, juce::jmin (index, recordEntry.getNumChildElements()));
            return recordGroup;
        }

        ++index;
    }

    return nullptr;
}

std::vector<InstallItem> PackRecord::buildItemList() const
{
    const juce::ScopedLock sl (store.lock);
    std::vector<InstallItem> items;

    for (auto* group : catalogueItem.getChildIterator())
    {
        const juce::XmlElement* recordGroup = nullptr;

        if (entry != nullptr)
            for (auto* candidate : entry->getChildIterator())
                if (candidate->getStringAttribute ("dir") == group->getStringAttribute ("dir")
                    && candidate->getStringAttribute ("path") == group->getStringAttribute ("path"))
                {
                    recordGroup = candidate;
                    break;
                }

        for (auto* item : group->getChildIterator())
        {
            InstallItem next;
            next.name = item->getStringAttribute ("name");
            next.url = item->getStringAttribute ("url");
            next.makeDir = item->getStringAttribute ("makeDir");
            next.copyTo = item->getStringAttribute ("copyTo");
            next.fileExtension = item->getStringAttribute ("fileExtension");
            next.sha256 = item->getStringAttribute ("sha256");
            next.dir = group->getStringAttribute ("dir");
            next.path = group->getStringAttribute ("path");
            next.onlinePath = group->getStringAttribute ("onlinePath");
            next.size = getItemSize (*item) * 1.04f;
            next.installed = findItemNamed (recordGroup, next.name) != nullptr;
            items.push_back (next);
        }
    }

    return items;
}

//==============================================================================
std::vector<PackRecord::Claim> PackRecord::claimsOf (const juce::XmlElement& recordEntry)
{
    std::vector<Claim> claims;
    const auto pack = recordEntry.getStringAttribute ("name");
    const bool core = pack == corePack;

    for (auto* group : recordEntry.getChildIterator())
    {
        // A group that lists nothing records nothing.
        if (group->getNumChildElements() == 0)
            continue;

        const auto folder = PackFolders::groupFolder (group->getStringAttribute ("dir"), group->getStringAttribute ("path"), pack);

        if (folder == juce::File())
            continue;

        // The core course's folders and the folders inside them belong to no add-on.
        if (! core && ! PackFolders::isInsideAnotherPacksFolder (folder, pack))
            claims.push_back ({ pack, folder, {}, false });

        for (auto* item : group->getChildIterator())
        {
            if (const auto name = item->getStringAttribute ("name"); name.isNotEmpty())
                claims.push_back ({ pack, folder, name, core });

            if (const auto copy = copyOf (*item, pack); copy != juce::File())
                claims.push_back ({ pack, copy.getParentDirectory(), copy.getFileName(), false });
        }
    }

    return claims;
}

std::vector<PackRecord::Claim> PackRecord::otherPacksClaims() const
{
    const juce::ScopedLock sl (store.lock);
    std::vector<Claim> own, others;
    bool ownSeen = false;

    for (auto* other : store.root->getChildIterator())
    {
        if (! other->hasTagName ("item"))
            continue;

        if (other->getStringAttribute ("name") == getName())
        {
            if (other == entry)
            {
                own = claimsOf (*other);
                ownSeen = true;
            }

            continue;
        }

        for (auto& claim : claimsOf (*other))
        {
            // The first pack to record a place keeps it.
            const bool ownFirst = ownSeen && std::any_of (own.begin(), own.end(), [&claim] (const Claim& mine)
            {
                return mine.folder == claim.folder && mine.item == claim.item;
            });

            if (! ownFirst)
                others.push_back (std::move (claim));
        }
    }

    return others;
}

bool PackRecord::names (const juce::File& f, const Claim& c)
{
    // The claimed item, with or without an extension.
    return f.getParentDirectory() == c.folder && (f.getFileName() == c.item || f.getFileName().startsWith (c.item + "."));
}

bool PackRecord::liesIn (const juce::File& f, const Claim& c)
{
    for (auto a = f; a.isAChildOf (c.folder); a = a.getParentDirectory())
        if (names (a, c))
            return true;

    return false;
}

std::function<juce::String (const juce::File&)> PackRecord::otherPacksPlaces() const
{
    auto others = otherPacksClaims();
    others.erase (std::remove_if (others.begin(), others.end(), [] (const Claim& c) { return c.core; }), others.end());

    return [others] (const juce::File& target) -> juce::String
    {
        for (const auto& c : others)
            if (c.item.isEmpty() ? (target == c.folder || target.isAChildOf (c.folder)) : liesIn (target, c))
                return target.getFullPathName() + " belongs to \"" + c.pack + "\"";

        return {};
    };
}

juce::String PackRecord::claimRefusal (const juce::File& folder, const juce::File& target) const
{
    const bool core = getName() == corePack;

    for (const auto& c : otherPacksClaims())
    {
        const auto belongs = [&c] (const juce::File& f) { return f.getFullPathName() + " belongs to \"" + c.pack + "\""; };

        if (c.item.isEmpty())
        {
            if (folder == c.folder || folder.isAChildOf (c.folder))
                return belongs (folder);

            if (target != juce::File() && (target == c.folder || target.isAChildOf (c.folder) || c.folder.isAChildOf (target)))
                return belongs (target);

            continue;
        }

        // Add-ons' lessons in the core course's levels do not make a level theirs.
        if (target != juce::File() && (names (target, c) || (! core && (c.folder == target || c.folder.isAChildOf (target)))))
            return belongs (target);

        // Only the core course's levels take other packs' lessons inside them.
        if (! c.core && liesIn (folder, c))
            return belongs (folder);

        if (! c.core && target != juce::File() && liesIn (target, c))
            return belongs (target);
    }

    return {};
}

PackFolders::ItemPlace PackRecord::placeFor (const juce::String& dir, const juce::String& path, const juce::String& makeDir,
                                             const juce::String& leaf) const
{
    auto place = PackFolders::itemPlace (dir, path, makeDir, leaf, getName());

    if (place.target == juce::File())
        return place;

    if (auto why = claimRefusal (PackFolders::groupFolder (dir, path, getName()), place.target); why.isNotEmpty())
        return { {}, {}, why };

    return place;
}

PackFolders::ItemPlace PackRecord::placeFor (const InstallItem& item) const
{
    return placeFor (item.dir, item.path, item.makeDir, PackFolders::leafOf (item.name, item.fileExtension));
}

const juce::XmlElement* PackRecord::listedItem (const juce::String& dir, const juce::String& path, const juce::String& name) const
{
    const juce::ScopedLock sl (store.lock);
    return findItemNamed (groupAt (entry, dir, path), name);
}

bool PackRecord::listsItem (const juce::String& dir, const juce::String& path, const juce::String& name) const
{
    return listedItem (dir, path, name) != nullptr;
}

juce::String PackRecord::heldBy (const juce::String& token, const juce::File& target) const
{
    if (! target.exists() && ! target.isSymbolicLink())
        return {};

    if (token == "documents" || token == "globalPresets")
        return target.getFullPathName() + " was there before the pack and is not its to replace";

    // In the core course's levels, whatever no pack's record lists is the course's own.
    if (PackFolders::isInsideAnotherPacksFolder (target.getParentDirectory(), getName()))
        return target.getFullPathName() + " belongs to another pack";

    return {};
}

PackFolders::ItemPlace PackRecord::installPlaceFor (const InstallItem& item) const
{
    auto place = placeFor (item);

    if (place.target != juce::File() && ! listsItem (item.dir, item.path, item.name))
        if (const auto why = heldBy (item.dir, place.target); why.isNotEmpty())
            return { {}, {}, why };

    return place;
}

PackFolders::ItemPlace PackRecord::copyPlaceFor (const InstallItem& item) const
{
    if (item.copyTo.isEmpty())
        return {};

    const auto top = PackFolders::resolveDirToken (item.copyTo);

    if (top.isEmpty())
        return { {}, {}, "the folder token \"" + item.copyTo + "\" is unknown" };

    const auto leaf = PackFolders::leafOf (item.name, item.fileExtension);
    juce::String why;
    const auto target = PackFolders::confined (juce::File (top), { leaf }, getName(), &why);

    if (target == juce::File())
        return { {}, {}, why };

    if (why = claimRefusal (juce::File (top), target); why.isNotEmpty())
        return { {}, {}, why };

    const auto* listed = listedItem (item.dir, item.path, item.name);
    const bool ownCopy = listed != nullptr && listed->getStringAttribute ("copyTo") == item.copyTo
                         && listed->getStringAttribute ("copyName") == leaf;

    if (! ownCopy)
        if (why = heldBy (item.copyTo, target); why.isNotEmpty())
            return { {}, {}, why };

    return { juce::File (top), target, {} };
}

juce::String PackRecord::catalogueRefusal() const
{
    for (auto* group : catalogueItem.getChildIterator())
    {
        const auto dir = group->getStringAttribute ("dir");
        const auto path = group->getStringAttribute ("path");
        juce::String why;
        const auto folder = PackFolders::groupFolder (dir, path, getName(), &why);

        if (folder == juce::File())
            return why;

        if (why = claimRefusal (folder, {}); why.isNotEmpty())
            return why;

        for (auto* item : group->getChildIterator())
            if (const auto place = placeFor (dir, path, item->getStringAttribute ("makeDir"), leafOf (*item));
                place.target == juce::File())
                return place.refused;
    }

    return {};
}

//==============================================================================
float PackRecord::getItemSize (const juce::XmlElement& item)
{
    return (float) (item.hasAttribute ("sizeSep") ? item.getDoubleAttribute ("sizeSep")
                                                   : item.getDoubleAttribute ("size"));
}

float PackRecord::getCatalogueSize() const
{
    float sum = 0.0f;

    for (auto* group : catalogueItem.getChildIterator())
        for (auto* item : group->getChildIterator())
            sum += getItemSize (*item);

    return cutToTenths (sum * 1.04f);
}

float PackRecord::getRecordedSize() const
{
    const juce::ScopedLock sl (store.lock);

    if (entry == nullptr)
        return 0.0f;

    float sum = 0.0f;

    for (auto* group : entry->getChildIterator())
        for (auto* item : group->getChildIterator())
            sum += (float) item->getDoubleAttribute ("size");

    return cutToTenths (sum);
}

float PackRecord::getRemainingSize() const
{
    return cutToTenths (getCatalogueSize() - getRecordedSize());
}

bool PackRecord::hasOnlyPreinstalledCoreLessons() const
{
    const juce::ScopedLock sl (store.lock);

    if (entry == nullptr || entry->getStringAttribute ("name") != corePack)
        return false;

    const auto local = readLocalList();
    const auto* shipped = StoreFiles::findNamed (local.get(), corePack);

    for (auto* group : entry->getChildIterator())
        for (auto* item : group->getChildIterator())
            if (! isShippedCoreItem (shipped, group->getStringAttribute ("dir"), group->getStringAttribute ("path"),
                                     item->getStringAttribute ("name")))
                return false;

    return true;
}

PackStatus PackRecord::computeStatus() const
{
    const juce::ScopedLock sl (store.lock);

    const auto status = [this]
    {
        if (entry == nullptr)
            return notInstalled;

        if (entry->getIntAttribute ("version") < catalogueItem.getIntAttribute ("version"))
            return updateAvailable;

        if (entry->getNumChildElements() == catalogueItem.getNumChildElements())
        {
            bool complete = true;

            for (auto* group : catalogueItem.getChildIterator())
            {
                const juce::XmlElement* match = nullptr;

                for (auto* candidate : entry->getChildIterator())
                    if (candidate->getStringAttribute ("dir") == group->getStringAttribute ("dir")
                        && candidate->getStringAttribute ("path").replace (resourcesPrefix, {}) == group->getStringAttribute ("path"))
                    {
                        match = candidate;
                        break;
                    }

                if (match == nullptr || match->getNumChildElements() < group->getNumChildElements())
                {
                    complete = false;
                    break;
                }
            }

            if (complete)
                return installed;
        }

        if (hasOnlyPreinstalledCoreLessons())
            return notInstalled;

        for (auto* group : entry->getChildIterator())
            if (group->getNumChildElements() > 0)
                return partial;

        return notInstalled;
    }();

    return getRecordedSize() <= 0.0f ? notInstalled : status;
}

bool PackRecord::takeCatalogueVersion()
{
    const juce::ScopedLock sl (store.lock);

    if (entry == nullptr)
        return store.save();

    const auto version = catalogueItem.getStringAttribute ("version");

    return store.saveChanged ([name = getName(), &version] (juce::XmlElement& root)
    {
        if (auto* named = StoreFiles::findNamed (&root, name))
            named->setAttribute ("version", version);
    });
}

void PackRecord::removeEntry()
{
    const juce::ScopedLock sl (store.lock);

    if (entry != nullptr)
        store.root->removeChildElement (entry, true);

    entry = nullptr;
    store.save();
}

bool PackRecord::recordsAnything() const
{
    const juce::ScopedLock sl (store.lock);

    if (entry != nullptr)
        for (auto* group : entry->getChildIterator())
            if (group->getNumChildElements() > 0)
                return true;

    return false;
}

//==============================================================================
juce::XmlElement PackRecord::installChange (const std::vector<InstallItem>& items, bool withCatalogueVersion) const
{
    juce::XmlElement change ("install");
    change.setAttribute ("pack", getName());

    if (withCatalogueVersion)
        change.setAttribute ("version", catalogueItem.getStringAttribute ("version"));

    for (const auto& item : items)
    {
        auto* installed = change.createNewChildElement ("installItem");
        installed->setAttribute ("dir", item.dir);
        installed->setAttribute ("path", item.path);
        installed->setAttribute ("name", item.name);
        installed->setAttribute ("url", item.url);
        installed->setAttribute ("size", juce::String (item.size));

        // Where it goes, for a start after a crash to hold the journal to.
        installed->setAttribute ("leaf", PackFolders::leafOf (item.name, item.fileExtension));

        if (item.makeDir.isNotEmpty())
            installed->setAttribute ("makeDir", item.makeDir);

        if (item.copyTo.isNotEmpty())
        {
            installed->setAttribute ("copyTo", item.copyTo);
            installed->setAttribute ("copyName", PackFolders::leafOf (item.name, item.fileExtension));
        }
    }

    return change;
}

bool PackRecord::commitInstall (const juce::XmlElement& change)
{
    const juce::ScopedLock sl (store.lock);
    const auto saved = store.saveChanged ([this, &change] (juce::XmlElement& root) { applyChange (root, change, &catalogueItem); });
    entry = findEntry();
    return saved;
}

bool PackRecord::applyInstallChange (RecordStore& store, const juce::XmlElement& change)
{
    if (change.getStringAttribute ("pack").isEmpty() || store.root == nullptr)
        return false;

    return store.saveChanged ([&change] (juce::XmlElement& root) { applyChange (root, change, nullptr); });
}

void PackRecord::applyChange (juce::XmlElement& root, const juce::XmlElement& change, const juce::XmlElement* catalogue)
{
    const auto pack = change.getStringAttribute ("pack");
    auto* recordEntry = StoreFiles::findNamed (&root, pack);

    if (recordEntry == nullptr)
    {
        recordEntry = root.createNewChildElement ("item");
        recordEntry->setAttribute ("name", pack);
    }

    for (auto* item : change.getChildWithTagNameIterator ("installItem"))
    {
        const auto dir = item->getStringAttribute ("dir"), path = item->getStringAttribute ("path");
        auto* group = groupAt (recordEntry, dir, path);

        // Groups the catalogue gained after the entry was made (an update) join it in
        // catalogue order, with the catalogue's attributes.
        if (group == nullptr && catalogue != nullptr)
            group = addRecordGroupFor (*recordEntry, *catalogue, dir, path);

        if (group == nullptr)
        {
            group = recordEntry->createNewChildElement ("installGroup");
            group->setAttribute ("dir", dir);
            group->setAttribute ("path", path);
        }

        // Written once: a start after a crash may apply a change that was already saved.
        if (findItemNamed (group, item->getStringAttribute ("name")) != nullptr)
            continue;

        auto* recorded = group->createNewChildElement ("installItem");

        for (const auto* attribute : { "name", "url", "size", "copyTo", "copyName" })
            if (item->hasAttribute (attribute))
                recorded->setAttribute (attribute, item->getStringAttribute (attribute));

        // What the download wrote, which is all its removal may take.
        for (auto* written : item->getChildIterator())
            if (written->hasTagName ("file") || written->hasTagName ("folder"))
                recorded->addChildElement (new juce::XmlElement (*written));
    }

    if (change.hasAttribute ("version"))
        recordEntry->setAttribute ("version", change.getStringAttribute ("version"));
}

juce::String PackRecord::journalPlaceRefusal (RecordStore& store, const juce::XmlElement* change, const juce::File& destination,
                                              const juce::String& leaf)
{
    const auto target = destination.getChildFile (leaf);
    const auto notOwn = [&target] (const juce::String& pack)
    {
        return target.getFullPathName() + " is not a place of " + (pack.isEmpty() ? juce::String ("a pack") : "\"" + pack + "\"");
    };

    // An install that records nothing fills a folder kept for it by its name (the Remakes pack).
    if (change == nullptr)
        return PackFolders::isKeptFor (target, leaf) ? juce::String() : notOwn ({});

    const auto pack = change->getStringAttribute ("pack");

    if (pack.isEmpty())
        return notOwn (pack);

    // The pack's record as it stands, for the places other packs hold.
    juce::XmlElement standIn ("item");
    standIn.setAttribute ("name", pack);
    PackRecord record (store, standIn);

    {
        const juce::ScopedLock sl (store.lock);
        record.entry = record.findEntry();
    }

    // The part is one item's place, or its copy's, judged by the rule of its install.
    for (auto* item : change->getChildWithTagNameIterator ("installItem"))
    {
        const auto place = record.placeFor (item->getStringAttribute ("dir"), item->getStringAttribute ("path"),
                                            item->getStringAttribute ("makeDir"), item->getStringAttribute ("leaf"));

        if (place.target != juce::File() && place.folder == destination && place.target == target)
            return {};

        if (const auto copy = copyOf (*item, pack); copy != juce::File() && copy == target && copy.getParentDirectory() == destination
                                                    && record.claimRefusal (destination, copy).isEmpty())
            return {};
    }

    return notOwn (pack);
}

void PackRecord::recoverInterruptedInstalls()
{
    juce::Array<juce::File> folders;

    for (const auto* token : { "library", "documents", "globalPresets" })
        if (const auto path = PackFolders::resolveDirToken (token); path.isNotEmpty() && juce::File (path).isDirectory())
            folders.addIfNotAlreadyThere (juce::File (path));

    std::unique_ptr<RecordStore> store;   // read only when a journal must be judged or recorded
    const auto opened = [&store]() -> RecordStore&
    {
        if (store == nullptr)
            store = RecordStore::open();

        return *store;
    };

    std::map<juce::File, juce::String> setAsideNow;
    const auto kept = PackInstaller::recoverStaging (
        folders, [&opened] (const juce::XmlElement& change) { return applyInstallChange (opened(), change); },
        [&opened] (const juce::XmlElement* change, const juce::File& destination, const juce::String& leaf)
        {
            return journalPlaceRefusal (opened(), change, destination, leaf);
        },
        &setAsideNow);

    juce::StringArray notes;

    for (const auto& staging : kept)
    {
        // A journal set aside at this start has its line, with the reason, already.
        if (const auto noted = setAsideNow.find (staging); noted != setAsideNow.end())
        {
            notes.add (noted->second);
            continue;
        }

        const auto line = staging.getChildFile ("set-aside").isDirectory()
                              ? "the journal of an install cut short could not be trusted; nothing was moved, and it is kept in "
                                    + staging.getFullPathName()
                          : staging.getChildFile ("journal.xml").existsAsFile()
                              ? "an install cut short could not be finished or taken back; it is kept in " + staging.getFullPathName()
                              : "an install could not put back every file it replaced; they are kept in "
                                    + staging.getChildFile ("replaced").getFullPathName();
        notes.add (line);
    }

    if (notes.isEmpty())
        return;

    const auto log = Folders::userDocuments().getChildFile ("Kelvora").getChildFile ("Log.txt");
    log.getParentDirectory().createDirectory();
    juce::FileLogger logger (log, "Staging");

    for (const auto& line : notes)
    {
        logger.logMessage (line);
        logLine (line);
    }
}

//==============================================================================
bool PackRecord::holdsOwnEntries (const juce::File& target, const std::vector<Claim>& others)
{
    if (! target.isDirectory())
        return target.exists();

    for (const auto& entry : juce::RangedDirectoryIterator (target, false, "*", juce::File::findFilesAndDirectories,
                                                             juce::File::FollowSymlinks::no))
        if (std::none_of (others.begin(), others.end(), [&entry] (const Claim& c) { return c.item.isNotEmpty() && names (entry.getFile(), c); }))
            return true;

    return false;
}

void PackRecord::planCoreRemoval (const juce::File& file, const std::vector<Claim>& others, std::vector<Removal::Place>& trees,
                                  const juce::File& top)
{
    // Another pack's entry stays, and so does a folder that holds one: of that folder,
    // only the course's own entries go.
    for (const auto& c : others)
        if (c.item.isNotEmpty() && names (file, c))
            return;

    const auto holdsAClaim = std::any_of (others.begin(), others.end(), [&file] (const Claim& c)
    {
        return c.folder == file || c.folder.isAChildOf (file);
    });

    if (holdsAClaim && file.isDirectory() && ! file.isSymbolicLink())
    {
        for (const auto& child : juce::RangedDirectoryIterator (file, false, "*", juce::File::findFilesAndDirectories,
                                                                 juce::File::FollowSymlinks::no))
            planCoreRemoval (child.getFile(), others, trees, top);

        return;
    }

    trees.push_back ({ file, top });
}

bool PackRecord::listsWhatItWrote (const juce::XmlElement& recordedItem)
{
    return recordedItem.getChildByName ("file") != nullptr || recordedItem.getChildByName ("folder") != nullptr;
}

juce::String PackRecord::planWritten (const juce::XmlElement& recordedItem, const juce::File& target, const juce::File& top,
                                      const std::function<juce::String (const juce::File&)>& othersPlace, Removal& removal)
{
    const auto folder = target.getParentDirectory();
    const auto leaf = target.getFileName();
    juce::String leafInList;

    for (auto* written : recordedItem.getChildIterator())
    {
        const auto path = written->getStringAttribute ("path");
        const auto first = path.upToFirstOccurrenceOf ("/", false, false);

        // Every path lies in the item's own file or folder, named alike throughout.
        if (path.isEmpty() || ! PackFolders::isSafeRelativePath (path) || (leafInList.isNotEmpty() && first != leafInList))
            return "its list of files names \"" + path + "\"";

        leafInList = first;
    }

    // A copy bears its own name; below it, the same paths.
    const auto placeOf = [&] (const juce::String& path) { return folder.getChildFile (leaf + path.substring (leafInList.length())); };

    juce::Array<juce::File> folders;

    for (auto* written : recordedItem.getChildIterator())
    {
        const auto place = placeOf (written->getStringAttribute ("path"));

        if (const auto why = othersPlace (place); why.isNotEmpty())
        {
            logLine ("removal of " + place.getFullPathName() + " skipped: " + why);
            continue;
        }

        if (written->hasTagName ("file"))
        {
            removal.files.push_back ({ place, top });

            for (auto f = place.getParentDirectory(); f == target || f.isAChildOf (target); f = f.getParentDirectory())
                folders.addIfNotAlreadyThere (f);
        }
        else if (written->hasTagName ("folder"))
        {
            folders.addIfNotAlreadyThere (place);
        }
    }

    for (const auto& f : folders)
        removal.folders.push_back ({ f, top });

    return {};
}

PackRecord::Removal PackRecord::planRemoval (juce::StringArray& refused) const
{
    const juce::ScopedLock sl (store.lock);
    Removal removal;

    if (entry == nullptr)
        return removal;

    const auto pack = entry->getStringAttribute ("name");
    const bool core = pack == corePack;
    const auto local = core ? readLocalList() : nullptr;
    const auto* shipped = StoreFiles::findNamed (local.get(), corePack);
    const auto others = otherPacksClaims();
    const auto othersPlace = otherPacksPlaces();

    for (auto* group : entry->getChildIterator())
    {
        const auto token = group->getStringAttribute ("dir");
        const auto path = group->getStringAttribute ("path");
        const juce::File top (PackFolders::resolveDirToken (token));
        juce::String why;
        const auto folder = PackFolders::groupFolder (token, path, pack, &why);

        if (folder == juce::File())
        {
            refused.add ("the group \"" + path + "\" (" + why + ")");
            continue;
        }

        if (core && path != "Demonstrations/The Orlimar" && path != "Challenges/The Orlimar")
        {
            refused.add ("the core pack's group \"" + path + "\"");
            continue;
        }

        // Only what the record lists: another pack's files in the same folder stay.
        for (auto* item : group->getChildIterator())
        {
            const auto name = item->getStringAttribute ("name");

            // The course's lessons that come with the program stay.
            if (core && isShippedCoreItem (shipped, token, path, name))
                continue;

            const auto* listed = catalogueItemFor (*group, name);
            const auto makeDir = listed != nullptr ? listed->getStringAttribute ("makeDir") : juce::String();
            juce::StringArray leaves;

            if (listsWhatItWrote (*item))
            {
                // Its own files, one by one, under the name they were written with.
                const auto* first = item->getFirstChildElement();
                leaves.add (first->getStringAttribute ("path").upToFirstOccurrenceOf ("/", false, false));
            }
            else if (listed != nullptr)
            {
                leaves.add (leafOf (*listed));
            }
            else
            {
                // The catalogue no longer lists it: whatever in its folder bears its name.
                for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                    if (child.getFileName() == name || child.getFileName().startsWith (name + "."))
                        leaves.add (child.getFileName());
            }

            for (const auto& leaf : leaves)
            {
                const auto place = placeFor (token, path, makeDir, leaf);

                if (place.target == juce::File())
                    refused.add ("\"" + name + "\" (" + place.refused + ")");
                else if (listsWhatItWrote (*item))
                {
                    if (why = planWritten (*item, place.target, top, othersPlace, removal); why.isNotEmpty())
                        refused.add ("\"" + name + "\" (" + why + ")");
                }
                else
                    planUnlisted (token, place.target, top, core, others, removal, refused);
            }

            // Its copy, where the record says the download put it.
            if (item->hasAttribute ("copyTo"))
            {
                const auto copy = copyOf (*item, pack, &why);
                const juce::File copyTop (PackFolders::resolveDirToken (item->getStringAttribute ("copyTo")));

                if (copy == juce::File())
                    refused.add ("the copy of \"" + name + "\" (" + why + ")");
                else if (listsWhatItWrote (*item))
                {
                    if (why = planWritten (*item, copy, copyTop, othersPlace, removal); why.isNotEmpty())
                        refused.add ("the copy of \"" + name + "\" (" + why + ")");
                }
                else
                    planUnlisted (item->getStringAttribute ("copyTo"), copy, copyTop, false, others, removal, refused);
            }
        }
    }

    for (const auto& what : refused)
        logLine ("removal of \"" + getName() + "\" skips " + what);

    return removal;
}

void PackRecord::planUnlisted (const juce::String& token, const juce::File& target, const juce::File& top, bool core,
                               const std::vector<Claim>& others, Removal& removal, juce::StringArray& refused)
{
    // Recorded without what it wrote (installed with the program, or by an earlier
    // version): in the pack's folders of the shared data folder it goes whole. In the
    // learner's folders only a file goes: a folder there may hold the learner's own.
    if (token != "library")
    {
        if (target.isDirectory() && ! target.isSymbolicLink())
            refused.add (target.getFullPathName() + " (recorded without the files it holds, which may be the learner's)");
        else
            removal.files.push_back ({ target, top });

        return;
    }

    if (core)
        planCoreRemoval (target, others, removal.trees, top);
    else
        removal.trees.push_back ({ target, top });
}

const juce::XmlElement* PackRecord::catalogueItemFor (const juce::XmlElement& recordGroup, const juce::String& name) const
{
    for (auto* group : catalogueItem.getChildIterator())
        if (group->getStringAttribute ("dir") == recordGroup.getStringAttribute ("dir")
            && group->getStringAttribute ("path") == recordGroup.getStringAttribute ("path"))
            return findItemNamed (group, name);

    return nullptr;
}

void PackRecord::deleteFiles (const Removal& removal)
{
    const auto lstatOf = [] (const juce::File& f, struct stat& info) { return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0; };

    // Never through a link on the way: what lies beyond it is not the pack's.
    for (const auto& [file, top] : removal.files)
        if (struct stat info {}; ! PackFolders::passesThroughLink (file.getParentDirectory(), top) && lstatOf (file, info)
                                 && ! S_ISDIR (info.st_mode))
            ::unlink (file.getFullPathName().toRawUTF8());

    // A folder goes only when that leaves nothing else, the deepest first.
    auto folders = removal.folders;
    std::sort (folders.begin(), folders.end(), [] (const Removal::Place& a, const Removal::Place& b)
    {
        return a.file.getFullPathName().length() > b.file.getFullPathName().length();
    });

    for (const auto& [folder, top] : folders)
        if (struct stat info {}; ! PackFolders::passesThroughLink (folder, top) && lstatOf (folder, info) && S_ISDIR (info.st_mode))
            ::rmdir (folder.getFullPathName().toRawUTF8());   // fails, as it should, on a folder that is not empty

    for (const auto& [tree, top] : removal.trees)
    {
        if (PackFolders::passesThroughLink (tree.getParentDirectory(), top))
            continue;

        if (tree.isSymbolicLink())
            tree.deleteFile();   // the link, never what it points at
        else
            tree.deleteRecursively (false);
    }
}

void PackRecord::forgetRemoved()
{
    const juce::ScopedLock sl (store.lock);

    if (entry == nullptr)
        return;

    if (entry->getStringAttribute ("name") == corePack)
    {
        const auto local = readLocalList();
        const auto* shipped = StoreFiles::findNamed (local.get(), corePack);

        for (auto* group : entry->getChildIterator())
            for (int i = group->getNumChildElements(); --i >= 0;)
                if (! isShippedCoreItem (shipped, group->getStringAttribute ("dir"), group->getStringAttribute ("path"),
                                         group->getChildElement (i)->getStringAttribute ("name")))
                    group->removeChildElement (group->getChildElement (i), true);

        store.save();
        return;
    }

    // The pack's own folders go with it once they are empty; shared ones stay.
    const auto claims = otherPacksClaims();

    for (auto* group : entry->getChildIterator())
    {
        const auto folder = PackFolders::groupFolder (group->getStringAttribute ("dir"), group->getStringAttribute ("path"), getName());

        // Folders in the learner's documents or presets may have been there before the pack.
        if (folder == juce::File() || ! folder.isDirectory() || folder.isSymbolicLink()
            || group->getStringAttribute ("dir") != "library"
            || PackFolders::isInsideAnotherPacksFolder (folder, getName())
            || std::any_of (claims.begin(), claims.end(), [&folder] (const Claim& c) { return c.folder == folder || c.folder.isAChildOf (folder); }))
            continue;

        if (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
            folder.deleteFile();
    }

    removeEntry();
}
