#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The quiz's scoring and retry bookkeeping, apart from the screen. The first pass puts
    the questions in file order; every question missed there is put once more in a retry
    pass, first missed first. A right answer scores 3, a wrong one 0; a question right at
    its second attempt counts 3. Pure: no widget, no store. */
class QuizState
{
public:
    explicit QuizState (int questionCount = 0);

    /** Back to before the first question, every score cleared. */
    void restart();

    /** Puts the next question: its 0-based index, or -1 when the quiz is over. */
    int nextQuestion();

    /** Scores a pick on the question on screen; false (and nothing changes) once it has
        been answered. */
    bool answer (bool right);

    /** A question that could not be played counts as right and is not put again. */
    void skip();

    bool isRetrying() const noexcept            { return questionCounter > questionCount; }

    /** After the answer: whether nothing is left to ask (Next reads "Finish"). */
    bool isLastAnswer() const;

    int totalScore() const;

    /** Sum of scores divided by the number of questions, fraction dropped (0 without questions). */
    int stars() const;

    /** "Fail" under one star, "100" for three, otherwise "Pass". */
    static juce::String resultWord (int stars);

    const int questionCount;

    /** Questions put so far, 1-based; runs on past questionCount through the retry pass. */
    int questionCounter = 0;

    /** The number the screen shows: the question's own position, also when retried. */
    int shownQuestionNumber = 0;

    /** Index of the question on screen; -1 before the first and after the last. */
    int currentIndex = -1;

    std::vector<int> scores;
    std::vector<int> retryQueue;
    bool answered = false;
    bool retryPass = false;
};
