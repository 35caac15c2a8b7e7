#include "VisualizerStage.h"

#include <gtest/gtest.h>

using namespace VisualizerTest;

namespace
{
    std::vector<int> offeredIds (Visualizer& v)
    {
        std::vector<int> ids;

        for (int i = 0; i < v.getSelector().getNumItems(); ++i)
            ids.push_back (v.getSelector().getItemId (i));

        return ids;
    }
}

TEST (VisualizerPanel, StartsWithEveryGraphOfferedAmpSelectedAndOnlyDynamicReleaseOn)
{
    Stage stage;
    auto& v = stage.visualizer;

    EXPECT_EQ (v.getName(), "Visualizer");
    EXPECT_EQ (offeredIds (v), (std::vector<int> { 1, 2, 3, 4, 5 }));
    EXPECT_EQ (v.getSelector().getText(), "AMP ENV");
    EXPECT_EQ (v.selectedGraph, 0);

    EXPECT_TRUE (button (v, "visDynamicRelease").getToggleState());
    EXPECT_FALSE (button (v, "visDynamicHeight").getToggleState());
    EXPECT_FALSE (button (v, "visPolyButton").getToggleState());
    EXPECT_FALSE (button (v, "visTimelineButton").getToggleState());

    // The amplitude envelope shows; the others wait behind it.
    EXPECT_TRUE (v.getEnvelope (0).isVisible());
    EXPECT_FALSE (v.getEnvelope (1).isVisible());
    EXPECT_FALSE (v.getLfoGraph().isVisible());
    EXPECT_FALSE (v.getFilterGraph().isVisible());

    // No child takes the keyboard focus.
    for (auto* c : v.getChildren())
        EXPECT_FALSE (c->getWantsKeyboardFocus()) << c->getName();
}

TEST (VisualizerPanel, GraphListIsMatchedBySubstringAndSelectsItsFirstGraph)
{
    struct Case { const char* list; std::vector<int> ids; int selected; };
    const Case cases[] = {
        { "lfo|filterGraph",          { 4, 5 },       3 },
        { "filterGraph",              { 5 },          4 },    // "filterGraph" is not "filterEnv"
        { "|modEnv|lfo",              { 3, 4 },       2 },    // a lesson's list may begin with "|"
        { "ampEnv|filterEnv",         { 1, 2 },       0 },
        { "",                         {},             -1 },
        { "nothing we know",          {},             -1 },
    };

    Stage stage;
    auto& v = stage.visualizer;

    for (const auto& c : cases)
    {
        v.showGraph (c.list);
        Mouse::settle();

        EXPECT_EQ (offeredIds (v), c.ids) << c.list;
        EXPECT_EQ (v.selectedGraph, c.selected) << c.list;
        EXPECT_EQ (v.getLfoGraph().isVisible(), c.selected == 3) << c.list;
        EXPECT_EQ (v.getFilterGraph().isVisible(), c.selected == 4) << c.list;

        for (int e = 0; e < 3; ++e)
            EXPECT_EQ (v.getEnvelope (e).isVisible(), c.selected == e) << c.list << " envelope " << e;
    }
}

TEST (VisualizerPanel, TheGraphMenuListsEachNewListsGraphsWithTheSelectedOneTicked)
{
    struct Case { const char* list; std::vector<const char*> texts; };
    const Case cases[] = {
        { "ampEnv|filterEnv|modEnv|lfo|filterGraph", { "AMP ENV", "FIL ENV", "MOD ENV", "LFO", "FILTER" } },
        { "lfo|filterGraph",                         { "LFO", "FILTER" } },   // replaces, never appends
        { "",                                        {} },
    };

    Stage stage;
    auto& selector = stage.visualizer.getSelector();

    for (const auto& c : cases)
    {
        stage.visualizer.showGraph (c.list);
        Mouse::settle();
        selector.showPopup();

        std::vector<juce::String> texts;

        for (juce::PopupMenu::MenuItemIterator it (selector.menu); it.next();)
        {
            const auto& item = it.getItem();
            texts.emplace_back (item.text);
            EXPECT_TRUE (item.isEnabled) << c.list << ": " << item.text;
            EXPECT_EQ (item.isTicked, item.itemID == selector.getSelectedId()) << c.list << ": " << item.text;
        }

        juce::PopupMenu::dismissAllActiveMenus();
        Mouse::settle (20);

        EXPECT_EQ (texts, std::vector<juce::String> (c.texts.begin(), c.texts.end())) << c.list;
    }
}

TEST (VisualizerPanel, PolyExcludesDynamicRangeAndDynamicRelease)
{
    Stage stage;
    auto& v = stage.visualizer;

    click (v, "visDynamicHeight");
    ASSERT_TRUE (v.dynamicHeight);
    ASSERT_TRUE (v.dynamicRelease);

    click (v, "visPolyButton");
    EXPECT_TRUE (v.polyDisplay);
    EXPECT_FALSE (v.dynamicHeight);
    EXPECT_FALSE (v.dynamicRelease);
    EXPECT_FALSE (button (v, "visDynamicHeight").getToggleState());
    EXPECT_FALSE (button (v, "visDynamicRelease").getToggleState());

    click (v, "visDynamicRelease");
    EXPECT_TRUE (v.dynamicRelease);
    EXPECT_FALSE (v.polyDisplay);
    EXPECT_FALSE (button (v, "visPolyButton").getToggleState());

    click (v, "visPolyButton");
    click (v, "visDynamicHeight");
    EXPECT_TRUE (v.dynamicHeight);
    EXPECT_FALSE (v.polyDisplay);
}

TEST (VisualizerPanel, OptionAndOverlayTogglesFollowTheSelectedGraphAndTheLesson)
{
    struct Case
    {
        const char* list;
        int graph;
        bool allowed;
        std::vector<const char*> shown, hidden;
    };

    const Case cases[] = {
        // One envelope: neither toggles nor coloured names.
        { "ampEnv", 0, true, { "visDynamicHeight", "visDynamicRelease", "visPolyButton" },
                             { "visAmpButton", "visAmpLabel", "visTimelineButton", "visFilterButton" } },
        // Amp selected with filter offered: "Amp" without a toggle, "Filter" with one.
        { "ampEnv|filterEnv", 0, true, { "visAmpLabel", "visFilterButton", "visFilterLabel" },
                                       { "visAmpButton", "visModButton", "visModLabel" } },
        { "ampEnv|filterEnv|modEnv", 2, true, { "visAmpButton", "visFilterButton", "visModLabel", "visAmpLabel" },
                                              { "visModButton" } },
        // The LFO offers dynamic range and the timeline in the place of dynamic release.
        { "lfo", 3, true, { "visDynamicHeight", "dynamicHeightLabel", "visTimelineButton", "visTimelineLabel" },
                          { "visDynamicRelease", "dynamicReleaseLabel", "visPolyButton", "visAmpButton", "visAmpLabel" } },
        { "filterGraph", 4, true, {}, { "visDynamicHeight", "visTimelineButton", "visPolyButton", "visDynamicRelease" } },
        // A lesson that allows no option leaves none.
        { "ampEnv|lfo", 0, false, { "visType" },
                                  { "visDynamicHeight", "visDynamicRelease", "visPolyButton", "visAmpLabel" } },
        { "ampEnv|lfo", 3, false, {}, { "visDynamicHeight", "visTimelineButton" } },
    };

    Stage stage;
    auto& v = stage.visualizer;

    for (const auto& c : cases)
    {
        v.showGraph (c.list);
        Mouse::settle();
        v.dynamicHeightAllowed = v.dynamicReleaseAllowed = v.polyAllowed = v.timelineAllowed = c.allowed;
        v.updateButtons();
        stage.show (c.graph);
        ASSERT_EQ (v.selectedGraph, c.graph) << c.list;

        for (auto* name : c.shown)
            EXPECT_TRUE (visible (v, name)) << c.list << " graph " << c.graph << ": " << name;

        for (auto* name : c.hidden)
            EXPECT_FALSE (visible (v, name)) << c.list << " graph " << c.graph << ": " << name;
    }
}

TEST (VisualizerPanel, OverlaysShowOtherEnvelopesTranslucentAndTurnOffWithANewSelection)
{
    Stage stage;
    auto& v = stage.visualizer;

    click (v, "visFilterButton");
    EXPECT_TRUE (v.getEnvelope (1).isVisible());
    EXPECT_TRUE (v.getEnvelope (1).overlay);
    EXPECT_FALSE (v.getEnvelope (1).labelsShown);
    EXPECT_EQ (v.getEnvelope (1).lineColour, juce::Colour (0x44ff76bb));
    EXPECT_EQ (v.getEnvelope (1).markerColour, juce::Colour (0xff755968));
    EXPECT_TRUE (v.getEnvelope (1).dot (0).overlay);
    EXPECT_FALSE (v.getEnvelope (0).labelsShown);    // the selected one drops its letters
    EXPECT_EQ (v.getEnvelope (0).lineColour, juce::Colour (0xff41bae7));

    click (v, "visFilterButton");
    EXPECT_FALSE (v.getEnvelope (1).isVisible());
    EXPECT_TRUE (v.getEnvelope (0).labelsShown);

    click (v, "visModButton");
    stage.show (1);
    EXPECT_FALSE (button (v, "visModButton").getToggleState());
    EXPECT_FALSE (v.getEnvelope (2).isVisible());
    EXPECT_FALSE (v.getEnvelope (1).overlay);
    EXPECT_EQ (v.getEnvelope (1).lineColour, juce::Colour (0xffff76bb));
}

TEST (VisualizerPanel, SegmentWidthIs88WithThreeTimeSegmentsAnd132WithFewer)
{
    struct Case { int attack, decay, release, width; };
    const Case cases[] = {
        { 1, 1, 1, 88 }, { 1, 1, 0, 132 }, { 0, 1, 0, 132 }, { 0, 0, 0, 132 },
        { 3, 2, 1, 88 },     // marks of an early release still count as shown
    };

    Stage stage;
    auto& v = stage.visualizer;

    for (const auto& c : cases)
    {
        auto& amp = v.getEnvelope (0);
        amp.attack.shownFlag = c.attack;
        amp.decay.shownFlag = c.decay;
        amp.release.shownFlag = c.release;
        amp.sustain.shownFlag = 0;          // the sustain is no time segment
        stage.show (1);
        stage.show (0);
        EXPECT_EQ (v.segmentWidth, c.width) << c.attack << c.decay << c.release;
    }
}

//==============================================================================
TEST (VisualizerLesson, GraphKeysDefaultToThePanelsVisibilityAndReadLeadingIntegers)
{
    using Defaults = VisualizerLessonSettings::GraphDefaults;

    struct Case { const char* attributes; Defaults defaults; const char* list; };
    const Case cases[] = {
        { "",                                             {},                                  "" },
        { "",                                             { true, true, true, true, true },    "ampEnv|filterEnv|modEnv|lfo|filterGraph" },
        // The filter section visible but neither envelope title: fEnvAmt's visibility still offers it.
        { "",                                             { false, true, false, false, true }, "|filterEnv|filterGraph" },
        { "visTypeAmp=\"1\" visTypeLFO=\"1\"",            {},                                  "ampEnv|lfo" },
        { "visTypeAmp=\"true\" visTypeMod=\" 1x\"",       { true },                            "|modEnv" },
        { "visTypeAmp=\"0\" visTypeFil=\"0\" visTypeMod=\"0\" visTypeLFO=\"0\" visTypeFilterGraph=\"0\"",
                                                          { true, true, true, true, true },    "" },
        { "visTypeAmp=\"2\"",                             {},                                  "" },
    };

    for (const auto& c : cases)
    {
        auto xml = juce::parseXML (juce::String ("<controls ") + c.attributes + "/>");
        ASSERT_NE (xml, nullptr) << c.attributes;
        EXPECT_EQ (VisualizerLessonSettings::fromLessonElement (*xml, c.defaults).graphList, c.list) << c.attributes;
    }
}

TEST (VisualizerLesson, SegmentAndOptionKeysReachOnlyTheOfferedEnvelopes)
{
    Stage stage;
    auto& v = stage.visualizer;

    auto xml = juce::parseXML ("<controls visTypeAmp=\"1\" visTypeMod=\"1\" rAmpVis=\"0\" dAmpVisLabel=\"0\""
                               " aFilVis=\"0\" dModVis=\"0\" sModVis=\"0\" visPoly=\"no\" visTimeline=\"false\""
                               " visDynHeight=\" yes\"/>");
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (v.applyLessonControls (*xml, {}));
    Mouse::settle();

    EXPECT_EQ (v.graphList, "ampEnv|modEnv");
    EXPECT_EQ (v.getEnvelope (0).release.shownFlag, 0);
    EXPECT_EQ (v.getEnvelope (0).decay.shownFlag, 1);
    EXPECT_EQ (v.getEnvelope (0).decay.labelFlag, 0);
    EXPECT_EQ (v.getEnvelope (1).attack.shownFlag, 1);      // filter envelope not offered: untouched
    EXPECT_EQ (v.getEnvelope (2).decay.shownFlag, 0);
    EXPECT_EQ (v.getEnvelope (2).sustain.shownFlag, 1);     // the mod envelope has no sustain key
    EXPECT_TRUE (v.dynamicHeightAllowed);
    EXPECT_TRUE (v.dynamicReleaseAllowed);
    EXPECT_FALSE (v.polyAllowed);
    EXPECT_FALSE (v.timelineAllowed);
    EXPECT_FALSE (visible (v, "visPolyButton"));
    EXPECT_TRUE (visible (v, "visDynamicHeight"));
    EXPECT_EQ (v.segmentWidth, 132);                         // attack and decay only

    // A lesson without graphs: the panel hides its toggle; the selector stays empty.
    auto none = juce::parseXML ("<controls/>");
    EXPECT_FALSE (v.applyLessonControls (*none, {}));
    Mouse::settle();
    EXPECT_EQ (v.getSelector().getNumItems(), 0);
    EXPECT_EQ (v.selectedGraph, -1);
}

TEST (VisualizerLesson, OptionTogglesKeepTheirStatesAcrossLessons)
{
    Stage stage;
    auto& v = stage.visualizer;

    click (v, "visDynamicHeight");
    auto xml = juce::parseXML ("<controls visTypeLFO=\"1\" visDynHeight=\"0\"/>");
    v.applyLessonControls (*xml, {});
    Mouse::settle();

    EXPECT_TRUE (v.dynamicHeight);
    EXPECT_TRUE (button (v, "visDynamicHeight").getToggleState());
    EXPECT_FALSE (visible (v, "visDynamicHeight"));
}
