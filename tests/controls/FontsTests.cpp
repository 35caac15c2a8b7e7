#include "controls/Fonts.h"
#include "controls/LanguageScope.h"
#include "controls/MyTextEditor.h"
#include "controls/SynthLookAndFeel.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"

#include <gtest/gtest.h>
#include <map>

namespace
{
    juce::Image renderText (const juce::String& text, const juce::Font& font, int width = 60, int height = 40)
    {
        juce::Image image (juce::Image::RGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        g.setColour (juce::Colours::black);
        g.setFont (font.withHeight (28.0f));
        g.drawText (text, image.getBounds(), juce::Justification::centred, false);
        return image;
    }

    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }
}

TEST (Fonts, SelectionTableGivesEachRowItsFaceAndOneSharedObjectPerFace)
{
    struct Row { const char* language; const char* style; bool embedded; const char* face; };

    // face: family|style of an embedded face, or "system" / "system bold".
    const Row rows[] = {
        { "English",  "medium", true,  "Noto Sans|Medium" },
        { "English",  "bold",   true,  "Noto Sans|Bold" },
        { "English",  "light",  true,  "Noto Sans|Light" },
        { "English",  "roman",  true,  "Noto Sans|Regular" },
        { "English",  "Bold",   true,  "Noto Sans|Medium" },      // style names are case-sensitive
        { "English",  "normal", true,  "Noto Sans|Medium" },
        { "German",   "bold",   true,  "Noto Sans|Bold" },
        { "chinese",  "light",  true,  "Noto Sans|Light" },        // so are language names
        { "Chinese",  "bold",   true,  "Noto Sans CJK SC|Regular" },
        { "Chinese",  "light",  false, "Noto Sans CJK SC|Regular" },
        { "Japanese", "bold",   true,  "Noto Sans CJK JP|Regular" },
        { "Japanese", "light",  false, "Noto Sans CJK JP|Regular" },
        { "English",  "bold",   false, "system bold" },
        { "English",  "Bold",   false, "system" },
        { "Spanish",  "roman",  false, "system" },
    };

    std::map<juce::String, const juce::Font*> objectForFace;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.language) + " " + row.style + (row.embedded ? " embedded" : " system"));
        const auto& font = getLanguageTypeface (row.language, row.style, row.embedded);
        const juce::String face (row.face);

        if (face.startsWith ("system"))
        {
            EXPECT_FALSE (font.getTypefaceName().startsWith ("Noto Sans CJK"));
            EXPECT_EQ (font.isBold(), face == "system bold");
            EXPECT_FLOAT_EQ (font.getHeight(), 16.0f);
        }
        else
        {
            EXPECT_EQ (font.getTypefacePtr()->getName() + "|" + font.getTypefacePtr()->getStyle(), face);
            EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
        }

        // Every row of one face hands out the very same cached object.
        auto [entry, inserted] = objectForFace.emplace (face, &font);
        EXPECT_EQ (entry->second, &font);
        EXPECT_EQ (&getLanguageTypeface (row.language, row.style, row.embedded), &font);
    }

    EXPECT_EQ (objectForFace.size(), 8u);
}

TEST (Fonts, StyleTypefaceFollowsTheCurrentLanguage)
{
    {
        LanguageScope japanese ("Japanese");
        EXPECT_EQ (&getStyleTypeface ("bold", true), &getLanguageTypeface ("Japanese", "roman", false));
    }
    {
        LanguageScope unset ("");       // no language yet counts as English
        EXPECT_EQ (&getStyleTypeface ("bold", true), &getLanguageTypeface ("English", "bold", true));
    }
}

TEST (Fonts, ChineseAndJapaneseTextsDrawRealGlyphs)
{
    struct Case { const char* language; juce::String sample; };
    const Case cases[] = {
        { "Chinese",  juce::CharPointer_UTF8 ("\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe4\xbd\x93") },                   // 中文字体
        { "Japanese", juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x86\xe3\x82\xad") }, // 日本語のテキ
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        const auto& font = getLanguageTypeface (c.language, "medium", true);

        // A missing glyph draws the same empty box for every character; real glyphs differ.
        juce::Array<juce::Image> glyphs;

        for (int i = 0; i < c.sample.length(); ++i)
        {
            auto image = renderText (c.sample.substring (i, i + 1), font);
            EXPECT_GT (PixelProbes::inkPixels (image, juce::Colours::white), 40) << i;

            for (auto& earlier : glyphs)
                EXPECT_FALSE (samePixels (earlier, image)) << i;

            glyphs.add (image);
        }
    }
}

TEST (Fonts, ScreenshotOfEveryFace)
{
    juce::Image sheet (juce::Image::RGB, 560, 250, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff3c4348));
    g.setColour (juce::Colours::white);

    struct Line { const char* language; const char* style; bool embedded; juce::String text; };
    const Line lines[] = {
        { "English",  "medium", true,  "Medium: Play the hidden patch" },
        { "English",  "bold",   true,  "Bold: Play the hidden patch" },
        { "English",  "light",  true,  "Light: Play the hidden patch" },
        { "English",  "roman",  true,  "Roman: Play the hidden patch" },
        { "English",  "bold",   false, "System bold: Play the hidden patch" },
        { "Chinese",  "medium", true,  juce::CharPointer_UTF8 ("\xe6\x92\xad\xe6\x94\xbe\xe9\x9a\x90\xe8\x97\x8f\xe7\x9a\x84\xe9\x9f\xb3\xe8\x89\xb2 Chinese") },
        { "Japanese", "medium", true,  juce::CharPointer_UTF8 ("\xe9\x9a\xa0\xe3\x81\x95\xe3\x82\x8c\xe3\x81\x9f\xe3\x83\x91\xe3\x83\x83\xe3\x83\x81\xe3\x82\x92\xe5\x86\x8d\xe7\x94\x9f Japanese") },
    };

    int y = 8;

    for (const auto& line : lines)
    {
        g.setFont (getLanguageTypeface (line.language, line.style, line.embedded).withHeight (24.0f));
        g.drawText (line.text, 10, y, 540, 30, juce::Justification::centredLeft, false);
        y += 33;
    }

    // Both CJK lines carry ink across most of their width: no boxes, no blanks.
    EXPECT_GT (PixelProbes::inkPixels (sheet, { 10, 8 + 5 * 33, 150, 30 }, juce::Colour (0xff3c4348)), 600);
    EXPECT_GT (PixelProbes::inkPixels (sheet, { 10, 8 + 6 * 33, 150, 30 }, juce::Colour (0xff3c4348)), 600);
    Screenshots::save (sheet, "fonts");
}

namespace
{
    bool cjkFontPackageInstalled()
    {
        return juce::File (cjkRegularCollection).existsAsFile() && juce::File (cjkBoldCollection).existsAsFile();
    }

    const juce::juce_wchar noFontHasThis = 0xffff;

    juce::String boxes (int count)
    {
        return juce::String::repeatedString (juce::String::charToString (noFontHasThis), count);
    }
}

TEST (Fonts, EveryFaceDrawsChineseAndJapaneseNamesFromTheFullFaceWhereItLacksThem)
{
    if (! cjkFontPackageInstalled())
        GTEST_SKIP() << "fonts-noto-cjk is not installed";

    // 名前 张伟 鰻 龍: names, and characters no interface text uses.
    const juce::String sample (juce::CharPointer_UTF8 ("\xe5\x90\x8d\xe5\x89\x8d\xe5\xbc\xa0\xe4\xbc\x9f\xe9\xb0\xbb\xe9\xbe\x8d"));

    struct Row { const char* language; const char* style; bool embedded; };
    const Row rows[] = {
        { "English", "medium", true }, { "English", "bold", true }, { "English", "light", true }, { "English", "roman", true },
        { "Chinese", "medium", true }, { "Japanese", "medium", true }, { "English", "medium", false }, { "English", "bold", false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.language) + " " + row.style + (row.embedded ? " embedded" : " system"));
        const auto& font = getLanguageTypeface (row.language, row.style, row.embedded);

        // What the face draws for a character it lacks and the full face lacks too.
        const auto box = renderText (boxes (1), font);
        ASSERT_GT (PixelProbes::inkPixels (box, juce::Colours::white), 20);

        juce::Array<juce::Image> glyphs;

        for (int i = 0; i < sample.length(); ++i)
        {
            auto image = renderText (sample.substring (i, i + 1), font);
            EXPECT_GT (PixelProbes::inkPixels (image, juce::Colours::white), 40) << i;
            EXPECT_GT (PixelProbes::differingPixels (image, box), 40) << i;

            for (auto& earlier : glyphs)
                EXPECT_FALSE (samePixels (earlier, image)) << i;

            glyphs.add (image);
        }
    }
}

namespace
{
    /** The program's look-and-feel as the default, as the app has it, with the faces found
        by name before it forgotten. */
    struct DefaultLookScope
    {
        DefaultLookScope()   { juce::LookAndFeel::setDefaultLookAndFeel (&look); juce::Typeface::clearTypefaceCache(); }
        ~DefaultLookScope()  { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); juce::Typeface::clearTypefaceCache(); }
        SynthLookAndFeel look;
    };
}

TEST (Fonts, AJapaneseUserNameDrawsInTheUserNameField)
{
    if (! cjkFontPackageInstalled())
        GTEST_SKIP() << "fonts-noto-cjk is not installed";

    LanguageScope english ("English", 1.0f);
    DefaultLookScope look;
    MyTextEditor field (nullptr, "userNameText", "Username");
    field.setSize (220, 30);

    auto shotOf = [&field] (const juce::String& text)
    {
        field.setText (text, false);
        return Screenshots::of (field);
    };

    const juce::String userName (juce::CharPointer_UTF8 ("\xe5\xb1\xb1\xe7\x94\xb0 \xe8\x8a\xb1\xe5\xad\x90"));   // 山田 花子
    const auto named = shotOf (userName);
    const auto boxed = shotOf (boxes (2) + " " + boxes (2));
    const auto surname = shotOf (userName.substring (0, 2));
    const auto givenName = shotOf (userName.substring (3));

    const auto background = juce::Colour (0xff2e3337);
    EXPECT_GT (PixelProbes::inkPixels (named, background), 150);
    EXPECT_GT (PixelProbes::differingPixels (named, boxed), 100);
    EXPECT_GT (PixelProbes::differingPixels (surname, givenName), 60);
    Screenshots::save (named, "user-name-japanese");
}
