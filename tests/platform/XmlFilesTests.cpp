// The guarded XML entry: what it refuses before JUCE's parser sees the text, what it
// refuses after, and that our own kinds of files pass unchanged.
#include "platform/XmlFiles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    juce::String nested (int levels)
    {
        return juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
    }

    const char* nameOf (XmlFiles::Problem problem)
    {
        switch (problem)
        {
            case XmlFiles::Problem::none:        return "none";
            case XmlFiles::Problem::missing:     return "missing";
            case XmlFiles::Problem::unreadable:  return "unreadable";
            case XmlFiles::Problem::tooLarge:    return "tooLarge";
            case XmlFiles::Problem::declaration: return "declaration";
            case XmlFiles::Problem::tooDeep:     return "tooDeep";
            case XmlFiles::Problem::malformed:   return "malformed";
        }

        return "?";
    }
}

TEST (XmlFiles, RefusesWhatCouldExhaustTheParserOrIsIncomplete)
{
    using P = XmlFiles::Problem;
    struct Row { const char* what; juce::String text; P expected; };

    const Row rows[] {
        { "a patch", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Kelvora osc1On=\"1\" cutoff=\"0.5\"/>\r\n", P::none },
        { "children, comments, CDATA, escapes", "<a><!-- > --><b x=\"1 > 0 &amp; '\"/><![CDATA[<c>]]>text &lt; &#65;</a>", P::none },
        { "byte order mark and trailing comment", juce::String::charToString (0xfeff) + "<a/>\n<!-- end -->\n", P::none },
        { "64 levels", nested (64), P::none },
        { "65 levels", nested (65), P::tooDeep },
        { "30000 levels", nested (30000), P::tooDeep },
        { "DOCTYPE", "<!DOCTYPE a SYSTEM \"/etc/passwd\"><a/>", P::declaration },
        { "ENTITY", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", P::declaration },
        { "empty", "", P::malformed },
        { "whitespace", "  \n", P::malformed },
        { "plain text", "just words", P::malformed },
        { "cut mid-attribute", "<Kelvora osc1On=\"1\" cutoff=\"0.", P::malformed },
        { "cut after an attribute", "<Kelvora osc1On=\"1\" ", P::malformed },
        { "root never closed", "<a><b/>", P::malformed },
        { "cut inside a comment", "<a><!-- ", P::malformed },
        { "a second root", "<a/><b/>", P::malformed },
        { "text after the root", "<a/>junk", P::malformed },
        { "close without open", "</a>", P::malformed },
        { "a name JUCE reads but asserts on", "<1a/>", P::malformed },
        { "an attribute name JUCE reads but asserts on", "<a -x=\"1\"/>", P::malformed },
        { "an attribute without a value", "<a x/>", P::malformed },
        // JUCE's parser loops for ever on a processing instruction followed by text inside an element.
        { "processing instruction inside the root", "<a>x<?pi ?>y</a>", P::malformed },
        { "bad escape the parser carries on past", "<a x=\"&#xZZ;\"/>", P::malformed },
        // The parser reads an unknown reference that starts with '<' as markup, past the end of its copy.
        { "unknown reference holding markup", "<a><b>&<a x=\"1\">;</b></a>", P::malformed },
        { "unknown reference", "<a>&nbsp;</a>", P::malformed },
        { "cut-off character reference", "<a>&#x</a>", P::malformed },
        { "reference to character zero", "<a x=\"&#0;\"/>", P::malformed },
        { "reference past the last character", "<a>&#x110000;</a>", P::malformed },
    };

    for (const auto& row : rows)
    {
        const auto parsed = XmlFiles::parseText (row.text);
        EXPECT_STREQ (nameOf (parsed.problem), nameOf (row.expected)) << row.what;
        EXPECT_EQ (parsed.ok(), row.expected == P::none) << row.what;
    }
}

TEST (XmlFiles, SizeLimitsHoldForTextAndFiles)
{
    TemporaryFolder folder;
    const auto text = "<a>" + juce::String::repeatedString ("x", 2000) + "</a>";
    const auto file = folder.file ("big.xml");
    ASSERT_TRUE (file.replaceWithText (text));

    EXPECT_EQ (XmlFiles::parseText (text, 1000).problem, XmlFiles::Problem::tooLarge);
    EXPECT_EQ (XmlFiles::read (file, 1000).problem, XmlFiles::Problem::tooLarge);
    EXPECT_TRUE (XmlFiles::read (file, 4000).ok());
    EXPECT_EQ (XmlFiles::read (folder.file ("none.xml")).problem, XmlFiles::Problem::missing);
    EXPECT_EQ (XmlFiles::parse (folder.file ("none.xml")), nullptr);
}

TEST (XmlFiles, ADoctypeNeverReachesAnotherFile)
{
    TemporaryFolder folder;
    folder.file ("secret.txt").replaceWithText ("<!ENTITY s \"secret\">");
    const auto file = folder.file ("doc.xml");
    file.replaceWithText ("<!DOCTYPE a SYSTEM \"secret.txt\"><a x=\"&s;\"/>");

    EXPECT_EQ (XmlFiles::read (file).problem, XmlFiles::Problem::declaration);
}
