// Where the tab puts its host, covers, buttons and guides at two scales and two margins,
// the wider guides in German, the guides a learner has seen, and pictures of its states.
#include "ChallengeRig.h"
#include "controls/LanguageScope.h"
#include "controls/Screenshots.h"
#include "users/TranslationUtility.h"

using namespace ChallengeRig;

namespace
{
    juce::Rectangle<int> r (double x, double y, double w, double h)
    {
        return { (int) x, (int) y, (int) w, (int) h };
    }
}

TEST (ChallengeLayout, ButtonsHostAndCoversFollowScaleAndMargin)
{
    DefaultReset reset;
    LanguageScope english ("English");
    Lesson lesson;
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    auto& tab = *screen.tab;

    const struct { float s; int P; int W, H; } cases[] = {
        { 1.0f, 100, 872, 560 },    // P >= 10 S
        { 1.0f, 4, 680, 560 },      // P < 10 S: m = 6
        { 1.5f, 150, 1308, 840 },
        { 1.5f, 9, 1026, 840 },     // m = 6
    };

    for (const auto& c : cases)
    {
        ShellGlobals::uiScale = c.s;
        ShellGlobals::synthAreaMargin = c.P;
        tab.setSize (c.W, c.H);
        tab.resized();

        const double S = c.s, P = c.P, B = 32 * S, y = 505 * S;
        const double m = P < 10 * S ? 10 * S - P : 0.0;
        const double t = P + 130 * S + m / 2;
        const double u = (int) ((c.W - 56 * S + 90 * S) / 2);
        const double X = P + 587 * S - m;
        const auto label = "S " + juce::String (c.s) + ", P " + juce::String (c.P);

        EXPECT_EQ (tab.synthHost->getBounds(), r (P, S, 672 * S, 493 * S)) << label;
        EXPECT_EQ (tab.hiddenPatchCover->getBounds(), r (P, S, 672 * S, 423 * S)) << label;
        EXPECT_EQ (tab.loadCover->getBounds(), r (P, S, 672 * S, 493 * S)) << label;
        EXPECT_EQ (tab.eraseButton->getBounds(), r (std::max (10 * S, P), y, B, B)) << label;
        EXPECT_EQ (tab.favButton->getX(), tab.eraseButton->getX() + (int) (42 * S)) << label;
        EXPECT_EQ (tab.myPatchButton->getBounds(), r (t, y, 56 * S, B)) << label;
        EXPECT_EQ (tab.hiddenPatchButton->getBounds(), r (t + 66 * S, y, 56 * S, B)) << label;
        EXPECT_EQ (tab.playButton->getBounds(), r (u, y, 56 * S, B)) << label;
        EXPECT_EQ (tab.autoPlayButton->getBounds(), r (u - 42 * S, y, B, B)) << label;
        EXPECT_EQ (tab.loopButton->getBounds(), r (u + 66 * S, y, B, B)) << label;
        EXPECT_EQ (tab.nextButton->getBounds(), r (X, y, 85 * S, B)) << label;
        EXPECT_EQ (tab.tryAgainButton->getBounds(), tab.hintButton->getBounds()) << label;
        EXPECT_EQ (tab.hintButton->getX(), tab.nextButton->getX() - (int) (42 * S)) << label;
        EXPECT_EQ (tab.stepBlocker->getBounds(), tab.getLocalBounds()) << label;

        const auto* start = tab.findGuide ("challengeStart");
        const double g = 85 * S;
        EXPECT_EQ (start->getBounds(), r (X + 42.5 * S - g / 2, 425 * S, g, 80 * S)) << label;
    }
}

TEST (ChallengeLayout, GuidesOverTheMainButtonAreWiderInGerman)
{
    DefaultReset reset;
    Lesson lesson;
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    auto& tab = *screen.tab;

    juce::Rectangle<int> english, german;

    {
        LanguageScope language ("English");
        tab.resized();
        english = tab.findGuide ("challengeSubmit")->getBounds();
    }

    {
        LanguageScope language ("German");
        tab.resized();
        german = tab.findGuide ("challengeSubmit")->getBounds();
    }

    // 95 units instead of 85, centred over the same button; German bubbles grow by a fifth
    // around their pointer as every bubble outside English does.
    EXPECT_EQ (english.getWidth(), 85);
    EXPECT_EQ (german.getWidth(), (int) (95 * 1.2f));
    EXPECT_NEAR (german.getCentreX(), english.getCentreX(), 1);
}

TEST (ChallengeLayout, AGuideTheLearnerHasSeenIsNeverPlaced)
{
    DefaultReset reset;
    Learner learner;
    learner.user->setHintShown ("green");
    learner.user->setHintShown ("challengeStart");
    Lesson lesson;
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    auto& tab = *screen.tab;

    EXPECT_EQ (tab.guides.size(), 19u);
    EXPECT_EQ (tab.findGuide ("green")->getParentComponent(), nullptr);
    EXPECT_EQ (tab.findGuide ("challengeStart")->getParentComponent(), nullptr);

    // Red and score are children but are placed only with green.
    for (auto* name : { "red", "score" })
    {
        EXPECT_EQ (tab.findGuide (name)->getParentComponent(), &tab) << name;
        EXPECT_TRUE (tab.findGuide (name)->getBounds().isEmpty()) << name;
    }

    EXPECT_FALSE (tab.findGuide ("challengeSubmit")->getBounds().isEmpty());

    // Showing the tab offers no guide the learner has seen.
    tab.visibilityChanged();
    EXPECT_FALSE (tab.findGuide ("challengeStart")->isVisible());
}

TEST (ChallengeLayout, ScreenshotsOfTheTabsStates)
{
    DefaultReset reset;
    Lesson lesson;
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    auto& tab = *screen.tab;
    Mouse::settle (50);

    const auto notStarted = Screenshots::of (tab);
    screen.click (*tab.nextButton);
    tab.setPlaying (false);
    Mouse::settle (50);
    const auto hidden = Screenshots::of (tab);

    screen.click (*tab.myPatchButton);
    Mouse::settle (50);
    const auto visible = Screenshots::of (tab);

    tab.spinnerDurationMs = 2000;
    tab.buttonClicked (tab.nextButton.get());
    Mouse::settle (200);
    const auto loading = Screenshots::of (tab);

    Screenshots::save (notStarted, "challenge-not-started");
    Screenshots::save (hidden, "challenge-hidden-patch");
    Screenshots::save (visible, "challenge-visible-patch");
    Screenshots::save (loading, "challenge-loading-cover");

    // The cover hides the panel's controls: the hidden state differs from the visible one
    // where the panel is, and the loading cover darkens everything above the buttons.
    const auto panelArea = juce::Rectangle<int> (150, 100, 400, 200);
    auto differs = [&] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = panelArea.getY(); y < panelArea.getBottom(); y += 7)
            for (int x = panelArea.getX(); x < panelArea.getRight(); x += 7)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;

        return false;
    };

    EXPECT_TRUE (differs (hidden, visible));
    EXPECT_TRUE (differs (visible, loading));
    EXPECT_TRUE (tab.loadCover->isVisible());
    EXPECT_EQ (tab.loadCover->captionText, "Checking");
}
