#include "controls/MIDIAudioLookAndFeel.h"
#include "controls/LanguageScope.h"
#include "controls/Mouse.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <gtest/gtest.h>

namespace
{
    const juce::Colour menuBackground (0xff2d3237);

    juce::Image drawMenuItem (juce::LookAndFeel& laf, bool active, bool highlighted, bool hasSubMenu, const juce::String& text)
    {
        juce::Image image (juce::Image::RGB, 220, 40, true);
        juce::Graphics g (image);
        laf.drawPopupMenuBackground (g, 220, 40);
        laf.drawPopupMenuItem (g, { 0, 0, 220, 40 }, false, active, highlighted, false, hasSubMenu, text, {}, nullptr, nullptr);
        return image;
    }

    /** Rows between the first and the last that hold a pixel passing the test. */
    template <typename Test>
    int inkHeight (const juce::Image& image, juce::Rectangle<int> area, Test&& test)
    {
        int top = -1, bottom = -1;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (test (image.getPixelAt (x, y)))
                {
                    if (top < 0) top = y;
                    bottom = y;
                }

        return top < 0 ? 0 : bottom - top + 1;
    }

    bool isLight (juce::Colour c)  { return c.getBrightness() > 0.6f; }
}

TEST (MIDIAudioLookAndFeel, ADisabledComboBoxIsNotDrawnButItsTextIs)
{
    MIDIAudioLookAndFeel laf;
    juce::ComboBox box ("outputDevice");
    box.setLookAndFeel (&laf);
    box.setSize (160, 24);
    box.addItem ("Built-in Output", 1);
    box.setSelectedId (1, juce::dontSendNotification);

    auto enabled = Screenshots::of (box);
    box.setEnabled (false);
    auto disabled = Screenshots::of (box);

    // The face's grey gradient, and the chevron near the right end.
    EXPECT_TRUE (PixelProbes::near (enabled.getPixelAt (3, 4), juce::Colour (0xff4c5559), 8));
    EXPECT_GT (PixelProbes::inkPixels (enabled, { 140, 6, 18, 12 }, enabled.getPixelAt (150, 3)), 3);
    EXPECT_EQ (disabled.getPixelAt (3, 4).getAlpha(), 0);
    EXPECT_EQ (PixelProbes::inkPixels (disabled, { 140, 0, 20, 24 }, juce::Colour (0x00000000)), 0);

    // The label still shows the item, in the settings window's light grey.
    EXPECT_GT (PixelProbes::inkPixels (disabled, { 2, 2, 120, 20 }, juce::Colour (0x00000000)), 30);
    box.setLookAndFeel (nullptr);
}

TEST (MIDIAudioLookAndFeel, MenuTextIsCappedAtFourteenButTheArrowFollowsTheMenuFont)
{
    struct LargeMenuFont : MIDIAudioLookAndFeel
    {
        juce::Font getPopupMenuFont() override  { return juce::Font (30.0f); }
    } large;

    MIDIAudioLookAndFeel normal;

    const auto capped = drawMenuItem (large, true, false, true, "Audio settings");
    const auto plain = drawMenuItem (normal, true, false, true, "Audio settings");

    const auto textHeight = inkHeight (capped, { 40, 0, 120, 40 }, isLight);
    EXPECT_GT (textHeight, 7);
    EXPECT_LE (textHeight, 15);
    EXPECT_LE (inkHeight (plain, { 40, 0, 120, 40 }, isLight), textHeight);

    // The sub-menu arrow: 0.6 x the 30-pixel font's ascent, against the default font's.
    const auto bigArrow = inkHeight (capped, { 190, 0, 30, 40 }, isLight);
    const auto smallArrow = inkHeight (plain, { 200, 0, 20, 40 }, isLight);
    EXPECT_GE (bigArrow, 14);
    EXPECT_LT (smallArrow, bigArrow);
}

TEST (MIDIAudioLookAndFeel, HighlightedInactiveItemFillsButDimsItsText)
{
    MIDIAudioLookAndFeel laf;

    const auto dimmed = drawMenuItem (laf, false, true, false, "Bluetooth MIDI");
    const auto bright = drawMenuItem (laf, true, true, false, "Bluetooth MIDI");
    const auto plain = drawMenuItem (laf, true, false, false, "Bluetooth MIDI");

    EXPECT_EQ (dimmed.getPixelAt (200, 20), juce::Colour (0xff335d6d));
    EXPECT_EQ (plain.getPixelAt (200, 20), menuBackground);

    float brightest = 0.0f, brightestDimmed = 0.0f;

    for (int y = 0; y < 40; ++y)
        for (int x = 40; x < 160; ++x)
        {
            brightest = juce::jmax (brightest, bright.getPixelAt (x, y).getBrightness());
            brightestDimmed = juce::jmax (brightestDimmed, dimmed.getPixelAt (x, y).getBrightness());
        }

    EXPECT_GT (brightest, 0.8f);
    EXPECT_LT (brightestDimmed, 0.65f);
}

TEST (MIDIAudioLookAndFeel, LabelsKeepTheirGreyTextAndHalveTheOutlineWhenDisabled)
{
    MIDIAudioLookAndFeel laf;
    juce::Label label ("inputLabel", "Active MIDI inputs:");
    label.setLookAndFeel (&laf);
    label.setSize (200, 24);
    label.setColour (juce::Label::textColourId, juce::Colours::red);       // not used
    label.setColour (juce::Label::backgroundColourId, juce::Colours::black);
    label.setColour (juce::Label::outlineColourId, juce::Colours::white);

    for (bool enabled : { true, false })
    {
        label.setEnabled (enabled);
        auto shot = Screenshots::of (label);
        const auto outline = shot.getPixelAt (100, 0);
        EXPECT_NEAR (outline.getRed(), enabled ? 255 : 128, 2) << enabled;

        // The brightest text pixel is the fixed light grey, never red.
        juce::Colour brightest;
        for (int y = 2; y < 22; ++y)
            for (int x = 2; x < 190; ++x)
                if (shot.getPixelAt (x, y).getBrightness() > brightest.getBrightness())
                    brightest = shot.getPixelAt (x, y);

        EXPECT_TRUE (PixelProbes::near (brightest, juce::Colour (0xffd9d9d9), 6)) << enabled << " " << brightest.toDisplayString (true);
    }

    label.setLookAndFeel (nullptr);
}

TEST (MIDIAudioLookAndFeel, JapaneseAndChineseLabelsAndButtonsUseTheirOwnFace)
{
    MIDIAudioLookAndFeel laf;
    const juce::String settings (juce::CharPointer_UTF8 ("\xe9\x9f\xb3\xe5\xa3\xb0\xe8\xa8\xad\xe5\xae\x9a"));   // 音声設定

    auto snapshots = [&] (const juce::String& text)
    {
        juce::Label label ("l", text);
        juce::TextButton button (text);

        for (juce::Component* c : { (juce::Component*) &label, (juce::Component*) &button })
        {
            c->setLookAndFeel (&laf);
            c->setSize (60, 24);
        }

        auto shots = std::make_pair (Screenshots::of (label), Screenshots::of (button));
        label.setLookAndFeel (nullptr);
        button.setLookAndFeel (nullptr);
        return shots;
    };

    auto identical = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    // Faces without these characters draw one and the same box for each.
    LanguageScope japanese ("Japanese");
    juce::Array<std::pair<juce::Image, juce::Image>> glyphs;

    for (int i = 0; i < settings.length(); ++i)
    {
        auto shots = snapshots (settings.substring (i, i + 1));

        for (auto& earlier : glyphs)
        {
            EXPECT_FALSE (identical (earlier.first, shots.first)) << "label " << i;
            EXPECT_FALSE (identical (earlier.second, shots.second)) << "button " << i;
        }

        glyphs.add (shots);
    }
}

TEST (MIDIAudioLookAndFeel, ScreenshotOfTheDeviceSelector)
{
    MIDIAudioLookAndFeel laf;
    juce::AudioDeviceManager devices;
    devices.initialise (0, 2, nullptr, true);

    struct Panel : juce::Component
    {
        void paint (juce::Graphics& g) override  { g.fillAll (juce::Colour (0xff3c4348)); }
    } panel;

    {
        juce::AudioDeviceSelectorComponent selector (devices, 0, 0, 1, 2, true, true, true, false);
        selector.setLookAndFeel (&laf);
        panel.setSize (520, 360);
        panel.addAndMakeVisible (selector);
        selector.setBounds (panel.getLocalBounds().reduced (10));
        Mouse::settle (50);

        Screenshots::save (Screenshots::of (panel), "settings-selector");

        juce::Image menu (juce::Image::RGB, 220, 120, true);
        {
            juce::Graphics g (menu);
            laf.drawPopupMenuBackground (g, 220, 120);
            const char* items[] = { "ALSA", "Bluetooth MIDI", "Test tone" };

            for (int i = 0; i < 3; ++i)
            {
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin (0, 8 + i * 26);
                laf.drawPopupMenuItem (g, { 0, 0, 220, 24 }, false, i != 2, i == 1, i == 0, i == 1, items[i], {}, nullptr, nullptr);
            }

            g.setOrigin (0, 86);
            laf.drawPopupMenuItem (g, { 0, 0, 220, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        }

        Screenshots::save (menu, "settings-menu");
        selector.setLookAndFeel (nullptr);
    }

    devices.closeAudioDevice();
    Mouse::settle (20);
}

TEST (MIDIAudioLookAndFeel, RoundTickBoxesAndAThumbOnlyScrollbar)
{
    MIDIAudioLookAndFeel laf;

    auto tickBox = [&] (bool ticked, bool enabled)
    {
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (image);
        juce::Component owner;
        laf.drawTickBox (g, owner, 2.0f, 2.0f, 16.0f, 16.0f, ticked, enabled, false, false);
        return image.getPixelAt (10, 10);
    };

    const auto on = tickBox (true, true), off = tickBox (false, true), dimmed = tickBox (true, false);
    EXPECT_GT (on.getBlue(), on.getRed() + 100);                         // blue when ticked
    EXPECT_LT (std::abs (off.getBlue() - off.getRed()), 30);             // grey when not
    EXPECT_NEAR (dimmed.getAlpha(), 128, 3);                             // half opacity when disabled

    juce::Image bar (juce::Image::ARGB, 12, 200, true);
    {
        juce::Graphics g (bar);
        juce::ScrollBar scrollBar (true);
        laf.drawScrollbar (g, scrollBar, 0, 0, 12, 200, true, 50, 60, false, false);
    }

    EXPECT_EQ (bar.getPixelAt (6, 30).getAlpha(), 0);                   // no track
    EXPECT_EQ (bar.getPixelAt (6, 80), juce::Colour (0xff95989b));       // the thumb from 54 to 108
    EXPECT_EQ (bar.getPixelAt (6, 112).getAlpha(), 0);
    EXPECT_FALSE (laf.areScrollbarButtonsVisible());
}
