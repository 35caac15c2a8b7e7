// Correctness marks from the challenge's scorer: verdicts drawn on the controls, the
// dependent control judged along, hint marks remembered per value, locks respected, the
// red triangle for wrong controls under the visualizer, and the one-time orange bubble.
#include "PanelRig.h"
#include "controls/CurrentLearner.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"
#include "scoring/PatchScorer.h"

#include <gtest/gtest.h>

using namespace PanelRig;

namespace
{
    constexpr juce::uint32 red = 0xffd22e2e;

    /** A panel judged by the real scorer against a hidden patch of the test's choosing. */
    struct MarkRig : Rig
    {
        MarkRig()
        {
            panel.patchScorer = &scorer;
            setHidden ({});
        }

        void setHidden (std::initializer_list<std::pair<int, float>> changes)
        {
            panel.hiddenValues = SynthParams::defaultPatch();

            for (auto [index, value] : changes)
                panel.hiddenValues[(size_t) index] = value;

            scorer.hiddenValues = panel.hiddenValues;
        }

        int mark (int index) const
        {
            if (auto* slider = panel.getSlider (index))  return slider->mark;
            if (auto* box = panel.getComboBox (index))   return box->mark;
            return panel.getButton (index)->mark;
        }

        void setMark (int index, int value)
        {
            if (auto* slider = panel.getSlider (index))      slider->mark = value;
            else if (auto* box = panel.getComboBox (index))  box->mark = value;
            else                                              panel.getButton (index)->mark = value;
        }

        int verdict (int index) const
        {
            return scorer.judgeControl (index, &panel.getScoringContext(), panel.getParameterValue (index));
        }

        int redPixels (int index)
        {
            auto image = Screenshots::of (panel);
            int count = 0;
            const auto area = panel.getControl (index)->getBounds();

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (PixelProbes::near (image.getPixelAt (x, y), juce::Colour (red), 30))
                        ++count;

            return count;
        }

        PatchScorer scorer { &panel.getScoringContext() };
    };
}

TEST (CorrectnessMarks, DuringAResultEveryChangeShowsTheScorersVerdict)
{
    MarkRig rig;
    rig.setHidden ({ { P::aAmpEnv, 0 }, { P::key, 0.25f }, { P::osc1Wave, 1 } });
    rig.panel.liveMarking = true;

    struct Case { int param; float value; int mark; };
    const Case cases[] = {
        { P::aAmpEnv, 150, 2 },    // wrong
        { P::aAmpEnv, 2, 3 },      // a 2 ms attack for an instant one: too subtle to count
        { P::aAmpEnv, 0, 1 },      // right
        { P::key, 0.5f, 3 },       // one detent off
        { P::key, 1, 2 },
        { P::osc1Wave, 2, 2 },
        { P::osc1Wave, 1, 1 },
    };

    for (const auto& c : cases)
    {
        rig.move (c.param, c.value);
        EXPECT_EQ (rig.mark (c.param), c.mark) << SynthParams::ids[(size_t) c.param] << " " << c.value;
        EXPECT_EQ (rig.mark (c.param), rig.verdict (c.param));
    }

    // The verdict shows on the control: a red ring.
    rig.move (P::key, 1);
    EXPECT_GT (rig.redPixels (P::key), 20);
    rig.panel.clearControlMarks();
    EXPECT_EQ (rig.mark (P::key), 0);
    EXPECT_EQ (rig.redPixels (P::key), 0);
}

TEST (CorrectnessMarks, TheDependentControlIsJudgedAlong)
{
    struct Case
    {
        const char* what;
        bool pluck;          // the hidden patch's filter plucks (aFilEnv 75, sFilEnv 1, rAmpEnv <= 15)
        int moved;
        float value;
        int judgedAlong, leftAlone;
    };

    const Case cases[] = {
        { "a wave re-judges the mix",                 false, P::osc1Wave, 2,     P::oscMix,   P::cutoff },
        { "a pulse width re-judges the mix",          false, P::osc2PW,   0.25f, P::oscMix,   P::cutoff },
        { "distortion re-judges the cutoff",          false, P::distAmt,  10,    P::cutoff,   P::oscMix },
        { "the cutoff re-judges the distortion",      false, P::cutoff,   0.5f,  P::distAmt,  P::fEnvAmt },
        { "a plucked cutoff re-judges the envelope",  true,  P::cutoff,   0.5f,  P::fEnvAmt,  P::distAmt },
        { "osc 1 fine re-judges osc 2 fine",          false, P::osc1Fine, 9,     P::osc2Fine, P::cutoff },
    };

    for (const auto& c : cases)
    {
        MarkRig rig;

        if (c.pluck)
            rig.setHidden ({ { P::aFilEnv, 75 }, { P::sFilEnv, 1 }, { P::rAmpEnv, 15 }, { P::fEnvAmt, 0.5f } });

        rig.panel.liveMarking = true;
        rig.setMark (c.judgedAlong, 9);
        rig.setMark (c.leftAlone, 9);
        rig.move (c.moved, c.value);

        EXPECT_EQ (rig.mark (c.judgedAlong), rig.verdict (c.judgedAlong)) << c.what;
        EXPECT_EQ (rig.mark (c.leftAlone), 9) << c.what;
    }
}

TEST (CorrectnessMarks, AHintsMarksComeBackWithTheValueTheyWereGivenFor)
{
    MarkRig rig;
    rig.setHidden ({ { P::aAmpEnv, 0 }, { P::osc1Fine, 1 }, { P::osc2Fine, 0 } });
    rig.move (P::aAmpEnv, 150);
    rig.move (P::osc1Fine, 0);

    EXPECT_TRUE (rig.panel.markAllControls());
    EXPECT_EQ (rig.mark (P::aAmpEnv), 2);

    rig.move (P::aAmpEnv, 1000);
    EXPECT_EQ (rig.mark (P::aAmpEnv), 0);
    rig.move (P::aAmpEnv, 150);
    EXPECT_EQ (rig.mark (P::aAmpEnv), 2);

    // Near a fine detune the verdict depends on the other oscillator: remembered as "judge
    // again". Once it judges right, no mark shows (no green outside a result).
    ASSERT_EQ (rig.panel.getSlider (P::osc1Fine)->markMemory.size(), 1u);
    EXPECT_EQ (rig.panel.getSlider (P::osc1Fine)->markMemory[0].mark, 4);
    EXPECT_EQ (rig.mark (P::osc1Fine), 2);

    rig.scorer.hiddenValues[P::osc1Fine] = 0.0f;
    rig.move (P::osc2Fine, -3);
    EXPECT_EQ (rig.mark (P::osc1Fine), 0);

    // A second hint adds no second pair for the same value.
    rig.setHidden ({ { P::aAmpEnv, 0 } });
    rig.panel.markAllControls();
    EXPECT_EQ (rig.panel.getSlider (P::aAmpEnv)->markMemory.size(), 1u);
}

TEST (CorrectnessMarks, AllRightMeansNoHintAndNoMarks)
{
    MarkRig rig;
    rig.panel.hiddenValues = rig.panel.visibleValues;

    for (auto* slider : rig.panel.sliders)
        slider->setValue (rig.panel.visibleValues[(size_t) slider->paramIndex], juce::dontSendNotification);

    for (auto* box : rig.panel.comboBoxes)
        box->setSelectedId ((int) rig.panel.visibleValues[(size_t) box->paramIndex], juce::dontSendNotification);

    for (auto* button : rig.panel.buttons)
        button->setToggleState (rig.panel.visibleValues[(size_t) button->paramIndex] != 0.0f, juce::dontSendNotification);

    EXPECT_FALSE (rig.panel.markAllControls());

    for (int index = 0; index < SynthParams::numParams; ++index)
        if (rig.panel.getControl (index) != nullptr)
        {
            EXPECT_EQ (rig.mark (index), 0) << SynthParams::ids[(size_t) index];
        }
}

TEST (CorrectnessMarks, LockedControlsKeepTheirMarkAndRadioGroupsMarkTogether)
{
    MarkRig rig;
    rig.panel.getSlider (P::cutoff)->lockState = 1;
    rig.panel.getComboBox (P::lfoDest)->lockState = 2;
    rig.panel.setControlMark (P::cutoff, 2);
    rig.panel.setControlMark (P::lfoDest, 2);
    EXPECT_EQ (rig.mark (P::cutoff), 0);
    EXPECT_EQ (rig.mark (P::lfoDest), 0);

    rig.panel.setControlMark (P::legato, 3);
    EXPECT_EQ (rig.mark (P::mono), 3);
    EXPECT_EQ (rig.mark (P::legato), 3);
    EXPECT_EQ (rig.mark (P::poly), 3);
    EXPECT_EQ (rig.mark (P::lfoMono), 0);

    rig.panel.setControlMark (P::lfoPoly, 2);
    EXPECT_EQ (rig.mark (P::lfoMono), 2);
}

TEST (CorrectnessMarks, AWrongControlUnderTheShownVisualizerRaisesTheRedTriangle)
{
    MarkRig rig;
    rig.setHidden ({ { P::delayMix, 0.5f } });
    rig.panel.liveMarking = true;

    const juce::Point<int> triangle (273, 305);
    auto triangleIsRed = [&] { return PixelProbes::near (Screenshots::of (rig.panel).getPixelAt (triangle.x, triangle.y), juce::Colour (red), 20); };

    rig.move (P::delayMix, 0.13f);
    EXPECT_EQ (rig.mark (P::delayMix), 2);
    EXPECT_TRUE (rig.panel.hiddenMarkIndicator);
    EXPECT_FALSE (triangleIsRed());         // not while the visualizer is hidden

    rig.panel.setVisualizerShown (true);
    EXPECT_TRUE (triangleIsRed());
    Screenshots::save (Screenshots::of (rig.panel), "panel-red-triangle");

    rig.move (P::delayMix, 0.5f);
    EXPECT_FALSE (rig.panel.hiddenMarkIndicator);

    // Orange counts too; outside a result nothing does.
    rig.panel.setControlMark (P::reverbMix, 3);
    rig.panel.updateHiddenMarkIndicator();
    EXPECT_TRUE (rig.panel.hiddenMarkIndicator);
    rig.panel.liveMarking = false;
    rig.panel.updateHiddenMarkIndicator();
    EXPECT_FALSE (rig.panel.hiddenMarkIndicator);
}

TEST (CorrectnessMarks, TheOrangeBubbleWaitsForTheGuidesAndShowsOncePerLearner)
{
    CurrentLearner learner;
    MarkRig rig;

    for (auto name : { "green", "red", "score" })
        rig.screen.guides[name] = std::make_unique<HintComponent> (name, "guide", "none", 500);

    auto& orange = *rig.panel.orangeHint;
    ASSERT_EQ (orange.getParentComponent(), &rig.panel);
    rig.screen.addToDesktop (0);
    rig.screen.setVisible (true);

    // The score guide is still up: not yet.
    rig.screen.guides["score"]->setVisible (true);
    rig.panel.setControlMark (P::cutoff, 3);
    EXPECT_FALSE (orange.isVisible());

    // Every guide seen and gone: now, recorded for the learner, but not on a hidden screen.
    for (auto& [name, guide] : rig.screen.guides)
    {
        guide->setVisible (false);
        learner.store.setHintShown (name);
    }

    rig.screen.setVisible (false);
    rig.panel.setControlMark (P::cutoff, 3);
    EXPECT_FALSE (orange.isVisible());
    EXPECT_FALSE (learner.store.wasHintShown ("orange")) << "recorded while nobody could see it";

    rig.screen.setVisible (true);
    rig.panel.setControlMark (P::cutoff, 3);
    EXPECT_TRUE (orange.isVisible());
    EXPECT_TRUE (learner.store.wasHintShown ("orange"));

    orange.setVisible (false);
    rig.panel.setControlMark (P::res, 3);
    EXPECT_FALSE (orange.isVisible());

    // A panel built for a learner who has seen it does not carry it at all.
    MarkRig later;
    EXPECT_EQ (later.panel.orangeHint->getParentComponent(), nullptr);
}

TEST (CorrectnessMarks, DetentsCompareByPositionInTheSlidersOwnList)
{
    MarkRig rig;

    // cutoff: 0, 0.25, 0.38, 0.5, 0.58, 0.67, 0.775, 0.85, 0.96
    EXPECT_TRUE (rig.panel.isWithinDetents (P::cutoff, 2, 0.5f, 0.67f));
    EXPECT_FALSE (rig.panel.isWithinDetents (P::cutoff, 2, 0.25f, 0.58f));

    // A value not in the list sits just past its end (position 9).
    EXPECT_TRUE (rig.panel.isWithinDetents (P::cutoff, 2, 0.9f, 0.85f));
    EXPECT_FALSE (rig.panel.isWithinDetents (P::cutoff, 1, 0.9f, 0.85f));

    // A lesson's shorter list counts.
    rig.panel.getSlider (P::aAmpEnv)->removeFixedValueNear (2.0f);
    EXPECT_TRUE (rig.panel.isWithinDetents (P::aAmpEnv, 1, 0.0f, 150.0f));
}
