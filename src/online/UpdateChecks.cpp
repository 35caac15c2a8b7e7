#include "online/UpdateChecks.h"
#include "users/StoreFiles.h"

namespace UpdateChecks
{
    namespace
    {
        const juce::XmlElement* firstChildTagged (const juce::XmlElement* parent, const juce::String& tag)
        {
            if (parent != nullptr)
                for (auto* child : parent->getChildIterator())
                    if (child->getTagName().equalsIgnoreCase (tag))
                        return child;

            return nullptr;
        }

        const juce::XmlElement* findByName (const juce::XmlElement* parent, const juce::String& name)
        {
            if (parent != nullptr)
                for (auto* child : parent->getChildIterator())
                    if (child->getStringAttribute ("name") == name)
                        return child;

            return nullptr;
        }

        int versionNumber (const juce::String& dotted)
        {
            return StoreFiles::leadingNumber (dotted.removeCharacters ("."));
        }

        int recordNumber (const juce::XmlElement& item, const char* attribute)
        {
            return StoreFiles::leadingNumber (item.getStringAttribute (attribute));
        }

        const juce::XmlElement* newestEntryFor (const juce::XmlElement* product, const juce::String& token)
        {
            if (product != nullptr)
                for (auto* entry : product->getChildIterator())
                    for (auto* note : entry->getChildIterator())
                        if (isNoteFor (*note, token))
                            return entry;

            return nullptr;
        }

        const juce::XmlElement* versionEntry (const juce::XmlElement* parent, const juce::String& number)
        {
            if (parent != nullptr)
                for (auto* entry : parent->getChildIterator())
                    if (entry->getStringAttribute ("number") == number)
                        return entry;

            return nullptr;
        }

        juce::String noteText (const juce::XmlElement& note, const juce::String& languageCode)
        {
            const auto localised = languageCode.isNotEmpty() ? note.getStringAttribute ("text" + languageCode)
                                                             : juce::String();
            return localised.isNotEmpty() ? localised : note.getStringAttribute ("text");
        }

        /** Whether a listed pack counts as updated for the learner. */
        bool isUpdated (const juce::XmlElement* record, const juce::String& name, int serverNumber, bool fromMenu)
        {
            const auto* item = findByName (record, name);
            return item != nullptr && recordNumber (*item, "version") < serverNumber
                   && (fromMenu || recordNumber (*item, "lastNotifiedVersion") < serverNumber);
        }

        bool isNew (const juce::XmlElement* tracker, const juce::String& name)
        {
            return tracker != nullptr && name != corePack && findByName (tracker, name) == nullptr;
        }
    }

    const juce::XmlElement* findProduct (const juce::XmlElement* info)  { return firstChildTagged (info, "kelvora"); }
    const juce::XmlElement* findPacks (const juce::XmlElement* info)    { return firstChildTagged (info, "packs"); }
    const juce::XmlElement* findTracker (const juce::XmlElement* record) { return firstChildTagged (record, "NewPackTracker"); }

    bool isNoteFor (const juce::XmlElement& note, const juce::String& token)
    {
        const auto value = note.getStringAttribute (token).trimStart();
        return value.isNotEmpty() && juce::String ("1tTyY").containsChar (value[0]);
    }

    juce::String currentPackVersion (const juce::XmlElement& pack)
    {
        const auto* first = pack.getFirstChildElement();
        return first != nullptr ? first->getStringAttribute ("number", "0") : juce::String ("0");
    }

    //==============================================================================
    AppCheck checkApp (const juce::XmlElement* info, int runningNumber, int skippedNumber, bool fromMenu,
                       const juce::String& token)
    {
        AppCheck check;
        const auto* product = findProduct (info);
        check.productFound = product != nullptr;

        if (const auto* entry = newestEntryFor (product, token))
        {
            check.newestVersion = entry->getStringAttribute ("number");
            check.newestNumber = versionNumber (check.newestVersion);
        }

        check.show = check.newestNumber > runningNumber && (fromMenu || check.newestNumber > skippedNumber);
        return check;
    }

    PackCheck checkPacks (const juce::XmlElement* info, const juce::XmlElement* record, bool fromMenu)
    {
        PackCheck check;
        const auto* packs = findPacks (info);

        if (packs == nullptr)
            return check;

        const auto* tracker = findTracker (record);

        for (auto* pack : packs->getChildIterator())
        {
            const auto name = pack->getStringAttribute ("name");
            const auto number = currentPackVersion (*pack);
            check.serverVersions.set (name, number);

            if (! check.notify)
                check.notify = isNew (tracker, name) || isUpdated (record, name, versionNumber (number), fromMenu);
        }

        return check;
    }

    Announcement announcePacks (const juce::XmlElement* info, const juce::XmlElement* record,
                                const juce::StringPairArray& serverVersions, bool fromMenu)
    {
        Announcement announcement;
        const auto* packs = findPacks (info);

        if (packs == nullptr)
            return announcement;

        const auto* tracker = findTracker (record);

        for (auto* pack : packs->getChildIterator())
        {
            const auto name = pack->getStringAttribute ("name");

            if (isNew (tracker, name))
            {
                announcement.newPacks.add (name);
                continue;
            }

            const auto version = serverVersions.containsKey (name) ? serverVersions[name] : juce::String ("0");

            if (isUpdated (record, name, versionNumber (version), fromMenu))
                announcement.updated.set (name, version);
        }

        return announcement;
    }

    void updateTracker (juce::XmlElement& record, const Announcement& announcement, const juce::String& operation,
                        const std::function<void()>& written)
    {
        const bool add = operation == "add";
        auto* tracker = const_cast<juce::XmlElement*> (findTracker (&record));

        if (tracker != nullptr)
        {
            for (const auto& name : announcement.newPacks)
            {
                if (add)
                    tracker->createNewChildElement ("pack")->setAttribute ("name", name);
                else if (auto* known = const_cast<juce::XmlElement*> (findByName (tracker, name)))
                    tracker->removeChildElement (known, true);

                written();
            }
        }

        for (const auto& name : announcement.updated.getAllKeys())
        {
            if (auto* item = const_cast<juce::XmlElement*> (findByName (&record, name)))
            {
                item->setAttribute ("lastNotifiedVersion", add ? announcement.updated[name] : juce::String ("0"));
                written();
            }
        }
    }

    juce::String installerUrl (const juce::String& site, const juce::String& token, int majorVersion,
                               const juce::String& email)
    {
        auto url = site + "/downloader?category=installer&app=Kelvora&os=" + token
                   + "&version=" + juce::String (majorVersion);

        if (email.isNotEmpty())
            url << "&email=" << email;

        return url;
    }

    //==============================================================================
    std::vector<NoteRun> appNotes (const juce::XmlElement* info, const juce::String& version,
                                   const juce::String& token, const juce::String& languageCode)
    {
        std::vector<NoteRun> runs;
        const auto* entry = versionEntry (findProduct (info), version);

        if (entry == nullptr)
            return runs;

        runs.push_back ({ entry->getStringAttribute ("number") + "\n\n", NoteRun::Style::bold });

        for (auto* note : entry->getChildIterator())
            if (isNoteFor (*note, token))
                runs.push_back ({ "- " + noteText (*note, languageCode) + "\n", NoteRun::Style::light13 });

        return runs;
    }

    std::vector<NoteRun> packNotes (const juce::XmlElement* info, const Announcement& announcement,
                                    const juce::String& languageCode)
    {
        std::vector<NoteRun> runs;
        const auto* packs = findPacks (info);

        if (packs == nullptr)
            return runs;

        for (const auto& name : announcement.newPacks)
        {
            runs.push_back ({ juce::translate ("NEW LESSON PACK") + ": " + name + "\n", NoteRun::Style::bold });
            runs.push_back ({ "- " + juce::translate ("Click \"Downloads...\" for more info.") + "\n\n",
                              NoteRun::Style::light13 });
        }

        for (const auto& name : announcement.updated.getAllKeys())
        {
            const auto version = announcement.updated[name];
            runs.push_back ({ name, NoteRun::Style::bold });
            runs.push_back ({ " (" + juce::translate ("Version ") + version + ")\n", NoteRun::Style::light15 });

            if (const auto* entry = versionEntry (findByName (packs, name), version))
                for (auto* note : entry->getChildIterator())
                    runs.push_back ({ "- " + noteText (*note, languageCode) + "\n", NoteRun::Style::light13 });

            // The blank lines continue the last run's font.
            runs.back().text << "\n\n";
        }

        return runs;
    }

    int countAppLines (const juce::XmlElement* info, const juce::String& version, const juce::String& token)
    {
        const auto* entry = versionEntry (findProduct (info), version);

        if (entry == nullptr)
            return 0;

        int lines = 2;

        for (auto* note : entry->getChildIterator())
            if (isNoteFor (*note, token))
                ++lines;

        return lines;
    }

    int countPackLines (const juce::XmlElement* info, const Announcement& announcement)
    {
        const auto* packs = findPacks (info);

        if (packs == nullptr)
            return 0;

        int lines = 3 * announcement.newPacks.size();

        for (const auto& name : announcement.updated.getAllKeys())
        {
            const auto* entry = versionEntry (findByName (packs, name), announcement.updated[name]);
            lines += 3 + (entry != nullptr ? entry->getNumChildElements() : 0);
        }

        return lines;
    }
}
