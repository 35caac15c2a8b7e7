// A lesson's control element applied to the panel: which controls and titles show, lock
// and count, which detents and menu items remain, and whether graphs are on offer.
#include "PanelRig.h"

#include <gtest/gtest.h>

using namespace PanelRig;

namespace
{
    struct LessonRig : Rig
    {
        /** Applies an element whose attributes are given as XML attribute text. */
        void apply (const juce::String& attributes)
        {
            element = juce::parseXML ("<controls " + attributes + "/>");
            ASSERT_NE (element, nullptr) << attributes;
            panel.applyLessonControls (*element, flags);
            settle();
        }

        std::vector<int> itemIds (int param)
        {
            std::vector<int> ids;
            auto* box = panel.getComboBox (param);

            for (int i = 0; i < box->getNumItems(); ++i)
                ids.push_back (box->getItemId (i));

            return ids;
        }

        int lockState (int param)   { return panel.getRandomizerPanel().lockState (param); }

        std::unique_ptr<juce::XmlElement> element;
        std::array<int, SynthParams::numParams> flags {};
    };
}

TEST (LessonControls, ShowLockAndScoreEachControlByItsValue)
{
    struct Case { const char* attributes; bool shown; int lock; int scored; };
    const Case cases[] = {
        { "cutoff=\"1\"", true, 0, 1 },
        { "cutoff=\"2\"", true, 1, 2 },
        { "", false, 2, 0 },
        { "cutoff=\"0\"", false, 2, 0 },
        { "cutoff=\"true\"", false, 2, 0 },      // read as the leading integer: 0
        { "cutoff=\" 1x\"", true, 0, 1 },
    };

    for (const auto& c : cases)
    {
        LessonRig rig;
        rig.apply (c.attributes);

        EXPECT_EQ (rig.panel.getSlider (P::cutoff)->isVisible(), c.shown) << c.attributes;
        EXPECT_EQ (rig.panel.getLabel ("cutoffLabel")->isVisible(), c.shown) << c.attributes;
        EXPECT_EQ (rig.lockState (P::cutoff), c.lock) << c.attributes;
        EXPECT_EQ (rig.flags[P::cutoff], c.scored) << c.attributes;
        EXPECT_EQ (rig.panel.isControlActive (P::cutoff), c.lock == 0) << c.attributes;
    }
}

TEST (LessonControls, SectionTitlesAndTheOscillatorMixCaptionsFollow)
{
    LessonRig rig;
    rig.apply ("filterLabel=\"1\" oscMix=\"0\" osc1Label=\"2\"");

    EXPECT_TRUE (rig.panel.getLabel ("filterLabel")->isVisible());
    EXPECT_TRUE (rig.panel.getLabel ("osc1Label")->isVisible());
    EXPECT_FALSE (rig.panel.getLabel ("lfoLabel")->isVisible());
    EXPECT_FALSE (rig.panel.getSlider (P::oscMix)->isVisible());
    EXPECT_FALSE (rig.panel.getLabel ("oscMix1Label")->isVisible());
    EXPECT_FALSE (rig.panel.getLabel ("oscMix2Label")->isVisible());

    rig.apply ("oscMix=\"1\"");
    EXPECT_TRUE (rig.panel.getLabel ("oscMix1Label")->isVisible());
    EXPECT_TRUE (rig.panel.getLabel ("oscMix2Label")->isVisible());
}

TEST (LessonControls, FixedValuesNarrowUnlessTheLessonKeepsThem)
{
    {
        LessonRig rig;
        rig.apply ("osc2Semi=\"1\" aAmpEnv=\"1\"");
        EXPECT_EQ (rig.panel.getSlider (P::osc2Semi)->fixedValues, (std::vector<float> { 0, 7, 12, 19, 24, 31, 36 }));
        EXPECT_EQ (rig.panel.getSlider (P::aAmpEnv)->fixedValues, (std::vector<float> { 0, 150, 1000, 2500, 10000 }));
        EXPECT_EQ (rig.panel.getSlider (P::rAmpEnv)->fixedValues.size(), 7u);   // the others keep theirs
    }

    LessonRig rig;
    rig.apply ("osc2Semi=\"1\" osc2SemiBetween=\"yes\" aAmp2=\"T\"");
    EXPECT_EQ (rig.panel.getSlider (P::osc2Semi)->fixedValues.size(), 21u);
    EXPECT_EQ (rig.panel.getSlider (P::aAmpEnv)->fixedValues.size(), 6u);
}

TEST (LessonControls, MenusAreRebuiltFromTheLessonsChoices)
{
    struct Case
    {
        const char* attributes;
        int param;
        std::vector<int> ids;
        int selected;
        int lock;
    };

    const Case cases[] = {
        { "osc1Wave=\"1\"", P::osc1Wave, { 1, 2 }, 1, 0 },
        { "osc1Wave=\"1\" osc1Tri=\"1\" osc1Sine=\"1\"", P::osc1Wave, { 1, 2, 4, 5 }, 1, 0 },
        { "lfoWave=\"1\" lfoTriOnly=\"1\"", P::lfoWave, { 2 }, 2, 0 },
        { "lfoWave=\"1\"", P::lfoWave, { 2, 3, 5, 6 }, 2, 0 },
        { "mEnvDest=\"1\" mEnvDestOsc2=\"1\"", P::mEnvDest, { 1, 4, 3 }, 1, 0 },
        { "lfoDest=\"1\" lfoPitchOsc2=\"1\"", P::lfoDest, { 1, 2, 4, 5, 8, 9, 10 }, 1, 0 },
        { "filterType=\"1\" bandPass=\"1\"", P::filterType, { 1, 4 }, 1, 0 },
        // "true" rebuilds the mod-wheel menu but reads as 0 for showing it: hidden.
        { "mwDest=\"true\" mwRes=\"1\"", P::mwDest, { 1, 3 }, 1, 2 },
        { "mwDest=\"1\" mwRes=\"1\"", P::mwDest, { 1, 3 }, 1, 0 },
        // 2 shows it, but as a boolean it is false: the items stay and it is locked away.
        { "mwDest=\"2\" mwRes=\"1\"", P::mwDest, { 1, 2, 3, 4, 5 }, 0, 2 },
        { "velDest=\"y\" velDestEnv=\"1\"", P::velDest, { 1, 4 }, 1, 2 },
    };

    for (const auto& c : cases)
    {
        LessonRig rig;
        rig.apply (c.attributes);

        EXPECT_EQ (rig.itemIds (c.param), c.ids) << c.attributes;
        EXPECT_EQ (rig.panel.getComboBox (c.param)->getSelectedId(), c.selected) << c.attributes;
        EXPECT_EQ (rig.lockState (c.param), c.lock) << c.attributes;
    }

    // The selection reaches the engine through the ordinary path.
    LessonRig rig;
    rig.apply ("lfoWave=\"1\" lfoTriOnly=\"1\"");
    EXPECT_EQ (rig.owner.valuesFor (P::lfoWave), std::vector<float> { 2.0f });
    EXPECT_EQ (rig.panel.visibleValues[P::lfoWave], 2.0f);

    // Wave boxes keep their icons.
    rig.apply ("osc2Wave=\"1\" osc2Sine=\"1\"");
    auto* waves = dynamic_cast<ComboImageBox*> (rig.panel.getComboBox (P::osc2Wave));
    ASSERT_EQ (waves->iconItems.size(), 3u);
    EXPECT_EQ (waves->iconItems[2].name, "sine");
}

TEST (LessonControls, TheVisualizerToggleShowsOnlyWithGraphsOnOffer)
{
    struct Case { const char* attributes; bool toggleShown; };
    const Case cases[] = {
        { "", false },                                                 // an empty element offers nothing
        { "fEnvAmt=\"1\" filterLabel=\"1\"", true },                   // the filter envelope by its knob
        { "aEnvLabel=\"1\"", true },
        { "aEnvLabel=\"1\" visTypeAmp=\"0\"", false },
        { "visTypeLFO=\"1\"", true },
        { "aEnvLabel=\"1\" mEnvLabel=\"1\" lfoLabel=\"1\" filterLabel=\"1\" fEnvAmt=\"1\" "
          "visTypeAmp=\"0\" visTypeFil=\"0\" visTypeMod=\"0\" visTypeLFO=\"0\" visTypeFilterGraph=\"0\"", false },
    };

    for (const auto& c : cases)
    {
        LessonRig rig;
        rig.apply (c.attributes);
        EXPECT_EQ (rig.panel.visualizerButton->isVisible(), c.toggleShown) << c.attributes;
    }
}

TEST (LessonControls, ButtonsShowLockAndScoreWithTheirCaptions)
{
    LessonRig rig;
    rig.apply ("sync=\"1\" ring=\"3\" lfoMono=\"1\"");

    EXPECT_TRUE (rig.panel.getButton (P::sync)->isVisible());
    EXPECT_TRUE (rig.panel.getLabel ("ringModLabel")->isVisible());
    EXPECT_EQ (rig.lockState (P::ring), 1);
    EXPECT_EQ (rig.flags[P::ring], 3);
    EXPECT_FALSE (rig.panel.getButton (P::lfoPoly)->isVisible());
    EXPECT_FALSE (rig.panel.getLabel ("lfoPolyLabel")->isVisible());
    EXPECT_EQ (rig.flags[P::lfoPoly], 0);
    EXPECT_EQ (rig.flags[P::osc1Semi], 0);
}
