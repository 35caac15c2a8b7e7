#include "controls/FixedSlider.h"
#include "controls/MidiLearn.h"
#include "controls/Mouse.h"
#include "controls/PeerInput.h"
#include "patch/SynthParams.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    const std::vector<float> envAmounts { 0.0f, 0.25f, 0.5f, 0.74f, 1.0f };
    const std::vector<float> attackTimes { 0.0f, 2.0f, 150.0f, 1000.0f, 2500.0f, 10000.0f };

    /** A knob as the panel builds it: rotary vertical drag, 250 pixels for a full drag. */
    std::unique_ptr<FixedSlider> makeKnob (const std::vector<float>& values = envAmounts, double maximum = 1.0)
    {
        auto knob = std::make_unique<FixedSlider> ("fEnvAmt", values);
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->setRange (0.0, maximum, 0.0001);
        knob->setMouseDragSensitivity (250);
        knob->setSize (60, 60);
        return knob;
    }

    std::unique_ptr<FixedSlider> makeFader (const std::vector<float>& values = attackTimes)
    {
        auto fader = std::make_unique<FixedSlider> ("aAmpEnv", values);
        fader->setSliderStyle (juce::Slider::LinearVertical);
        fader->setRange (0.0, 10000.0, 0.01);
        fader->setSize (30, 120);
        return fader;
    }

    juce::MouseEvent dragEvent (juce::Component& c, juce::Point<float> down, juce::Point<float> now)
    {
        const auto time = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), now, juce::ModifierKeys::leftButtonModifier,
                                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, time, down, time, 1, now != down);
    }
}

//==============================================================================
TEST (FixedSlider, KnobDragStepsBetweenFixedValues)
{
    struct Case
    {
        const char* what;
        double start;
        std::vector<int> dragsY;          // mouse y relative to the press, one drag event each
        std::vector<float> expected;      // value after each drag event
    };

    const auto between = 0.5 + 0.4 * (0.74 - 0.5);   // 40 % of the way from the third to the fourth value

    const Case cases[] = {
        { "one step's worth of pixels up",                0.5,     { -50 },       { 0.74f } },
        { "less than half a step stays",                  0.5,     { -24 },       { 0.5f } },
        { "exactly half a step rounds away from zero",    0.5,     { -25 },       { 0.74f } },
        { "half a step and more down",                    0.5,     { 26 },        { 0.25f } },
        { "far past the end clamps",                      0.5,     { -500, 400 }, { 1.0f, 0.0f } },
        { "between values, any upward move goes up",      between, { -1 },        { 0.74f } },
        { "between values, downward goes down",           between, { 1 },         { 0.5f } },
        { "upward move whose index rounds to 2",          between, { -4 },        { 0.74f } },
        { "turning back clears the direction",            between, { -10, -3 },   { 0.74f, 0.5f } },
        { "a turned-back drag then steps plainly",        between, { -10, -3, -30 }, { 0.74f, 0.5f, 0.74f } },
    };

    for (const auto& c : cases)
    {
        auto knob = makeKnob();
        knob->setValue (c.start, juce::dontSendNotification);

        const juce::Point<float> press (30.0f, 30.0f);
        knob->mouseDown (dragEvent (*knob, press, press));

        for (size_t i = 0; i < c.dragsY.size(); ++i)
        {
            knob->mouseDrag (dragEvent (*knob, press, press.translated (0.0f, (float) c.dragsY[i])));
            EXPECT_FLOAT_EQ ((float) knob->getValue(), c.expected[i]) << c.what << ", drag " << i;
        }

        knob->mouseUp (dragEvent (*knob, press, press));
        Mouse::settle (5);
    }
}

TEST (FixedSlider, KnobDragsFreelyOutsideFixedValueMode)
{
    auto knob = makeKnob();
    knob->fixedValuesEnabled = false;
    knob->setValue (0.5, juce::dontSendNotification);

    const juce::Point<float> press (30.0f, 30.0f);
    knob->mouseDown (dragEvent (*knob, press, press));
    knob->mouseDrag (dragEvent (*knob, press, press.translated (0.0f, -20.0f)));
    knob->mouseUp (dragEvent (*knob, press, press));
    Mouse::settle (5);

    const auto value = (float) knob->getValue();
    EXPECT_GT (value, 0.5f);
    EXPECT_LT (value, 0.74f);   // not stepped to the next fixed value
}

TEST (FixedSlider, FaderDragSnapsToTheNearestFixedValueAndDownAtAMidpoint)
{
    struct Case { double attempted; double expected; };
    const Case cases[] = {
        { 1.0, 0.0 },          // midpoint of 0 and 2
        { 1.01, 2.0 },
        { 76.0, 2.0 },         // midpoint of 2 and 150
        { 76.001, 150.0 },
        { 575.0, 150.0 },
        { 6250.0, 2500.0 },
        { 9999.0, 10000.0 },
        { -5.0, 0.0 },
        { 20000.0, 10000.0 },
    };

    auto fader = makeFader();

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (fader->snapValue (c.attempted, juce::Slider::absoluteDrag), c.expected) << c.attempted;

    // Values set in code, knobs and fixed-value mode off are never snapped.
    EXPECT_DOUBLE_EQ (fader->snapValue (77.0, juce::Slider::notDragging), 77.0);
    fader->fixedValuesEnabled = false;
    EXPECT_DOUBLE_EQ (fader->snapValue (77.0, juce::Slider::absoluteDrag), 77.0);
    EXPECT_DOUBLE_EQ (makeKnob()->snapValue (0.3, juce::Slider::velocityDrag), 0.3);

    // One fixed value: every drag lands on it.
    EXPECT_DOUBLE_EQ (makeFader ({ 250.0f })->snapValue (9000.0, juce::Slider::absoluteDrag), 250.0);
}

TEST (FixedSlider, PressingAlongAFaderOnlyEverLandsOnFixedValues)
{
    auto fader = makeFader();
    std::vector<double> seen;

    for (int y = 0; y <= fader->getHeight(); y += 3)
    {
        const juce::Point<float> at (15.0f, (float) y);
        fader->mouseDown (dragEvent (*fader, at, at));
        fader->mouseUp (dragEvent (*fader, at, at));
        seen.push_back (fader->getValue());
    }

    Mouse::settle (5);

    for (auto value : seen)
        EXPECT_NE (std::find (attackTimes.begin(), attackTimes.end(), (float) value), attackTimes.end()) << value;

    // From the top (maximum) down to the bottom (minimum), every fixed value is reached.
    EXPECT_DOUBLE_EQ (seen.front(), 10000.0);
    EXPECT_DOUBLE_EQ (seen.back(), 0.0);
    EXPECT_TRUE (std::is_sorted (seen.rbegin(), seen.rend()));
}

//==============================================================================
TEST (FixedSlider, RangesFromTheParameterTableLimitWhatTheSliderTakes)
{
    struct Case { const char* id; double set; double expected; };
    const Case cases[] = {
        { "lfoRate", 2.4, 2.0 },
        { "lfoRate", 2.6, 3.0 },
        { "lfoRate", 7.0, 5.0 },
        { "lfoRate", -1.0, 0.0 },
        { "distAmt", 12.345678912, 12.3456789 },
        { "distAmt", 0.00000004, 0.0 },
        { "distAmt", 0.00000006, 0.0000001 },
        { "distAmt", 49.99999996, 50.0 },
        { "distAmt", 60.0, 50.0 },
    };

    for (const auto& c : cases)
    {
        const auto& range = SynthParams::ranges[(size_t) SynthParams::indexFromId (c.id)];
        FixedSlider slider (c.id, { 0.0f, 1.0f });
        slider.setRange (range.minimum, range.maximum, range.step());
        slider.setValue (c.set, juce::dontSendNotification);
        EXPECT_NEAR (slider.getValue(), c.expected, 1e-9) << c.id << " " << c.set;
    }
}

TEST (FixedSlider, ControllerValuesOnTheRateKnobGiveWholeStepsInOrder)
{
    const auto& range = SynthParams::ranges[(size_t) SynthParams::indexFromId ("lfoRate")];
    RhythmSlider rate ("lfoRate", { 0, 1, 2, 3, 4, 5 });
    rate.setRange (range.minimum, range.maximum, range.step());

    float previous = -1.0f;

    for (int cc = 0; cc <= 127; ++cc)
    {
        rate.setValue (rate.valueFromMidi (cc), juce::dontSendNotification);
        const auto value = (float) rate.getValue();
        EXPECT_EQ (value, std::round (value)) << cc;
        EXPECT_GE (value, previous) << cc;
        previous = value;
    }

    EXPECT_EQ (previous, 5.0f);
}

TEST (FixedSlider, ControllerValuesFollowTheFixedValuesAsTheyArePassed)
{
    auto knob = makeKnob();     // 0, 0.25, 0.5, 0.74, 1 over 0..1: one controller step is 1/127 x 1.01

    struct Step { int cc; float expected; const char* why; };
    const Step steps[] = {
        { 0,   0.0f,  "cc 0 is always the first value" },
        { 10,  0.0f,  "nothing passed or near: stays" },
        { 32,  0.25f, "within one step of 0.25" },
        { 40,  0.25f, "past it, nothing new passed" },
        { 100, 0.74f, "passed 0.5 and 0.74 going up: the higher one" },
        { 127, 1.0f,  "cc 127 is always the last value" },
        { 60,  0.74f, "going down, the first value passed from the top" },
        { 60,  0.5f,  "the same controller value again passes 0.5" },
        { 63,  0.5f,  "63 maps to 0.496: within one step" },
    };

    for (const auto& step : steps)
        EXPECT_FLOAT_EQ (knob->valueFromMidi (step.cc), step.expected) << step.why;

    EXPECT_FLOAT_EQ (knob->controllerStep(), 1.0f / 127.0f * 1.01f);
}

TEST (FixedSlider, OneControllerStepIsMeasuredOnTheSlidersOwnRange)
{
    struct Case { double maximum; int cc; bool selectsHalf; };
    const Case cases[] = {
        { 1.0, 63, true },        // 0.4961: 0.0039 from 0.5, inside 1/127 x 1.01
        { 1.0, 62, false },       // 0.4882: 0.0118 away, outside one step
        { 10.0, 63, true },       // the same on a range ten times as wide
        { 10.0, 62, false },
    };

    for (const auto& c : cases)
    {
        const auto scale = (float) c.maximum;
        auto knob = makeKnob ({ 0.0f, 0.5f * scale, scale }, c.maximum);
        knob->lastMidiValue = 0.0f;
        EXPECT_EQ (knob->valueFromMidi (c.cc) == 0.5f * scale, c.selectsHalf) << c.maximum << " cc " << c.cc;
    }
}

TEST (FixedSlider, ControllerValuesAreNotSnappedOutsideFixedValueMode)
{
    auto fader = makeFader();
    fader->setSkewFactor (0.3);
    fader->fixedValuesEnabled = false;

    EXPECT_FLOAT_EQ (fader->valueFromMidi (0), 0.0f);
    EXPECT_FLOAT_EQ (fader->valueFromMidi (127), 10000.0f);
    EXPECT_NEAR (fader->valueFromMidi (64), 10000.0 * std::pow (64.0 / 127.0, 1.0 / 0.3), 0.01);
}

TEST (FixedSlider, RemovingAValueTakesOutEveryEntryCloserThanTheSmallestGap)
{
    struct Case { std::vector<float> values; float near; std::vector<float> left; };
    const Case cases[] = {
        { { 0, 1, 3, 9, 15, 22, 30 }, 3.0f,   { 0, 1, 9, 15, 22, 30 } },
        { { 0, 1, 3, 9, 15, 22, 30 }, 0.5f,   { 3, 9, 15, 22, 30 } },     // two neighbours, both within the gap
        { { 0, 1, 3, 9, 15, 22, 30 }, 100.0f, { 0, 1, 3, 9, 15, 22, 30 } },
        { { 250 },                    250.0f, { 250 } },                  // no gap: nothing is removed
    };

    for (const auto& c : cases)
    {
        FixedSlider slider ("osc1Fine", c.values);
        EXPECT_EQ (slider.removeFixedValueNear (c.near), c.near);
        EXPECT_EQ (slider.fixedValues, c.left) << c.near;
    }

    // The gap stays the one measured at construction.
    FixedSlider slider ("osc1Fine", { 0, 1, 3, 9 });
    slider.removeFixedValueNear (1.0f);
    EXPECT_FLOAT_EQ (slider.minGap, 1.0f);
}

TEST (FixedSlider, AnEmptiedListLeavesTheSliderFree)
{
    auto knob = makeKnob ({ 0.5f });
    knob->removeFixedValueNear (0.5f);     // a single value has no gap: it stays
    ASSERT_EQ (knob->fixedValues.size(), 1u);

    knob->fixedValues.clear();
    EXPECT_FLOAT_EQ (knob->valueFromMidi (127), 1.0f);
    EXPECT_DOUBLE_EQ (makeFader ({})->snapValue (123.0, juce::Slider::absoluteDrag), 123.0);

    const juce::Point<float> press (30.0f, 30.0f);
    knob->mouseDown (dragEvent (*knob, press, press));
    knob->mouseDrag (dragEvent (*knob, press, press.translated (0.0f, -10.0f)));
    knob->mouseUp (dragEvent (*knob, press, press));
    Mouse::settle (5);
}

//==============================================================================
TEST (FixedSlider, ValueTextsInTheParametersUnits)
{
    using Make = std::function<std::unique_ptr<FixedSlider>()>;
    auto make = [] (auto* tag) -> Make
    {
        using T = std::remove_pointer_t<decltype (tag)>;
        return [] { return std::make_unique<T> ("test", std::vector<float> { 0.0f, 1.0f }); };
    };

    struct Case { const char* cls; Make create; double value; bool fixedMode; double maximum; const char* expected; };
    const Case cases[] = {
        { "FixedSlider",     make ((FixedSlider*) nullptr),     0.5,     true,  1,    "0.50" },
        { "RhythmSlider",    make ((RhythmSlider*) nullptr),    3,       true,  5,    "1/8" },
        { "RhythmSlider",    make ((RhythmSlider*) nullptr),    0,       true,  5,    "1 Bar" },
        { "RhythmSlider",    make ((RhythmSlider*) nullptr),    5,       true,  5,    "1/32" },
        { "OscMixSlider",    make ((OscMixSlider*) nullptr),    0.25,    true,  1,    "Osc 1 75% - Osc 2 25%" },
        { "OscMixSlider",    make ((OscMixSlider*) nullptr),    0.3f,    true,  1,    "Osc 1 70% - Osc 2 30%" },
        { "MixSlider",       make ((MixSlider*) nullptr),       0,       true,  1,    "Dry 100% - Wet 0%" },
        { "MixSlider",       make ((MixSlider*) nullptr),       0.13f,   true,  1,    "Dry 87% - Wet 13%" },
        { "PWSlider",        make ((PWSlider*) nullptr),        0.5,     true,  0.5,  "Square" },
        { "PWSlider",        make ((PWSlider*) nullptr),        0.25f,   true,  0.5,  "Medium" },
        { "PWSlider",        make ((PWSlider*) nullptr),        0.12f,   true,  0.5,  "Thin" },
        { "PWSlider",        make ((PWSlider*) nullptr),        0.31,    false, 0.5,  "0.31 " },
        { "PWSlider",        make ((PWSlider*) nullptr),        0.5,     false, 0.5,  "0.50 Square" },
        { "DBSlider",        make ((DBSlider*) nullptr),        -6,      true,  6,    "-6.00 dB" },
        { "DBSlider",        make ((DBSlider*) nullptr),        -12.5f,  true,  6,    "-12.50 dB" },
        { "TimeSlider",      make ((TimeSlider*) nullptr),      250.7,   true,  1e4,  "250 ms" },
        { "TimeSlider",      make ((TimeSlider*) nullptr),      10000,   true,  1e4,  "10000 ms" },
        { "FineSlider",      make ((FineSlider*) nullptr),      -15,     true,  30,   "-15 Cents" },
        { "FineSlider",      make ((FineSlider*) nullptr),      0,       true,  30,   "0 Cents" },
        { "SemiSlider",      make ((SemiSlider*) nullptr),      7,       true,  36,   "7 (5th)" },
        { "SemiSlider",      make ((SemiSlider*) nullptr),      24,      true,  36,   "24 (2 Oct)" },
        { "SemiSlider",      make ((SemiSlider*) nullptr),      12,      true,  36,   "12 (1 Oct)" },
        { "SemiSlider",      make ((SemiSlider*) nullptr),      19,      true,  36,   "19 (1 Oct & 5th)" },
        { "SemiSlider",      make ((SemiSlider*) nullptr),      31,      true,  36,   "31 (2 Oct & 5th)" },
        { "SemiSlider",      make ((SemiSlider*) nullptr),      5,       true,  36,   "5" },
        { "SemiSlider",      make ((SemiSlider*) nullptr),      13,      true,  36,   "13" },
        { "SemiSlider",      make ((SemiSlider*) nullptr),      0,       true,  36,   "0" },
        { "ZeroToOneSlider", make ((ZeroToOneSlider*) nullptr), 850,     true,  1700, "0.50" },
        { "ZeroToOneSlider", make ((ZeroToOneSlider*) nullptr), 0.48,    true,  0.96, "0.50" },
        { "ZeroToOneSlider", make ((ZeroToOneSlider*) nullptr), 10,      true,  50,   "0.20" },
    };

    for (const auto& c : cases)
    {
        auto slider = c.create();
        slider->setRange (-100.0, c.maximum, 0.0);
        slider->fixedValuesEnabled = c.fixedMode;
        EXPECT_EQ (slider->getTextFromValue (c.value), juce::String (c.expected)) << c.cls << " " << c.value;
    }

    // Free-running rate: the position texts.
    RhythmSlider rate ("lfoRate", { 0, 1, 2, 3, 4, 5 });
    rate.rhythmSynced = false;
    EXPECT_EQ (rate.getTextFromValue (2), "1.28");
    EXPECT_EQ (rate.getTextFromValue (5), "20");
    EXPECT_EQ (rate.getTextFromValue (6), "");
}

TEST (FixedSlider, RightClickOpensTheMidiLearnMenuOnlyOnFixedValueSliders)
{
    MidiLearn::reset();
    juce::Component stage;
    auto knob = makeKnob();
    MySlider plain ("plain");
    plain.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    plain.setBounds (100, 0, 60, 60);
    knob->setTopLeftPosition (0, 0);
    stage.addAndMakeVisible (*knob);
    stage.addAndMakeVisible (plain);
    PeerInput::Window window (stage, { 60, 60, 200, 80 });

    // The menu is up while the button is held (releasing it outside the menu dismisses it).
    auto menuOpensOnRightPress = [] (juce::Component& target)
    {
        const juce::Point<float> centre (30.0f, 30.0f);
        PeerInput::mouseAt (target, centre, {});
        PeerInput::mouseAt (target, centre, juce::ModifierKeys::rightButtonModifier);
        const auto opened = juce::PopupMenu::dismissAllActiveMenus();
        PeerInput::mouseAt (target, centre, {});
        Mouse::settle (20);
        return opened;
    };

    knob->setValue (0.5, juce::dontSendNotification);
    EXPECT_TRUE (menuOpensOnRightPress (*knob));
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.5);      // the press did nothing else
    EXPECT_FALSE (menuOpensOnRightPress (plain));
    Mouse::settle (20);
}
