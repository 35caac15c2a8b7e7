#include "lessons/QuizState.h"

#include <algorithm>
#include <numeric>

QuizState::QuizState (int count)
    : questionCount (juce::jmax (0, count))
{
    restart();
}

void QuizState::restart()
{
    questionCounter = 0;
    shownQuestionNumber = 0;
    currentIndex = -1;
    scores.assign ((size_t) questionCount, 0);
    retryQueue.clear();
    answered = false;
    retryPass = false;
}

int QuizState::nextQuestion()
{
    ++questionCounter;
    answered = false;

    // Past the first pass only the missed questions remain; a skipped last question does
    // not keep the earlier misses from their retry.
    if (questionCounter > questionCount)
    {
        retryPass = ! retryQueue.empty();

        if (! retryPass)
        {
            currentIndex = -1;
            return -1;
        }

        currentIndex = retryQueue.front();
        shownQuestionNumber = currentIndex + 1;
        return currentIndex;
    }

    currentIndex = questionCounter - 1;
    shownQuestionNumber = questionCounter;
    return currentIndex;
}

bool QuizState::answer (bool right)
{
    if (answered || currentIndex < 0)
        return false;

    answered = true;
    const int points = right ? 3 : 0;
    auto& score = scores[(size_t) currentIndex];

    if (isRetrying())
    {
        score = juce::jmax (score, points);

        if (! retryQueue.empty())
            retryQueue.erase (retryQueue.begin());
    }
    else
    {
        score = points;

        if (! right)
            retryQueue.push_back (currentIndex);
    }

    retryPass = questionCounter >= questionCount && ! retryQueue.empty();
    return true;
}

void QuizState::skip()
{
    if (currentIndex < 0)
        return;

    // The question on screen, never one past the list, which is where the counter points
    // during the retry pass.
    scores[(size_t) currentIndex] = 3;
    retryQueue.erase (std::remove (retryQueue.begin(), retryQueue.end(), currentIndex), retryQueue.end());
}

bool QuizState::isLastAnswer() const
{
    return questionCounter >= questionCount && retryQueue.empty();
}

int QuizState::totalScore() const
{
    return std::accumulate (scores.begin(), scores.end(), 0);
}

int QuizState::stars() const
{
    return questionCount > 0 ? totalScore() / questionCount : 0;
}

juce::String QuizState::resultWord (int stars)
{
    if (stars < 1)
        return "Fail";

    return stars >= 3 ? "100" : "Pass";
}
