// Building the learner's Remakes tree from the pack's catalogue in each sort order
// and carrying earlier results over.
#include "users/StoreTestSupport.h"

using namespace StoreTest;

namespace
{
    class RemakesFixture : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            copyFixture ("remakes-index.xml", stores.shared ("Application Support/Kelvora/Remakes/Index.xml"));
            usersMasterXml = std::make_unique<juce::XmlElement> ("users");
            file = stores.file ("Ada.syn");
        }

        void writeUser (const juce::String& xml)
        {
            file.replaceWithText (xml);
            store.setUserFile (file);
            ASSERT_EQ (store.readUserFile(), UserStats::ReadStatus::ok);
        }

        void sortBy (int order) { usersMasterXml->setAttribute ("remakesSortOrder", order); }

        // "level[name|path|id, …] …" of the user's Remakes section.
        juce::String outline() const
        {
            juce::StringArray levels;

            for (auto* level : currentSectionElement->getChildIterator())
            {
                juce::StringArray lessons;

                for (auto* lesson : level->getChildIterator())
                    lessons.add (lesson->getStringAttribute ("name") + "|" + lesson->getStringAttribute ("path")
                                 + "|" + lesson->getStringAttribute ("id"));

                levels.add (level->getStringAttribute ("name") + "[" + lessons.joinIntoString (", ") + "]");
            }

            return levels.joinIntoString (" ");
        }

        juce::XmlElement* lesson (const juce::String& name) const { return findLesson (currentSectionElement, name); }

        IsolatedStores stores;
        juce::File file;
        UserStats store;
    };
}

TEST_F (RemakesFixture, EachSortOrderGroupsAndOrdersTheCatalogue)
{
    writeUser ("<props username=\"Ada\" currentSection=\"Remakes\"><master/></props>");

    struct Case { int order; const char* expected; };
    const Case cases[] {
        { 1, "All[A|2 A|300, B|1 B|200, C|3 C|400]" },
        { 2, "Pop[B|1 B|200, C|2 C|300] Rock[A|1 A|200]" },
        { 3, "Bass[A|1 A|200] Lead[B|1 B|200]" },                    // C has no patch type
        { 4, "9. Y[A|1 A|200] 10. X[B|1 B|200, C|2 C|300]" },         // by level number
        { 5, "1970s[A|1 A|200] 1980s[B|1 B|200, C|2 C|300]" },        // the item without a name uses no number
        { 0, "" },
        { 9, "All[A|2 A|300, B|1 B|200, C|3 C|400]" },                // outside the table: "All"
        { -1, "All[A|2 A|300, B|1 B|200, C|3 C|400]" },
    };

    for (auto& c : cases)
    {
        sortBy (c.order);
        ASSERT_TRUE (store.mergeRemakes (nullptr));
        EXPECT_EQ (currentSectionElement->getStringAttribute ("name"), "Remakes");
        EXPECT_EQ (outline(), c.expected) << "order " << c.order;
        EXPECT_EQ (currentLevelElement, nullptr);
    }

    sortBy (1);
    store.mergeRemakes (nullptr);
    EXPECT_EQ (lesson ("B")->getStringAttribute ("webAddress"), "https://www.kelvora.com/remakes/b.html");
    EXPECT_FALSE (lesson ("A")->hasAttribute ("webAddress"));
    EXPECT_EQ (lesson ("C")->getStringAttribute ("type"), "chal");
    EXPECT_EQ (lesson ("C")->getStringAttribute ("ul"), "true");
    EXPECT_EQ (lesson ("C")->getStringAttribute ("finished"), "false");
    EXPECT_EQ (lesson ("C")->getStringAttribute ("score"), "0");
}

TEST_F (RemakesFixture, EarlierResultsFollowEachRemakeByTitleAndTheTreeIsSaved)
{
    writeUser ("<props username=\"Ada\" currentSection=\"Remakes\" currentLesson=\"C\"><master/>"
               "<masterRemakes><Master><section name=\"Remakes\">"
               "<level name=\"Old\"><lesson name=\"A\" score=\"3\" ul=\"true\" finished=\"true\"/>"
               "<lesson name=\"Gone\" score=\"2\" ul=\"true\" finished=\"true\"/>"
               "<lesson name=\"C\" score=\"1\"/></level>"
               "</section></Master></masterRemakes><hints/></props>");
    sortBy (5);

    ASSERT_TRUE (store.mergeRemakes (nullptr));

    auto results = [&] (const char* name)
    {
        auto* each = lesson (name);
        return each->getStringAttribute ("score") + "/" + each->getStringAttribute ("ul") + "/" + each->getStringAttribute ("finished");
    };

    EXPECT_EQ (results ("A"), "3/true/true");
    EXPECT_EQ (results ("B"), "0/true/false");
    EXPECT_EQ (results ("C"), "1//");                 // what the old lesson lacked is copied as empty
    EXPECT_EQ (lesson ("Gone"), nullptr);

    // The current remake is found in whatever level it now sits.
    isRemakesSection = true;
    EXPECT_TRUE (store.findCurrentLesson());
    EXPECT_EQ (store.userXml->getStringAttribute ("currentLevel"), "1980s");
    EXPECT_EQ (store.levelIndex, 2);
    EXPECT_EQ (store.lessonFolderPath, "C/Challenge");

    // In place of the old record, and on disk.
    EXPECT_EQ (store.userXml->getChildElement (1)->getTagName(), "masterRemakes");
    UserStats reread;
    reread.setUserFile (file);
    ASSERT_EQ (reread.readUserFile(), UserStats::ReadStatus::ok);
    auto* saved = StoreFiles::findChild (StoreFiles::findChild (reread.userXml.get(), "masterRemakes"), "Master");
    EXPECT_EQ (saved->getFirstChildElement()->getNumChildElements(), 2);
    EXPECT_TRUE (stores.shared ("Application Support/Kelvora/Remakes/remakesMaster.xml").loadFileAsString().contains ("1970s"));
}

TEST_F (RemakesFixture, AUserWithoutARecordGetsItAppended)
{
    writeUser ("<props currentSection=\"remakes\"><master/><hints/></props>");
    ASSERT_TRUE (store.mergeRemakes (nullptr));
    EXPECT_EQ (store.userXml->getChildElement (2)->getTagName(), "masterRemakes");
    EXPECT_EQ (store.masterElement->getTagName(), "Master");
}

TEST_F (RemakesFixture, WithoutACatalogueTheLearnersResultsAreKept)
{
    stores.shared ("Application Support/Kelvora/Remakes/Index.xml").deleteFile();
    const juce::String record { "<masterRemakes><Master><section name=\"Remakes\"><level name=\"All\">"
                                "<lesson name=\"A\" score=\"3\"/></level></section></Master></masterRemakes>" };
    writeUser ("<props currentSection=\"Remakes\"><master/>" + record + "</props>");

    ASSERT_TRUE (store.mergeRemakes (nullptr));
    EXPECT_EQ (outline(), "All[A||]");
    EXPECT_EQ (lesson ("A")->getStringAttribute ("score"), "3");
}

TEST_F (RemakesFixture, NoUserTreeOrAnotherRootIsRefused)
{
    EXPECT_FALSE (store.mergeRemakes (nullptr));

    writeUser ("<users/>");
    EXPECT_FALSE (store.mergeRemakes (nullptr));
    EXPECT_EQ (store.userXml->getNumChildElements(), 0);
}
