#include "controls/ButtonKelvora.h"
#include "controls/LanguageScope.h"
#include "controls/Mouse.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"
#include "resources/Pictures.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
    constexpr juce::uint32 navy = 0xff2f4855, light = 0xffd4d9da;

    std::unique_ptr<ButtonKelvora> makeButton (int style, const juce::String& text = "Play",
                                               const juce::String& name = "testButton", int width = 100, int height = 40)
    {
        auto button = std::make_unique<ButtonKelvora> (name, style, nullptr, text, juce::Justification::centred,
                                                       juce::Colour (navy), juce::Colour (light));
        button->setSize (width, height);
        button->setVisible (true);      // the framework ignores the mouse on hidden buttons
        return button;
    }

    struct ClickCounter : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override  { ++clicks; }
        int clicks = 0;
    };

    /** First row from the top that holds caption-coloured pixels, or -1. */
    int firstInkRow (const juce::Image& image, juce::Colour ink)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (PixelProbes::near (image.getPixelAt (x, y), ink, 60))
                    return y;

        return -1;
    }
}

TEST (ButtonKelvora, MouseDrivesTheStateMachine)
{
    // Each step is a mouse press ('p'), a release ('r') or a full click ('c') on button A;
    // the states of A and of its partner B are checked after every step.
    struct Case { const char* name; bool toggle, passive, partnered; const char* steps; std::vector<std::pair<int, int>> states; };

    const Case cases[] = {
        { "plain press and release", false, false, false, "pr", { { 1, 0 }, { 0, 0 } } },
        { "toggle stays toggled",    true,  false, false, "prpr", { { 3, 2 }, { 3, 2 }, { 2, 2 }, { 2, 2 } } },
        { "passive changes nothing", false, true,  false, "pr", { { 0, 0 }, { 0, 0 } } },
        { "partner takes the old state", true, false, true, "cc", { { 3, 2 }, { 2, 3 } } },
        { "plain partner follows too", false, false, true, "pr", { { 1, 0 }, { 0, 0 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto a = makeButton (4);
        auto b = makeButton (4);

        if (c.toggle)
        {
            a->setToggleMode (false);
            b->setToggleMode (false);
        }

        a->passive = c.passive;

        if (c.partnered)
            a->partner = b.get();

        for (size_t i = 0; i < c.states.size(); ++i)
        {
            switch (c.steps[i])
            {
                case 'p': Mouse::press (*a); break;
                case 'r': Mouse::release (*a); break;
                default:  Mouse::click (*a); break;
            }

            EXPECT_EQ (a->getActiveState(), c.states[i].first) << "step " << i;
            EXPECT_EQ (b->getActiveState(), c.states[i].second) << "step " << i;
        }
    }

    Mouse::settle();
}

TEST (ButtonKelvora, ToggleModeReadsThreeOnAndTwoOffAndClicksReachTheOwner)
{
    auto button = makeButton (4);
    ClickCounter owner;
    button->addListener (&owner);

    button->setToggleMode (true);
    EXPECT_EQ (button->getActiveState(), 3);
    EXPECT_EQ (button->textColour.current, juce::Colour (0xff2e3337));       // dark text on the blue face
    EXPECT_EQ (button->gradient.current.top, juce::Colour (0xff5cc6ed));

    button->setToggleMode (false);
    EXPECT_EQ (button->getActiveState(), 2);
    EXPECT_EQ (button->textColour.current, juce::Colours::white);

    Mouse::click (*button);
    EXPECT_EQ (button->getActiveState(), 3);
    EXPECT_TRUE (button->getToggleState());
    EXPECT_EQ (owner.clicks, 1);

    button->removeListener (&owner);
    Mouse::settle();
}

TEST (ButtonKelvora, ActiveLooksAndWhatActivationKeeps)
{
    auto button = makeButton (0, "Go");
    button->shape.setAll (15);
    button->shape.active = -1;           // no active shape: the normal one stays
    button->text.active = {};            // no active text: the caption stays

    button->setActiveState (1);
    EXPECT_EQ (button->shape.current, 15);
    EXPECT_EQ (button->text.current, "Go");
    EXPECT_EQ (button->textColour.current, juce::Colour (0x00ffffff));     // plain styles hide the caption while active

    button->shape.active = 1;
    button->text.active = "Going";
    button->setActiveState (1);
    EXPECT_EQ (button->shape.current, 1);
    EXPECT_EQ (button->text.current, "Going");

    button->setActiveState (0);
    EXPECT_EQ (button->shape.current, 15);
    EXPECT_EQ (button->text.current, "Go");
    EXPECT_EQ (button->textColour.current, juce::Colours::white);

    // On screen: the caption is there in state 0 and gone in state 1.
    button->shape.setAll (-1);
    button->setActiveState (0);
    auto normal = Screenshots::of (*button);
    button->setActiveState (1);
    auto active = Screenshots::of (*button);
    EXPECT_GT (PixelProbes::inkPixels (normal, { 30, 10, 40, 20 }, juce::Colour (navy)), 20);
    EXPECT_EQ (PixelProbes::inkPixels (active, { 30, 10, 40, 20 }, juce::Colour (navy)), 0);
    Mouse::settle();
}

TEST (ButtonKelvora, StyleColourSetsAndWhichStylesTakeHighlightAndWarning)
{
    auto grey = makeButton (4);
    EXPECT_EQ (grey->gradient.normal.top, juce::Colour (0xff4d565a));
    EXPECT_EQ (grey->gradient.active.top, juce::Colour (0xe64d565a));
    EXPECT_EQ (grey->foreground.normal, juce::Colours::white);               // it has a caption
    EXPECT_EQ (makeButton (4, {})->foreground.normal, juce::Colour (light));  // icon-only buttons stay light grey

    grey->setHighlighted (true);
    EXPECT_EQ (grey->gradient.normal.top, juce::Colour (0xff5cc6ed));
    EXPECT_EQ (grey->textColour.normal, juce::Colour (0xff2e3337));
    grey->setHighlighted (false);
    EXPECT_EQ (grey->gradient.normal.top, juce::Colour (0xff4d565a));
    EXPECT_EQ (grey->textColour.normal, juce::Colours::white);
    grey->setWarningStyle();
    EXPECT_EQ (grey->gradient.normal.top, juce::Colour (0xfff5b774));

    for (int style : { 5, 6 })
    {
        auto button = makeButton (style);
        const auto before = button->gradient.normal.top;
        const auto text = button->textColour.normal;
        button->setHighlighted (true);
        button->setWarningStyle();
        EXPECT_EQ (button->gradient.normal.top, before) << style;
        EXPECT_EQ (button->textColour.normal, text) << style;
    }

    auto clear = makeButton (5);
    EXPECT_EQ (clear->background.normal, juce::Colour (0x00ffffff));
    EXPECT_EQ (clear->foreground.active, juce::Colour (0xaaffffff));
    clear->setBackgroundColours (juce::Colours::red, {});
    EXPECT_EQ (clear->foreground.active, juce::Colours::red.withAlpha ((juce::uint8) 0x80));
    Mouse::settle();
}

TEST (ButtonKelvora, ProgressBarAppearsFromOneHundredth)
{
    auto button = makeButton (0, {});
    button->background.normal = juce::Colour (0xff20a040);     // the filled part
    button->background.active = juce::Colour (0xff303030);     // the track

    auto colourAtRight = [&] (float progress)
    {
        button->progress = progress;
        return Screenshots::of (*button).getPixelAt (80, 20);
    };

    EXPECT_EQ (colourAtRight (0.005f), juce::Colour (navy));     // the normal face
    EXPECT_EQ (colourAtRight (0.01f), juce::Colour (0xff303030));
    EXPECT_EQ (colourAtRight (0.9f), juce::Colour (0xff20a040));
}

TEST (ButtonKelvora, IconMarginsPlaceTheIcon)
{
    struct Case { int justX, justY; float w, h, x, y; float iconX, iconY, textX; };

    // Button 100 x 40.
    const Case cases[] = {
        { 1,  36, 10, 8, 5, 0,   5, 16, 31 },     // left: the caption starts 16 after the icon
        { 2,  36, 10, 8, 5, 0,  95, 16,  0 },     // right: x counts from the right edge
        { 36, 16, 10, 8, 5, 0,  45, 32,  0 },     // centred, bottom
        { 36, 36, 10, 8, 5, 3,  45,  3,  0 },     // a given y stays
        { 2,  1, 120, 8, 5, 0,   0,  0,  0 },     // negative positions become 0
    };

    for (const auto& c : cases)
    {
        auto button = makeButton (4);
        button->iconJustificationX = c.justX;
        button->iconJustificationY = c.justY;
        button->setIconMargins (c.w, c.h, c.x, c.y);
        EXPECT_FLOAT_EQ (button->iconX, c.iconX) << c.justX << "/" << c.justY;
        EXPECT_FLOAT_EQ (button->iconY, c.iconY) << c.justX << "/" << c.justY;
        EXPECT_FLOAT_EQ (button->textX, c.textX) << c.justX << "/" << c.justY;
    }

    // A left icon never moves a caption position its owner set.
    auto button = makeButton (4);
    button->textX = 50.0f;
    button->setIconMargins (10, 8, 5, 0);
    EXPECT_FLOAT_EQ (button->textX, 50.0f);
}

TEST (ButtonKelvora, FitTextShrinksByWholeSizesUntilTheCaptionFits)
{
    for (float scale : { 1.0f, 1.5f })
    {
        LanguageScope scope ("English", scale);
        auto button = makeButton (4, "Download every lesson now", "fitButton", (int) (120 * scale));
        button->fitTextToWidth();

        const auto widthAt = [&] (float h) { return (float) (int) std::ceil (button->font.withHeight (h).getStringWidthFloat (button->text.current)) * scale; };
        const auto limit = (float) button->getWidth() - 20.0f * scale;

        EXPECT_LT (button->fontHeight, 12.0f) << scale;
        EXPECT_EQ (button->fontHeight, std::floor (button->fontHeight)) << scale;
        EXPECT_FLOAT_EQ (button->font.getHeight(), button->fontHeight) << scale;
        EXPECT_LE (widthAt (button->fontHeight), limit) << scale;
        EXPECT_GT (widthAt (button->fontHeight + 1.0f), limit) << scale;
    }

    auto empty = makeButton (4, {});
    empty->fitTextToWidth();
    EXPECT_FLOAT_EQ (empty->fontHeight, 12.0f);

    auto roomy = makeButton (4, "Ok");
    roomy->fitTextToWidth();
    EXPECT_FLOAT_EQ (roomy->fontHeight, 12.0f);
}

TEST (ButtonKelvora, NextButtonCentresItsCaptionLowerThanOthers)
{
    auto next = makeButton (4, "Next", "nextButton");
    auto save = makeButton (4, "Next", "saveButton");
    next->fontHeight = save->fontHeight = 20.0f;
    next->setSize (100, 50);
    save->setSize (100, 50);        // 30 pixels to spare: ceil (15) against ceil (13.8)

    const auto nextRow = firstInkRow (Screenshots::of (*next), juce::Colours::white);
    const auto saveRow = firstInkRow (Screenshots::of (*save), juce::Colours::white);
    ASSERT_GE (saveRow, 0);
    EXPECT_EQ (nextRow - saveRow, 1);
}

TEST (ButtonKelvora, EveryBuiltInShapeDrawsExceptTheTwoBlankOnes)
{
    for (int shape = 0; shape <= 17; ++shape)
    {
        auto button = makeButton (0, {});
        button->background.setAll (juce::Colours::black);
        button->foreground.setAll (juce::Colours::white);
        button->shape.setAll (shape);
        button->iconJustificationX = button->iconJustificationY = juce::Justification::centred;
        button->setIconMargins (24, 24, 0, 0);

        const auto ink = PixelProbes::inkPixels (Screenshots::of (*button), { 30, 4, 40, 32 }, juce::Colours::black);

        if (shape == 2 || shape == 13)
            EXPECT_EQ (ink, 0) << shape;
        else
            EXPECT_GT (ink, 15) << shape;
    }
}

TEST (ButtonKelvora, ScreenshotOfEachStyle)
{
    struct Sheet : juce::Component
    {
        void paint (juce::Graphics& g) override  { g.fillAll (juce::Colour (0xff3c4348)); }
    } sheet;
    sheet.setSize (760, 250);
    juce::OwnedArray<ButtonKelvora> buttons;

    auto add = [&] (std::unique_ptr<ButtonKelvora> button, int x, int y) -> ButtonKelvora&
    {
        button->setTopLeftPosition (x, y);
        sheet.addAndMakeVisible (*button);
        return *buttons.add (button.release());
    };

    add (makeButton (4, "Plain"), 10, 10);
    add (makeButton (4, "Highlighted"), 120, 10).setHighlighted (true);
    add (makeButton (4, "Warning"), 230, 10).setWarningStyle();
    add (makeButton (4, "Toggle on"), 340, 10).setToggleMode (true);
    add (makeButton (4, "Toggle off"), 450, 10).setToggleMode (false);
    add (makeButton (4, "Pressed"), 560, 10).setActiveState (1);
    auto& progress = add (makeButton (0, "Loading", "progressButton", 80), 670, 10);
    progress.background.normal = juce::Colour (0xff4cbbe4);
    progress.background.active = juce::Colour (0xff262b2d);
    progress.progress = 0.45f;

    auto& play = add (makeButton (6, {}, "playButton", 50, 50), 10, 70);
    play.shape.setAll (16);
    play.setIconMargins (30, 30, 0, 0);
    play.iconJustificationX = play.iconJustificationY = juce::Justification::centred;
    add (makeButton (5, "Transparent"), 70, 70);
    auto& circle = add (makeButton (7, {}, "circle", 40, 40), 180, 70);
    circle.shape.setAll (3);
    circle.iconJustificationX = circle.iconJustificationY = juce::Justification::centred;
    circle.setIconMargins (14, 14, 0, 0);
    auto& ring = add (makeButton (0, "Ring"), 230, 70);
    ring.baseColour.setAll (juce::Colour (0xff5cc6ed));
    auto& right = add (makeButton (0, "Round right"), 340, 70);
    right.roundRightOnly = true;
    auto& left = add (makeButton (0, "Round left"), 450, 70);
    left.roundLeftOnly = true;
    auto& bordered = add (makeButton (0, "Borders"), 560, 70);
    bordered.borderColour = juce::Colours::white;
    bordered.borderTop = bordered.borderBottom = true;
    auto& lock = add (makeButton (4, {}, "keyLockButton", 40, 40), 670, 70);
    lock.setImages (Pictures::keyboardLock(), {}, juce::Justification::centred);
    lock.setIconMargins (20, 20, 0, 0);

    for (int shape = 0; shape <= 17; ++shape)
    {
        auto& b = add (makeButton (4, {}, "shape" + juce::String (shape), 36, 36), 10 + shape * 41, 130);
        b.shape.setAll (shape);
        b.iconJustificationX = b.iconJustificationY = juce::Justification::centred;
        b.setIconMargins (16, 16, 0, 0);
    }

    auto& withIcon = add (makeButton (4, "Back"), 10, 190);
    withIcon.textJustification = juce::Justification::left;
    withIcon.shape.setAll (0);
    withIcon.setIconMargins (8, 14, 12, 0);
    auto& iconText = add (makeButton (4, {}, "iconText", 40, 40), 120, 190);
    iconText.iconText = "?";
    iconText.fontHeight = 20.0f;

    Mouse::settle();
    auto shot = Screenshots::of (sheet);
    Screenshots::save (shot, "buttons");

    // The highlighted face is blue and the warning face orange, mid-button.
    EXPECT_TRUE (PixelProbes::near (shot.getPixelAt (125, 15), juce::Colour (0xff5cc6ed), 20));
    EXPECT_TRUE (PixelProbes::near (shot.getPixelAt (235, 15), juce::Colour (0xfff5b774), 20));
}

TEST (ButtonKelvora, EmbeddedIconsSwitchWithTheActiveState)
{
    const juce::String red ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>");
    const juce::String blue ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect width=\"10\" height=\"10\" fill=\"#0000ff\"/></svg>");

    auto button = makeButton (4, {}, "favouriteButton");
    button->setIconData (red.toRawUTF8(), (int) red.getNumBytesAsUTF8(), blue.toRawUTF8(), (int) blue.getNumBytesAsUTF8());
    button->setIconMargins (20, 20, 0, 0);

    auto centre = [&] { return Screenshots::of (*button).getPixelAt (50, 20); };

    EXPECT_EQ (centre(), juce::Colour (0xffff0000));
    Mouse::press (*button);
    EXPECT_EQ (centre(), juce::Colour (0xff0000ff));
    Mouse::release (*button);
    EXPECT_EQ (centre(), juce::Colour (0xffff0000));

    // Without an active icon the normal one stays.
    button->setIconData (red.toRawUTF8(), (int) red.getNumBytesAsUTF8(), nullptr, 0);
    button->drawableActive = nullptr;
    button->setActiveState (1);
    EXPECT_EQ (centre(), juce::Colour (0xffff0000));
    Mouse::settle();
}
