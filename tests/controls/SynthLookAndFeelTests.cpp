#include "controls/SynthLookAndFeel.h"
#include "controls/Fonts.h"
#include "controls/MySlider.h"
#include "controls/ColourBlindScope.h"
#include "controls/LanguageScope.h"
#include "controls/Mouse.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"

#include <gtest/gtest.h>

namespace
{
    const juce::Colour none (0x00000000);

    juce::Image draw (int width, int height, const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        paint (g);
        return image;
    }

}

TEST (SynthLookAndFeel, ScrollbarsAreStyledByName)
{
    LanguageScope scope ("English", 1.0f);
    SynthLookAndFeel laf;

    struct Case { const char* name; bool drawsTrack; bool drawsThumb; juce::uint32 thumbColour; int thumbX; };
    const Case cases[] = {
        { "popupScrollbar",      false, false, 0,          0 },
        { "dropboxScrollbar",    false, false, 0,          0 },
        { "sidebarScrollbar",    true,  true,  0xff272a2d, 5 },
        { "bulletListScrollbar", true,  true,  0xff343b3e, 5 },
        { "downloadScrollbar",   true,  true,  0xff282c2f, 6 },
        { "updateScrollbar",     false, true,  0xff4a5053, 6 },
        { "anyOtherScrollbar",   false, true,  0xff95989b, 9 },
    };

    for (const auto& c : cases)
    {
        juce::ScrollBar bar (true);
        bar.setName (c.name);
        const auto image = draw (12, 200, [&] (juce::Graphics& g) { laf.drawScrollbar (g, bar, 0, 0, 12, 200, true, 60, 50, false, false); });

        // Below the thumb: the track, if any; inside the thumb: its colour.
        EXPECT_EQ (PixelProbes::inkPixels (image, { 0, 150, 12, 40 }, none) > 0, c.drawsTrack) << c.name;
        EXPECT_EQ (PixelProbes::inkPixels (image, { 0, 70, 12, 30 }, none) > 0, c.drawsThumb) << c.name;

        if (c.drawsThumb)
        {
            EXPECT_EQ (image.getPixelAt (c.thumbX, 85), juce::Colour (c.thumbColour)) << c.name;
        }
    }

    juce::ScrollBar bar (true);
    EXPECT_EQ (laf.getScrollbarButtonSize (bar), 0);
}

TEST (SynthLookAndFeel, ProgressBarsFillTheirShareOrAnimateStripes)
{
    LanguageScope scope ("English", 1.0f);
    SynthLookAndFeel laf;
    double progress = 0.5;
    juce::ProgressBar bar (progress);
    bar.setLookAndFeel (&laf);
    const juce::Colour background (0xffeeeeee), foreground (0xffaaaaee);

    const auto half = draw (200, 20, [&] (juce::Graphics& g) { laf.drawProgressBar (g, bar, 200, 20, 0.5, {}); });
    EXPECT_EQ (half.getPixelAt (50, 10), foreground);
    EXPECT_EQ (half.getPixelAt (95, 10), foreground);
    EXPECT_EQ (half.getPixelAt (105, 10), background);

    // Unknown progress: stripes across the whole bar that move with time.
    for (double unknown : { -1.0, 1.0 })
    {
        const auto first = draw (200, 20, [&] (juce::Graphics& g) { laf.drawProgressBar (g, bar, 200, 20, unknown, {}); });
        int changes = 0;

        for (int x = 1; x < 199; ++x)
            if ((first.getPixelAt (x, 10) == foreground) != (first.getPixelAt (x - 1, 10) == foreground))
                ++changes;

        EXPECT_GE (changes, 8) << unknown;

        juce::Thread::sleep (40);
        const auto later = draw (200, 20, [&] (juce::Graphics& g) { laf.drawProgressBar (g, bar, 200, 20, unknown, {}); });
        int moved = 0;

        for (int x = 0; x < 200; ++x)
            if (first.getPixelAt (x, 10) != later.getPixelAt (x, 10))
                ++moved;

        EXPECT_GT (moved, 10) << unknown;
    }

    bar.setLookAndFeel (nullptr);
}

TEST (SynthLookAndFeel, TheEmailFieldShowsItsIconFaintWhileEmpty)
{
    LanguageScope scope ("English", 1.0f);
    SynthLookAndFeel laf;
    juce::TextEditor email ("emailField"), other ("nameField");

    for (auto* editor : { &email, &other })
    {
        editor->setLookAndFeel (&laf);
        editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff202428));
        editor->setSize (200, 40);
    }

    // The icon: 0.3 x 40 = 12 high, its right edge 10 from the field's.
    const juce::Rectangle<int> iconArea (170, 14, 20, 12);
    auto iconInk = [&] (juce::TextEditor& editor)
    {
        const auto shot = draw (200, 40, [&] (juce::Graphics& g) { laf.fillTextEditorBackground (g, 200, 40, editor); });
        float brightest = 0.0f;

        for (int y = iconArea.getY(); y < iconArea.getBottom(); ++y)
            for (int x = iconArea.getX(); x < iconArea.getRight(); ++x)
                brightest = juce::jmax (brightest, shot.getPixelAt (x, y).getBrightness());

        return brightest;
    };

    const auto faint = iconInk (email);
    email.setText ("a");
    const auto opaque = iconInk (email);

    EXPECT_GT (faint, 0.35f);
    EXPECT_GT (opaque, faint + 0.15f);
    EXPECT_LT (iconInk (other), 0.2f);

    for (auto* editor : { &email, &other })
        editor->setLookAndFeel (nullptr);
}

TEST (SynthLookAndFeel, WheelFramesRunFromTheBottomToTheTop)
{
    struct Case { float sliderPos, zeroPos; int frame; };
    const Case cases[] = {
        { 50.0f, 50.0f, 0 },        // at the value 0
        { 0.0f, 50.0f, 128 },       // at the top: 129 clamps to the last frame
        { 25.0f, 50.0f, 64 },
        { 60.0f, 50.0f, 0 },        // below the value 0 clamps to the first
        { 10.0f, 0.0f, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SynthLookAndFeel::wheelFrameFor (c.sliderPos, c.zeroPos), c.frame) << c.sliderPos;

    SynthLookAndFeel laf;
    ASSERT_EQ (laf.wheelFrames.size(), 129u);
    EXPECT_EQ (laf.wheelFrames[0].getWidth(), 109);
    EXPECT_EQ (laf.wheelFrames[128].getHeight(), 222);
}

TEST (SynthLookAndFeel, TooltipsOpenAwayFromTheNearerCorner)
{
    LanguageScope scope ("English", 1.0f);
    SynthLookAndFeel laf;
    const juce::Rectangle<int> screen (0, 0, 1440, 900);
    const juce::String tip ("Turn this up to hear the filter open.");

    const auto nearBottomRight = laf.getTooltipBounds (tip, { 1400, 880 }, screen);
    EXPECT_LT (nearBottomRight.getRight(), 1400);
    EXPECT_LT (nearBottomRight.getBottom(), 880);

    const auto nearTopLeft = laf.getTooltipBounds (tip, { 20, 20 }, screen);
    EXPECT_EQ (nearTopLeft.getX(), 44);
    EXPECT_EQ (nearTopLeft.getY(), 26);

    // The layout is at most 100 wide; the box adds 7 on each side.
    const auto layout = laf.layoutTooltipText (tip);
    EXPECT_LE (layout.getWidth(), 100.0f);
    EXPECT_EQ (nearTopLeft.getWidth(), (int) (layout.getWidth() + 14.0f));

    const auto image = draw (nearTopLeft.getWidth(), nearTopLeft.getHeight(),
                             [&] (juce::Graphics& g) { laf.drawTooltip (g, tip, nearTopLeft.getWidth(), nearTopLeft.getHeight()); });
    EXPECT_EQ (image.getPixelAt (3, nearTopLeft.getHeight() / 2), juce::Colour (0xff345d6d));
    EXPECT_GT (PixelProbes::inkPixels (image, { 7, 7, 60, 12 }, juce::Colour (0xff345d6d)), 20);
}

TEST (SynthLookAndFeel, PopupMenuItems)
{
    LanguageScope scope ("English", 1.0f);
    SynthLookAndFeel laf;

    int width = 0, height = 0, pulseWidth = 0;
    laf.getIdealPopupMenuItemSize ("TRIANGLE", false, 18, width, height);
    EXPECT_EQ (height, 30);
    EXPECT_EQ (width, (int) (30 * 2.1f + std::ceil (getStyleTypeface ("medium", true).getStringWidthFloat ("TRIANGLE"))));
    laf.getIdealPopupMenuItemSize ("PULSE", false, 18, pulseWidth, height);
    EXPECT_EQ (pulseWidth, (int) (30 * 3.0f + std::ceil (getStyleTypeface ("medium", true).getStringWidthFloat ("PULSE"))));
    laf.getIdealPopupMenuItemSize ({}, true, 18, width, height);
    EXPECT_EQ (height, 4);

    auto item = [&] (bool separator, bool active, bool highlighted, bool ticked, bool subMenu)
    {
        return draw (200, 30, [&] (juce::Graphics& g)
        {
            laf.drawPopupMenuBackground (g, 200, 30);
            laf.drawPopupMenuItem (g, { 0, 0, 200, 30 }, separator, active, highlighted, ticked, subMenu, "SAW", {}, nullptr, nullptr);
        });
    };

    const juce::Colour menu (0xff2d3237);
    EXPECT_EQ (item (true, true, false, false, false).getPixelAt (100, 15), juce::Colour (0xff434e53));
    EXPECT_EQ (item (false, true, true, false, false).getPixelAt (150, 15), juce::Colour (0xff335d6d));
    EXPECT_EQ (item (false, true, false, false, false).getPixelAt (150, 15), menu);
    EXPECT_EQ (item (false, true, false, false, false).getPixelAt (100, 0).getAlpha(), 0);   // the background leaves the top row

    // A tick is a small dot left of the text; a sub-menu gets an arrow at the right end.
    EXPECT_GT (PixelProbes::inkPixels (item (false, true, false, true, false), { 9, 13, 6, 6 }, menu), 4);
    EXPECT_EQ (PixelProbes::inkPixels (item (false, true, false, false, false), { 9, 13, 6, 6 }, menu), 0);
    EXPECT_GT (PixelProbes::inkPixels (item (false, true, false, false, true), { 185, 8, 15, 14 }, menu), 6);

    // Inactive text is dimmed.
    auto brightest = [] (const juce::Image& image)
    {
        float b = 0.0f;
        for (int y = 0; y < 30; ++y)
            for (int x = 20; x < 60; ++x)
                b = juce::jmax (b, image.getPixelAt (x, y).getBrightness());
        return b;
    };

    EXPECT_GT (brightest (item (false, true, false, false, false)), 0.9f);
    EXPECT_LT (brightest (item (false, false, false, false, false)), 0.55f);
}

TEST (SynthLookAndFeel, ComboBoxTextByName)
{
    LanguageScope scope ("English", 1.0f);
    SynthLookAndFeel laf;

    struct Case { const char* name; float fontHeight; juce::Rectangle<int> bounds; };
    const Case cases[] = {
        { "presetBox",  0.4f * 30, { 8, 0, 180, 30 } },
        { "videoSpeed", 0.4f * 30, { 8, 0, 180, 30 } },
        { "lfoDest",    0.6f * 30, { 5, 0, 200 - 30, 30 } },
    };

    for (const auto& c : cases)
    {
        juce::ComboBox box (c.name);
        box.setSize (200, 30);
        juce::Label label;
        laf.positionComboBoxText (box, label);
        EXPECT_FLOAT_EQ (laf.getComboBoxFont (box).getHeight(), c.fontHeight) << c.name;
        EXPECT_EQ (label.getBounds(), c.bounds) << c.name;
        EXPECT_EQ (label.getJustificationType(), juce::Justification::centredLeft);
        EXPECT_EQ (label.getBorderSize(), juce::BorderSize<int>());
    }
}

TEST (SynthLookAndFeel, SliderThumbsAndPointers)
{
    LanguageScope scope ("English", 1.0f);
    SynthLookAndFeel laf;

    struct Radius { const char* name; int width, height, radius; };

    for (const auto& r : { Radius { "pbSlider", 24, 50, 0 }, Radius { "mwSlider", 24, 50, 0 },
                           Radius { "cutoff", 10, 12, 7 }, Radius { "aAmpEnv", 40, 120, 9 } })
    {
        juce::Slider slider (r.name);
        slider.setSize (r.width, r.height);
        EXPECT_EQ (laf.getSliderThumbRadius (slider), r.radius) << r.name;
    }

    // A fader's thumb runs from the top (maximum) to 25 above the bottom of the track (value 0),
    // which the thumb radius (9) insets at both ends: thumb tops 0 and 120 - 18 - 25.
    MySlider fader ("aAmpEnv");
    fader.setLookAndFeel (&laf);
    fader.setSliderStyle (juce::Slider::LinearVertical);
    fader.setRange (0.0, 10000.0);
    fader.setSize (40, 120);

    auto thumbRow = [&] (double value)
    {
        fader.setValue (value, juce::dontSendNotification);
        const auto shot = Screenshots::of (fader);
        return PixelProbes::meanRowWhere (shot, [] (juce::Colour c) { return c.getAlpha() > 200; });
    };

    const auto top = thumbRow (10000.0), bottom = thumbRow (0.0);
    EXPECT_NEAR (top, 14.0f, 2.0f);
    EXPECT_NEAR (bottom, 77.0f + 14.0f, 2.0f);

    // Colour-blind marks on a fader: a faded thumb for green, a symbol for red.
    {
        ColourBlindScope colourBlind (true);
        fader.setValue (5000.0, juce::dontSendNotification);
        fader.mark = 1;
        const auto faded = Screenshots::of (fader);
        fader.mark = 0;
        const auto plain = Screenshots::of (fader);
        fader.mark = 2;
        const auto red = Screenshots::of (fader);

        int fainter = 0, whiter = 0;

        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 40; ++x)
            {
                fainter += faded.getPixelAt (x, y).getAlpha() + 40 < plain.getPixelAt (x, y).getAlpha() ? 1 : 0;
                whiter += red.getPixelAt (x, y).getBrightness() > plain.getPixelAt (x, y).getBrightness() + 0.3f ? 1 : 0;
            }

        EXPECT_GT (fainter, 50);
        EXPECT_GT (whiter, 10);
    }

    fader.setLookAndFeel (nullptr);

    // The knob's pointer: a white line from 0.68 of the way out to the tip.
    juce::Slider knob ("cutoff");
    knob.setSize (60, 60);

    for (auto [proportion, angle] : { std::pair { 0.0f, 2.55f }, { 1.0f, 2.55f + 4.35f }, { 0.5f, 2.55f + 2.175f } })
    {
        const auto image = draw (60, 60, [&] (juce::Graphics& g) { laf.drawRotarySlider (g, 0, 0, 60, 60, proportion, 0, 0, knob); });
        const juce::Point<float> centre (30.0f, 27.45f);
        const auto along = [&] (float distance) { return centre + juce::Point<float> (std::cos (angle), std::sin (angle)) * distance; };
        const auto onLine = along (0.84f * (27.45f - 5.25f)).toInt();
        const auto nearCentre = along (8.0f).toInt();

        EXPECT_GT (image.getPixelAt (onLine.x, onLine.y).getAlpha(), 100) << proportion;
        EXPECT_EQ (image.getPixelAt (nearCentre.x, nearCentre.y).getAlpha(), 0) << proportion;
    }
}

TEST (SynthLookAndFeel, BubblesAreBlueGrey)
{
    LanguageScope scope ("English", 1.0f);
    SynthLookAndFeel laf;
    MySlider slider ("cutoff");
    const auto image = draw (100, 60, [&] (juce::Graphics& g)
    {
        laf.drawBubble (g, *slider.popup, { 50.0f, 58.0f }, { 0.0f, 0.0f, 100.0f, 40.0f });
    });

    EXPECT_EQ (image.getPixelAt (50, 20), juce::Colour (0xff335d6d));
    EXPECT_EQ (image.getPixelAt (50, 50), juce::Colour (0xff335d6d));    // the arrow
    EXPECT_EQ (image.getPixelAt (5, 55).getAlpha(), 0);
}
