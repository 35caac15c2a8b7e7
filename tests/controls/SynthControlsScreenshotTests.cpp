// Pictures of the synth controls for a person to look at ($KELVORA_SCREENSHOT_DIR), with a
// few probes that the main parts were drawn where they belong.
#include "controls/ControllerComponent.h"
#include "controls/DBMeter.h"
#include "controls/FixedSlider.h"
#include "controls/MyButton.h"
#include "controls/MyComboBox.h"
#include "controls/SynthLookAndFeel.h"
#include "controls/LanguageScope.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"
#include "resources/Pictures.h"

#include <gtest/gtest.h>

namespace
{
    /** A corner of a synth panel: knobs with each mark, faders, combo boxes, toggles and the meter. */
    struct PanelCorner : juce::Component
    {
        PanelCorner()
        {
            const auto s = ShellGlobals::uiScale;
            auto at = [s] (juce::Component& c, float x, float y, float w, float h)
            {
                c.setBounds ((int) (x * s), (int) (y * s), (int) (w * s), (int) (h * s));
            };

            for (int i = 0; i < 4; ++i)
            {
                auto* knob = knobs.add (new ZeroToOneSlider ("cutoff", { 0, 0.25f, 0.5f, 0.75f, 0.96f }));
                knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
                knob->setRange (0.0, 0.96, 0.0001);
                knob->setValue (0.2 + 0.2 * i, juce::dontSendNotification);
                knob->mark = i;
                addAndMakeVisible (knob);
                at (*knob, 10.0f + 60.0f * (float) i, 10.0f, 46.0f, 46.0f);
            }

            for (int i = 0; i < 4; ++i)
            {
                auto* fader = faders.add (new TimeSlider ("aAmpEnv", { 0, 2, 150, 1000, 2500, 10000 }));
                fader->setSliderStyle (juce::Slider::LinearVertical);
                fader->setRange (0.0, 10000.0);
                fader->setSkewFactor (0.3);
                fader->setValue (i * 2500.0, juce::dontSendNotification);
                fader->trackImages = tracks;
                fader->mark = i;
                addAndMakeVisible (fader);
                at (*fader, 260.0f + 30.0f * (float) i, 6.0f, 28.0f, 110.0f);
            }

            const char* items[] = { "LOW PASS", "HIGH PASS", "BAND PASS" };

            for (int i = 0; i < 4; ++i)
            {
                auto* box = boxes.add (new MyComboBox ("filterType"));

                for (int j = 0; j < 3; ++j)
                    box->addItemWithState (items[j], j + 1);

                box->setSelectedId (1 + i % 3, juce::dontSendNotification);
                box->showArrows = true;
                box->mark = i;
                addAndMakeVisible (box);
                at (*box, 10.0f, 70.0f + 24.0f * (float) i, 96.0f, 18.0f);
            }

            for (auto [name, id] : { std::pair { "saw", 1 }, { "pulse", 2 }, { "triangle", 4 }, { "sine", 5 } })
                wave.setItems (name, juce::String (name).toUpperCase(), id);

            wave.setSelectedId (2, juce::dontSendNotification);
            wave.showArrows = true;
            addAndMakeVisible (wave);
            at (wave, 120.0f, 70.0f, 60.0f, 18.0f);

            for (int i = 0; i < 4; ++i)
            {
                auto* toggle = toggles.add (new MyButton ("sync"));
                toggle->setToggleState (i % 2 == 1, juce::dontSendNotification);
                toggle->mark = i;
                addAndMakeVisible (toggle);
                at (*toggle, 120.0f + 28.0f * (float) i, 100.0f, 20.0f, 20.0f);
            }

            addAndMakeVisible (meter);
            at (meter, 390.0f, 10.0f, 14.0f, 100.0f);
            meter.setLevels (-12.0f, 3.0f);
        }

        void paint (juce::Graphics& g) override  { g.fillAll (juce::Colour (0xff3c4348)); }

        const juce::Image tracks[4] { Pictures::faderTrack (0), Pictures::faderTrack (1), Pictures::faderTrack (2), Pictures::faderTrack (3) };
        juce::OwnedArray<FixedSlider> knobs, faders;
        juce::OwnedArray<MyComboBox> boxes;
        ComboImageBox wave { "osc1Wave" };
        juce::OwnedArray<MyButton> toggles;
        DBMeter meter;
    };
}

TEST (SynthControlsScreenshots, StripKeyboardWheelsKnobsFadersAndBoxes)
{
    for (float scale : { 1.0f, 1.5f })
    {
        LanguageScope scope ("English", scale);
        SynthLookAndFeel lookAndFeel;
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

        {
            juce::MidiKeyboardState state;
            ControllerComponent strip (nullptr, state);
            strip.setSize ((int) (680 * scale), (int) (70 * scale));
            strip.keyboard.setVelocityColours (true);
            state.noteOn (1, 40, 1.0f);
            state.noteOn (1, 44, 0.5f);
            state.noteOn (1, 47, 0.1f);
            state.noteOn (1, 49, 0.8f);
            strip.pitchWheel.setValue (12000.0, juce::dontSendNotification);
            strip.modWheel.setValue (40.0, juce::dontSendNotification);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (120);

            const auto shot = Screenshots::of (strip);
            Screenshots::save (shot, "controller-strip-x" + juce::String (scale));

            // The strip's gradient behind the wheels, white key tiles, a lit key.
            EXPECT_TRUE (PixelProbes::near (shot.getPixelAt ((int) (10 * scale), (int) (35 * scale)), juce::Colour (0xff3e4449), 3));
            const auto e = strip.keyboard.getRectangleForKey (40).translated ((float) strip.keyboard.getX(), (float) strip.keyboard.getY());
            EXPECT_TRUE (PixelProbes::near (shot.getPixelAt ((int) e.getCentreX(), (int) e.getBottom() - 8),
                                            MyKeyboardComponent::colourForVelocity (1.0f), 3));
            const auto f = strip.keyboard.getRectangleForKey (41).translated ((float) strip.keyboard.getX(), (float) strip.keyboard.getY());
            EXPECT_EQ (shot.getPixelAt ((int) f.getCentreX(), (int) f.getBottom() - 8), juce::Colours::white);
            EXPECT_GT (PixelProbes::inkPixels (shot, strip.pitchWheel.getBounds(), juce::Colour (0xff3e4449)), 200);
        }

        {
            PanelCorner corner;
            corner.setSize ((int) (420 * scale), (int) (170 * scale));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            const auto shot = Screenshots::of (corner);
            Screenshots::save (shot, "synth-controls-x" + juce::String (scale));

            const auto& green = *corner.boxes[1];
            EXPECT_TRUE (PixelProbes::near (shot.getPixelAt (green.getX() + 2, green.getY() + 2), juce::Colour (0xff71dd36), 14));

            // The value bubble of a knob, as it shows while the knob is dragged.
            auto& knob = *corner.knobs[1];
            knob.popup->setLookAndFeel (&lookAndFeel);
            knob.setPopupText (knob.getTextFromValue (knob.getValue()));
            const auto bubble = Screenshots::of (*knob.popup);
            Screenshots::save (bubble, "value-bubble-x" + juce::String (scale));
            EXPECT_GT (PixelProbes::inkPixels (bubble, juce::Colour (0x00000000)), 100);
            knob.popup->setLookAndFeel (nullptr);
        }

        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }
}
