#include "controls/MyButton.h"
#include "controls/MidiLearn.h"
#include "controls/ColourBlindScope.h"
#include "controls/LanguageScope.h"
#include "controls/PeerInput.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"

#include <gtest/gtest.h>

namespace
{
    /** Stands in for the synth panel: counts the radio-group requests. */
    struct Panel : juce::Component, RadioGroupHost
    {
        void applyRadioGroups (juce::Button* button) override  { requests.push_back (button->getName()); }
        std::vector<juce::String> requests;
    };

}

TEST (MyButton, ARightClickNeverTogglesAndALeftClickAsksForTheRadioGroup)
{
    MidiLearn::reset();
    Panel panel;
    MyButton legato ("legato"), tryAgain ("tryAgainButton");

    for (auto* button : { &legato, &tryAgain })
    {
        button->setClickingTogglesState (true);
        panel.addAndMakeVisible (button);
    }

    legato.setBounds (0, 0, 20, 20);
    tryAgain.setBounds (40, 0, 20, 20);
    PeerInput::Window window (panel, { 90, 90, 80, 30 });

    for (int i = 0; i < 2; ++i)
    {
        PeerInput::rightClick (legato);
        juce::PopupMenu::dismissAllActiveMenus();
        Mouse::settle (20);
    }

    EXPECT_FALSE (legato.getToggleState());
    EXPECT_TRUE (panel.requests.empty());

    PeerInput::click (legato);
    EXPECT_TRUE (legato.getToggleState());
    EXPECT_EQ (panel.requests, std::vector<juce::String> { "legato" });

    // The challenge's retry button toggles but has no radio group.
    PeerInput::click (tryAgain);
    EXPECT_TRUE (tryAgain.getToggleState());
    EXPECT_EQ (panel.requests.size(), 1u);
}

TEST (MyButton, TheRingShowsTheMarkAndTheFaceTheState)
{
    LanguageScope scope ("English", 1.0f);
    MyButton button ("sync");
    button.setSize (20, 20);

    const juce::Point<int> ring (10, 0), face (10, 10), corner (0, 0);

    struct Case { int mark; bool on; juce::uint32 ringColour; juce::uint32 faceColour; };
    const Case cases[] = {
        { 0, false, 0x00000000, 0xff646b71 },
        { 0, true,  0x00000000, 0xff40b9e6 },
        { 1, false, 0xff71dd36, 0xff646b71 },
        { 2, true,  0xffd22e2e, 0xff40b9e6 },
        { 3, false, 0xffffa33f, 0xff646b71 },
        { 4, false, 0x00000000, 0xff646b71 },
        { 5, true,  0x00000000, 0xff40b9e6 },
    };

    for (const auto& c : cases)
    {
        button.mark = c.mark;
        button.setToggleState (c.on, juce::dontSendNotification);
        const auto shot = Screenshots::of (button);
        EXPECT_TRUE (PixelProbes::near (shot.getPixelAt (ring.x, ring.y), juce::Colour (c.ringColour), 40))
            << c.mark << " " << shot.getPixelAt (ring.x, ring.y).toDisplayString (true);
        EXPECT_TRUE (PixelProbes::near (shot.getPixelAt (face.x, face.y), juce::Colour (c.faceColour), 12))
            << c.mark << c.on << " " << shot.getPixelAt (face.x, face.y).toDisplayString (true);
        EXPECT_EQ (shot.getPixelAt (corner.x, corner.y).getAlpha(), 0);
    }
}

TEST (MyButton, ColourBlindMarksDarkOnAndLightOff)
{
    LanguageScope scope ("English", 1.0f);
    ColourBlindScope colourBlind (true);
    MyButton button ("ring");
    button.setSize (20, 20);
    button.mark = 1;

    button.setToggleState (true, juce::dontSendNotification);
    const auto on = Screenshots::of (button).getPixelAt (10, 10);
    button.setToggleState (false, juce::dontSendNotification);
    const auto off = Screenshots::of (button).getPixelAt (10, 10);

    // A half-transparent disc over the face: darker than the blue, lighter than the grey.
    EXPECT_LT (on.getBrightness(), juce::Colour (0xff40b9e6).getBrightness() - 0.2f);
    EXPECT_GT (off.getBrightness(), juce::Colour (0xff646b71).getBrightness() + 0.2f);
}
