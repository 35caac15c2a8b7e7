#include "lessons/QuizFinishComponent.h"
#include "controls/ShellGlobals.h"
#include "lessons/QuizComponent.h"
#include "users/UserStats.h"

QuizFinishComponent::QuizFinishComponent (LessonHost& host, QuizComponent& owner)
    : FinishComponent (host, false, false), quiz (owner)
{
}

void QuizFinishComponent::updateMessages()
{
    finalScoreLabel.setText (TRANS ("Quiz Finished!"), juce::dontSendNotification);
    tryAgainButton.setHighlighted (false);
    nextButton.setVisible (true);
    nextButton.setHighlighted (true);

    if (stars <= 0)
    {
        finalScoreLabel.setText (TRANS ("Lesson Failed"), juce::dontSendNotification);
        reactionLabel.setText (TRANS ("Almost!"), juce::dontSendNotification);
        commentLabel.setText (TRANS ("You need at least one start to unlock the next lesson.  Try again!"), juce::dontSendNotification);
        tryAgainButton.setHighlighted (true);
        nextButton.setHighlighted (false);
        nextButton.setVisible (false);
        return;
    }

    if (stars >= 3)
    {
        reactionLabel.setText (TRANS ("Awesome!"), juce::dontSendNotification);
        commentLabel.setText (TRANS ("Congrats! You can move on to the next lesson!"), juce::dontSendNotification);
    }
    else
    {
        reactionLabel.setText (TRANS ("Not bad!"), juce::dontSendNotification);
        commentLabel.setText (TRANS ("Move on to the next lesson or try again to get full score!"), juce::dontSendNotification);
    }

    if (currentUserStats != nullptr)
        currentUserStats->finishLesson();

    nextButton.setVisible (! ShellGlobals::bonusRoundActive && ! fromFolder);
    advanceOnExit = true;
}

void QuizFinishComponent::tryAgain()
{
    nextButton.setHighlighted (true);
    tryAgainButton.setHighlighted (false);
    quiz.restartQuiz();
    setVisible (false);
}
