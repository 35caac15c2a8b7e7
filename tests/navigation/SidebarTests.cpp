#include "NavigationRig.h"

#include "controls/LanguageScope.h"
#include "controls/Mouse.h"
#include "controls/PixelProbes.h"
#include "controls/MyAlertWindow.h"
#include "controls/Screenshots.h"
#include "controls/ServiceAlert.h"
#include "controls/ShellGlobals.h"
#include "navigation/OVTreeRows.h"
#include "navigation/SidebarComponent.h"
#include "platform/ServiceSettings.h"
#include "platform/WebPages.h"
#include "support/DemoUser.h"
#include "users/RemakesRecord.h"

#include <gtest/gtest.h>

namespace
{
    void runFor (int milliseconds)  { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    /** The row a tree shows for an item: its own component inside the tree's holder. */
    template <typename Row>
    Row* rowOf (juce::TreeView& tree, const juce::TreeViewItem* item)
    {
        auto* holder = tree.getItemComponent (item);
        return holder != nullptr && holder->getNumChildComponents() > 0 ? dynamic_cast<Row*> (holder->getChildComponent (0)) : nullptr;
    }

    // Level 3 counts 8 lessons (7 own, 2 finished, and another pack's integration
    // lesson, which gets no row); another pack's "swap" lesson is not counted.
    const char* coreLearner = R"(<?xml version="1.0" encoding="UTF-8"?>
<props username="Lee" currentSection="The Orlimar" currentLevel="11. Movement" currentLesson="Rate" upgradedV2="true">
  <master>
    <section name="The Orlimar">
      <level name="1. Your Basic Sound"><lesson name="Welcome" type="task" ul="true"/></level>
      <level name="3. Filters">
        <lesson name="Cutoff" type="chal" ul="true" finished="true" score="3"/>
        <lesson name="Group 4" type="chal" ul="true" finished="true" score="2"/>
        <lesson name="Resonance" type="quiz" ul="true"><progress/></lesson>
        <lesson name="Sweep" type="chal" ul="false"><progress/></lesson>
        <lesson name="Keytrack" type="chal" ul="true"/>
        <lesson name="Drive" type="task" ul="true"/>
        <lesson name="Review" type="chal" ul="true"/>
        <lesson name="Borrowed" type="chal" ul="true" integration="extra" lessonPack="Pack Abc"/>
        <lesson name="Swapped" type="chal" ul="true" integration="swap" lessonPack="Pack Abc" finished="true"/>
      </level>
      <level name="5. Envelopes"><lesson name="Attack" type="chal" ul="true"/></level>
      <level name="11. Movement"><lesson name="Rate" type="chal" ul="true"/><lesson name="Depth" type="chal" ul="true"/></level>
      <level name="22. Effects"><lesson name="Delay" type="chal" ul="true"/></level>
      <level name="23. Finale"><lesson name="Final" type="chal" ul="true"/></level>
    </section>
  </master>
</props>
)";

    struct SidebarFixture : public ::testing::Test
    {
        SidebarFixture()
        {
            ShellGlobals::uiScale = 1.0f;
            ShellGlobals::lessonInProgress = ShellGlobals::moduleLoading = false;
            ShellGlobals::lessonLaunchedFromSidebar = false;
            ShellGlobals::headerScoreStars = -1.0f;
            sidebar = std::make_unique<SidebarComponent> (&host, &learner.store);
            sidebar->setBounds (0, 0, 328, 600);
        }

        ~SidebarFixture() override  { sidebar = nullptr; }

        OVTreeViewItem* level (const juce::String& name) const
        {
            for (int i = 0; i < sidebar->getNumLevelItems(); ++i)
                if (sidebar->getLevelItem (i)->name == name)
                    return sidebar->getLevelItem (i);
            return nullptr;
        }

        juce::StringArray openLevels() const
        {
            juce::StringArray names;
            for (int i = 0; i < sidebar->getNumLevelItems(); ++i)
                if (sidebar->getLevelItem (i)->isOpen())
                    names.add (sidebar->getLevelItem (i)->name);
            return names;
        }

        /** The row component of a lesson in an open level, laid out by the tree. */
        OVTreeLessonComp* lessonRow (const juce::String& levelName, const juce::String& lessonName)
        {
            auto* item = level (levelName);
            item->setOpen (true);
            sidebar->tree->getViewport()->setViewPosition (0, 0);

            for (int i = 0; i < item->getNumSubItems(); ++i)
                if (auto* sub = dynamic_cast<OVTreeViewItem*> (item->getSubItem (i)); sub->name == lessonName)
                {
                    sidebar->tree->scrollToKeepItemVisible (sub);
                    runFor (30);   // the tree makes its row components on its next update
                    return rowOf<OVTreeLessonComp> (*sidebar->tree, sub);
                }
            return nullptr;
        }

        RecordingHost host;
        SmallLearner learner { coreLearner };
        std::unique_ptr<SidebarComponent> sidebar;
    };
}

TEST_F (SidebarFixture, MilestoneRowsSitAfterLevelsElevenAndTwentyTwoAndLastOnlyOnce)
{
    sidebar->setUserStats (&learner.store);

    juce::StringArray order;
    for (int i = 0; i < sidebar->getNumLevelItems(); ++i)
        order.add (sidebar->getLevelItem (i)->tag + ":" + sidebar->getLevelItem (i)->name);

    EXPECT_EQ (order.joinIntoString ("|"),
               "level:1. Your Basic Sound|level:3. Filters|level:5. Envelopes|level:11. Movement|milestone:Apprentice"
               "|level:22. Effects|milestone:Artisan|level:23. Finale|milestone:Alchemist");

    EXPECT_EQ (sidebar->getLevelItem (0)->getItemHeight(), 28);   // "1. Your Basic Sound"
    EXPECT_EQ (level ("3. Filters")->getItemHeight(), 40);
    EXPECT_EQ (sidebar->getLevelItem (4)->getItemHeight(), 40);   // a milestone
    level ("3. Filters")->setOpen (true);
    EXPECT_EQ (level ("3. Filters")->getSubItem (0)->getItemHeight(), 28);

    // Saving takes the markers out again.
    ASSERT_TRUE (learner.store.save());
    EXPECT_FALSE (learner.file.loadFileAsString().contains ("milestone"));
}

TEST_F (SidebarFixture, AnotherPacksIntegrationLessonHasNoRowAndTheBarCountsItsOwnLessons)
{
    sidebar->setCollapsed (false);
    auto* filters = level ("3. Filters");
    filters->setOpen (true);

    juce::StringArray rows;
    for (int i = 0; i < filters->getNumSubItems(); ++i)
        rows.add (dynamic_cast<OVTreeViewItem*> (filters->getSubItem (i))->name);

    EXPECT_FALSE (rows.contains ("Borrowed"));
    EXPECT_FALSE (rows.contains ("Swapped"));
    EXPECT_EQ (rows.size(), 7);

    const auto progress = SidebarText::levelProgress (*filters->element, currentLessonPack);
    EXPECT_EQ (progress.counted, 8);
    EXPECT_EQ (progress.finished, 2);

    // The bar's fill: a quarter of its 18 pixels is blue, the rest the grey track.
    auto row = filters->createItemComponent();
    row->setBounds (0, 0, filters->getItemWidth(), 40);
    auto image = Screenshots::of (*row);
    const int trackX = (int) (row->getWidth() - 27.9f), midY = 12 + 14;
    EXPECT_GT (image.getPixelAt (trackX + 2, midY).getBlue(), 180);
    EXPECT_LT (image.getPixelAt (trackX + 12, midY).getBlue(), 140);
}

TEST_F (SidebarFixture, WideningReopensTheLevelsOpenBeforeAndTheCurrentLevel)
{
    sidebar->setCollapsed (false);
    EXPECT_EQ (openLevels(), juce::StringArray ("11. Movement"));

    level ("3. Filters")->setOpen (true);
    level ("5. Envelopes")->setOpen (true);
    level ("11. Movement")->setOpen (false);

    sidebar->setBounds (0, 0, 47, 600);
    sidebar->setCollapsed (true);
    EXPECT_TRUE (openLevels().isEmpty());
    EXPECT_TRUE (ShellGlobals::sidebarTreeCollapsed);

    sidebar->openCurrentLevel();   // narrow: only remembered
    EXPECT_TRUE (openLevels().isEmpty());

    sidebar->setBounds (0, 0, 328, 600);
    sidebar->setCollapsed (false);
    EXPECT_EQ (openLevels(), juce::StringArray ("3. Filters", "5. Envelopes", "11. Movement"));
}

TEST_F (SidebarFixture, ALaunchAsksThenStartsTheLessonByItsType)
{
    sidebar->setCollapsed (false);
    ShellGlobals::headerScoreStars = 2.0f;

    auto* row = lessonRow ("3. Filters", "Resonance");
    ASSERT_NE (row, nullptr);
    row->mouseDown (Mouse::eventAt (*row, { 60.0f, 10.0f }));

    ASSERT_EQ (host.questions.size(), 1);
    EXPECT_EQ (host.questions[0], "Are you sure you want to launch this lesson?");
    EXPECT_TRUE (row->launchPending);

    host.answer (false);   // cancelled: the screen stays, highlight and header score go
    EXPECT_FALSE (row->launchPending);
    EXPECT_TRUE (host.launches.empty());
    EXPECT_EQ (host.scoreResets, 1);
    EXPECT_EQ (learner.store.userXml->getStringAttribute ("currentLesson"), "Rate");

    row->launchLesson ({});
    host.answer (true);
    ASSERT_EQ (host.launches.size(), 1u);
    EXPECT_EQ (host.launches[0].type, 3);   // a quiz
    EXPECT_EQ (learner.store.userXml->getStringAttribute ("currentLesson"), "Resonance");
    EXPECT_EQ (learner.store.userXml->getStringAttribute ("currentLevel"), "3. Filters");
    EXPECT_TRUE (ShellGlobals::lessonLaunchedFromSidebar);
}

TEST_F (SidebarFixture, ALockedRowAndTheRunningLessonIgnorePresses)
{
    sidebar->setCollapsed (false);

    auto* locked = lessonRow ("3. Filters", "Sweep");
    ASSERT_NE (locked, nullptr);
    EXPECT_FALSE (locked->goButton->isVisible());
    locked->mouseDown (Mouse::eventAt (*locked, { 60.0f, 10.0f }));
    EXPECT_TRUE (host.questions.isEmpty());

    ShellGlobals::lessonInProgress = true;
    auto* running = lessonRow ("11. Movement", "Rate");
    ASSERT_NE (running, nullptr);
    running->launchLesson ({});
    EXPECT_TRUE (host.questions.isEmpty());
    ShellGlobals::lessonInProgress = false;
}

TEST_F (SidebarFixture, RowMenuAnswersActOnTheLessonAndIgnoreADeletedRow)
{
    sidebar->setCollapsed (false);

    OVTreeLessonComp::menuItemChosen (3, nullptr);   // the row is gone: nothing happens
    EXPECT_TRUE (host.launches.empty());

    auto* row = lessonRow ("3. Filters", "Group 4");
    ASSERT_NE (row, nullptr);
    OVTreeLessonComp::menuItemChosen (3, row);
    ASSERT_EQ (host.launches.size(), 1u);
    EXPECT_EQ (host.launches[0].type, 6);
    EXPECT_EQ (learner.store.randomizerLessonFilter, "3. Filters:Group 4");
    EXPECT_TRUE (learner.store.randomizerFromSidebar);
    EXPECT_EQ (ShellGlobals::headerScoreStars, -1.0f);

    row = lessonRow ("3. Filters", "Keytrack");
    ASSERT_NE (row, nullptr);
    OVTreeLessonComp::menuItemChosen (1, row);   // lock: rows rebuilt, file saved
    EXPECT_TRUE (learner.file.loadFileAsString().contains ("name=\"Keytrack\" type=\"chal\" ul=\"false\""));
}

TEST_F (SidebarFixture, LaunchBonusChallengeStartsTheBonusRoundOfAFinishedLessonUnasked)
{
    sidebar->setCollapsed (false);
    ShellGlobals::bonusRoundActive = false;
    ShellGlobals::headerScoreStars = 2.0f;

    auto* row = lessonRow ("3. Filters", "Group 4");
    ASSERT_NE (row, nullptr);
    row->buttonClicked (row->menuButton.get());

    juce::StringArray offered;
    for (juce::PopupMenu::MenuItemIterator it (row->rowMenu); it.next();)
        offered.add (juce::String (it.getItem().itemID) + (it.getItem().isEnabled ? " " : " (off) ") + it.getItem().text);
    EXPECT_EQ (offered, juce::StringArray ("1 Lock Lesson", "2 Launch Bonus Challenge", "3 Launch Randomizer"));

    juce::PopupMenu::dismissAllActiveMenus();
    runFor (30);
    OVTreeLessonComp::menuItemChosen (2, row);

    EXPECT_TRUE (host.questions.isEmpty());
    ASSERT_EQ (host.launches.size(), 1u);
    EXPECT_EQ (host.launches[0].type, 2);
    EXPECT_FALSE (host.launches[0].helpVideo);
    EXPECT_TRUE (ShellGlobals::bonusRoundActive);
    EXPECT_TRUE (ShellGlobals::lessonInProgress);
    ASSERT_NE (currentLessonElement, nullptr);
    EXPECT_EQ (currentLessonElement->getStringAttribute ("name"), "Group 4");

    // Not a randomizer round: its source and the header's score stay.
    EXPECT_FALSE (learner.store.randomizerFromSidebar);
    EXPECT_EQ (ShellGlobals::headerScoreStars, 2.0f);

    const auto saved = juce::parseXML (learner.file);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("currentLevel"), "3. Filters");
    EXPECT_EQ (saved->getStringAttribute ("currentLesson"), "Group 4");
    ShellGlobals::bonusRoundActive = false;
}

TEST (SidebarText, LevelLabelsAndCollapsedGroupNames)
{
    struct Case { const char* name; const char* number; const char* title; };
    for (auto c : { Case { "1. Your Basic Sound", "01", "Your Basic Sound" }, Case { "11. Movement", "11", "Movement" },
                    Case { "Intro", "0I", "ro" }, Case { ".x", "0.", "" }, Case { "", "0", "" } })
    {
        const auto [number, title] = SidebarText::levelNumberAndTitle (c.name);
        EXPECT_EQ (number, c.number) << c.name;
        EXPECT_EQ (title, c.title) << c.name;
    }

    struct Group { const char* name; int order; const char* shown; };
    for (auto c : { Group { "Synth Pop", 2, "SP" }, Group { "Rock", 2, "Roc" }, Group { "3. Filters", 4, "3" },
                    Group { "12. Mod", 4, "12" }, Group { "Beginner", 4, "Be" }, Group { ".x", 4, ".x" },
                    Group { "Level 3. Bass", 4, "Lev" }, Group { "1980s", 5, "80s" }, Group { "Pads", 3, "Pad" },
                    Group { "All", 1, "All" }, Group { "ab", 5, "" } })
        EXPECT_EQ (SidebarText::collapsedGroupName (c.name, c.order), c.shown) << c.name << " " << c.order;
}

TEST (SidebarText, MilestonesTypesAndMenus)
{
    EXPECT_TRUE (SidebarText::isMilestoneReached ("APPRENTICE", 3));
    EXPECT_TRUE (SidebarText::isMilestoneReached ("ARTISAN", 3));
    EXPECT_FALSE (SidebarText::isMilestoneReached ("ALCHEMIST", 3));
    EXPECT_FALSE (SidebarText::isMilestoneReached ("APPRENTICE", 1));

    for (auto [type, screen] : { std::pair { "quiz", 3 }, { "task", 4 }, { "chal", 2 }, { "", 2 }, { "Quiz", 2 } })
        EXPECT_EQ (SidebarText::screenTypeFor (type), screen) << type;

    EXPECT_EQ (SidebarText::randomizerSource ("4. Filters", "Group 4"), "4. Filters:Group 4");

    auto menuOf = [] (const char* attributes, bool bonus)
    {
        auto lesson = juce::parseXML (juce::String ("<lesson ") + attributes + "/>");
        const auto menu = SidebarText::rowMenu (*lesson, bonus);
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.add (juce::String (it.getItem().itemID) + (it.getItem().isEnabled ? " " : " (off) ") + it.getItem().text);
        return items.joinIntoString ("|");
    };

    EXPECT_EQ (menuOf ("ul=\"false\" type=\"chal\"", false), "1 Unlock Lesson|3 Launch Randomizer");
    EXPECT_EQ (menuOf ("ul=\"true\" type=\"quiz\"", true), "1 Lock Lesson|2 (off) Launch Bonus Challenge");
    EXPECT_EQ (menuOf ("type=\"chal\" finished=\"true\"", true), "1 Lock Lesson|2 Launch Bonus Challenge|3 Launch Randomizer");

    // Near the window's bottom the menu opens above the row.
    EXPECT_EQ (SidebarText::rowMenuArea ({ 0, 100, 300, 28 }, 3, 800).getY(), 100);
    EXPECT_EQ (SidebarText::rowMenuArea ({ 0, 700, 300, 28 }, 3, 800).getY(), 700 - 84 - 42);
}

namespace
{
    struct RemakesSidebar
    {
        explicit RemakesSidebar (juce::var storedOrder)
        {
            usersMasterXml = std::make_unique<juce::XmlElement> ("UsersMaster");
            usersMasterPath = learner.stores.file ("UsersMaster.xml").getFullPathName();
            if (! storedOrder.isVoid())
                usersMasterXml->setAttribute ("remakesSortOrder", (int) storedOrder);

            learner.store.userXml->setAttribute ("currentSection", "Remakes");
            isRemakesSection = true;
            currentSectionElement = &section;
            currentLevelElement = currentLessonElement = nullptr;
            ShellGlobals::uiScale = 1.0f;
            ShellGlobals::sidebarTreeCollapsed = false;
            sidebar = std::make_unique<SidebarComponent> (&host, &learner.store);
            sidebar->setBounds (0, 0, 328, 600);
        }

        ~RemakesSidebar()
        {
            sidebar = nullptr;
            isRemakesSection = false;
            usersMasterXml.reset();
        }

        juce::XmlElement section { *juce::parseXML (R"xml(<section name="Remakes">
            <level name="Synth Pop"><lesson name="Glass Lead" type="chal" ul="true" webAddress="javascript:alert(1)"/>
              <lesson name="Warm Pad" type="chal" ul="true" webAddress="https://example.org/warm-pad"/></level>
            <level name="Rock"><lesson name="Fuzz" type="chal" ul="true"/></level></section>)xml") };
        RecordingHost host;
        SmallLearner learner { coreLearner };
        std::unique_ptr<SidebarComponent> sidebar;
    };
}

TEST (SidebarRemakes, TheStoredSortOrderIsSelectedAndOutOfRangeReadsAsAll)
{
    for (auto [stored, selected] : { std::pair { juce::var (4), 4 }, { juce::var (9), 1 }, { juce::var (-1), 1 }, { juce::var(), 1 } })
    {
        RemakesSidebar remakes (stored);
        EXPECT_EQ (remakes.sidebar->sortCombo->getSelectedId(), selected);
        EXPECT_TRUE (remakes.sidebar->sortCombo->isVisible());
        EXPECT_EQ (remakes.sidebar->sortLabel->getText(), "Sort by:");
        runFor (20);   // the async change notification of the stored order changes nothing
        EXPECT_TRUE (remakes.host.packLaunches.isEmpty());
    }

    RemakesSidebar remakes (4);
    EXPECT_EQ (remakes.sidebar->sortCombo->getText(), "Orlimar");
    EXPECT_STREQ (remakesSortKeys[4], "OrlimarLevel");
}

TEST (SidebarRemakes, TheSortBoxOpensOnTheFiveOrdersWithTheStoredOneTicked)
{
    RemakesSidebar remakes (5);
    auto& box = *remakes.sidebar->sortCombo;
    box.showPopup();

    juce::StringArray offered;
    for (juce::PopupMenu::MenuItemIterator it (box.menu); it.next();)
        offered.add (juce::String (it.getItem().itemID) + " " + it.getItem().text + (it.getItem().isTicked ? " *" : ""));
    EXPECT_EQ (offered, juce::StringArray ("1 All", "2 Genre", "3 Patch Type", "4 Orlimar", "5 Decade *"));

    juce::PopupMenu::dismissAllActiveMenus();
    runFor (30);
}

TEST (SidebarRemakes, ANewSortOrderIsSavedAndRelaunchesThePack)
{
    RemakesSidebar remakes (juce::var{});
    remakes.sidebar->sortCombo->setSelectedId (5, juce::sendNotificationSync);

    EXPECT_EQ (currentRemakesSortOrder, 5);
    EXPECT_EQ (remakes.host.packLaunches, juce::StringArray ("Remakes 0 0"));
    auto saved = juce::parseXML (juce::File (usersMasterPath));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getIntAttribute ("remakesSortOrder"), 5);
}

TEST (SidebarRemakes, TheInfoButtonOpensOnlyWebPages)
{
    RemakesSidebar remakes (2);
    juce::StringArray opened;
    WebPages::setOpener ([&] (const juce::String& address) { opened.add (address); return true; });

    auto* group = remakes.sidebar->getLevelItem (0);
    group->setOpen (true);
    runFor (30);

    for (int i = 0; i < group->getNumSubItems(); ++i)
        if (auto* row = rowOf<OVTreeLessonComp> (*remakes.sidebar->tree, group->getSubItem (i)))
            row->buttonClicked (row->menuButton.get());

    WebPages::setOpener ({});
    EXPECT_EQ (opened, juce::StringArray ("https://example.org/warm-pad"));
}

TEST (SidebarRemakes, ARemakeWithoutAPageOfItsOwnOpensTheMakersRecipesOrNamesTheMissingAddress)
{
    const struct { const char* makerSite; const char* opened; } cases[] = {
        { "https://maker.example", "https://maker.example/preset-recipes?utm_source=kelvora2_linux&utm_medium=app&utm_campaign=Remakes_In_App&utm_content=Remake_TOC_Info" },
        { "",                      nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.makerSite);
        ServiceSettings::set ({ { ServiceSettings::makerSite, c.makerSite } });
        RemakesSidebar remakes (1);
        juce::StringArray opened;
        WebPages::setOpener ([&] (const juce::String& address) { opened.add (address); return true; });

        OVTreeLessonComp* fuzz = nullptr;

        for (int g = 0; g < remakes.sidebar->getNumLevelItems(); ++g)
        {
            auto* group = remakes.sidebar->getLevelItem (g);
            group->setOpen (true);
            runFor (30);

            for (int i = 0; i < group->getNumSubItems(); ++i)
                if (auto* row = rowOf<OVTreeLessonComp> (*remakes.sidebar->tree, group->getSubItem (i)))
                    if (row->element->getStringAttribute ("name") == "Fuzz")
                        fuzz = row;
        }

        ASSERT_NE (fuzz, nullptr);
        fuzz->buttonClicked (fuzz->menuButton.get());
        runFor (30);
        WebPages::setOpener ({});

        EXPECT_EQ (opened, c.opened != nullptr ? juce::StringArray (c.opened) : juce::StringArray());
        auto* alert = dynamic_cast<MyAlertWindow*> (juce::Component::getCurrentlyModalComponent());
        EXPECT_EQ (alert != nullptr, c.opened == nullptr);

        if (alert != nullptr)
        {
            EXPECT_EQ (alert->getAlertContent().messageText.getText(), ServiceAlert::message (ServiceSettings::makerSite));
            alert->exitModalState (0);
            runFor (30);
        }

        ServiceSettings::set ({});
    }
}

namespace
{
    /** Where a component lies in a picture of one of its parents. */
    juce::Rectangle<int> areaIn (juce::Component& parent, juce::Component& child)
    {
        return parent.getLocalArea (&child, child.getLocalBounds());
    }

    /** The brightest channel value in an area: white text reads near 255, dimmed text far below. */
    int brightest (const juce::Image& image, juce::Rectangle<int> area)
    {
        int most = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                most = juce::jmax (most, (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue());
            }

        return most;
    }

    const juce::Colour litStar (0xff40b9e6), unlitStar (0xff65696c), rowGround (0xff2e3337);
}

TEST_F (SidebarFixture, TheWideSidebarDrawsEachLessonsStarsLockAndProgressAndTheNarrowOneOnlyItsLevels)
{
    sidebar->setCollapsed (false);
    auto* filters = level ("3. Filters");
    filters->setOpen (true);
    sidebar->tree->getViewport()->setViewPosition (0, 0);
    runFor (30);
    const auto wide = Screenshots::of (*sidebar);
    Screenshots::save (wide, "Sidebar-wide");

    // Stars of every type but a task, lit up to the score; a locked lesson's name dimmed;
    // a saved progress bar only on an unlocked lesson.
    const struct { const char* lesson; int stars; int lit; bool dimmed; bool progressBar; } rows[] = {
        { "Cutoff",    3, 3, false, false },
        { "Group 4",   3, 2, false, false },
        { "Resonance", 3, 0, false, true },
        { "Sweep",     3, 0, true,  false },
        { "Drive",     0, 0, false, false },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.lesson);
        OVTreeLessonComp* row = nullptr;

        for (int i = 0; i < filters->getNumSubItems(); ++i)
            if (auto* candidate = rowOf<OVTreeLessonComp> (*sidebar->tree, filters->getSubItem (i)))
                if (candidate->element->getStringAttribute ("name") == r.lesson)
                    row = candidate;

        ASSERT_NE (row, nullptr);
        const auto area = areaIn (*sidebar, *row);

        for (int i = 0; i < 3; ++i)
        {
            const auto pixel = wide.getPixelAt (area.getX() + 225 + 18 * i, area.getY() + 14);
            const auto expected = i >= r.stars ? rowGround : i < r.lit ? litStar : unlitStar;
            EXPECT_TRUE (PixelProbes::near (pixel, expected, 20)) << "star " << i << ": " << pixel.toDisplayString (true);
        }

        const auto name = brightest (wide, areaIn (*sidebar, *row).withX (area.getX() + 26).withWidth (150).reduced (0, 4));
        EXPECT_EQ (name < 160, r.dimmed) << "brightest of the name " << name;

        const auto bar = wide.getPixelAt (area.getX() + 9, area.getBottom() - 5);
        EXPECT_EQ (PixelProbes::near (bar, juce::Colours::white, 40), r.progressBar) << bar.toDisplayString (true);
    }

    sidebar->setBounds (0, 0, 47, 600);
    sidebar->setCollapsed (true);
    runFor (30);
    const auto narrow = Screenshots::of (*sidebar);
    Screenshots::save (narrow, "Sidebar-narrow");

    // Narrow: no lesson rows, and each level or milestone keeps a box with its number or
    // the milestone's first letters inside the strip.
    int shown = 0;

    for (int i = 0; i < sidebar->getNumLevelItems(); ++i)
    {
        auto* item = sidebar->getLevelItem (i);
        SCOPED_TRACE (item->name);
        EXPECT_FALSE (item->isOpen());
        auto* holder = sidebar->tree->getItemComponent (item);

        if (holder == nullptr || ! holder->isVisible())
            continue;

        const auto area = areaIn (*sidebar, *holder).getIntersection (narrow.getBounds());
        EXPECT_LE (area.getRight(), 47);
        EXPECT_GT (PixelProbes::inkPixels (narrow, area.reduced (2), rowGround), 10) << "its number is drawn";
        ++shown;
    }

    EXPECT_EQ (shown, sidebar->getNumLevelItems());
}

TEST (SidebarRemakes, TheGroupsRowsPlaceTheirStarsAndInfoButtonFurtherRightAndNarrowToShortNames)
{
    RemakesSidebar remakes (2);
    remakes.sidebar->setCollapsed (false);
    auto* group = remakes.sidebar->getLevelItem (0);
    group->setOpen (true);
    runFor (30);
    const auto wide = Screenshots::of (*remakes.sidebar);
    Screenshots::save (wide, "SidebarRemakes-wide");

    ASSERT_GT (group->getNumSubItems(), 0);
    auto* row = rowOf<OVTreeLessonComp> (*remakes.sidebar->tree, group->getSubItem (0));
    ASSERT_NE (row, nullptr);
    const auto area = areaIn (*remakes.sidebar, *row);

    // A Remakes row's stars sit at 237, 255 and 273, where another pack's first one would be empty.
    for (int x : { 237, 255, 273 })
        EXPECT_TRUE (PixelProbes::near (wide.getPixelAt (area.getX() + x, area.getY() + 14), unlitStar, 20)) << x;

    EXPECT_TRUE (PixelProbes::near (wide.getPixelAt (area.getX() + 225, area.getY() + 14), rowGround, 20));

    // The info button, not the three dots: white ink inside its 11 by 11 box at the right edge.
    const auto info = areaIn (*remakes.sidebar, *row->menuButton);
    EXPECT_EQ (info.getWidth(), 11);
    EXPECT_EQ (info.getRight(), area.getRight() - 5);
    EXPECT_GT (PixelProbes::inkPixels (wide, info, rowGround), 10);

    remakes.sidebar->setBounds (0, 0, 47, 600);
    remakes.sidebar->setCollapsed (true);
    runFor (30);
    const auto narrow = Screenshots::of (*remakes.sidebar);
    Screenshots::save (narrow, "SidebarRemakes-narrow");

    // Narrow, each group keeps its box with the short name sorted by genre gives it.
    for (int i = 0; i < remakes.sidebar->getNumLevelItems(); ++i)
    {
        auto* item = remakes.sidebar->getLevelItem (i);
        auto* holder = remakes.sidebar->tree->getItemComponent (item);
        ASSERT_NE (holder, nullptr) << item->name;
        auto* levelRow = dynamic_cast<OVTreeLevelComp*> (holder->getChildComponent (0));
        ASSERT_NE (levelRow, nullptr);
        EXPECT_EQ (levelRow->label->getText(), i == 0 ? "SP" : "Roc");
        const auto box = areaIn (*remakes.sidebar, *holder).getIntersection (narrow.getBounds());
        EXPECT_LE (box.getRight(), 47);
        EXPECT_GT (PixelProbes::inkPixels (narrow, box.reduced (2), rowGround), 10) << item->name;
    }
}

// The demo course in Japanese, with the language file we ship: each level row names its
// level in Japanese, as each lesson row names its lesson.
TEST (SidebarLanguage, TheDemoCoursesLevelsAndLessonsReadInJapanese)
{
    StoreTest::IsolatedStores stores;
    LanguageScope language ("Japanese");
    juce::LocalisedStrings::setCurrentMappings (
        new juce::LocalisedStrings (SourceTree::content().getChildFile ("shared/Languages/Japanese.txt"), true));

    auto learner = DemoUser::create (stores.file ("Users/Demo.syn"));
    ASSERT_NE (learner, nullptr);
    currentUserStats = learner.get();
    RecordingHost host;
    auto sidebar = std::make_unique<SidebarComponent> (&host, learner.get());
    sidebar->setBounds (0, 0, 328, 900);
    sidebar->setCollapsed (false);

    for (int i = 0; i < sidebar->getNumLevelItems(); ++i)
        sidebar->getLevelItem (i)->setOpen (true);

    sidebar->tree->getViewport()->setViewPosition (0, 0);
    runFor (30);

    auto latin = [] (const juce::String& text)
    {
        return text.containsAnyOf ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    };

    int levels = 0, lessons = 0;

    for (int i = 0; i < sidebar->getNumLevelItems(); ++i)
    {
        auto* item = sidebar->getLevelItem (i);
        auto* row = rowOf<OVTreeLevelComp> (*sidebar->tree, item);
        ASSERT_NE (row, nullptr) << item->name;

        if (row->isMilestone)
            continue;

        ++levels;
        EXPECT_FALSE (latin (row->label->getText())) << "level " << item->name << " shows " << row->label->getText();
        EXPECT_EQ (row->label->prefix, item->name.upToFirstOccurrenceOf (".", false, false).paddedLeft ('0', 2));

        for (int j = 0; j < item->getNumSubItems(); ++j)
        {
            auto* lesson = rowOf<OVTreeLessonComp> (*sidebar->tree, item->getSubItem (j));
            ASSERT_NE (lesson, nullptr) << item->name << " lesson " << j;
            ++lessons;
            EXPECT_FALSE (latin (lesson->label->getText())) << "lesson " << lesson->element->getStringAttribute ("name")
                                                            << " shows " << lesson->label->getText();
        }
    }

    EXPECT_EQ (levels, 6);
    EXPECT_EQ (lessons, 12);
    Screenshots::save (Screenshots::of (*sidebar), "Sidebar-japanese");

    sidebar = nullptr;
    currentUserStats = nullptr;
    currentSectionElement = currentLevelElement = currentLessonElement = nullptr;
}
