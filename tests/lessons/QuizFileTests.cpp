#include "lessons/QuizFile.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

TEST (QuizFile, SoundsArePathsInsideTheLessonsFolders)
{
    const juce::File lesson ("/tmp/quiz-lesson");

    const struct
    {
        const char* name;
        const char* attributes;   // of the question element
        bool midi;                // else the preset
        const char* letter;
        const char* expected;     // relative to the lesson folder; "" when refused
    } cases[] = {
        { "one phrase per question",     "mSuffix=''",                               true,  "b", "Midi/Midi.mid" },
        { "the answer's own phrase",     "addLetterToMidiPath='true'",               true,  "b", "Midi/Midi b.mid" },
        { "letter then suffix",          "addLetterToMidiPath='yes' mSuffix=' Slow'", true, "c", "Midi/Midi c Slow.mid" },
        { "flag false keeps one phrase", "addLetterToMidiPath='false' mSuffix='2'",  true,  "a", "Midi/Midi2.mid" },
        { "a suffix that climbs out",    "mSuffix='/../../escape'",                  true,  "a", "" },
        { "answer text names the patch", "a='Bright Saw'",                           false, "a", "Presets/Bright Saw" },
        { "slash becomes a space",       "a='Saw/Square Mix'",                       false, "a", "Presets/Saw Square Mix" },
        { "patch suffix",                "b='Hollow Square' pSuffix=' Soft'",        false, "b", "Presets/Hollow Square Soft" },
        { "empty answer has no patch",   "a='Saw' c=''",                             false, "c", "" },
        { "no such letter",              "a='Saw'",                                  false, "e", "" },
        { "upper-case letter",           "a='Saw'",                                  false, "A", "" },
        { "patch suffix that climbs out", "a='Saw' pSuffix='/../../../etc/passwd'",  false, "a", "" },
        { "answer that is the parent",   "a='..'",                                   false, "a", "" },
        { "answer climbing via slashes", "a='../../x'",                              false, "a", "Presets/.. .. x" },
    };

    for (const auto& c : cases)
    {
        auto question = juce::parseXML ("<question " + juce::String (c.attributes) + "/>");
        ASSERT_NE (question, nullptr) << c.name;
        const auto file = c.midi ? QuizFile::midiFile (lesson, *question, c.letter)
                                 : QuizFile::presetFile (lesson, *question, c.letter);
        const juce::String expected (c.expected);
        EXPECT_EQ (file, expected.isEmpty() ? juce::File() : lesson.getChildFile (expected)) << c.name;
    }
}

TEST (QuizFile, OnlyAQuizWithAnswerableQuestionsIsRead)
{
    TemporaryFolder folder;
    const auto index = folder.file ("Index.xml");
    const juce::String question ("<question question='?' answer='a' a='Saw'/>");

    const struct { const char* name; juce::String text; int questions; } cases[] = {
        { "two questions",        "<quiz>" + question + "<anything a='x'/></quiz>", 2 },
        { "missing",              {}, -1 },
        { "not XML",              "<quiz><question", -1 },
        { "another root",         "<lesson>" + question + "</lesson>", -1 },
        { "no question",          "<quiz/>", -1 },
        { "a question without answers", "<quiz>" + question + "<question question='?' answer='a' c=''/></quiz>", -1 },
        { "oversized",            "<quiz>" + question + "<!--" + juce::String::repeatedString ("x", (int) QuizFile::maxBytes) + "--></quiz>", -1 },
        { "as many questions as may be", "<quiz>" + juce::String::repeatedString (question, QuizFile::maxQuestions) + "</quiz>", QuizFile::maxQuestions },
        { "one question more",    "<quiz>" + juce::String::repeatedString (question, QuizFile::maxQuestions + 1) + "</quiz>", -1 },
    };

    for (const auto& c : cases)
    {
        index.deleteFile();

        if (c.text.isNotEmpty())
        {
            ASSERT_TRUE (index.replaceWithText (c.text));
        }

        const auto tree = QuizFile::read (index);
        EXPECT_EQ (tree != nullptr ? tree->getNumChildElements() : -1, c.questions) << c.name;
    }
}

TEST (QuizFile, LettersAreTheLowerCaseFourOnly)
{
    for (auto [letter, index] : { std::pair { "a", 0 }, { "d", 3 }, { "A", -1 }, { "e", -1 }, { "", -1 }, { "ab", -1 } })
        EXPECT_EQ (QuizFile::letterIndex (letter), index) << letter;
}
