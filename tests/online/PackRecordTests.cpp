#include "online/PackRecord.h"
#include "online/OnlineRig.h"

using namespace OnlineRig;

namespace
{
    std::unique_ptr<juce::XmlElement> xml (const juce::String& text)
    {
        auto parsed = juce::parseXML (text);
        EXPECT_NE (parsed, nullptr) << text;
        return parsed;
    }

    /** A record store over the temporary home's record file, holding `recordText`. */
    std::unique_ptr<RecordStore> storeWith (const juce::String& recordText)
    {
        auto file = RecordStore::getLocalDownloadRecordFile();
        EXPECT_TRUE (file.replaceWithText (recordText));
        return RecordStore::open();
    }

    const char* twoGroupPack = R"(<pack name="Extra" version="4">
        <installGroup dir="library" path="Challenges/Extra"><installItem name="A" size="10" sizeSep="10"/></installGroup>
        <installGroup dir="library" path="Demonstrations/Extra"><installItem name="B" size="5"/></installGroup>
      </pack>)";
}

TEST (PackRecord, SizesCountSizeSepBeforeSizeAndCutToOneDecimal)
{
    Home home (false);
    const auto catalogue = xml (R"(<pack name="Extra">
        <installGroup dir="library" path="Challenges/Extra"><installItem name="A" size="12" sizeSep="10"/></installGroup>
        <installGroup dir="library" path="Demonstrations/Extra"><installItem name="B" size="5"/><installItem name="C"/></installGroup>
      </pack>)");
    auto store = storeWith ("<downloads/>");
    PackRecord record (*store, *catalogue);
    record.setUp();

    EXPECT_FLOAT_EQ (PackRecord::getItemSize (*catalogue->getChildElement (0)->getChildElement (0)), 10.0f);
    EXPECT_NEAR (record.getCatalogueSize(), 15.6f, 1.0e-4f);   // (10 + 5) × 1.04
    EXPECT_NEAR (record.buildItemList()[0].size, 10.4f, 1.0e-4f);
    EXPECT_FLOAT_EQ (record.getRecordedSize(), 0.0f);
    EXPECT_NEAR (record.getRemainingSize(), 15.6f, 1.0e-4f);
}

TEST (PackRecord, StatusFollowsTheRecordVersionAndSizes)
{
    Home home (false);
    const auto catalogue = xml (twoGroupPack);

    struct Case { const char* name; const char* entry; PackStatus expected; juce::StringArray onDisk; };
    const juce::StringArray both { "Challenges/Extra/A", "Demonstrations/Extra/B" }, onlyA { "Challenges/Extra/A" };
    const Case cases[] = {
        { "no entry", "", notInstalled, {} },
        { "complete", R"(<item name="Extra" version="4">
              <installGroup dir="library" path="Challenges/Extra"><installItem name="A" size="10.4"/></installGroup>
              <installGroup dir="library" path="Demonstrations/Extra"><installItem name="B" size="5.2"/></installGroup></item>)", installed, both },
        { "older version although complete", R"(<item name="Extra" version="3">
              <installGroup dir="library" path="Challenges/Extra"><installItem name="A" size="10.4"/></installGroup>
              <installGroup dir="library" path="Demonstrations/Extra"><installItem name="B" size="5.2"/></installGroup></item>)", updateAvailable, both },
        { "older version but nothing recorded", R"(<item name="Extra" version="3">
              <installGroup dir="library" path="Challenges/Extra"/><installGroup dir="library" path="Demonstrations/Extra"/></item>)", notInstalled, {} },
        { "recorded size 0", R"(<item name="Extra" version="4">
              <installGroup dir="library" path="Challenges/Extra"><installItem name="A" size="0"/></installGroup>
              <installGroup dir="library" path="Demonstrations/Extra"><installItem name="B" size="0"/></installGroup></item>)", notInstalled, both },
        { "half", R"(<item name="Extra" version="4">
              <installGroup dir="library" path="Challenges/Extra"><installItem name="A" size="10.4"/></installGroup>
              <installGroup dir="library" path="Demonstrations/Extra"/></item>)", partial, onlyA },
        { "old resources prefix", R"(<item name="Extra" version="4">
              <installGroup dir="library" path="Application Support/Resources/Challenges/Extra"><installItem name="A" size="10.4"/></installGroup>
              <installGroup dir="library" path="Demonstrations/Extra"><installItem name="B" size="5.2"/></installGroup></item>)", installed, both },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto store = storeWith (juce::String ("<downloads>") + c.entry + "</downloads>");
        PackRecord record (*store, *catalogue);

        for (const auto& path : c.onDisk)
            home.shared (path).createDirectory();

        record.setUp();
        EXPECT_EQ (record.computeStatus(), c.expected);
        home.shared ("Challenges").deleteRecursively();
        home.shared ("Demonstrations").deleteRecursively();
    }
}

TEST (PackRecord, TheResourcesPrefixCountsForTheStatusButNotForTheInstalledFlags)
{
    Home home (false);
    const auto catalogue = xml (twoGroupPack);
    auto store = storeWith (R"(<downloads><item name="Extra" version="4">
        <installGroup dir="library" path="Application Support/Resources/Challenges/Extra"><installItem name="A" size="10.4"/></installGroup>
        <installGroup dir="library" path="Demonstrations/Extra"><installItem name="B" size="5.2"/></installGroup></item></downloads>)");
    PackRecord record (*store, *catalogue);
    home.shared ("Challenges/Extra/A").createDirectory();
    home.shared ("Demonstrations/Extra/B").createDirectory();
    record.setUp();

    const auto items = record.buildItemList();
    ASSERT_EQ (items.size(), 2u);
    EXPECT_FALSE (items[0].installed);
    EXPECT_TRUE (items[1].installed);
}

TEST (PackRecord, ReconciliationForgetsWhatIsGoneAndCountsOnlyWhatTheProgramInstalledWithThePack)
{
    Home home (false);
    const auto catalogue = xml (R"(<pack name="Extra" version="1">
        <installGroup dir="library" path="Challenges/Extra">
          <installItem name="Here" size="1"/><installItem name="Gone" size="2"/><installItem name="Master" fileExtension="xml" size="1"/>
        </installGroup></pack>)");
    home.shared ("Challenges/Extra/Here/Index.xml").create();
    home.shared ("Challenges/Extra/Master.xml").create();

    struct Case
    {
        const char* name;
        const char* localList;
        juce::StringArray counted;
    };

    const Case cases[] = {
        { "a pack the program does not install", "<downloadAll/>", {} },
        { "a pack the program installs", R"(<downloadAll><pack name="Extra"><installGroup dir="library" path="Challenges/Extra">
              <installItem name="Here"/><installItem name="Gone"/><installItem name="Master" fileExtension="xml"/></installGroup></pack></downloadAll>)",
          { "Here", "Master" } },
        { "another pack's item in the same place", R"(<downloadAll><pack name="Other"><installGroup dir="library" path="Challenges/Extra">
              <installItem name="Here"/></installGroup></pack></downloadAll>)", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (home.shared ("downloadAllInfo3.xml").replaceWithText (c.localList));
        auto store = storeWith (R"(<downloads><item name="Extra" version="1"><installGroup dir="library" path="Challenges/Extra">
            <installItem name="Gone" size="2.08"/></installGroup></item></downloads>)");

        PackRecord record (*store, *catalogue);
        record.setUp();

        const auto saved = juce::parseXML (store->file);
        ASSERT_NE (saved, nullptr);
        juce::StringArray listed;

        for (auto* item : saved->getChildElement (0)->getChildElement (0)->getChildIterator())
            listed.add (item->getStringAttribute ("name"));

        EXPECT_EQ (listed, c.counted);
        EXPECT_NE (StoreFiles::findChild (saved.get(), "NewPackTracker"), nullptr);
        EXPECT_EQ (StoreFiles::findChild (saved.get(), "NewPackTracker")->getChildElement (0)->getStringAttribute ("name"), "Extra");
    }
}

TEST (PackRecord, TheCorePackComesInstalledAndItsLocalListAgreesWithTheCatalogue)
{
    Home home;
    ASSERT_TRUE (home.started);
    const auto catalogue = home.catalogue();
    const auto* core = StoreFiles::findNamed (catalogue.get(), PackRecord::corePack);
    ASSERT_NE (core, nullptr);

    // The local list ships with the program and names the same groups and items for each
    // pack it installs.
    const auto local = juce::parseXML (home.shared ("downloadAllInfo3.xml"));
    ASSERT_NE (local, nullptr);

    for (const auto& pack : { juce::String (PackRecord::corePack), juce::String ("Bright Corners") })
    {
        SCOPED_TRACE (pack);
        const auto* shipped = StoreFiles::findNamed (local.get(), pack);
        ASSERT_NE (shipped, nullptr);
        auto served = std::make_unique<juce::XmlElement> (*StoreFiles::findNamed (catalogue.get(), pack));

        for (auto* group : served->getChildIterator())
            for (auto* item : group->getChildIterator())
                item->removeAttribute ("sha256");

        EXPECT_TRUE (served->isEquivalentTo (shipped, false));
    }

    auto store = RecordStore::open();
    PackRecord record (*store, *core);
    record.setUp();
    EXPECT_EQ (record.computeStatus(), installed);

    // With only the lessons that come with the program, the core pack is not installed, not partial.
    home.shared ("Demonstrations/The Orlimar/11 Moving the Filter").deleteRecursively();
    auto fresh = storeWith ("<downloads/>");
    PackRecord onlyFirst (*fresh, *core);
    onlyFirst.setUp();
    EXPECT_TRUE (onlyFirst.hasOnlyPreinstalledCoreLessons());
    EXPECT_EQ (onlyFirst.computeStatus(), notInstalled);
}

TEST (PackRecord, ARecordThatDoesNotParseIsSetAsideAndRebuiltWithWhatTheProgramInstalled)
{
    Home home;
    ASSERT_TRUE (home.started);
    const auto served = home.catalogue();
    const auto catalogue = xml (twoGroupPack);
    home.shared ("Challenges/Extra/A").createDirectory();
    auto store = storeWith ("<downloads><item name=\"Extra\"");

    PackRecord core (*store, *StoreFiles::findNamed (served.get(), PackRecord::corePack));
    core.setUp();
    PackRecord extra (*store, *catalogue);
    extra.setUp();

    EXPECT_EQ (core.computeStatus(), installed);
    EXPECT_EQ (extra.computeStatus(), notInstalled);
    EXPECT_EQ (juce::File (Folders::sharedDataFolder()).findChildFiles (juce::File::findFiles, false, "*.bad").size(), 1);
    EXPECT_NE (juce::parseXML (store->file), nullptr);
}

TEST (PackRecord, RemovalTakesOnlyThePacksFilesAndKeepsTheCoreLessonsThatShip)
{
    Home home;
    ASSERT_TRUE (home.started);
    const auto catalogue = home.catalogue();
    auto store = RecordStore::open();

    PackRecord core (*store, *StoreFiles::findNamed (catalogue.get(), PackRecord::corePack));
    core.setUp();
    PackRecord bright (*store, *StoreFiles::findNamed (catalogue.get(), "Bright Corners"));
    bright.setUp();
    ASSERT_EQ (bright.computeStatus(), installed);

    juce::StringArray refused;
    PackRecord::deleteFiles (bright.planRemoval (refused));
    bright.forgetRemoved();

    EXPECT_TRUE (refused.isEmpty()) << refused.joinIntoString (", ");
    EXPECT_FALSE (home.shared ("Challenges/Bright Corners").exists());
    EXPECT_FALSE (home.shared ("Challenges/The Orlimar/11 Moving the Filter/01 Bright Sweep").exists());
    EXPECT_TRUE (home.shared ("Challenges/The Orlimar/11 Moving the Filter/01 Cutoff and Resonance").exists());
    EXPECT_FALSE (bright.hasEntry());
    EXPECT_EQ (core.computeStatus(), installed);

    // The whole course comes with the program: its removal takes none of it.
    const auto course = listing (home.shared ("Challenges/The Orlimar"));
    PackRecord::deleteFiles (core.planRemoval (refused));
    core.forgetRemoved();

    EXPECT_EQ (listing (home.shared ("Challenges/The Orlimar")), course);
    EXPECT_TRUE (home.shared ("Demonstrations/The Orlimar/33 Final Round").isDirectory());
    EXPECT_TRUE (core.hasEntry());
    EXPECT_EQ (core.computeStatus(), installed);
}
