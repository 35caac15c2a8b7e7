#include "controls/TextUtilities.h"

#include <gtest/gtest.h>

TEST (TextUtilities, CapitalizeFirstLetter)
{
    struct Case { const char* text; bool lowerRest; const char* expected; };
    const Case cases[] = {
        { "cLOSE", true,  "Close" },
        { "cLOSE", false, "CLOSE" },
        { "OK",    true,  "Ok" },
        { "stay",  true,  "Stay" },
        { "",      true,  "" },
        { "4 more", true, "4 more" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (capitalizeFirstLetter (c.text, c.lowerRest), juce::String (c.expected)) << c.text;

    // Accented letters of French, German and Spanish texts follow the same rule.
    EXPECT_EQ (capitalizeFirstLetter (juce::CharPointer_UTF8 ("\xc3\xa9TAPE SUIVANTE"), true),
               juce::String (juce::CharPointer_UTF8 ("\xc3\x89tape suivante")));
    EXPECT_EQ (capitalizeFirstLetter (juce::CharPointer_UTF8 ("CR\xc3\x89\xc3\x89R \xc3\x9c"), true),
               juce::String (juce::CharPointer_UTF8 ("Cr\xc3\xa9\xc3\xa9r \xc3\xbc")));
}

TEST (TextUtilities, WrapMakesOneBreakAtTheFirstSpaceFromTheLimit)
{
    struct Case { const char* text; int length; const char* expected; };
    const Case cases[] = {
        { "Play the hidden patch", 10, "Play the hidden\npatch" },     // first space at or after 10 is at 15
        { "Play the hidden patch", 21, "Play the hidden patch" },      // exactly the limit: unchanged
        { "Play the hidden patch", 40, "Play the hidden patch" },
        { "Play the hidden patch", 4,  "Play\nthe hidden patch" },     // a space right at the limit
        { "Play the hidden patch", 16, "Play the hidden \npatch" },    // no space after 16: break inserted
        { "Play the hidden patch in three tries", 10, "Play the hidden\npatch in three tries" },   // one break only
    };

    for (const auto& c : cases)
        EXPECT_EQ (wrapTextToLength (c.text, c.length), juce::String (c.expected)) << c.text << " at " << c.length;
}

TEST (TextUtilities, WrapWithoutASpaceInsertsTheBreakAndLosesNoCharacter)
{
    // A Japanese title: no spaces at all.
    const juce::String title (juce::CharPointer_UTF8 ("\xe9\x9a\xa0\xe3\x81\x95\xe3\x82\x8c\xe3\x81\x9f\xe3\x83\x91\xe3\x83\x83\xe3\x83\x81"));
    auto wrapped = wrapTextToLength (title, 3);

    EXPECT_EQ (wrapped.length(), title.length() + 1);
    EXPECT_EQ (wrapped.replace ("\n", ""), title);
    EXPECT_EQ (wrapped.indexOfChar ('\n'), 3);

    juce::String latin ("Supercalifragilistic");
    EXPECT_EQ (breakLineAtSpace (latin, 5), 5);
    EXPECT_EQ (latin, "Super\ncalifragilistic");
}

TEST (TextUtilities, BreakLineAtSpaceReportsWhereItBroke)
{
    juce::String text ("Are you sure you want to quit Kelvora?");
    EXPECT_EQ (breakLineAtSpace (text, text.length()), text.length());     // at the end: unchanged
    EXPECT_EQ (text, "Are you sure you want to quit Kelvora?");

    // The two-line title: callers break at half the length.
    auto index = breakLineAtSpace (text, text.length() / 2);
    EXPECT_EQ (index, 21);
    EXPECT_EQ (text, "Are you sure you want\nto quit Kelvora?");

    // Multi-byte characters count as one each.
    juce::String accented (juce::CharPointer_UTF8 ("\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9"));
    EXPECT_EQ (breakLineAtSpace (accented, 1), 3);
    EXPECT_EQ (accented, juce::String (juce::CharPointer_UTF8 ("\xc3\xa9\xc3\xa9\xc3\xa9\n\xc3\xa9\xc3\xa9")));
}
