#pragma once

// Night Drive installed at version 1 and a catalogue whose version 2 adds one lesson to a
// level of the core course; and that update run in a child process killed where a test
// says, for what the next start finds.

#include "online/ArchiveRig.h"
#include "online/DownloadComponent.h"
#include "online/PackInstaller.h"
#include "support/DownloadRig.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace UpdateRig
{
    using namespace ArchiveRig;

    inline const juce::String finale ("06 Night Drive Finale");
    inline const juce::String finaleLevel ("Challenges/The Orlimar/33 Final Round");
    inline const juce::String finaleAddress ("/packs/Challenges/V2/The Orlimar/33 Final Round/06 Night Drive Finale.zip");

    /** The download window on the desktop, over a copy of the catalogue. */
    struct Window : DownloadRig::Window
    {
        explicit Window (const juce::XmlElement& catalogue)
            : DownloadRig::Window (std::make_unique<juce::XmlElement> (catalogue)) {}

        DownloadItemComponent& nightDrive() { return row ("Night Drive"); }
    };

    /** Night Drive installed at version 1, and a catalogue whose version 2 adds a group:
        one more lesson in a level of the core course. */
    struct Update
    {
        Update()
        {
            home.installedByItsDownload ("Night Drive");

            catalogue = home.catalogue();
            auto* nightDrive = StoreFiles::findNamed (catalogue.get(), "Night Drive");
            nightDrive->setAttribute ("version", "2");
            group = nightDrive->createNewChildElement ("installGroup");
            group->setAttribute ("dir", "library");
            group->setAttribute ("path", finaleLevel);
            auto* item = group->createNewChildElement ("installItem");
            item->setAttribute ("name", finale);
            item->setAttribute ("size", "0.1");

            // Every failure from the content server's first address is final.
            home.server.setSwitch ("/scripts/app/packRetriever.php", { 500, ContentServer::Body::normal, false, {} });
        }

        DownloadRig home;
        std::unique_ptr<juce::XmlElement> catalogue;
        juce::XmlElement* group = nullptr;
    };

    /** The finale lesson as a pack would send it: its index and twenty more files. */
    inline std::vector<std::pair<juce::String, juce::MemoryBlock>> finaleEntries()
    {
        std::vector<std::pair<juce::String, juce::MemoryBlock>> entries { { finale + "/Index.xml", bytes ("<challenge/>") } };

        for (int i = 1; i <= 20; ++i)
            entries.push_back ({ finale + "/f" + juce::String (i).paddedLeft ('0', 2), bytes ("file " + juce::String (i)) });

        return entries;
    }

    inline void serve (DownloadRig& home, const juce::MemoryBlock& body, ContentServer::Body how = ContentServer::Body::normal)
    {
        home.server.setSwitch (finaleAddress, { 200, how, true, body });
    }

    inline std::unique_ptr<juce::XmlElement> savedRecord()
    {
        return juce::parseXML (RecordStore::getLocalDownloadRecordFile());
    }

    inline juce::String recordedVersion()
    {
        const auto record = savedRecord();
        const auto* entry = StoreFiles::findNamed (record.get(), "Night Drive");
        return entry != nullptr ? entry->getStringAttribute ("version") : "no entry";
    }

    inline bool recordsFinale()
    {
        const auto record = savedRecord();

        if (const auto* entry = StoreFiles::findNamed (record.get(), "Night Drive"))
            for (auto* group : entry->getChildIterator())
                if (group->getChildByAttribute ("name", finale) != nullptr)
                    return true;

        return false;
    }

    /** Where the child process of the crash test kills itself: "moveOver:<file>" or
        "commit:<0 all moved, 1 recorded>"; the folders come from the parent's environment. */
    inline constexpr const char* killAtVariable = "KELVORA_TEST_KILL_AT";
    inline constexpr const char* serverVariable = "KELVORA_TEST_SERVER";
    inline constexpr const char* catalogueVariable = "KELVORA_TEST_CATALOGUE";
    inline constexpr const char* reachedVariable = "KELVORA_TEST_REACHED";

    /** The folders the child works in: the parent's, handed over beside the test run's own. */
    inline const char* const folderVariables[] = { "KELVORA_SHARED_DIR", "KELVORA_DOCUMENTS_DIR", "KELVORA_APPDATA_DIR" };
    inline const juce::String handedOver ("KELVORA_TEST_PARENT_");

    /** The finale with many files: a move-over long enough to be cut anywhere. */
    inline std::vector<std::pair<juce::String, juce::MemoryBlock>> largeFinale (int files)
    {
        std::vector<std::pair<juce::String, juce::MemoryBlock>> entries { { finale + "/Index.xml", bytes ("<challenge/>") } };

        for (int i = 0; i < files; ++i)
            entries.push_back ({ finale + "/Presets/p" + juce::String (i).paddedLeft ('0', 5), bytes ("preset " + juce::String (i)) });

        return entries;
    }

    /** The shared folder's files but the record and the log, which every window rewrites. */
    inline juce::StringArray packFiles (const DownloadRig& home)
    {
        juce::StringArray lines;

        for (const auto& line : contentListing (home.shared()))
            if (! line.startsWith ("localDownloadRecord.xml"))
                lines.add (line);

        return lines;
    }

    /** Night Drive's update run in a child process of this test binary, which kills itself
        (SIGKILL) at `killAt`; the update's files and record stay as the kill left them. */
    inline ::testing::AssertionResult killedUpdate (Update& update, const juce::String& killAt)
    {
        const auto catalogueFile = update.home.root().getChildFile ("catalogue.xml");

        if (! update.catalogue->writeTo (catalogueFile))
            return ::testing::AssertionFailure() << "cannot write the catalogue";

        const auto reached = update.home.root().getChildFile ("reached");
        reached.deleteFile();

        ::setenv (killAtVariable, killAt.toRawUTF8(), 1);
        ::setenv (serverVariable, update.home.server.getBaseUrl().toRawUTF8(), 1);
        ::setenv (catalogueVariable, catalogueFile.getFullPathName().toRawUTF8(), 1);
        ::setenv (reachedVariable, reached.getFullPathName().toRawUTF8(), 1);

        for (const auto* variable : folderVariables)
            ::setenv ((handedOver + variable).toRawUTF8(), juce::SystemStats::getEnvironmentVariable (variable, {}).toRawUTF8(), 1);

        juce::ChildProcess child;
        const auto started = child.start ({ juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                            "--gtest_also_run_disabled_tests", "--gtest_filter=PackUpdateChild.*" }, 0);
        const auto ended = started && child.waitForProcessToFinish (120000);

        for (const auto* variable : { killAtVariable, serverVariable, catalogueVariable, reachedVariable })
            ::unsetenv (variable);

        for (const auto* variable : folderVariables)
            ::unsetenv ((handedOver + variable).toRawUTF8());

        if (started && ! ended)
            child.kill();

        if (! ended)
            return ::testing::AssertionFailure() << "the child did not end";

        if (! reached.existsAsFile())
            return ::testing::AssertionFailure() << "the child was not killed at " << killAt;

        return ::testing::AssertionSuccess();
    }
}
