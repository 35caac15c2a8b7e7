#include "controls/HintComponent.h"
#include "controls/LanguageScope.h"
#include "controls/Mouse.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"
#include "controls/CurrentLearner.h"

#include <gtest/gtest.h>

namespace
{
    /** A visible window for bubbles to live in, so they can be shown and faded. */
    struct Stage
    {
        Stage()
        {
            window.setUsingNativeTitleBar (false);
            window.setTitleBarHeight (0);
            window.setContentNonOwned (&panel, false);
            window.setBounds (40, 40, 500, 300);
            window.setVisible (true);
            Mouse::settle();
        }

        struct Panel : juce::Component
        {
            void paint (juce::Graphics& g) override  { g.fillAll (juce::Colour (0xff3c4348)); }
        } panel;

        juce::DocumentWindow window { "Stage", juce::Colours::black, 0, true };
    };

    /** Runs the message loop until the test holds or the time is up; returns the time taken. */
    template <typename Test>
    juce::uint32 waitFor (Test&& test, int limitMs = 3000)
    {
        const auto start = juce::Time::getMillisecondCounter();

        while (! test() && juce::Time::getMillisecondCounter() - start < (juce::uint32) limitMs)
            Mouse::settle (5);

        return juce::Time::getMillisecondCounter() - start;
    }
}

TEST (HintComponent, PlacementGrowsAroundThePointersTipOutsideEnglishAndCJK)
{
    struct Case { const char* language; const char* arrow; juce::Rectangle<int> bounds; };
    const Case cases[] = {
        { "Spanish",  "down",  { 92, 192, 96, 48 } },
        { "Spanish",  "up",    { 92, 200, 96, 48 } },
        { "Spanish",  "left",  { 100, 196, 96, 48 } },
        { "Spanish",  "right", { 84, 196, 96, 48 } },
        { "Spanish",  "none",  { 100, 200, 96, 48 } },     // grows to the right and downwards
        { "German",   "down",  { 92, 192, 96, 48 } },
        { "English",  "down",  { 100, 200, 80, 40 } },
        { "Japanese", "down",  { 100, 200, 80, 40 } },
        { "Chinese",  "left",  { 100, 200, 80, 40 } },
        { "",         "down",  { 100, 200, 80, 40 } },     // no language chosen reads English
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.language) + " " + c.arrow);
        LanguageScope scope (c.language);
        HintComponent bubble ("playHint", "Press Play to hear the patch", c.arrow, -1);
        bubble.placeAt (100.0f, 200.0f, 80.0f, 40.0f);
        EXPECT_EQ (bubble.getBounds(), c.bounds);
    }
}

TEST (HintComponent, AGivenPointerSideOverridesTheBubblesOwn)
{
    LanguageScope scope ("Spanish");
    HintComponent bubble ("cutoffHint", "Turn the cutoff down", "down", 2000);

    bubble.placeAtWithArrow ("none", 100.0f, 200.0f, 80.0f, 40.0f);      // "none" keeps "down"
    EXPECT_EQ (bubble.getBounds(), juce::Rectangle<int> (92, 192, 96, 48));
    EXPECT_EQ (bubble.marginBottom, 10);

    bubble.placeAtWithArrow ("up", 100.0f, 200.0f, 80.0f, 40.0f);
    EXPECT_EQ (bubble.getBounds(), juce::Rectangle<int> (92, 200, 96, 48));
    EXPECT_EQ (bubble.arrow, "up");
    EXPECT_EQ (bubble.marginTop, 10);
    EXPECT_EQ (bubble.marginBottom, 0);
}

TEST (HintComponent, FadesOutItsDisplayTimeAfterBeingMarkedShown)
{
    LanguageScope scope ("English");
    Stage stage;
    HintComponent bubble ("fadeHint", "Listen to the hidden patch", "left", -1);
    EXPECT_EQ (bubble.displayMs, 500);

    stage.panel.addChildComponent (bubble);
    bubble.placeAt (50.0f, 50.0f, 160.0f, 50.0f);
    bubble.setVisible (true);
    EXPECT_TRUE (isHintShownOrSeen (bubble));          // no user: visibility alone
    EXPECT_FALSE (isHintFinished (bubble));

    const auto childrenBefore = stage.panel.getNumChildComponents();
    const auto markedAt = juce::Time::getMillisecondCounter();
    markHintShown (bubble, false);

    // Not before its display time; the fade is a picture of the bubble that dims
    // away over 250 ms in its place, then goes.
    bool sawFadingPicture = false;
    waitFor ([&]
    {
        sawFadingPicture = sawFadingPicture || stage.panel.getNumChildComponents() > childrenBefore;
        return ! bubble.isVisible();
    });

    const auto shownFor = juce::Time::getMillisecondCounter() - markedAt;
    EXPECT_GE (shownFor, 500u);
    EXPECT_LT (shownFor, 2500u);
    EXPECT_FALSE (bubble.isVisible());
    EXPECT_TRUE (isHintFinished (bubble));
    EXPECT_FALSE (isHintShownOrSeen (bubble));

    waitFor ([&]
    {
        sawFadingPicture = sawFadingPicture || stage.panel.getNumChildComponents() > childrenBefore;
        return sawFadingPicture && stage.panel.getNumChildComponents() == childrenBefore;
    });

    EXPECT_TRUE (sawFadingPicture);
    EXPECT_EQ (stage.panel.getNumChildComponents(), childrenBefore);
}

TEST (HintComponent, AClickHidesTheBubbleAtOnce)
{
    HintComponent bubble ("clickHint", "Click me away", "none", 10000);
    bubble.setVisible (true);
    Mouse::press (bubble);
    EXPECT_FALSE (bubble.isVisible());
    EXPECT_TRUE (isHintFinished (bubble));
}

TEST (HintComponent, DrawsABubbleWithItsPointerOnTheNamedSide)
{
    LanguageScope scope ("English", 1.0f);
    const juce::Colour bubbleColour (0xfff3d392);

    struct Case { const char* arrow; juce::Point<int> tipSide; };
    const Case cases[] = { { "up", { 60, 2 } }, { "down", { 60, 57 } }, { "left", { 2, 30 } }, { "right", { 117, 30 } } };

    juce::Array<juce::Image> shots;

    for (const auto& c : cases)
    {
        HintComponent bubble ("drawHint", "Turn the cutoff down", c.arrow, -1);
        bubble.placeAt (0.0f, 0.0f, 120.0f, 60.0f);
        auto shot = Screenshots::of (bubble);
        shots.add (shot);

        EXPECT_TRUE (PixelProbes::near (shot.getPixelAt (c.tipSide.x, c.tipSide.y), bubbleColour, 8)) << c.arrow;
        EXPECT_GT (PixelProbes::inkPixels (shot, { 20, 20, 80, 20 }, bubbleColour), 30) << c.arrow;       // black text
    }

    Screenshots::save (Screenshots::row (shots), "hints");
}

//==============================================================================
namespace
{
    /** The learner's progress file without any hint records. */
    struct HintlessLearner : CurrentLearner
    {
        HintlessLearner() : CurrentLearner ([] (juce::XmlElement& root) { root.deleteAllChildElementsWithTagName ("hints"); }) {}
    };
}

TEST (HintComponent, EachHintIsRecordedOnceInTheLearnersFile)
{
    HintlessLearner learner;
    HintComponent bubble ("playHint", "Press Play", "down", 20);

    EXPECT_FALSE (isHintShownOrSeen (bubble));
    bubble.setVisible (true);
    EXPECT_TRUE (isHintShownOrSeen (bubble));
    EXPECT_FALSE (isHintFinished (bubble));

    markHintShown (bubble, false);

    auto saved = learner.fileOnDisk();
    ASSERT_NE (saved, nullptr);
    auto* hints = saved->getChildByName ("hints");
    ASSERT_NE (hints, nullptr);
    EXPECT_EQ (hints->getStringAttribute ("playHint"), "1");
    EXPECT_EQ (saved->getChildElement (saved->getNumChildElements() - 1), hints);     // appended at the end
    EXPECT_EQ (hints->getNumAttributes(), 1);

    // A second mark writes nothing, but the bubble's display time starts again.
    learner.file.deleteFile();
    markHintShown (bubble, false);
    EXPECT_FALSE (learner.file.exists());

    waitFor ([&] { return ! bubble.isVisible(); });
    EXPECT_FALSE (bubble.isVisible());
    EXPECT_TRUE (isHintShownOrSeen (bubble));       // seen stays true for this learner
    EXPECT_TRUE (isHintFinished (bubble));
}

TEST (HintComponent, SuppressedMarksAndClicksRecordNothing)
{
    HintlessLearner learner;
    HintComponent quiet ("quietHint", "Not recorded", "none", 10000);
    HintComponent clicked ("clickedHint", "Click me away", "none", 10000);

    quiet.setVisible (true);
    markHintShown (quiet, true);
    clicked.setVisible (true);
    Mouse::press (clicked);

    EXPECT_FALSE (clicked.isVisible());
    EXPECT_FALSE (learner.store.wasHintShown ("quietHint"));
    EXPECT_FALSE (learner.store.wasHintShown ("clickedHint"));
    EXPECT_FALSE (isHintFinished (clicked));        // hidden, but never shown as far as the file knows
    EXPECT_EQ (learner.fileOnDisk()->getChildByName ("hints"), nullptr);
}
