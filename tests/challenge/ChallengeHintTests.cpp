// The lesson's own hints, fired in document order as the learner first hears the visible
// patch or sets a control, and the guides' waits before they come up.
#include "ChallengeRig.h"
#include "controls/LanguageScope.h"
#include "controls/Screenshots.h"

using namespace ChallengeRig;

namespace
{
    juce::String indexWithHints (const juce::String& hints)
    {
        return juce::String (Lesson::standardIndex).replace ("</challenge>", "<hints>" + hints + "</hints></challenge>");
    }

    juce::StringArray bubbleNames (SynthComponent& panel)
    {
        juce::StringArray names;

        for (auto& bubble : panel.hintBubbles)
            names.add (bubble.hint->getName());

        return names;
    }

    const char* const twoControlHints =
        "<hint name='h' trigger='control' triggerControlId='20'>"
        "  <bubble message='Turn the cutoff' direction='left' controlId='20' width='120' height='40'/>"
        "  <bubble message='Listen'/>"
        "  <bubble message='Again' delay='50'/>"
        "</hint>"
        "<hint name='k' trigger='control' triggerControlId='21' triggerControlValue='0.428'>"
        "  <bubble message='Now the resonance' controlId='21' direction='up'/>"
        "</hint>";
}

TEST (ChallengeHints, FireInDocumentOrderOnlyAfterStartAndAreRecordedByBubble)
{
    DefaultReset reset;
    Learner learner;
    Lesson lesson (indexWithHints (twoControlHints));
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    auto& tab = *screen.tab;
    auto& panel = screen.panel();

    tab.controlChanged (P::cutoff, 0.5f);   // before Start: nothing
    EXPECT_TRUE (panel.hintBubbles.empty());

    screen.click (*tab.nextButton);          // start
    tab.controlChanged (P::res, 0.428f);    // "k" waits behind "h"
    EXPECT_TRUE (panel.hintBubbles.empty());

    tab.controlChanged (P::cutoff, 0.5f);
    EXPECT_EQ (bubbleNames (panel), juce::StringArray ({ "h", "h1", "h2" }));
    EXPECT_EQ (panel.currentHintName, "h");

    for (auto* name : { "h", "h1", "h2" })
        EXPECT_TRUE (learner.user->wasHintShown (name)) << name;

    auto& first = *panel.hintBubbles[0].hint;
    EXPECT_EQ (first.hintName, "h");
    EXPECT_EQ (panel.hintBubbles[0].targetParam, P::cutoff);
    EXPECT_FLOAT_EQ (first.fontHeight, 12.0f);
    EXPECT_TRUE (first.getParentComponent() == &panel);

    // Bubbles come up after their delays: the third first.
    EXPECT_FALSE (first.isVisible());
    EXPECT_TRUE (waitFor ([&] { return panel.hintBubbles[2].hint->isVisible(); }, 2000));
    EXPECT_TRUE (waitFor ([&] { return first.isVisible(); }, 2000));

    // Fired once: the cutoff fires nothing more; "k" takes its turn on its value.
    tab.controlChanged (P::cutoff, 0.25f);
    EXPECT_EQ (panel.hintBubbles.size(), 3u);
    tab.controlChanged (P::res, 0.428f + 2.0e-5f);
    EXPECT_EQ (panel.hintBubbles.size(), 3u);
    tab.controlChanged (P::res, 0.428f + 5.0e-6f);
    EXPECT_EQ (bubbleNames (panel), juce::StringArray ({ "h", "h1", "h2", "k" }));
    EXPECT_EQ (panel.currentHintName, "k");

    // The last hint gone, the element goes; the file on disk keeps both.
    EXPECT_EQ (ChallengeFile::findChildAfter (*tab.challengeRoot, nullptr, "hints"), nullptr);
    EXPECT_TRUE (lesson.folder().getChildFile ("Index.xml").loadFileAsString().contains ("name='k'"));

    // The main button hides every lesson bubble at once.
    screen.click (*tab.nextButton);
    for (auto& bubble : panel.hintBubbles)
        EXPECT_FALSE (bubble.hint->isVisible() || bubble.hint->isComingUp()) << bubble.hint->getName();
}

TEST (ChallengeHints, TheFirstShownHintFiresOnTheVisiblePatchOncePerLearner)
{
    DefaultReset reset;
    Learner learner;
    Lesson lesson (indexWithHints ("<hint name='listen' trigger='firstShown'><bubble message='Compare' x='100' y='50' width='150'/></hint>"));

    {
        Screen screen (lesson);
        ASSERT_TRUE (screen.loaded);
        screen.click (*screen.tab->nextButton);
        EXPECT_TRUE (screen.panel().hintBubbles.empty());

        screen.click (*screen.tab->myPatchButton);
        ASSERT_EQ (bubbleNames (screen.panel()), juce::StringArray ("listen"));
        EXPECT_EQ (screen.panel().hintBubbles[0].targetParam, -1);
        EXPECT_EQ (screen.panel().hintBubbles[0].area, juce::Rectangle<float> (100, 50, 150, (float) ChallengeComponent::defaultBubbleHeight));
    }

    // A new screen for the same learner: the hint was seen and is skipped.
    Screen again (lesson);
    ASSERT_TRUE (again.loaded);
    again.click (*again.tab->nextButton);
    again.click (*again.tab->myPatchButton);
    EXPECT_TRUE (again.panel().hintBubbles.empty());
}

TEST (ChallengeHints, NamesTheFileCannotHoldShowButAreNeverWritten)
{
    DefaultReset reset;
    Learner learner;
    Lesson lesson (indexWithHints ("<hint name='my hint' trigger='firstShown'><bubble message='Hello' delay='0'/></hint>"
                                   "<hint name='next' trigger='control' triggerControlId='99'><bubble message='x'/></hint>"));

    for (int screenNumber = 0; screenNumber < 2; ++screenNumber)
    {
        Screen screen (lesson);
        ASSERT_TRUE (screen.loaded);
        screen.click (*screen.tab->nextButton);
        screen.click (*screen.tab->myPatchButton);
        ASSERT_EQ (bubbleNames (screen.panel()), juce::StringArray ("my hint")) << screenNumber;
        EXPECT_TRUE (waitFor ([&] { return screen.panel().hintBubbles[0].hint->isVisible(); }, 2000));

        // A trigger outside the parameters never matches, nor indexes a control.
        screen.tab->controlChanged (99, 0.0f);
        screen.tab->controlChanged (-1, 0.0f);
        EXPECT_EQ (screen.panel().hintBubbles.size(), 1u);
    }

    EXPECT_FALSE (learner.user->wasHintShown ("my hint"));
    const auto file = StoreFiles::parseOwnXml (learner.user->userFile);
    ASSERT_NE (file, nullptr);
    EXPECT_FALSE (file->toString().contains ("my hint"));
}

TEST (ChallengeHints, AbsurdPlacesAndDelaysAreClamped)
{
    DefaultReset reset;
    Lesson lesson (indexWithHints ("<hint name='far' trigger='firstShown'>"
                                   "<bubble message='Far' x='99999999' y='-5' width='2000000000' height='-3' delay='-40' controlId='500'/>"
                                   "</hint>"));
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    screen.click (*screen.tab->nextButton);
    screen.click (*screen.tab->myPatchButton);
    ASSERT_EQ (screen.panel().hintBubbles.size(), 1u);

    const auto& bubble = screen.panel().hintBubbles[0];
    EXPECT_EQ (bubble.targetParam, -1);
    EXPECT_EQ (bubble.area, juce::Rectangle<float> (672, 0, 672, (float) ChallengeComponent::defaultBubbleHeight));
    EXPECT_EQ (bubble.hint->displayMs, 0);
}

TEST (ChallengeGuides, GuidesComeUpAfterTheirWaitAndNoWrongSettingsAtEveryAsk)
{
    DefaultReset reset;
    Lesson lesson;
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    auto& tab = *screen.tab;

    screen.click (*tab.nextButton);   // start
    auto& listen = *tab.findGuide ("challengeHiddenListen");
    auto& next = *tab.findGuide ("challengeHiddenSwitch");
    EXPECT_TRUE (listen.isComingUp());
    EXPECT_TRUE (waitFor ([&] { return listen.isVisible(); }, 3000));
    EXPECT_FALSE (next.isVisible());   // 3000 ms: still waiting
    EXPECT_TRUE (next.isComingUp());

    // The visible patch with nothing wrong: the hint button says so, every time.
    screen.click (*tab.myPatchButton);
    screen.panel().getSlider (P::cutoff)->setValue (hiddenPatch (0)[(size_t) P::cutoff], juce::sendNotificationSync);
    screen.panel().getSlider (P::res)->setValue (hiddenPatch (0)[(size_t) P::res], juce::sendNotificationSync);
    screen.panel().getComboBox (P::osc1Wave)->setSelectedId (2, juce::sendNotificationSync);
    auto& none = *tab.findGuide ("noWrongSettings");

    for (int ask = 0; ask < 2; ++ask)
    {
        tab.buttonClicked (tab.hintButton.get());
        EXPECT_TRUE (waitFor ([&] { return none.isVisible(); }, 2000)) << ask;
        tab.hideAllGuides();
        EXPECT_FALSE (none.isVisible()) << ask;
    }
}

namespace
{
    /** Where a component lies on the tab. */
    juce::Rectangle<int> onTab (ChallengeComponent& tab, juce::Component& c)
    {
        return tab.getLocalArea (&c, c.getLocalBounds());
    }

    /** Whether the component and every parent up to the tab are visible. */
    bool seenOn (ChallengeComponent& tab, juce::Component& c)
    {
        auto* p = &c;

        for (; p != nullptr && p != &tab; p = p->getParentComponent())
            if (! p->isVisible())
                return false;

        return p == &tab;
    }

    /** Every bubble the learner sees now, guides and the lesson's own, by name. */
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> showingBubbles (ChallengeComponent& tab, SynthComponent& panel)
    {
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> shown;

        for (auto& guide : tab.guides)
            if (seenOn (tab, *guide))
                shown.push_back ({ guide->getName(), onTab (tab, *guide) });

        for (auto& bubble : panel.hintBubbles)
            if (seenOn (tab, *bubble.hint))
                shown.push_back ({ bubble.hint->getName(), onTab (tab, *bubble.hint) });

        return shown;
    }

    /** No bubble covers another, nor a control the lesson shows. */
    void expectClear (ChallengeComponent& tab, SynthComponent& panel, const juce::String& when)
    {
        SCOPED_TRACE (when.toStdString());
        const auto shown = showingBubbles (tab, panel);

        for (size_t i = 0; i < shown.size(); ++i)
        {
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE (shown[i].second.intersects (shown[j].second))
                    << shown[i].first << " " << shown[i].second.toString() << " covers " << shown[j].first << " "
                    << shown[j].second.toString();

            for (int p = 0; p < SynthParams::numParams; ++p)
            {
                if (auto* control = panel.getControl (p); control != nullptr && seenOn (tab, *control))
                {
                    EXPECT_FALSE (shown[i].second.intersects (onTab (tab, *control)))
                        << shown[i].first << " " << shown[i].second.toString() << " covers " << SynthParams::ids[(size_t) p]
                        << " " << onTab (tab, *control).toString();
                }
            }
        }
    }

    /** Whether the bubble has come up: shown and faded in fully. */
    bool isUp (ChallengeComponent& tab, juce::Component& bubble)
    {
        return seenOn (tab, bubble) && bubble.getAlpha() > 0.99f;
    }

    bool hintIsUp (ChallengeComponent& tab, SynthComponent& panel, const juce::String& name)
    {
        for (auto& bubble : panel.hintBubbles)
            if (bubble.hint->getName() == name)
                return isUp (tab, *bubble.hint);

        return false;
    }
}

// The demo course's first lesson as its learner meets it: after the switch to the visible
// patch the guides and the lesson's first hint, then, once a pulse is chosen, the hint
// about its width; none covers another or a control the lesson shows. English is also
// the language of a learner who never chose one.
TEST (ChallengeHints, TheFirstLessonsBubblesComeUpClearOfEachOtherAndOfItsControls)
{
    DefaultReset reset;
    TemporaryFolder copy;
    const auto shipped = SourceTree::content().getChildFile ("shared/Challenges/The Orlimar/01 Your Basic Sound/01 Saw and Pulse Waveforms");
    const auto lesson = copy.file ("01 Saw and Pulse Waveforms");
    ASSERT_TRUE (shipped.copyDirectoryTo (lesson));

    for (auto language : { "", "English", "Japanese" })
    {
        SCOPED_TRACE ("language \"" + std::string (language) + "\"");
        LanguageScope scope (language);
        Learner learner;
        Screen screen (lesson.getFullPathName() + "/", 2, false, true);
        ASSERT_TRUE (screen.loaded);
        auto& tab = *screen.tab;
        auto& panel = screen.panel();

        screen.click (*tab.nextButton);
        screen.click (*tab.myPatchButton);
        EXPECT_TRUE (waitFor ([&] { return isUp (tab, *tab.findGuide ("challengeShownSwitch")) && hintIsUp (tab, panel, "waveChoice"); }, 5000));
        Screenshots::save (Screenshots::of (tab), "first-lesson-hints-visible-patch-" + juce::String (language));
        expectClear (tab, panel, "on the visible patch");

        // A busy moment right after the choice lets the bubbles' waits end together.
        panel.getComboBox (P::osc1Wave)->setSelectedId (2, juce::sendNotificationSync);
        juce::Thread::sleep (700);
        EXPECT_TRUE (waitFor ([&] { return hintIsUp (tab, panel, "pulseWidth"); }, 3000)) << "\"A pulse has a width: try it.\" comes up";
        Mouse::settle (300);
        EXPECT_TRUE (hintIsUp (tab, panel, "pulseWidth")) << "and stays up";
        Screenshots::save (Screenshots::of (tab), "first-lesson-hints-pulse-" + juce::String (language));
        expectClear (tab, panel, "with a pulse chosen");
    }
}
