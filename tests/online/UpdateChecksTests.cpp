#include "online/UpdateChecks.h"

#include <gtest/gtest.h>

namespace
{
    // The examples use the token "mac", as the checks are written for any token.
    constexpr const char* token = "mac";

    std::unique_ptr<juce::XmlElement> xml (const juce::String& text)
    {
        auto parsed = juce::parseXML (text);
        EXPECT_NE (parsed, nullptr) << text;
        return parsed;
    }

    juce::String reply (const juce::String& versions, const juce::String& packs = {})
    {
        return "<updates><KELVORA>" + versions + "</KELVORA>" + packs + "</updates>";
    }

    const juce::String newer2301 = "<v number=\"2.3.001\"><n mac=\"true\" text=\"Faster\" textja=\"Hayai\"/>"
                                   "<n pc=\"1\" text=\"Windows only\"/><n mac=\"Yes\" text=\"Fixes\"/></v>"
                                   "<v number=\"2.3.000\"><n mac=\"1\" text=\"Old\"/></v>";

    const juce::String packsReply = "<packs>"
                                    "<pack name=\"The Orlimar\"><v number=\"1.0\"/></pack>"
                                    "<pack name=\"Night Drive\"><v number=\"2\"><n text=\"Two\"/></v></pack>"
                                    "<pack name=\"Bright Corners\"><v number=\"4\"><n text=\"Four a\"/><n text=\"Four b\"/></v>"
                                    "<v number=\"3\"/></pack>"
                                    "</packs>";

    /** A record that knows The Orlimar and Bright Corners, installed at version 3. */
    juce::String record (const juce::String& lastNotified, bool withTracker = true, bool knowsNightDrive = false)
    {
        return "<downloads><item name=\"Bright Corners\" version=\"3\" lastNotifiedVersion=\"" + lastNotified + "\"/>"
               + (withTracker ? "<newPackTracker><pack name=\"Bright Corners\"/>"
                                    + juce::String (knowsNightDrive ? "<pack name=\"Night Drive\"/>" : "")
                                    + "</newPackTracker>"
                              : juce::String())
               + "</downloads>";
    }

    juce::String joined (const std::vector<UpdateChecks::NoteRun>& runs)
    {
        juce::String text;
        for (const auto& run : runs)
            text << "[" << (int) run.style << "]" << run.text;
        return text;
    }
}

TEST (UpdateChecks, TheAppCheckOffersTheNewestVersionForThePlatformUnlessSkippedFromStartUp)
{
    const juce::String noMacNewest = "<v number=\"2.3.005\"><n pc=\"1\" text=\"pc\"/><n text=\"none\"/></v>" + newer2301;
    const juce::String older = "<v number=\"2.2.999\"><n mac=\"t\" text=\"old\"/></v>";
    const juce::String noDigits = "<v number=\"beta\"><n mac=\"t\" text=\"x\"/></v>";

    struct Case { const char* name; juce::String versions; int skipped; bool fromMenu; bool show; const char* newest; };
    const Case cases[] = {
        { "newer, never skipped",           newer2301,   0,     false, true,  "2.3.001" },
        { "newer, skipped",                 newer2301,   23001, false, false, "2.3.001" },
        { "newer, a later one skipped",     newer2301,   23002, false, false, "2.3.001" },
        { "newer, skipped, from the menu",  newer2301,   23001, true,  true,  "2.3.001" },
        { "newest lacks the platform note", noMacNewest, 0,     false, true,  "2.3.001" },
        { "older, from start-up",           older,       0,     false, false, "2.2.999" },
        { "older, from the menu",           older,       0,     true,  false, "2.2.999" },
        { "version without digits",         noDigits,    0,     true,  false, "beta" },
        { "no version for the platform",    "<v number=\"9.9.999\"><n pc=\"1\"/></v>", 0, true, false, "" },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        const auto info = xml (reply (k.versions));
        const auto check = UpdateChecks::checkApp (info.get(), 23000, k.skipped, k.fromMenu, token);
        EXPECT_TRUE (check.productFound);
        EXPECT_EQ (check.show, k.show);
        EXPECT_EQ (check.newestVersion, k.newest);
    }
}

TEST (UpdateChecks, MissingElementsAndUnparsedDocumentsAnnounceNothing)
{
    const auto noProduct = xml ("<updates>" + packsReply + "</updates>");
    EXPECT_FALSE (UpdateChecks::checkApp (noProduct.get(), 23000, 0, true, token).productFound);
    EXPECT_FALSE (UpdateChecks::checkApp (nullptr, 23000, 0, true, token).show);

    const auto noPacks = xml (reply (newer2301));
    const auto rec = xml (record ("0"));
    EXPECT_FALSE (UpdateChecks::checkPacks (noPacks.get(), rec.get(), true).notify);
    EXPECT_EQ (UpdateChecks::countPackLines (noPacks.get(), {}), 0);

    // A record that did not parse counts as empty: nothing is new without a tracker.
    const auto info = xml (reply ({}, packsReply));
    const auto check = UpdateChecks::checkPacks (info.get(), nullptr, true);
    EXPECT_FALSE (check.notify);
    EXPECT_EQ (check.serverVersions["Bright Corners"], "4");
    EXPECT_EQ (check.serverVersions["night drive"], "2");   // keys ignore case
}

TEST (UpdateChecks, ThePackCheckAnnouncesNewAndUpdatedPacks)
{
    struct Case { const char* name; juce::String record; bool fromMenu; bool notify; juce::StringArray newPacks; juce::StringArray updated; };
    const Case cases[] = {
        { "new pack and update",          record ("0"),               false, true,  { "Night Drive" }, { "Bright Corners" } },
        { "update already announced",     record ("4", true, true),   false, false, {},                {} },
        { "announced, from the menu",     record ("4", true, true),   true,  true,  {},                { "Bright Corners" } },
        { "announced text \"4.0\" reads 4", record ("4.0", true, true), false, false, {},              {} },
        { "update not yet announced",     record ("3", true, true),   false, true,  {},                { "Bright Corners" } },
        { "no tracker: nothing is new",   record ("4", false),        false, false, {},                {} },
    };

    const auto info = xml (reply ({}, packsReply));

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        const auto rec = xml (k.record);
        const auto check = UpdateChecks::checkPacks (info.get(), rec.get(), k.fromMenu);
        EXPECT_EQ (check.notify, k.notify);

        const auto announced = UpdateChecks::announcePacks (info.get(), rec.get(), check.serverVersions, k.fromMenu);
        EXPECT_EQ (announced.newPacks, k.newPacks);   // "The Orlimar" is never new
        EXPECT_EQ (announced.updated.getAllKeys(), k.updated);
    }
}

TEST (UpdateChecks, SkipAndRemindWriteTheTrackerAndTheAnnouncedVersion)
{
    const auto info = xml (reply ({}, "<packs><pack name=\"Night Drive\"><v number=\"2\"/></pack>"
                                      "<pack name=\"Bright Corners\"><v number=\"4\"/></pack></packs>"));

    for (const juce::String operation : { "add", "remove" })
    {
        SCOPED_TRACE (operation);
        auto rec = xml (record ("0"));
        const auto check = UpdateChecks::checkPacks (info.get(), rec.get(), false);
        const auto announced = UpdateChecks::announcePacks (info.get(), rec.get(), check.serverVersions, false);
        int writes = 0;

        UpdateChecks::updateTracker (*rec, announced, operation, [&] { ++writes; });

        EXPECT_EQ (writes, 2);
        const auto* tracker = UpdateChecks::findTracker (rec.get());
        const auto* item = rec->getChildByAttribute ("name", "Bright Corners");
        const bool known = tracker->getChildByAttribute ("name", "Night Drive") != nullptr;
        EXPECT_EQ (known, operation == "add");
        // Stored as the reply wrote it; read back by its leading digits.
        EXPECT_EQ (item->getStringAttribute ("lastNotifiedVersion"), operation == "add" ? "4" : "0");

        if (operation == "add")
        {
            EXPECT_FALSE (UpdateChecks::checkPacks (info.get(), rec.get(), false).notify);
        }
    }

    // Remind on a pack the tracker already lost removes nothing else.
    auto rec = xml (record ("0"));
    UpdateChecks::Announcement gone;
    gone.newPacks.add ("Unknown");
    UpdateChecks::updateTracker (*rec, gone, "remove", [] {});
    EXPECT_EQ (UpdateChecks::findTracker (rec.get())->getNumChildElements(), 1);
}

TEST (UpdateChecks, TheInstallerAddressCarriesTheEmailOnlyWhenKnown)
{
    EXPECT_EQ (UpdateChecks::installerUrl ("https://maker.example", "linux", 2, {}),
               "https://maker.example/downloader?category=installer&app=Kelvora&os=linux&version=2");
    EXPECT_EQ (UpdateChecks::installerUrl ("https://maker.example", "mac", 2, "a@b.example"),
               "https://maker.example/downloader?category=installer&app=Kelvora&os=mac&version=2&email=a@b.example");
}

TEST (UpdateChecks, TheNotesTextAndItsLineCountAgreeForBothForms)
{
    const auto info = xml (reply (newer2301, packsReply));

    EXPECT_EQ (joined (UpdateChecks::appNotes (info.get(), "2.3.001", token, {})),
               "[0]2.3.001\n\n[2]- Faster\n[2]- Fixes\n");
    EXPECT_EQ (joined (UpdateChecks::appNotes (info.get(), "2.3.001", token, "ja")),
               "[0]2.3.001\n\n[2]- Hayai\n[2]- Fixes\n");
    EXPECT_EQ (UpdateChecks::countAppLines (info.get(), "2.3.001", token), 4);
    EXPECT_EQ (UpdateChecks::countAppLines (info.get(), "7.0.000", token), 0);
    EXPECT_TRUE (UpdateChecks::appNotes (info.get(), "7.0.000", token, {}).empty());

    UpdateChecks::Announcement announced;
    announced.newPacks.add ("Night Drive");
    announced.updated.set ("Bright Corners", "4");
    announced.updated.set ("Gone Pack", "9");

    EXPECT_EQ (joined (UpdateChecks::packNotes (info.get(), announced, {})),
               "[0]NEW LESSON PACK: Night Drive\n[2]- Click \"Downloads...\" for more info.\n\n"
               "[0]Bright Corners[1] (Version 4)\n[2]- Four a\n[2]- Four b\n\n\n"
               "[0]Gone Pack[1] (Version 9)\n\n\n");
    // 3 for the new pack, 3 + 2 notes, 3 for the pack without a version entry.
    EXPECT_EQ (UpdateChecks::countPackLines (info.get(), announced), 11);
}
