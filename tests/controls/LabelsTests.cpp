#include "controls/Labels.h"
#include "controls/MyTextEditor.h"
#include "controls/Fonts.h"
#include "controls/LanguageScope.h"
#include "controls/Mouse.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

TEST (Labels, SynthLabelTakesItsScaledFontOnlyWhenPlaced)
{
    struct Case { const char* style; float scale; float height; };
    const Case cases[] = { { "bold", 1.5f, 13.5f }, { "roman", 1.5f, 16.5f }, { "light", 1.0f, 11.0f }, { "bold", 1.0f, 9.0f } };

    for (const auto& c : cases)
    {
        LanguageScope scope ("English", c.scale);
        SynthLabel label ("cutoffLabel", "Cutoff", c.style);
        const auto defaultHeight = label.getFont().getHeight();

        EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colours::white);
        EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
        EXPECT_FLOAT_EQ (label.getMinimumHorizontalScale(), 1.0f);
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), defaultHeight);     // not applied yet

        setLabelFontScaled (label, 3, 4, 60, 12);
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (3, 4, 60, 12));
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.height) << c.style << " at " << c.scale;
        EXPECT_EQ (label.getFont().getTypefacePtr(), getStyleTypeface (c.style, true).getTypefacePtr());
    }

    std::unique_ptr<SynthLabel> made (makeSynthLabel ("pbLabel", "PB"));
    EXPECT_EQ (made->style, "roman");
    EXPECT_EQ (made->getText(), "PB");
}

TEST (Labels, ListLabelDrawsPrefixThenTextAndNothingWithoutText)
{
    const juce::Colour background (0xff313d41);

    // First column holding a pixel of the kind, -1 when none.
    auto firstColumn = [] (const juce::Image& image, auto&& isKind)
    {
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (isKind (image.getPixelAt (x, y)))
                    return x;

        return -1;
    };

    auto isBlueText = [] (juce::Colour p) { return p.getBlue() > p.getRed() + 60; };
    auto isGreyPrefix = [] (juce::Colour p) { return p.getRed() > 0x48 && std::abs (p.getRed() - p.getBlue()) < 12; };

    struct Case { const char* text; const char* prefix; bool prefixShown; bool textShown; bool textAfterPrefix; };
    const Case cases[] = {
        { "",                 "Lesson:", false, false, false },   // background only, even with a prefix
        { "Filter Envelopes", "",        false, true,  false },   // from x = 0
        { "Filter Envelopes", "3.",      true,  true,  true },    // after the prefix and the gap
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.prefix) + "|" + c.text);
        ListLabel label ("statusLabel", c.text, c.prefix);
        label.setSize (260, 20);
        label.setJustificationType (juce::Justification::centredLeft);
        auto shot = Screenshots::of (label);

        EXPECT_EQ (shot.getPixelAt (250, 2), background);
        EXPECT_EQ (firstColumn (shot, isGreyPrefix) >= 0, c.prefixShown);

        const auto textStart = firstColumn (shot, isBlueText);
        EXPECT_EQ (textStart >= 0, c.textShown);

        if (c.textShown)
        {
            const auto prefixWidth = (int) std::ceil (label.font.getStringWidthFloat (c.prefix));
            const auto boxStart = c.textAfterPrefix ? prefixWidth + label.prefixGap : 0;
            EXPECT_GE (textStart, boxStart);
            EXPECT_LE (textStart, boxStart + 3);      // the glyph's own side bearing
        }

        if (! c.textShown)
        {
            EXPECT_EQ (PixelProbes::inkPixels (shot, background), 0);
        }
    }

    ListLabel label ("statusLabel", {}, {});
    EXPECT_FLOAT_EQ (label.font.getHeight(), 12.6f);
}

TEST (Labels, PassThruLabelHandsPressDragAndReleaseToItsParent)
{
    struct Parent : juce::Component
    {
        void mouseDown (const juce::MouseEvent& e) override  { calls.push_back ("down " + e.position.toString()); }
        void mouseDrag (const juce::MouseEvent& e) override  { calls.push_back ("drag " + e.position.toString()); }
        void mouseUp (const juce::MouseEvent& e) override    { calls.push_back ("up " + e.position.toString()); }
        std::vector<juce::String> calls;
    } parent;

    PassThruLabel label ("nameLabel", "Pack one");
    parent.addAndMakeVisible (label);
    label.setBounds (50, 10, 100, 20);

    label.mouseDown (Mouse::eventAt (label, { 4.0f, 5.0f }));
    label.mouseDrag (Mouse::eventAt (label, { 6.0f, 5.0f }));
    label.mouseUp (Mouse::eventAt (label, { 7.0f, 5.0f }, false));
    EXPECT_EQ (parent.calls, (std::vector<juce::String> { "down 4, 5", "drag 6, 5", "up 7, 5" }));

    label.passThrough = false;
    label.mouseDown (Mouse::eventAt (label, { 4.0f, 5.0f }));
    label.mouseDrag (Mouse::eventAt (label, { 6.0f, 5.0f }));
    EXPECT_EQ (parent.calls.size(), 3u);
}

TEST (Labels, CustomBoxLabelClicksTheBoxUnderIt)
{
    struct Box : juce::Component, CustomBox
    {
        void mouseDown (const juce::MouseEvent& e) override  { ++presses; at = e.position; }
        int presses = 0;
        juce::Point<float> at;
    } box;

    CustomBoxLabel label ("lessonPackLabel", "Core Pack", &box);
    label.mouseDown (Mouse::eventAt (label, { 3.0f, 4.0f }));
    EXPECT_EQ (box.presses, 1);
    EXPECT_EQ (box.at, juce::Point<float> (3.0f, 4.0f));
}

TEST (Labels, TextEditorReturnClicksItsButtonLaterAndNeverBreaksTheLine)
{
    struct Counter : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override  { ++clicks; }
        int clicks = 0;
    } counter;

    juce::TextButton save ("saveButton");
    save.addListener (&counter);

    MyTextEditor withButton (&save, "presetNameText", "Name your preset");
    MyTextEditor withoutButton (nullptr, "userNameText", "Username");

    for (auto* editor : { &withButton, &withoutButton })
    {
        editor->setSize (200, 24);
        editor->setText ("Bright Lead", false);
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (editor->getText(), "Bright Lead");
        EXPECT_FALSE (editor->isMultiLine());
        EXPECT_EQ (editor->getTextToShowWhenEmpty(), editor == &withButton ? "Name your preset" : "Username");
        EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff2e3337));
    }

    EXPECT_EQ (counter.clicks, 0);       // the click arrives through the message queue
    Mouse::settle (50);
    EXPECT_EQ (counter.clicks, 1);
    save.removeListener (&counter);
}
