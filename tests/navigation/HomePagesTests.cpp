// The home screen's hint queue, the core pack's page (progress, lesson card, milestone
// notice) and the Remakes page, with a learner file written for each case.
#include "NavigationRig.h"

#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"
#include "controls/ShellGlobals.h"
#include "navigation/HomeOrlimarComponent.h"
#include "navigation/HomeRemakesComponent.h"
#include "navigation/SidebarComponent.h"
#include "users/MilestoneDates.h"

#include <gtest/gtest.h>

namespace
{
    void runFor (int milliseconds)  { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    /** A controller stand-in that also records what the home pages ask of it. */
    struct HomeRecordingHost : public RecordingHost, public HomeHost
    {
        void launchNextModule() override                            { calls.add ("launchNextModule"); }
        void selectLessonPack (const juce::String& pack) override   { calls.add ("selectLessonPack " + pack); }
        void setHeaderStatusVisible (bool visible) override         { calls.add (visible ? "status shown" : "status hidden"); }
        void repaintSidebar() override                              { calls.add ("repaintSidebar"); }
        void finishedCertificate() override                         { calls.add ("finishedCertificate"); }

        std::unique_ptr<juce::Component> createMilestonePopup (int milestone) override
        {
            calls.add ("popup " + juce::String (milestone));
            return std::make_unique<juce::Component> ("MileStonrePopup");
        }

        juce::StringArray calls;
    };

    /** A fixed day for the milestone record while it lives. */
    struct FixedDay
    {
        explicit FixedDay (juce::Time day)  { MilestoneDates::clock = [day] { return day; }; }
        ~FixedDay()                         { MilestoneDates::clock = [] { return juce::Time::getCurrentTime(); }; }
    };

    const juce::Time march5 (2024, 2, 5, 10, 0);   // months count from 0

    /** A learner of the core pack who has finished every lesson up to and including
        lesson 700 of the level whose path starts with `lastFinished` (none when empty). */
    juce::String learnerFile (const juce::String& currentLesson, const juce::String& lastFinished)
    {
        juce::String levels;
        bool finishing = lastFinished.isNotEmpty();

        for (auto [path, name] : { std::pair { "01.", "1. Your Basic Sound" }, { "05.", "5. Envelopes" }, { "11.", "11. Movement" },
                                   { "12.", "12. Space" }, { "22.", "22. Effects" }, { "23.", "23. Finale" }, { "32.", "32. Mastery" },
                                   { "33.", "33. Encore" } })
        {
            levels << "<level name=\"" << name << "\" path=\"" << path << "\">";

            for (int id : { 100, 700 })
            {
                levels << "<lesson name=\"" << name << " " << id << "\" id=\"" << id << "\" path=\"" << path << id
                       << "\" type=\"chal\" finished=\"" << (finishing ? "true\" score=\"3" : "false") << "\"/>";

                if (finishing && juce::String (path).startsWith (lastFinished) && id == 700)
                    finishing = false;
            }

            levels << "</level>";
        }

        return "<props username=\"Lee\" currentSection=\"The Orlimar\" currentLesson=\"" + currentLesson
             + "\"><master><section name=\"The Orlimar\">" + levels + "</section></master></props>";
    }

    /** The same learner with every milestone celebrated already. */
    juce::String celebratedLearnerFile (const juce::String& currentLesson, const juce::String& lastFinished)
    {
        return learnerFile (currentLesson, lastFinished)
                   .replace ("<master>", "<lastMilestoneNotified level=\"4\" dateAccomplished=\"April-21-2025\"/><master>");
    }

    struct HomeFixture : public ::testing::Test
    {
        HomeFixture()
        {
            ShellGlobals::uiScale = 1.0f;
            ShellGlobals::synthAreaMargin = 60;
            ShellGlobals::lessonLaunchedFromSidebar = true;
            currentMilestoneNumber = 1;
        }

        ~HomeFixture() override
        {
            ShellGlobals::lessonLaunchedFromSidebar = false;
            ShellGlobals::synthAreaMargin = 0;
            currentMilestoneNumber = 1;
            TranslationUtility::currentLanguage = {};
        }

        std::unique_ptr<HomeOrlimarComponent> corePage()
        {
            auto page = std::make_unique<HomeOrlimarComponent> (&host, &host, &home);
            page->setSize (800, 641);
            return page;
        }

        HomeRecordingHost host;
        HomeComponent home;
    };

    /** A page that records the hint requests that reach it. */
    struct RecordingPage : public HomeSubComponent
    {
        RecordingPage() : HomeSubComponent (nullptr, nullptr, nullptr) {}
        void showHint (const juce::String& name, int ms) override { requests.add ("show " + name + " " + juce::String (ms)); }
        void hideHint (const juce::String& name) override         { requests.add ("hide " + name); }
        juce::StringArray requests;
    };
}

//==============================================================================
TEST (HomeScreen, HintsAskedWhileDisabledWaitAndReplayInOrderOnceTheWholeChainIsEnabled)
{
    juce::Component parent;
    HomeComponent home;
    parent.addAndMakeVisible (home);
    auto page = std::make_unique<RecordingPage>();
    auto& requests = page->requests;
    home.setPage (std::move (page));
    EXPECT_TRUE (home.isContentReady());

    parent.setEnabled (false);
    home.showHint ("welcome", -1);
    home.showHint ("audioOutput", 1000);
    home.hideHint ("helpVid");
    EXPECT_EQ (requests.joinIntoString ("|"), "hide helpVid") << "hiding acts at once, showing waits";

    home.setEnabled (false);
    parent.setEnabled (true);
    EXPECT_EQ (requests.size(), 1) << "the screen itself is still disabled";

    home.setEnabled (true);
    EXPECT_EQ (requests.joinIntoString ("|"), "hide helpVid|show welcome -1|show audioOutput 1000");

    home.setEnabled (false);
    home.setEnabled (true);
    EXPECT_EQ (requests.size(), 3) << "a second enablement replays nothing";

    home.showHint ("helpVid", -1);
    EXPECT_EQ (requests[3], "show helpVid -1") << "enabled: forwarded at once";
}

//==============================================================================
TEST (HomeProgress, LevelRecordsReadTheirNumberFromThePathAndCountOnlyThisPacksLessons)
{
    auto user = juce::parseXML (R"(<props currentSection="Pack Abc"><master><section name="The Orlimar">
        <level path="12.Space"><lesson finished="true"/><lesson/></level>
        <level path="05.Envelopes"><lesson finished="true"/><lesson finished="TRUE"/>
          <lesson integration="extra" lessonPack="Pack Abc" finished="true"/>
          <lesson integration="extra" lessonPack="Pack Xyz" finished="true"/></level>
        <milestone name="Apprentice"/>
        <level><lesson/></level>
        <level path="ab"><lesson/><lesson/></level>
      </section><section name="Pack Abc"><level path="01."><lesson finished="true"/></level></section></master></props>)");

    const auto records = HomeProgress::levelStats (user.get());
    struct Expected { int number, lessons, finished; };
    const Expected expected[] = { { 0, 0, 0 },     // the milestone row
                                  { 0, 1, 0 },     // no path
                                  { 0, 2, 0 },     // a path without digits
                                  { 5, 3, 2 },     // "TRUE" is not finished; the other pack's lesson is skipped
                                  { 12, 2, 1 } };
    ASSERT_EQ (records.size(), std::size (expected));

    for (size_t i = 0; i < records.size(); ++i)
    {
        EXPECT_EQ (records[i].levelNumber, expected[i].number) << i;
        EXPECT_EQ (records[i].lessonCount, expected[i].lessons) << i;
        EXPECT_EQ (records[i].finishedCount, expected[i].finished) << i;
    }

    EXPECT_TRUE (HomeProgress::levelStats (juce::parseXML ("<props/>").get()).empty());
    EXPECT_TRUE (HomeProgress::levelStats (juce::parseXML ("<props><master/></props>").get()).empty());
    EXPECT_TRUE (HomeProgress::levelStats (nullptr).empty());
}

TEST (HomeProgress, TheAverageTakesFinishedScoredLessonsOfTheFirstSectionUnfiltered)
{
    struct Case { const char* lessons; double average; };
    const Case cases[] = {
        { R"(<lesson finished="true" score="3"/><lesson finished="true" score="1"/><lesson finished="true"/><lesson score="3"/>)", 2.0 },
        { R"(<lesson finished="1" score="3"/><lesson finished="true" score="2"/>)", 2.5 },
        { R"(<lesson finished="true" score="2" integration="extra" lessonPack="Other"/>)", 2.0 },
        { R"(<lesson finished="false" score="3"/>)", 0.0 },
        { "", 0.0 },
        // Tasks earn no stars: two 3-star challenges and a finished task average 3.
        { R"(<lesson type="chal" finished="true" score="3"/><lesson type="chal" finished="true" score="3"/>)"
          R"(<lesson type="task" finished="true" score="0"/>)", 3.0 },
        { R"(<lesson type="quiz" finished="true" score="2"/><lesson type="task" finished="true" score="0"/>)", 2.0 },
        { R"(<lesson type="task" finished="true" score="0"/>)", 0.0 },
    };

    for (const auto& c : cases)
    {
        auto user = juce::parseXML (juce::String ("<props><master><section><level>") + c.lessons
                                    + "</level><spacer><lesson finished=\"true\" score=\"0\"/></spacer></section>"
                                      "<section><level><lesson finished=\"true\" score=\"0\"/></level></section></master></props>");
        EXPECT_DOUBLE_EQ (HomeProgress::averageScore (user.get()), c.average) << c.lessons;
    }
}

TEST (HomeProgress, TrackFillsCloseASegmentAtItsStageSize)
{
    const float L = 174.0f, s = 1.5f, full = L + 2.0f * s;
    using Sizes = std::array<int, 3>;
    const Sizes fullCourse { 72, 67, 60 }, demoCourse { 5, 4, 3 }, noMiddle { 5, 0, 3 };
    struct Case { int v; Sizes sizes; std::array<float, 3> fills; };
    const Case cases[] = {
        { 0,   fullCourse, { 0.0f, 0.0f, 0.0f } },
        { 71,  fullCourse, { 71.0f / 72.0f * L, 0.0f, 0.0f } },
        { 72,  fullCourse, { full, 0.0f, 0.0f } },
        { 100, fullCourse, { full, 28.0f / 67.0f * L, 0.0f } },
        { 139, fullCourse, { full, full, 0.0f } },
        { 169, fullCourse, { full, full, 30.0f / 60.0f * L } },
        { 199, fullCourse, { full, full, full } },
        { 3,   demoCourse, { 3.0f / 5.0f * L, 0.0f, 0.0f } },
        { 5,   demoCourse, { full, 0.0f, 0.0f } },
        { 7,   demoCourse, { full, 2.0f / 4.0f * L, 0.0f } },
        { 10,  demoCourse, { full, full, 1.0f / 3.0f * L } },
        { 12,  demoCourse, { full, full, full } },
        { 5,   noMiddle,   { full, full, 0.0f } },   // an empty stage is passed, never divided by
    };

    for (const auto& c : cases)
    {
        const auto fills = HomeProgress::trackFills (c.v, c.sizes, L, s);

        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR (fills[k], c.fills[k], 1.0e-3f) << "v " << c.v << " of " << c.sizes[0] << "+" << c.sizes[1] << "+"
                                                        << c.sizes[2] << ", segment " << k;
    }
}

TEST (HomeProgress, StagesStartAtLevelsTwelveAndTwentyThree)
{
    const std::vector<HomeProgress::LevelRecord> records { { 0, 0, 0 }, { 1, 10, 4 }, { 11, 5, 0 }, { 12, 6, 0 }, { 22, 3, 0 },
                                                           { 23, 7, 1 }, { 33, 2, 0 } };
    const auto stages = HomeProgress::stageCounts (records);
    ASSERT_EQ (stages.size(), 3u);

    const HomeProgress::StageCount expected[] = { { 0, 4, 15 }, { 1, 0, 9 }, { 2, 1, 9 } };

    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (stages[i].position, expected[i].position) << i;
        EXPECT_EQ (stages[i].finished, expected[i].finished) << i;
        EXPECT_EQ (stages[i].total, expected[i].total) << i;
    }

    EXPECT_EQ (HomeProgress::totals (records), std::make_pair (5, 33));
    EXPECT_EQ (HomeProgress::stageSizes (records), (std::array<int, 3> { 15, 9, 9 })) << "the track's stages are the counted ones";

    // A course without a level 12 or 23 still has three stages, by level number.
    const std::vector<HomeProgress::LevelRecord> sparse { { 1, 3, 3 }, { 15, 4, 0 }, { 40, 2, 0 } };
    EXPECT_EQ (HomeProgress::stageSizes (sparse), (std::array<int, 3> { 3, 4, 2 }));
}

TEST (HomeProgress, ALongTitleWrapsOnceBeforeTheFirstWordThatDoesNotFit)
{
    const auto font = juce::Font (juce::Font::getDefaultSansSerifFontName(), 20.0f, juce::Font::plain);
    const auto width = [&font] (const juce::String& t) { return (int) std::ceil (font.getStringWidthFloat (t)); };
    const juce::String title ("Filter Envelope Amount and Keyboard Tracking");
    const auto maxWidth = width ("Filter Envelope Amount ") + width ("and") - 1;   // "and" no longer fits

    EXPECT_EQ (HomeProgress::wrapTitle (title, font, maxWidth), "Filter Envelope Amount \nand Keyboard Tracking ");
    EXPECT_EQ (HomeProgress::wrapTitle (title, font, width (title)), title) << "fits: unchanged";
    EXPECT_EQ (HomeProgress::wrapTitle ("Supercalifragilistic", font, 10), "Supercalifragilistic") << "one word never wraps";
    EXPECT_EQ (HomeProgress::wrapTitle ("Two\nLines That Are Long", font, 10), "Two\nLines That Are Long") << "wrapped already";

    const juce::String quoted ("Play \"The Long Goodbye\" Again");
    EXPECT_EQ (HomeProgress::wrapTitle (quoted, font, width ("Play ") + width ("\"The Long Goodbye\"") - 1),
               "Play \n\"The Long Goodbye\" Again ") << "quoted text stays together";
}

//==============================================================================
TEST_F (HomeFixture, TheLessonCardNamesTheNextLessonOrTheCertificate)
{
    struct Case { const char* currentLesson; const char* lastFinished; const char* header; bool headerVisible;
                  const char* title; const char* button; const char* click; };
    const Case cases[] = {
        { "Saw and Pulse Waveforms", "",   "FIRST LESSON", true,  "Saw and Pulse Waveforms", "Start",       "launchNextModule" },
        { "Filter Cutoff",           "05", "NEXT LESSON",  true,  "Filter Cutoff",           "Launch",      "launchNextModule" },
        { nullptr,                   "05", "NEXT LESSON",  true,  "",                        "Launch",      "launchNextModule" },
        { "Encore",                  "33", "NEXT LESSON",  false, "Congratulations!",        "Certificate", "finishedCertificate" },
    };

    for (const auto& c : cases)
    {
        auto text = celebratedLearnerFile (c.currentLesson != nullptr ? c.currentLesson : "", c.lastFinished);

        if (c.currentLesson == nullptr)
            text = text.replace ("currentLesson=\"\"", "");

        SmallLearner learner (text);
        host.calls.clear();
        ShellGlobals::lessonLaunchedFromSidebar = true;

        auto page = corePage();
        EXPECT_EQ (page->nextLessonLabel->getText(), c.header) << c.title;
        EXPECT_EQ (page->nextLessonLabel->isVisible(), c.headerVisible) << c.title;
        EXPECT_EQ (page->lessonNameLabel->getText(), c.title);
        EXPECT_EQ (page->startLessonButton->text.current, c.button) << c.title;

        page->startLessonButton->triggerClick();
        runFor (20);
        EXPECT_EQ (host.calls.joinIntoString ("|"), juce::String ("popup ") + juce::String (page->milestone) + "|" + c.click) << c.title;
        EXPECT_EQ (ShellGlobals::lessonLaunchedFromSidebar, juce::String (c.click) != "launchNextModule") << c.title;

        host.calls.clear();
        page->remakesButton->triggerClick();
        runFor (20);
        EXPECT_EQ (host.calls.joinIntoString ("|"), "selectLessonPack Remakes");
    }
}

TEST_F (HomeFixture, ANewMilestoneIsCelebratedOnceAndRecordedOnDisk)
{
    FixedDay day (march5);
    SmallLearner learner (learnerFile ("Space 100", "11"));
    auto page = corePage();

    EXPECT_EQ (page->milestone, 2);
    ASSERT_NE (page->milestonePopup, nullptr);
    EXPECT_EQ (page->milestonePopup->getName(), "MileStonrePopup");
    EXPECT_TRUE (page->milestonePopup->isVisible());
    EXPECT_EQ (page->milestonePopup->getParentComponent(), page.get());
    EXPECT_EQ (host.calls.joinIntoString ("|"), "popup 2|status hidden|repaintSidebar");
    EXPECT_EQ (currentMilestoneNumber, 2);

    auto onDisk = juce::parseXML (learner.file);
    ASSERT_NE (onDisk, nullptr);
    auto* record = onDisk->getFirstChildElement();
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (record->getTagName(), "lastMilestoneNotified") << "written as the first child";
    EXPECT_EQ (record->getIntAttribute ("level"), 2);
    EXPECT_EQ (record->getStringAttribute ("dateAccomplished"), "March-5-2024");

    page->resized();
    EXPECT_EQ (page->milestonePopup->getBounds(), page->getLocalBounds());

    host.calls.clear();
    auto next = corePage();
    EXPECT_FALSE (next->milestonePopup->isVisible()) << "the next home screen shows none";
    EXPECT_EQ (host.calls.joinIntoString ("|"), "popup 2");
}

TEST_F (HomeFixture, ALearnerWithoutACourseGetsAnEmptyPageAtTheFirstMilestone)
{
    SmallLearner learner ("<props username=\"Lee\"/>");
    auto page = corePage();
    EXPECT_EQ (page->milestone, 1);
    EXPECT_TRUE (page->levelStats.empty());
    EXPECT_EQ (page->averageScore, 0.0);
    EXPECT_EQ (page->lessonNameLabel->getText(), "");
    EXPECT_FALSE (page->milestonePopup->isVisible());
    EXPECT_FALSE (page->createComponentSnapshot (page->getLocalBounds()).isNull());
}

TEST_F (HomeFixture, TheStarsAndStageCountsShowTheLearnersProgress)
{
    struct Case { const char* scores; int lightStarCentres; };
    const Case cases[] = { { "3 1 2", 2 },     // average 2.0: two light, the third dark
                           { "3 2", 3 } };     // average 2.5: the third split, light from its centre

    for (const auto& c : cases)
    {
        juce::String lessons;

        for (auto score : juce::StringArray::fromTokens (c.scores, false))
            lessons << "<lesson finished=\"true\" score=\"" << score << "\"/>";

        SmallLearner learner ("<props username=\"Lee\" currentLesson=\"Rate\"><lastMilestoneNotified level=\"4\"/><master><section>"
                              "<level path=\"01.\">" + lessons + "</level><level path=\"12.\"><lesson/></level>"
                              "<level path=\"23.\"><lesson/></level></section></master></props>");
        auto page = corePage();
        const auto image = Screenshots::of (*page);
        const auto s = ShellGlobals::uiScale, m = (float) ShellGlobals::synthAreaMargin;
        int light = 0;

        for (int i = 0; i < 3; ++i)
        {
            const auto pixel = image.getPixelAt ((int) (610.0f * s + m + 25.0f * s * (float) i), (int) (182.0f * s));
            light += PixelProbes::near (pixel, juce::Colour (0xff40b9e5), 30) ? 1 : 0;
            EXPECT_TRUE (PixelProbes::near (pixel, juce::Colour (0xff40b9e5), 30) || PixelProbes::near (pixel, juce::Colour (0xff41758a), 30))
                << c.scores << " star " << i;
        }

        EXPECT_EQ (light, c.lightStarCentres) << c.scores;

        // The first stage has finished lessons (white), the later ones none (grey).
        auto whitePixels = [&image, s, m] (int position)
        {
            int count = 0;
            const auto x = (int) (140.0f * s + m + (float) position * 182.0f * s);

            for (int y = (int) (385.0f * s); y < (int) (397.0f * s); ++y)
                for (int dx = 0; dx < (int) (60.0f * s); ++dx)
                {
                    const auto pixel = image.getPixelAt (x + dx, y);
                    count += pixel.getAlpha() > 200 && pixel.getBrightness() > 0.95f ? 1 : 0;
                }

            return count;
        };

        EXPECT_GT (whitePixels (0), 0) << c.scores;
        EXPECT_EQ (whitePixels (1), 0) << c.scores;
        EXPECT_EQ (whitePixels (2), 0) << c.scores;
    }
}

TEST_F (HomeFixture, TheTourBubblesShowOnceForEachLearner)
{
    SmallLearner learner (celebratedLearnerFile ("Rate", "05").replace ("<master>", "<hints helpVid=\"true\"/><master>"));
    TranslationUtility::currentLanguage = "English";   // bubbles keep the size they are given
    auto page = corePage();

    EXPECT_EQ (page->welcomeHint->displayMs, 1000);
    EXPECT_EQ (page->helpVidHint->displayMs, 1000);
    EXPECT_EQ (page->audioOutputHint->displayMs, 3000);

    page->showHint ("audioOutput", 1500);
    EXPECT_EQ (page->audioOutputHint->displayMs, 1500);
    EXPECT_TRUE (page->audioOutputHint->isVisible());
    EXPECT_TRUE (learner.store.wasHintShown ("audioOutput"));
    EXPECT_EQ (page->audioOutputHint->getBounds(), juce::Rectangle<int> (20, 20, 170, 105));

    page->showHint ("helpVid", -1);
    EXPECT_EQ (page->helpVidHint->getParentComponent(), page.get());
    EXPECT_FALSE (page->helpVidHint->isVisible()) << "seen before: added, not shown";

    page->showHint ("welcome", -1);
    ASSERT_TRUE (page->welcomeHint->isVisible());
    page->hideHint ("welcome");
    EXPECT_FALSE (page->welcomeHint->isVisible());

    page->showHint ("unknown", -1);
    page->setEnabled (false);
    page->showHint ("welcome", -1);
    EXPECT_FALSE (page->welcomeHint->isVisible()) << "a disabled page shows nothing";
    EXPECT_FALSE (page->startLessonButton->isEnabled());
    EXPECT_EQ (page->startLessonButton->opacity, 0.5f);
    page->setEnabled (true);
    EXPECT_TRUE (page->startLessonButton->isEnabled());
    EXPECT_EQ (page->remakesButton->opacity, 1.0f);
}

//==============================================================================
TEST_F (HomeFixture, TheRemakesPageColumnsFollowTheMarginAndItsButtonLeadsToTheCorePack)
{
    struct Case { float s; int m; float left, right; };
    const Case cases[] = {
        { 1.0f, 120, 120.0f, 460.0f },                        // wide: the margin itself
        { 1.0f, 46,  46.0f,  386.0f },
        { 1.0f, 20,  36.0f,  340.0f + 20.0f - 16.0f },        // narrow: 36 units, right column moves in by 36 - m
        { 1.5f, 30,  54.0f,  510.0f + 30.0f - 24.0f },
        { 1.5f, 100, 100.0f, 610.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (HomeRemakesComponent::leftColumn ((float) c.m, c.s), c.left) << c.m;
        EXPECT_FLOAT_EQ (HomeRemakesComponent::rightColumn ((float) c.m, c.s), c.right) << c.m;

        ShellGlobals::uiScale = c.s;
        ShellGlobals::synthAreaMargin = c.m;
        HomeRemakesComponent page (&host, &host, &home);
        page.setSize (900, 700);
        EXPECT_EQ (page.orlimarButton->getBounds(), juce::Rectangle<int> ((int) c.right, (int) (358 * c.s), (int) (194 * c.s), (int) (40 * c.s)));
    }

    ShellGlobals::uiScale = 1.0f;
    HomeRemakesComponent page (&host, &host, &home);
    page.orlimarButton->triggerClick();
    runFor (20);
    EXPECT_EQ (host.calls.joinIntoString ("|"), "selectLessonPack The Orlimar");
}

TEST (HomeRemakesPage, TheProductNameIsBoldAndTheSpanNeverRunsPastAShorterText)
{
    auto fontsOf = [] (const juce::AttributedString& text)
    {
        juce::StringArray runs;

        for (int i = 0; i < text.getNumAttributes(); ++i)
        {
            const auto& attribute = text.getAttribute (i);
            runs.add (juce::String (attribute.range.getLength()) + (attribute.font.getTypefaceStyle().containsIgnoreCase ("bold") ? "B" : "L"));
        }

        runs.removeString ("0L");
        runs.removeString ("0B");
        return runs.joinIntoString (" ");
    };

    const auto english = HomeRemakesComponent::pitch ("Master the fundamentals you need to create the sounds\nyou love with Kelvora's Orlimar. These core lessons\n"
                                                      "equip you with the knowledge and ear to make the synth\npatches that you want to make.", 1.0f);
    EXPECT_EQ (english.getText().substring (67, 85), " Kelvora's Orlimar");
    EXPECT_EQ (fontsOf (english), "67L 18B " + juce::String (english.getText().length() - 85) + "L");

    const juce::String shortText ("A translation that ends before the span would begin.");
    EXPECT_EQ (fontsOf (HomeRemakesComponent::pitch (shortText, 1.0f)), juce::String (shortText.length()) + "L");
    EXPECT_EQ (fontsOf (HomeRemakesComponent::pitch (juce::String::repeatedString ("x", 75), 1.0f)), "67L 8B");
}
