#include "users/RemakesRecord.h"

#include "platform/Folders.h"
#include "platform/XmlFiles.h"
#include "users/AppStats.h"
#include "users/UserStats.h"

#include <algorithm>

const char* const remakesSortNames[6] { "None", "All", "Genre", "Patch Type", "Orlimar", "Decade" };
const char* const remakesSortKeys[6] { "None", "All", "PrimaryGenre", "PatchType", "OrlimarLevel", "Decade" };

namespace
{
    juce::String childText (const juce::XmlElement& item, const juce::String& tag)
    {
        auto* child = StoreFiles::findChild (&item, tag);
        return child != nullptr ? child->getAllSubText() : juce::String();
    }

    bool lessThan (const juce::String& a, const juce::String& b)
    {
        return a.compare (b) < 0;
    }
}

RemakesRecord::RemakesRecord (AppStats* settings)
    : appStats (settings)
{
    juce::File folder (Folders::sharedDataFolder() + "Remakes");

    // The pack names its catalogue both ways; only a case-sensitive disk tells them apart.
    indexFile = folder.getChildFile ("Index.xml");

    if (! indexFile.existsAsFile() && folder.getChildFile ("index.xml").existsAsFile())
        indexFile = folder.getChildFile ("index.xml");

    remakesMasterFile = folder.getChildFile ("remakesMaster.xml");

    // Only inside an installed pack: creating the folder would make a missing pack look installed.
    if (folder.isDirectory() && ! remakesMasterFile.exists())
        remakesMasterFile.create();

    indexXml = XmlFiles::parse (indexFile);
}

int RemakesRecord::sortOrderSetting()
{
    int order = usersMasterXml != nullptr ? usersMasterXml->getIntAttribute ("remakesSortOrder", 1) : 1;
    return juce::isPositiveAndBelow (order, (int) std::size (remakesSortKeys)) ? order : 1;
}

std::unique_ptr<juce::XmlElement> RemakesRecord::buildTree (int order)
{
    sortOrder = order;
    juce::String key (remakesSortKeys[order]);
    remakesGroups.clearQuick();

    juce::Array<juce::XmlElement*> items;

    if (auto* list = StoreFiles::findChild (indexXml.get(), "Items"))
        for (auto* item : list->getChildIterator())
            if (item->getTagName().equalsIgnoreCase ("Item"))
                items.add (item);

    auto groupOf = [&] (const juce::XmlElement& item) -> juce::String
    {
        auto* child = StoreFiles::findChild (&item, key);
        return child != nullptr ? child->getAllSubText() : juce::String();
    };

    auto inGroup = [&] (const juce::XmlElement& item, const juce::String& group)
    {
        return order == 1 || (StoreFiles::findChild (&item, key) != nullptr && groupOf (item) == group);
    };

    if (order == 1)
    {
        remakesGroups.add ("All");
    }
    else
    {
        for (auto* item : items)
            if (StoreFiles::findChild (item, key) != nullptr)
                remakesGroups.addIfNotAlreadyThere (groupOf (*item));
    }

    auto byLevelNumber = [] (const juce::String& a, const juce::String& b)
    {
        return a.upToFirstOccurrenceOf (".", false, false).getIntValue()
             < b.upToFirstOccurrenceOf (".", false, false).getIntValue();
    };

    if (order == 4)
        std::stable_sort (remakesGroups.begin(), remakesGroups.end(), byLevelNumber);
    else
        std::stable_sort (remakesGroups.begin(), remakesGroups.end(), lessThan);

    auto master = std::make_unique<juce::XmlElement> ("Master");
    auto* section = master->createNewChildElement ("section");
    section->setAttribute ("name", "Remakes");

    for (auto& group : remakesGroups)
    {
        auto* level = section->createNewChildElement ("level");
        level->setAttribute ("name", group);

        std::vector<std::unique_ptr<juce::XmlElement>> lessons;
        int k = 0;

        for (auto* item : items)
        {
            if (! inGroup (*item, group) || StoreFiles::findChild (item, "Name") == nullptr)
                continue;

            ++k;
            auto title = childText (*item, "Name");
            auto lesson = std::make_unique<juce::XmlElement> ("lesson");
            lesson->setAttribute ("name", title);
            lesson->setAttribute ("path", juce::String (k) + " " + title);
            lesson->setAttribute ("type", "chal");
            lesson->setAttribute ("score", "0");
            lesson->setAttribute ("ul", "true");
            lesson->setAttribute ("finished", "false");
            lesson->setAttribute ("id", juce::String ((k + 1) * 100));

            if (StoreFiles::findChild (item, "WebPage") != nullptr)
                lesson->setAttribute ("webAddress", childText (*item, "WebPage"));

            lessons.push_back (std::move (lesson));
        }

        std::stable_sort (lessons.begin(), lessons.end(), [] (const auto& a, const auto& b)
        {
            return lessThan (a->getStringAttribute ("name"), b->getStringAttribute ("name"));
        });

        for (auto& lesson : lessons)
            level->addChildElement (lesson.release());
    }

    auto tree = std::make_unique<juce::XmlElement> ("masterRemakes");
    tree->addChildElement (master.release());
    return tree;
}

//==============================================================================
namespace
{
    juce::XmlElement* firstSectionOf (const juce::XmlElement* remakes)
    {
        return StoreFiles::findChild (StoreFiles::findChild (remakes, "Master"), "section");
    }

    void carryResultsOver (const juce::XmlElement& oldRemakes, juce::XmlElement& newRemakes)
    {
        auto* oldSection = firstSectionOf (&oldRemakes);
        auto* newSection = firstSectionOf (&newRemakes);

        if (oldSection == nullptr || newSection == nullptr)
            return;

        auto findOld = [oldSection] (const juce::String& name) -> juce::XmlElement*
        {
            for (auto* level : oldSection->getChildIterator())
                for (auto* lesson : level->getChildIterator())
                    if (lesson->getStringAttribute ("name") == name)
                        return lesson;

            return nullptr;
        };

        for (auto* level : newSection->getChildIterator())
            for (auto* lesson : level->getChildIterator())
                if (auto* old = findOld (lesson->getStringAttribute ("name")))
                    for (auto attribute : { "score", "ul", "finished" })
                        lesson->setAttribute (attribute, old->getStringAttribute (attribute));
    }
}

bool UserStats::mergeRemakes (AppStats* appStats)
{
    unlinkMarkers();
    clearPointers();

    if (remakesRecord == nullptr)
        remakesRecord = std::make_unique<RemakesRecord> (appStats);

    if (userXml == nullptr || userXml->getTagName() != "props")
        return false;

    auto* old = StoreFiles::findChild (userXml.get(), "masterRemakes");

    // Without a catalogue there is nothing to rebuild from: keep the learner's results as they are.
    if (remakesRecord->indexXml != nullptr || old == nullptr)
    {
        auto remakesMasterXml = remakesRecord->buildTree (RemakesRecord::sortOrderSetting());

        if (old != nullptr)
            carryResultsOver (*old, *remakesMasterXml);

        if (remakesRecord->remakesMasterFile.getParentDirectory().isDirectory())
            StoreFiles::writeXml (*remakesMasterXml, remakesRecord->remakesMasterFile);

        if (old != nullptr)
            userXml->replaceChildElement (old, remakesMasterXml.release());
        else
            userXml->addChildElement (remakesMasterXml.release());

        save();
    }

    masterElement = StoreFiles::findChild (StoreFiles::findChild (userXml.get(), "masterRemakes"), "Master");
    selectCurrentSection();
    userName = userXml->getStringAttribute ("username");
    return true;
}
