#include "online/PackRecord.h"
#include "controls/MyAlertWindow.h"
#include "online/PackFolders.h"
#include "platform/Folders.h"
#include "platform/ServiceSettings.h"
#include "users/StoreFiles.h"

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

    /** Where an install item ends up; File() when the catalogue names a place the
        pack may not write. */
    juce::File expectedPath (const juce::XmlElement& group, const juce::XmlElement& item, const juce::String& pack)
    {
        return PackFolders::itemPlace (group.getStringAttribute ("dir"), group.getStringAttribute ("path"),
                                       item.getStringAttribute ("makeDir"),
                                       PackFolders::leafOf (item.getStringAttribute ("name"), item.getStringAttribute ("fileExtension")),
                                       pack)
            .target;
    }

    void logLine (const juce::String& line)
    {
        juce::Logger::writeToLog ("Downloads: " + line);
    }
}

float cutToTenths (float megabytes)
{
    return (float) (int) (megabytes * 10.0f) * 0.1f;
}

//==============================================================================
juce::File RecordStore::getLocalDownloadRecordFile()
{
    const juce::File file (Folders::sharedDataFolder() + "localDownloadRecord.xml");

    if (file.exists())
        return file;

    const auto created = file.create();

    if (created.wasOk() && StoreFiles::writeXml (juce::XmlElement ("downloads"), file))
        return file;

    const auto why = created.failed() ? created.getErrorMessage() : juce::String ("cannot write " + file.getFullPathName());
    MyAlertWindow::show (0, juce::translate ("Sorry. There is a File error: "), juce::translate ("Close"),
                         why + ". " + juce::translate ("Please contact ") + ServiceSettings::value (ServiceSettings::supportEmail),
                         {}, nullptr);
    return file;
}

std::unique_ptr<RecordStore> RecordStore::open()
{
    auto store = std::make_unique<RecordStore>();
    store->file = getLocalDownloadRecordFile();

    auto read = StoreFiles::readOwnXml (store->file);

    if (read.xml != nullptr && read.xml->hasTagName ("downloads"))
        store->root = std::move (read.xml);
    else
    {
        if (read.damaged() || read.xml != nullptr)
            logLine ("the record did not parse and was set aside; it is rebuilt from the disk");

        store->root = std::make_unique<juce::XmlElement> ("downloads");
    }

    return store;
}

bool RecordStore::save()
{
    const juce::ScopedLock sl (lock);
    return StoreFiles::writeXml (*root, file);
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
    auto local = StoreFiles::parseOwnXml (juce::File (Folders::sharedDataFolder() + "downloadAllInfo3.xml"));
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
    for (auto* group : catalogueItem.getChildIterator())
    {
        for (auto* item : group->getChildIterator())
        {
            const auto expected = expectedPath (*group, *item, getName());

            if (expected == juce::File())
            {
                logLine ("\"" + getName() + "\" names a place outside its folders; its item is not looked for");
                continue;
            }

            const auto name = item->getStringAttribute ("name");
            const bool recorded = findItemNamed (recordGroupFor (*group, true), name) != nullptr;
            const bool onDisk = expected.exists();

            if (onDisk && ! recorded)
            {
                InstallItem found;
                found.name = name;
                found.url = item->getStringAttribute ("url");
                found.dir = group->getStringAttribute ("dir");
                found.path = group->getStringAttribute ("path");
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
            target = addRecordGroupFor (item);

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

juce::XmlElement* PackRecord::addRecordGroupFor (const InstallItem& item)
{
    int index = 0;

    for (auto* group : catalogueItem.getChildIterator())
    {
        if (group->getStringAttribute ("dir") == item.dir && group->getStringAttribute ("path") == item.path)
        {
            auto* recordGroup = new juce::XmlElement ("installGroup");

            for (int i = 0; i < group->getNumAttributes(); ++i)
                recordGroup->setAttribute (group->getAttributeName (i), group->getAttributeValue (i));

            // In catalogue order, as the entry's other groups are.
            entry->insertChildElement (recordGroup, juce::jmin (index, entry->getNumChildElements()));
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

    for (auto* group : entry->getChildIterator())
        if (group->getStringAttribute ("path") == "Demonstrations/The Orlimar")
            return findItemNamed (group, "05 Brightness, Press and Release") == nullptr;

    return false;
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

void PackRecord::takeCatalogueVersion()
{
    const juce::ScopedLock sl (store.lock);

    if (entry != nullptr)
        entry->setAttribute ("version", catalogueItem.getStringAttribute ("version"));

    store.save();
}

void PackRecord::removeEntry()
{
    const juce::ScopedLock sl (store.lock);

    if (entry != nullptr)
        store.root->removeChildElement (entry, true);

    entry = nullptr;
    store.save();
}

//==============================================================================
juce::Array<juce::File> PackRecord::planRemoval (juce::StringArray& refused) const
{
    const juce::ScopedLock sl (store.lock);
    juce::Array<juce::File> targets;

    if (entry == nullptr)
        return targets;

    const auto pack = entry->getStringAttribute ("name");
    const bool core = pack == corePack;

    for (auto* group : entry->getChildIterator())
    {
        const auto token = group->getStringAttribute ("dir");
        const auto path = group->getStringAttribute ("path");
        juce::String why;
        const auto folder = PackFolders::groupFolder (token, path, pack, &why);

        if (folder == juce::File())
        {
            refused.add ("the group \"" + path + "\" (" + why + ")");
            continue;
        }

        if (core)
        {
            if (path != "Demonstrations/The Orlimar" && path != "Challenges/The Orlimar")
            {
                refused.add ("the core pack's group \"" + path + "\"");
                continue;
            }

            for (const auto& child : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories,
                                                                     juce::File::FollowSymlinks::no))
                if (! PackFolders::isKeptLessonFolder (child.getFile().getFileNameWithoutExtension())
                    && ! PackFolders::isKeptLessonFolder (child.getFile().getFileName()))
                    targets.add (child.getFile());
        }
        else if (sharesFolderWithAnotherPack (folder))
        {
            // The folder holds other packs' files too: only this pack's items go.
            for (auto* item : group->getChildIterator())
            {
                const auto name = item->getStringAttribute ("name");
                const auto* listed = catalogueItemFor (*group, name);
                const auto place = PackFolders::itemPlace (token, path, listed != nullptr ? listed->getStringAttribute ("makeDir") : juce::String(),
                                                           PackFolders::leafOf (name, listed != nullptr ? listed->getStringAttribute ("fileExtension")
                                                                                                        : juce::String()),
                                                           pack);

                if (place.target == juce::File())
                    refused.add ("\"" + name + "\" (" + place.refused + ")");
                else
                    targets.add (place.target);
            }
        }
        else
        {
            targets.add (folder);
        }
    }

    for (const auto& what : refused)
        logLine ("removal of \"" + getName() + "\" skips " + what);

    return targets;
}

bool PackRecord::sharesFolderWithAnotherPack (const juce::File& folder) const
{
    const auto pack = entry->getStringAttribute ("name");

    if (PackFolders::isInsideAnotherPacksFolder (folder, pack))
        return true;

    for (auto* other : store.root->getChildIterator())
    {
        if (other == entry || ! other->hasTagName ("item"))
            continue;

        const auto otherPack = other->getStringAttribute ("name");

        for (auto* group : other->getChildIterator())
        {
            const auto theirs = PackFolders::groupFolder (group->getStringAttribute ("dir"), group->getStringAttribute ("path"),
                                                          otherPack);

            if (theirs != juce::File() && (theirs == folder || theirs.isAChildOf (folder) || folder.isAChildOf (theirs)))
                return true;
        }
    }

    return false;
}

const juce::XmlElement* PackRecord::catalogueItemFor (const juce::XmlElement& recordGroup, const juce::String& name) const
{
    for (auto* group : catalogueItem.getChildIterator())
        if (group->getStringAttribute ("dir") == recordGroup.getStringAttribute ("dir")
            && group->getStringAttribute ("path") == recordGroup.getStringAttribute ("path"))
            return findItemNamed (group, name);

    return nullptr;
}

void PackRecord::deleteFiles (const juce::Array<juce::File>& files)
{
    for (const auto& file : files)
        if (file.isSymbolicLink())
            file.deleteFile();   // the link, never what it points at
        else
            file.deleteRecursively (false);
}

void PackRecord::forgetRemoved()
{
    const juce::ScopedLock sl (store.lock);

    if (entry == nullptr)
        return;

    if (entry->getStringAttribute ("name") == corePack)
    {
        for (auto* group : entry->getChildIterator())
            for (int i = group->getNumChildElements(); --i >= 0;)
                if (! PackFolders::isKeptLessonFolder (group->getChildElement (i)->getStringAttribute ("name")))
                    group->removeChildElement (group->getChildElement (i), true);

        store.save();
        return;
    }

    removeEntry();
}
