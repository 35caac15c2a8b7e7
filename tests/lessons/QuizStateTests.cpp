#include "lessons/QuizState.h"

#include <gtest/gtest.h>

namespace
{
    /** Runs a quiz on a script of picks, one per question put: R right, W wrong, S a sound
        that failed to load (skipped before the answer), X a wrong pick whose audition then
        failed. Returns the questions as put ("2" first pass, "r2" retried) and, per answer,
        whether Next turned "Finish" ('F') or not ('-'). */
    struct Run
    {
        juce::String order, nextTexts;
        int stars = 0;
    };

    Run run (QuizState& quiz, const juce::String& script)
    {
        Run result;
        int step = 0;

        for (int index = quiz.nextQuestion(); index >= 0; index = quiz.nextQuestion())
        {
            EXPECT_EQ (index + 1, quiz.shownQuestionNumber);
            result.order << (result.order.isEmpty() ? "" : " ") << (quiz.isRetrying() ? "r" : "") << quiz.shownQuestionNumber;

            if (step >= script.length())
            {
                ADD_FAILURE() << "the script ran out at " << result.order;
                break;
            }

            const auto pick = script[step++];

            if (pick == 'S')
            {
                quiz.skip();
                continue;
            }

            EXPECT_TRUE (quiz.answer (pick == 'R'));
            result.nextTexts << (quiz.isLastAnswer() ? "F" : "-");

            if (pick == 'X')
                quiz.skip();
        }

        EXPECT_EQ (step, script.length()) << "picks left over after " << result.order;
        result.stars = quiz.stars();
        return result;
    }
}

TEST (QuizState, ScoringAndTheRetryPassFollowThePicks)
{
    const struct
    {
        const char* name;
        int questions;
        const char* script;
        const char* order;
        const char* nextTexts;
        int stars;
        const char* word;
    } cases[] = {
        { "all right at once",                5, "RRRRR",    "1 2 3 4 5",          "----F",    3, "100" },
        { "q2 wrong, right on its retry",     5, "RWRRRR",   "1 2 3 4 5 r2",       "-----F",   3, "100" },
        { "two of five",                      5, "RRWWWWWW", "1 2 3 4 5 r3 r4 r5", "-------F", 1, "Pass" },
        { "one of four",                      4, "RWWWWWW",  "1 2 3 4 r2 r3 r4",   "------F",  0, "Fail" },
        { "last wrong: earliest miss first",  3, "WRWRR",    "1 2 3 r1 r3",        "----F",    3, "100" },
        { "a retry wrong again stays 0",      2, "RWW",      "1 2 r2",             "--F",      1, "Pass" },
        // A skipped question counts as right and is not retried.
        { "skip in the first pass",           3, "RSWR",     "1 2 3 r3",           "--F",      3, "100" },
        { "last question skipped after a miss", 3, "WRSR",   "1 2 3 r1",           "--F",      3, "100" },
        { "skip in the retry pass",           3, "WWRSR",    "1 2 3 r1 r2",        "---F",     3, "100" },
        { "skip of the only retry ends it",   2, "WRS",      "1 2 r1",             "--",       3, "100" },
        { "audition failed after a miss",     2, "XR",       "1 2",                "-F",       3, "100" },
        { "every question skipped",           2, "SS",       "1 2",                "",         3, "100" },
    };

    for (const auto& c : cases)
    {
        QuizState quiz (c.questions);
        const auto result = run (quiz, c.script);
        EXPECT_EQ (result.order, juce::String (c.order)) << c.name;
        EXPECT_EQ (result.nextTexts, juce::String (c.nextTexts)) << c.name;
        EXPECT_EQ (result.stars, c.stars) << c.name;
        EXPECT_EQ (QuizState::resultWord (result.stars), juce::String (c.word)) << c.name;
        EXPECT_TRUE (quiz.retryQueue.empty()) << c.name;
    }
}

TEST (QuizState, ASecondPickChangesNothingAndRestartClearsEverything)
{
    QuizState quiz (2);
    ASSERT_EQ (quiz.nextQuestion(), 0);
    EXPECT_TRUE (quiz.answer (false));
    EXPECT_FALSE (quiz.answer (true)) << "the question is answered";
    EXPECT_EQ (quiz.scores, (std::vector<int> { 0, 0 }));
    EXPECT_EQ (quiz.retryQueue, std::vector<int> { 0 });

    quiz.restart();
    EXPECT_EQ (quiz.questionCounter, 0);
    EXPECT_TRUE (quiz.retryQueue.empty());
    EXPECT_EQ (quiz.nextQuestion(), 0);
    EXPECT_FALSE (quiz.isRetrying());
}

TEST (QuizState, AQuizWithoutQuestionsEndsAtOnceWithoutDividing)
{
    QuizState quiz (0);
    EXPECT_EQ (quiz.nextQuestion(), -1);
    EXPECT_EQ (quiz.stars(), 0);
    EXPECT_FALSE (quiz.answer (true));
}
