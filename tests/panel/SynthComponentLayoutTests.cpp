// The panel as built and laid out: which children exist and show, which parameter each
// control edits, where everything sits at a UI scale, how far knobs drag, and a picture.
#include "PanelRig.h"
#include "controls/LanguageScope.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"
#include "patch/ControlOrder.h"

#include <gtest/gtest.h>

using namespace PanelRig;

TEST (SynthPanelBuild, Has153ChildrenOfWhich151ShowAndEveryParameterButOsc1SemiOnce)
{
    Rig rig;
    const auto children = builtChildren (rig.panel);
    EXPECT_EQ (children.size(), 153u);

    int visible = 0;
    std::vector<juce::String> hidden;

    for (auto* child : children)
        if (child->isVisible())
            ++visible;
        else
            hidden.push_back (child->getName());

    EXPECT_EQ (visible, 151);
    EXPECT_EQ (hidden, (std::vector<juce::String> { "Visualizer", "visualizerLabel" }));

    // Every control names its parameter and carries its index; each index but 5 exactly once.
    std::array<int, SynthParams::numParams> seen {};

    for (int index = 0; index < SynthParams::numParams; ++index)
    {
        auto* control = rig.panel.getControl (index);

        if (control == nullptr)
            continue;

        EXPECT_EQ (control->getName(), SynthParams::ids[(size_t) index]);
        ++seen[(size_t) index];
    }

    for (auto* child : children)
        for (int index = 0; index < SynthParams::numParams; ++index)
            if (child != rig.panel.getControl (index) && child->getName() == SynthParams::ids[(size_t) index])
                ++seen[(size_t) index];

    for (int index = 0; index < SynthParams::numParams; ++index)
        EXPECT_EQ (seen[(size_t) index], index == P::osc1Semi ? 0 : 1) << SynthParams::ids[(size_t) index];

    EXPECT_EQ (rig.panel.sliders.size(), 43u);
    EXPECT_EQ (rig.panel.comboBoxes.size(), 12u);
    EXPECT_EQ (rig.panel.buttons.size(), 13u);
    EXPECT_EQ (rig.panel.sectionTitles.size(), 16u);

    for (size_t i = 0; i < ControlOrder::sliders.size(); ++i)
        EXPECT_EQ (rig.panel.sliders[i]->paramIndex, ControlOrder::sliders[i]);
}

TEST (SynthPanelBuild, OnlyLfoMonoIsOnAndCaptionsFollowTheirControls)
{
    Rig rig;

    for (auto* button : rig.panel.buttons)
        EXPECT_EQ (button->getToggleState(), button->paramIndex == P::lfoMono) << button->getName();

    struct Case { int param; const char* caption; const char* text; };
    const Case cases[] = {
        { P::lfoAmt, "lfoDepthLabel", "Amount" },   { P::fEnvAmt, "filtEnvAmtLabel", "Env" },
        { P::delayTime, "delayLTimeLabel", "Time" }, { P::dModEnv, "dModLabel", "D/R" },
        { P::voiceCount, "voiceCountLabel", "Voices" }, { P::lfoMono, "lfoMonoLabel", "Mono" },
        { P::osc1On, nullptr, nullptr },            { P::mwAmt, nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        auto* control = rig.panel.getControl (c.param);
        juce::Component* caption = nullptr;

        if (auto* slider = rig.panel.getSlider (c.param))       caption = slider->caption;
        else if (auto* box = rig.panel.getComboBox (c.param))   caption = box->caption;
        else if (auto* button = rig.panel.getButton (c.param))  caption = button->caption;

        ASSERT_NE (control, nullptr);

        if (c.caption == nullptr)
        {
            EXPECT_EQ (caption, nullptr) << control->getName();
            continue;
        }

        ASSERT_NE (caption, nullptr) << control->getName();
        EXPECT_EQ (caption->getName(), c.caption);
        EXPECT_EQ (dynamic_cast<juce::Label*> (caption)->getText(), c.text);
    }

    EXPECT_EQ (rig.panel.getLabel ("subLabel")->style, "roman");
    EXPECT_EQ (rig.panel.getLabel ("osc1Label")->style, "bold");
}

TEST (SynthPanelLayout, CutoffAndItsCaptionAtScaleOneAndAHalf)
{
    Rig rig (1.5f);

    EXPECT_EQ (rig.panel.getSlider (P::cutoff)->getBounds(), juce::Rectangle<int> (378, 127, 69, 69));
    EXPECT_EQ (rig.panel.getLabel ("cutoffLabel")->getBounds(), juce::Rectangle<int> (378, 193, 69, 18));
    EXPECT_EQ (rig.panel.getWidth(), 1008);

    // The title along the visualizer is 22 units shorter than the visualizer.
    EXPECT_EQ (rig.panel.visualizerLabel->getWidth(), rig.panel.visualizer->getWidth() - 33);
    EXPECT_EQ (rig.panel.getButton (P::lfoSync)->getBounds(), juce::Rectangle<int>());
}

TEST (SynthPanelLayout, KnobsDragBy150200Or250PixelsByTheirFixedValues)
{
    Rig rig;
    auto sensitivity = [&] (int index) { return rig.panel.getSlider (index)->getMouseDragSensitivity(); };

    struct Case { int param; int pixels; };
    const Case cases[] = {
        { P::osc1PW, 150 },     // 3 fixed values
        { P::res, 200 },        // 4
        { P::fEnvAmt, 200 },    // 5
        { P::lfoAmt, 250 },     // 6
        { P::cutoff, 250 },     // 9
        { P::osc2Semi, 250 },   // 21, and always 250
        { P::aAmpEnv, 50 },     // faders: 50 units
    };

    for (const auto& c : cases)
        EXPECT_EQ (sensitivity (c.param), c.pixels) << SynthParams::ids[(size_t) c.param];

    // A lesson narrows osc2Semi to seven values: it still drags at 250.
    juce::XmlElement lesson ("controls");
    lesson.setAttribute ("osc2Semi", 1);
    std::array<int, SynthParams::numParams> flags {};
    rig.panel.applyLessonControls (lesson, flags);
    EXPECT_EQ (rig.panel.getSlider (P::osc2Semi)->fixedValues.size(), 7u);
    EXPECT_EQ (sensitivity (P::osc2Semi), 250);

    rig.panel.fixedValuesEnabled = false;
    rig.panel.updateDragSensitivities();
    EXPECT_EQ (sensitivity (P::osc1PW), 250);
    EXPECT_EQ (sensitivity (P::res), 250);

    {
        ScaleScope bigger (2.0f);
        rig.panel.setBounds (0, 0, 1344, 844);
        EXPECT_EQ (sensitivity (P::aAmpEnv), 100);
    }
}

TEST (SynthPanelLayout, HintBubblesSitBesideTheirTargets)
{
    LanguageScope english ("English", 1.5f);
    Rig rig (1.5f);
    const auto knob = rig.panel.getSlider (P::cutoff)->getBounds();

    auto add = [&] (int target, const char* direction, juce::Rectangle<float> area)
    {
        SynthComponent::HintBubble bubble;
        bubble.hint = std::make_unique<HintComponent> ("hint", "Turn the cutoff", "none", 500);
        bubble.targetParam = target;
        bubble.area = area;
        bubble.arrowLength = 10.0f;
        bubble.direction = direction;
        rig.panel.addChildComponent (*bubble.hint);
        rig.panel.hintBubbles.push_back (std::move (bubble));
        return rig.panel.hintBubbles.back().hint.get();
    };

    auto* left = add (P::cutoff, "left", { 0, 0, 100, 40 });
    auto* up = add (P::cutoff, "up", { 0, 0, 100, 40 });
    auto* free = add (-1, "none", { 20, 30, 100, 40 });
    rig.panel.resized();

    // "left": the pointer on its left, 2 units right of the knob, centred on it, wider by the arrow.
    EXPECT_EQ (left->getBounds(), juce::Rectangle<int> (knob.getRight() + 3, (int) (knob.getCentreY() - 30.0f), 165, 60));
    EXPECT_EQ (up->getBounds(), juce::Rectangle<int> ((int) (knob.getX() + 34.5f - 75.0f), knob.getBottom() + 3, 150, 75));
    EXPECT_EQ (free->getBounds(), juce::Rectangle<int> (30, 45, 150, 60));
}

TEST (SynthPanelLayout, ScreenshotsAtScaleOneAndOneAndAHalf)
{
    for (auto scale : { 1.0f, 1.5f })
    {
        Rig rig (scale);
        auto image = Screenshots::of (rig.panel);
        Screenshots::save (image, "panel-scale-" + juce::String (scale, 1));

        // The background gradient, the title bars and a drawn knob.
        EXPECT_TRUE (PixelProbes::near (image.getPixelAt (5, 5), juce::Colour (0xff4c5459), 6));
        EXPECT_TRUE (PixelProbes::near (image.getPixelAt ((int) (300 * scale), (int) (10 * scale)), juce::Colour (0xff343c41), 6));
        EXPECT_GT (PixelProbes::inkPixels (image, rig.panel.getSlider (P::cutoff)->getBounds(), juce::Colour (0xff4c5459)), 100);
    }
}
