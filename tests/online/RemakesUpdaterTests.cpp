#include "online/RemakesUpdater.h"
#include "online/ArchiveRig.h"
#include "online/OnlineRig.h"
#include "online/PackInstaller.h"
#include "support/SourceTree.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cstring>

using namespace OnlineRig;

namespace
{
    struct Remakes
    {
        Remakes()
        {
            settings.server = home.server.getBaseUrl();
            settings.userAgent = RemakesUpdater::defaultUserAgent();
            settings.contentRoot = home.shared();
            settings.logFile = Folders::userDocuments().getChildFile ("Kelvora/Log.txt");
        }

        RemakesUpdater::Outcome run()
        {
            home.server.clearRequests();
            std::atomic<bool> stop { false };
            return RemakesUpdater::runCheck (settings, stop);
        }

        juce::File versionFile() const { return home.shared ("RemakesVersion.txt"); }
        juce::File pack() const        { return home.shared ("Remakes"); }
        int archiveRequests() const    { return home.server.countRequests ("/Moldrin/Remakes.zip"); }

        /** The whole temporary home but the log the check writes. */
        juce::StringArray listingWithoutLog() const
        {
            auto lines = listing (home.root());

            for (int i = lines.size(); --i >= 0;)
                if (lines[i].startsWith ("documents"))
                    lines.remove (i);

            return lines;
        }

        static juce::MemoryBlock zipOf (std::initializer_list<std::pair<const char*, const char*>> entries)
        {
            juce::ZipFile::Builder builder;

            for (const auto& [name, text] : entries)
                builder.addEntry (new juce::MemoryInputStream (text, strlen (text), true), 6, name, juce::Time::getCurrentTime());

            juce::MemoryOutputStream out;
            builder.writeToStream (out, nullptr);
            return out.getMemoryBlock();
        }

        Home home;
        RemakesUpdater::Settings settings;
    };
}

TEST (RemakesUpdater, DownloadsOnlyWhenThePackIsMissingOrOlder)
{
    enum Local { missingPack, packWithoutVersionFile, equal, higher, lower };
    struct Case { Local local; int published; bool download; };
    const Case cases[] = { { missingPack, 1, true }, { packWithoutVersionFile, 1, true }, { equal, 1, false },
                           { higher, 1, false }, { lower, 3, true } };

    for (const auto& k : cases)
    {
        SCOPED_TRACE ((int) k.local);
        Remakes r;
        ASSERT_TRUE (r.home.started);
        r.home.server.setRemakes (juce::String (k.published), r.home.server.makeRemakesArchive());

        if (k.local == missingPack)
            r.pack().deleteRecursively();
        else if (k.local == packWithoutVersionFile)
            r.versionFile().deleteFile();
        else
            r.versionFile().replaceWithText (k.local == equal ? " 1\n" : k.local == higher ? "7" : "2");

        const auto before = r.versionFile().loadFileAsString();
        const auto outcome = r.run();

        EXPECT_EQ (r.home.server.countRequests ("/Moldrin/RemakesVersion.txt"), 1);
        EXPECT_EQ (r.archiveRequests(), k.download ? 1 : 0);
        EXPECT_EQ (outcome, k.download ? RemakesUpdater::Outcome::installed : RemakesUpdater::Outcome::upToDate);
        EXPECT_TRUE (r.pack().getChildFile ("Index.xml").existsAsFile());

        if (k.download)
            EXPECT_EQ (RemakesUpdater::versionOf (r.versionFile().loadFileAsString()), k.published);
        else
            EXPECT_EQ (r.versionFile().loadFileAsString(), before);
    }
}

TEST (RemakesUpdater, AsksWithItsHeadersAndStoresTheHashLine)
{
    Remakes r;
    ASSERT_TRUE (r.home.started);
    r.pack().deleteRecursively();
    const auto archive = r.home.server.makeRemakesArchive();
    r.home.server.setRemakes ("2", archive);

    ASSERT_EQ (r.run(), RemakesUpdater::Outcome::installed);

    for (const auto& request : r.home.server.getRequests())
    {
        SCOPED_TRACE (request.path);
        EXPECT_EQ (request.method, "GET");
        EXPECT_EQ (request.headers["user-agent"], "Kelvora/" + AppStats::getVersionString());
        EXPECT_EQ (request.headers["accept"], "*/*");
        EXPECT_EQ (request.headers["connection"], "keep-alive");
        EXPECT_EQ (request.headers["cache-control"], "no-cache");
    }

    const auto lines = juce::StringArray::fromLines (r.versionFile().loadFileAsString());
    EXPECT_EQ (lines[0], "2");
    EXPECT_EQ (lines[1], juce::SHA256 (archive).toHexString());
    EXPECT_EQ (r.pack().getChildFile ("Index.xml").loadFileAsString(),
               SourceTree::content().getChildFile ("shared/Remakes/Index.xml").loadFileAsString());
}

TEST (RemakesUpdater, AFailedOrHostileArchiveLeavesTheVersionFileAndThePackAsTheyWere)
{
    enum Fault { notFound, shortBody, wrongHash, outsideThePack, climbsOut, climbsOutOfThePack, emptyReply, notAZip };
    const Fault faults[] = { notFound, shortBody, wrongHash, outsideThePack, climbsOut, climbsOutOfThePack, emptyReply, notAZip };

    for (const auto fault : faults)
    {
        SCOPED_TRACE ((int) fault);
        Remakes r;
        ASSERT_TRUE (r.home.started);
        r.pack().getChildFile ("Index.xml").replaceWithText ("old pack");
        const auto archive = r.home.server.makeRemakesArchive();
        r.home.server.setRemakes ("2", archive);

        ContentServer::Switch change;

        switch (fault)
        {
            case notFound:       change.status = 404; break;
            case shortBody:      change.body = ContentServer::Body::shorterThanItsLength; break;
            case wrongHash:      r.home.server.setRemakes ("2", archive, false);
                                 r.home.server.setSwitch ("/Moldrin/RemakesVersion.txt",
                                                          { 0, ContentServer::Body::normal, true, juce::MemoryBlock ("2\nabc\n", 6) });
                                 break;
            case outsideThePack: r.home.server.setRemakes ("2", Remakes::zipOf ({ { "Remakes/Index.xml", "new" },
                                                                                   { "vlc/plugins/x.so", "evil" } }));
                                 break;
            case climbsOut:      r.home.server.setRemakes ("2", Remakes::zipOf ({ { "Remakes/Index.xml", "new" },
                                                                                   { "../x", "evil" } }));
                                 break;
            case climbsOutOfThePack:
                                 r.home.server.setRemakes ("2", Remakes::zipOf ({ { "Remakes/Index.xml", "new" },
                                                                                   { "Remakes/../../x", "evil" } }));
                                 break;
            case emptyReply:     change.replaceBody = true; break;
            case notAZip:        r.home.server.setRemakes ("2", juce::MemoryBlock ("<html>error</html>", 18)); break;
        }

        if (change.status != 0 || change.body != ContentServer::Body::normal || change.replaceBody)
            r.home.server.setSwitch ("/Moldrin/Remakes.zip", change);

        const auto before = r.listingWithoutLog();
        EXPECT_EQ (r.run(), RemakesUpdater::Outcome::failed);
        EXPECT_EQ (r.archiveRequests(), 1);

        // The next start tries again: nothing was written, inside the content root or out.
        EXPECT_EQ (r.versionFile().loadFileAsString(), "1\n");
        EXPECT_EQ (r.pack().getChildFile ("Index.xml").loadFileAsString(), "old pack");
        EXPECT_EQ (r.listingWithoutLog(), before);
    }
}

TEST (RemakesUpdater, AVersionReplyWithoutDigitsReadsAsZero)
{
    struct Case { const char* text; int version; };
    const Case cases[] = { { " 12 \n", 12 }, { "3\nabcdef", 3 }, { "<html>", 0 }, { "", 0 }, { "-4", -4 },
                           { "99999999999999", std::numeric_limits<int>::max() } };

    for (const auto& k : cases)
        EXPECT_EQ (RemakesUpdater::versionOf (k.text), k.version) << k.text;
}

TEST (RemakesUpdater, TheCheckRunsBesideTheMessageThreadAndEndsWhenItsOwnerGoes)
{
    Remakes r;
    ASSERT_TRUE (r.home.started);
    r.pack().deleteRecursively();

    // About 100 KB at 1 KB per 50 ms: several seconds of download.
    juce::MemoryBlock big;
    big.setSize (100 * 1024, true);
    juce::Random random (7);
    random.fillBitsRandomly (big.getData(), big.getSize());
    r.home.server.setRemakes ("2", Remakes::zipOf ({ { "Remakes/Index.xml", "new" } }));
    r.home.server.setSwitch ("/Moldrin/Remakes.zip", { 0, ContentServer::Body::slow, true, big });

    struct Ticker : public juce::Timer
    {
        void timerCallback() override { ++ticks; }
        int ticks = 0;
    } ticker;

    auto updater = std::make_unique<RemakesUpdater>();
    bool done = false, joined = false;
    updater->check (r.settings, [&] { done = true; });
    updater->check (r.settings, [&] { joined = true; });   // waits for the running one
    ticker.startTimer (20);

    ASSERT_TRUE (runUntil ([&] { return r.archiveRequests() == 1; }, 5000));
    runFor (500);

    EXPECT_GE (ticker.ticks, 10);
    EXPECT_TRUE (updater->isChecking());
    EXPECT_EQ (r.home.server.countRequests ("/Moldrin/RemakesVersion.txt"), 1);

    // Quitting mid-download: the thread stops between reads and nothing is written.
    const auto started = juce::Time::getMillisecondCounter();
    updater = nullptr;
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 3000u);
    runFor (50);

    EXPECT_FALSE (done);
    EXPECT_FALSE (joined);
    EXPECT_EQ (r.versionFile().loadFileAsString(), "1\n");
    EXPECT_FALSE (r.pack().exists());
}

TEST (RemakesUpdater, ASecondRequestHearsTheRunningChecksEnd)
{
    Remakes r;
    ASSERT_TRUE (r.home.started);
    RemakesUpdater updater;
    int heard = 0;

    updater.check (r.settings, [&] { ++heard; });
    updater.check (r.settings, [&] { ++heard; });
    ASSERT_TRUE (runUntil ([&] { return heard == 2; }, 10000));
    EXPECT_EQ (r.home.server.countRequests ("/Moldrin/RemakesVersion.txt"), 1);
    EXPECT_EQ (updater.getLastOutcome(), RemakesUpdater::Outcome::upToDate);
    EXPECT_FALSE (updater.isChecking());
}

TEST (RemakesUpdater, AnInstallStoppedInAnyStepLeavesTheOldPackWholeAndTheNextStartRemovesItsStaging)
{
    using Step = PackInstaller::Step;

    struct Case
    {
        const char* name;
        Step step;
        int at;                  // the chunk or file before which the stop comes
        bool killedKeepsBackups; // a process killed there leaves the only copies of replaced files
    };

    const Case cases[] = {
        { "downloading",          Step::download, 2, false },
        { "checking its sha256",  Step::checksum, 1, false },
        { "unpacking",            Step::unpack,   3, false },
        { "moving over",          Step::moveOver, 3, true },
    };

    // A new pack of a dozen files, one of them large enough for several chunks of every step.
    juce::MemoryBlock large;
    large.setSize (300 * 1024, true);
    juce::Random (11).fillBitsRandomly (large.getData(), large.getSize());
    std::vector<std::pair<juce::String, juce::MemoryBlock>> entries { { "Remakes/Index.xml", ArchiveRig::bytes ("new index") },
                                                                      { "Remakes/big.bin", large } };

    for (int i = 1; i <= 10; ++i)
        entries.push_back ({ "Remakes/f" + juce::String (i).paddedLeft ('0', 2), ArchiveRig::bytes ("file " + juce::String (i)) });

    const auto archive = ArchiveRig::zipOf (entries);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Remakes r;
        ASSERT_TRUE (r.home.started);
        ASSERT_TRUE (r.pack().getChildFile ("Index.xml").replaceWithText ("old pack"));
        ASSERT_TRUE (r.pack().getChildFile ("Old.txt").replaceWithText ("old"));
        r.home.server.setRemakes ("2", archive);
        const auto before = ArchiveRig::contentListing (r.pack());

        std::atomic<bool> stop { false };
        std::vector<std::pair<Step, int>> afterStop;

        PackInstaller::stepObserver = [&] (Step step, int index)
        {
            if (stop)
            {
                afterStop.push_back ({ step, index });
                return;
            }

            if (step != c.step || index != c.at)
                return;

            stop = true;

            // What a process killed here would leave behind: its staging as it stands.
            for (const auto& staging : r.home.shared().findChildFiles (juce::File::findDirectories, false, ".kelvora-staging-*"))
                staging.copyDirectoryTo (staging.getSiblingFile (staging.getFileName() + "-killed"));
        };

        r.home.server.clearRequests();
        const auto outcome = RemakesUpdater::runCheck (r.settings, stop);
        PackInstaller::stepObserver = nullptr;

        EXPECT_EQ (outcome, RemakesUpdater::Outcome::stopped);
        EXPECT_TRUE (stop.load()) << "the step was reached";
        EXPECT_TRUE (afterStop.empty()) << "went on for " << afterStop.size() << " more chunks or files, the first in step "
                                        << (afterStop.empty() ? -1 : (int) afterStop[0].first);
        EXPECT_EQ (ArchiveRig::contentListing (r.pack()), before);
        EXPECT_EQ (r.versionFile().loadFileAsString(), "1\n");

        // The stopped run took its own staging away; the killed one's waits for the next start.
        auto leftovers = r.home.shared().findChildFiles (juce::File::findDirectories, false, ".kelvora-staging-*");
        EXPECT_EQ (leftovers.size(), 1);
        EXPECT_TRUE (leftovers.size() == 1 && leftovers[0].getFileName().endsWith ("-killed"));

        const auto kept = PackInstaller::removeLeftoverStaging (r.home.shared());
        leftovers = r.home.shared().findChildFiles (juce::File::findDirectories, false, ".kelvora-staging-*");

        if (c.killedKeepsBackups)
        {
            EXPECT_EQ (kept.size(), 1);
            EXPECT_EQ (leftovers.size(), 1);
            EXPECT_EQ (kept.size() == 1 ? kept[0].getChildFile ("replaced/Remakes/Index.xml").loadFileAsString() : juce::String(),
                       "old pack");
        }
        else
        {
            EXPECT_TRUE (kept.isEmpty());
            EXPECT_TRUE (leftovers.isEmpty());
        }
    }
}
