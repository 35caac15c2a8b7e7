// Every folder below a token belongs to the first pack that records it: a catalogue pack
// that names another pack's folder or lesson is refused, and removing it deletes nothing
// of the other pack's.
#include "online/ArchiveRig.h"
#include "support/DownloadRig.h"
#include "support/SourceTree.h"

using namespace ArchiveRig;
using namespace OnlineRig;

namespace
{
    /** Night Drive installed from the demo server's files and recorded by a first window. */
    struct NightDriveInstalled
    {
        NightDriveInstalled()
        {
            for (const auto* folder : { "Challenges/Night Drive", "Demonstrations/Night Drive",
                                        "Challenges/The Orlimar/23 Echo Space/02 Night Drive, Slow Echo",
                                        "Demonstrations/The Orlimar/23 Echo Space/02 Night Drive, Slow Echo" })
                SourceTree::content().getChildFile ("online").getChildFile (folder).copyDirectoryTo (home.shared (folder));

            DownloadRig::Window record (home.catalogue());
        }

        DownloadRig home;
    };

    /** The served catalogue with one more pack, "Evil", of one group and one item. */
    std::unique_ptr<juce::XmlElement> withEvil (const juce::XmlElement& served, const juce::String& path, const juce::String& item,
                                                const juce::String& extension)
    {
        auto catalogue = std::make_unique<juce::XmlElement> (served);
        auto* evil = catalogue->createNewChildElement ("pack");
        evil->setAttribute ("name", "Evil");
        evil->setAttribute ("displayName", "Evil");
        evil->setAttribute ("version", "1");
        evil->setAttribute ("minimumKelvoraVersion", "2.3.000");
        auto* group = evil->createNewChildElement ("installGroup");
        group->setAttribute ("dir", "library");
        group->setAttribute ("path", path);
        auto* entry = group->createNewChildElement ("installItem");
        entry->setAttribute ("name", item);
        entry->setAttribute ("size", "0.1");

        if (extension.isNotEmpty())
            entry->setAttribute ("fileExtension", extension);

        return catalogue;
    }

    /** A record in which an earlier version let Evil list the item as its own. */
    void recordEvilAsOwner (const juce::String& path, const juce::String& item)
    {
        const auto file = RecordStore::getLocalDownloadRecordFile();
        auto record = juce::parseXML (file);
        ASSERT_NE (record, nullptr);
        auto* evil = record->createNewChildElement ("item");
        evil->setAttribute ("name", "Evil");
        evil->setAttribute ("version", "1");
        auto* group = evil->createNewChildElement ("installGroup");
        group->setAttribute ("dir", "library");
        group->setAttribute ("path", path);
        auto* recorded = group->createNewChildElement ("installItem");
        recorded->setAttribute ("name", item);
        recorded->setAttribute ("size", "0.104");
        ASSERT_TRUE (record->writeTo (file));
    }
}

TEST (PackOwnership, APackNamingAnotherPacksFolderIsRefusedAndItsRemovalLeavesThatPackByteForByte)
{
    struct Case
    {
        const char* name;
        juce::String path, item, extension;
        bool recordedByAnEarlierVersion;
    };

    const Case cases[] = {
        { "the other pack's folder",                 "Challenges/Night Drive", "Master", "xml", false },
        { "the other pack's folder, recorded before", "Challenges/Night Drive", "Master", "xml", true },
        { "a folder inside the other pack's",        "Demonstrations/Night Drive/Extras", "Notes", "txt", false },
        { "the other pack's lesson in a core level", "Challenges/The Orlimar/23 Echo Space", "02 Night Drive, Slow Echo", "", false },
        { "the other pack's lesson, recorded before", "Challenges/The Orlimar/23 Echo Space", "02 Night Drive, Slow Echo", "", true },
        { "a folder inside the other pack's lesson", "Challenges/The Orlimar/23 Echo Space/02 Night Drive, Slow Echo", "Index", "xml", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        NightDriveInstalled night;
        auto& home = night.home;
        ASSERT_TRUE (home.started);

        if (c.recordedByAnEarlierVersion)
            recordEvilAsOwner (c.path, c.item);

        const auto before = contentListing (home.shared());
        DownloadRig::Window w (withEvil (*home.catalogue(), c.path, c.item, c.extension));
        auto& evil = w.row ("Evil");

        // Nothing of Night Drive's counts as Evil's.
        EXPECT_EQ (evil.getStatus(), notInstalled);
        EXPECT_EQ (w.row ("Night Drive").getStatus(), installed);

        // Its download is refused like a group without a path, before anything is asked.
        evil.buttonClicked (&evil.primaryButton);
        runFor (100);
        const auto alerts = openAlerts();
        EXPECT_EQ (alerts.size(), 1u);
        EXPECT_EQ (alerts.empty() ? juce::String() : alerts[0].title, "There was a problem connecting online");
        EXPECT_EQ (home.server.countRequests ("/packs/"), 0);
        dismissAlerts();
        ASSERT_TRUE (runUntil ([&] { return w.idle ("Evil"); }, 20000));

        // Its removal takes nothing of Night Drive's.
        evil.buttonClicked (&evil.trashButton);
        ASSERT_TRUE (runUntil ([&] { return w.idle ("Evil"); }, 20000));

        for (const auto& line : changes (before, contentListing (home.shared())))
            EXPECT_TRUE (line.substring (2).startsWith ("localDownloadRecord.xml")) << line;

        EXPECT_EQ (w.row ("Night Drive").getStatus(), installed);
    }
}
