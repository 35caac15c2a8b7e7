#include "controls/MySlider.h"
#include "controls/SynthLookAndFeel.h"
#include "controls/ColourBlindScope.h"
#include "controls/LanguageScope.h"
#include "controls/PeerInput.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"
#include "resources/Pictures.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    const juce::Colour ringColours[] = { juce::Colour (0xff292e30), juce::Colour (0xff71dd36),
                                         juce::Colour (0xffd22e2e), juce::Colour (0xffffa33f) };


    /** A 60 x 60 knob drawn by the synth look-and-feel. */
    struct Knob
    {
        explicit Knob (const juce::String& name = "cutoff")
            : slider (name)
        {
            slider.setLookAndFeel (&lookAndFeel);
            slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
            slider.setRange (0.0, 1.0);
            slider.setSize (60, 60);
        }

        ~Knob()  { slider.setLookAndFeel (nullptr); }

        juce::Image render (int mark)
        {
            slider.mark = mark;
            slider.renderKnobImage();
            return Screenshots::of (slider);
        }

        SynthLookAndFeel lookAndFeel;
        MySlider slider;
    };

    bool isAnyRingColour (juce::Colour c)
    {
        for (auto ring : ringColours)
            if (PixelProbes::near (c, ring, 10))
                return true;

        return false;
    }
}

TEST (MySlider, TheKnobRingCarriesTheMarkColour)
{
    LanguageScope scope ("English", 1.0f);
    Knob knob;

    // The ring: radius 26.45 around (30, 27.45), 2 pixels thick, from 1.3 to 2.7 pi clockwise from twelve.
    const juce::Point<int> nineOClock (3, 27), twelveOClock (30, 1), sixOClock (30, 53);

    for (int mark = 0; mark <= 3; ++mark)
    {
        const auto shot = knob.render (mark);
        EXPECT_TRUE (PixelProbes::near (shot.getPixelAt (nineOClock.x, nineOClock.y), ringColours[mark], 10)) << mark;
        EXPECT_TRUE (PixelProbes::near (shot.getPixelAt (twelveOClock.x, twelveOClock.y), ringColours[mark], 10)) << mark;
        EXPECT_FALSE (isAnyRingColour (shot.getPixelAt (sixOClock.x, sixOClock.y))) << "the ring leaves a gap at the bottom";
    }

    // Marks the panel uses for remembered verdicts draw no ring colour.
    for (int mark : { 4, 5 })
    {
        const auto shot = knob.render (mark);
        EXPECT_FALSE (isAnyRingColour (shot.getPixelAt (nineOClock.x, nineOClock.y))) << mark;
        EXPECT_FALSE (isAnyRingColour (shot.getPixelAt (twelveOClock.x, twelveOClock.y))) << mark;
    }
}

TEST (MySlider, FineKnobsInFixedValueModeRingOnlyTheirOwnSide)
{
    LanguageScope scope ("English", 1.0f);
    const juce::Point<int> left (3, 27), right (56, 27);

    struct Case { const char* name; bool fixed; bool leftRinged; bool rightRinged; };
    const Case cases[] = {
        { "osc1Fine", true,  false, true },     // centre to maximum
        { "osc2Fine", true,  true,  false },    // minimum to centre
        { "osc1Fine", false, true,  true },
        { "cutoff",   true,  true,  true },
    };

    for (const auto& c : cases)
    {
        Knob knob (c.name);
        knob.slider.fixedValuesEnabled = c.fixed;
        const auto shot = knob.render (2);
        EXPECT_EQ (PixelProbes::near (shot.getPixelAt (left.x, left.y), ringColours[2], 10), c.leftRinged) << c.name << c.fixed;
        EXPECT_EQ (PixelProbes::near (shot.getPixelAt (right.x, right.y), ringColours[2], 10), c.rightRinged) << c.name << c.fixed;
    }
}

TEST (MySlider, ColourBlindSymbolsOverMarkedKnobs)
{
    LanguageScope scope ("English", 1.0f);
    Knob knob;
    const auto plainShot = [&] (int mark) { ColourBlindScope off (false); return knob.render (mark); };

    ColourBlindScope on (true);
    const juce::Rectangle<int> symbolArea (15, 4, 30, 24);

    for (int mark = 0; mark <= 5; ++mark)
    {
        const auto shot = knob.render (mark), plain = plainShot (mark);
        int whiter = 0;

        for (int y = symbolArea.getY(); y < symbolArea.getBottom(); ++y)
            for (int x = symbolArea.getX(); x < symbolArea.getRight(); ++x)
                if (shot.getPixelAt (x, y).getBrightness() > plain.getPixelAt (x, y).getBrightness() + 0.15f)
                    ++whiter;

        if (mark >= 1 && mark <= 3)
            EXPECT_GT (whiter, 10) << mark;
        else
            EXPECT_EQ (whiter, 0) << mark;
    }
}

TEST (MySlider, FaderTrackFollowsTheMarkAndUnknownMarksDrawThePlainTrack)
{
    LanguageScope scope ("English", 1.0f);
    const juce::Image tracks[] = { Pictures::faderTrack (0), Pictures::faderTrack (1), Pictures::faderTrack (2), Pictures::faderTrack (3) };

    MySlider fader ("aAmpEnv");
    fader.setSliderStyle (juce::Slider::LinearVertical);
    fader.setRange (0.0, 10000.0);
    fader.trackImages = tracks;
    fader.setSize (40, 120);

    auto shotWithMark = [&] (int mark)
    {
        fader.mark = mark;
        fader.repaint();
        return Screenshots::of (fader);
    };

    auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    };

    const auto plain = shotWithMark (0);
    EXPECT_GT (PixelProbes::inkPixels (plain, juce::Colour (0x00000000)), 50);

    for (int mark : { 4, 5, -1 })
        EXPECT_TRUE (same (shotWithMark (mark), plain)) << mark;

    for (int mark : { 1, 2, 3 })
        EXPECT_FALSE (same (shotWithMark (mark), plain)) << mark;
}

//==============================================================================
TEST (MySlider, TheBubbleShowsTheValueWhileTheMouseIsDown)
{
    LanguageScope scope ("English", 1.0f);
    juce::Component stage;
    MySlider knob ("cutoff"), wheel ("mwSlider");

    for (auto* s : { &knob, &wheel })
    {
        s->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        s->setRange (0.0, 1.0);
        stage.addAndMakeVisible (s);
    }

    knob.setBounds (0, 0, 60, 60);
    wheel.setBounds (80, 0, 60, 60);
    PeerInput::Window window (stage, { 100, 100, 160, 80 });

    knob.setValue (0.25, juce::dontSendNotification);
    PeerInput::mouseAt (knob, { 30, 30 }, {});
    PeerInput::mouseAt (knob, { 30, 30 }, juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (knob.popup->isOnDesktop());
    EXPECT_TRUE (knob.popup->isVisible());
    EXPECT_EQ (knob.popup->getText(), knob.getTextFromValue (0.25));

    // Dragging up raises the value and the bubble follows.
    PeerInput::mouseAt (knob, { 30, 10 }, juce::ModifierKeys::leftButtonModifier);
    Mouse::settle (10);
    EXPECT_GT (knob.getValue(), 0.25);
    EXPECT_EQ (knob.popup->getText(), knob.getTextFromValue (knob.getValue()));

    PeerInput::mouseAt (knob, { 30, 10 }, {});
    EXPECT_FALSE (knob.popup->isOnDesktop());
    EXPECT_FALSE (knob.isMouseDown);

    // The wheels never show one.
    PeerInput::mouseAt (wheel, { 30, 30 }, {});
    PeerInput::mouseAt (wheel, { 30, 30 }, juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (wheel.isMouseDown);
    EXPECT_FALSE (wheel.popup->isOnDesktop());
    PeerInput::mouseAt (wheel, { 30, 30 }, {});
    Mouse::settle (10);
}

TEST (MySlider, WithDragsOffAClickShowsTheBubbleButMovesNothing)
{
    LanguageScope scope ("English", 1.0f);
    MySlider knob ("res");
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setRange (0.0, 1.0);
    PeerInput::Window window (knob, { 100, 100, 60, 60 });

    knob.setValue (0.5, juce::dontSendNotification);
    knob.dragEnabled = false;
    knob.restoreValue = 0.5f;

    PeerInput::mouseAt (knob, { 30, 30 }, {});
    PeerInput::mouseAt (knob, { 30, 30 }, juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (knob.popup->isOnDesktop());
    PeerInput::mouseAt (knob, { 30, 0 }, juce::ModifierKeys::leftButtonModifier);
    PeerInput::mouseAt (knob, { 30, 0 }, {});
    Mouse::settle (10);
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);

    // A drag that was running when drags were switched off ends on the restore value.
    knob.dragEnabled = true;
    knob.restoreValue = 0.2f;
    PeerInput::mouseAt (knob, { 30, 30 }, juce::ModifierKeys::leftButtonModifier);
    PeerInput::mouseAt (knob, { 30, 5 }, juce::ModifierKeys::leftButtonModifier);
    EXPECT_GT (knob.getValue(), 0.5);
    knob.dragEnabled = false;
    PeerInput::mouseAt (knob, { 30, 5 }, {});
    Mouse::settle (20);
    EXPECT_NEAR (knob.getValue(), 0.2, 1e-6);
}

TEST (MySlider, ALockedSliderStaysDisabledWhenMadeActive)
{
    struct Case { int lockState; bool enabledAfter; };

    for (const auto c : { Case { 0, true }, Case { 1, false }, Case { 2, false } })
    {
        MySlider slider ("porta");
        slider.lockState = c.lockState;
        slider.setActive (false);
        EXPECT_FLOAT_EQ (slider.getAlpha(), 0.2f);
        EXPECT_FALSE (slider.isEnabled());

        slider.setActive (true);
        EXPECT_FLOAT_EQ (slider.getAlpha(), 1.0f);
        EXPECT_FLOAT_EQ (slider.activeAlpha, 1.0f);
        EXPECT_EQ (slider.isEnabled(), c.enabledAfter) << c.lockState;
    }
}

TEST (MySlider, WheelValuesFromAnotherThreadLandOnTheMessageThreadLatestFirst)
{
    MySlider wheel ("pbSlider");
    wheel.setRange (0.0, 16383.0);
    wheel.setValue (8192.0, juce::dontSendNotification);

    std::thread midi ([&wheel]
    {
        for (int value : { 100, 2000, 16383 })
            wheel.setPendingWheelValue (value);
    });
    midi.join();

    EXPECT_DOUBLE_EQ (wheel.getValue(), 8192.0);    // nothing moves off the message thread
    Mouse::settle (20);
    EXPECT_DOUBLE_EQ (wheel.getValue(), 16383.0);

    // A value within 0.0001 of the wheel's changes nothing.
    wheel.setValue (100.00005, juce::dontSendNotification);
    wheel.setPendingWheelValue (100);
    Mouse::settle (20);
    EXPECT_DOUBLE_EQ (wheel.getValue(), 100.00005);
}

TEST (MySlider, TheVideoVolumeKnobReportsEveryChangeToItsParent)
{
    struct Player : juce::Component, juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider* s) override  { values.push_back (s->getValue()); }
        std::vector<double> values;
    } player;

    MySlider volume ("volumeRotary");
    volume.setRange (0.0, 1.0);
    player.addAndMakeVisible (volume);

    volume.setValue (0.3, juce::sendNotificationSync);
    volume.setValue (0.7, juce::sendNotificationSync);
    EXPECT_EQ (player.values, (std::vector<double> { 0.3, 0.7 }));
}
