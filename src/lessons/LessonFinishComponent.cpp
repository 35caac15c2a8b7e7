#include "lessons/LessonFinishComponent.h"
#include "controls/ShellGlobals.h"
#include "controls/TextUtilities.h"
#include "lessons/LessonComponent.h"
#include "users/UserStats.h"

namespace
{
    // The core-pack encouragements are long: one break near the middle.
    juce::String wrappedInTwo (const juce::String& text)
    {
        return wrapTextToLength (text, text.length() / 2);
    }

    const juce::Colour softBlue (0xff66bad9);
}

LessonFinishComponent::LessonFinishComponent (LessonHost& host, bool bonus, bool folder, LessonComponent& lesson)
    : FinishComponent (host, bonus, folder), owner (lesson)
{
}

void LessonFinishComponent::markBonusFinished()
{
    if (currentLessonElement == nullptr)
        return;

    currentLessonElement->setAttribute ("finishBonus", "true");

    // The lesson's own save has already run; without this one a quit would lose the mark.
    if (currentUserStats != nullptr)
        currentUserStats->save();
}

void LessonFinishComponent::updateMessages()
{
    const auto remakes = isRemakesSection;
    const auto bonus = ShellGlobals::bonusRoundActive;
    const auto passed = lessonsPassedInSection();
    auto* stats = currentUserStats;

    finalScoreLabel.setText (remakes ? TRANS ("Patch Finished!") : TRANS ("Lesson Finished!"), juce::dontSendNotification);
    tryAgainButton.setHighlighted (false);
    nextButton.setHighlighted (true);

    if (! bonus && ! fromFolder)
        setEnabledWithFade (nextButton, true);

    juce::String comment, reaction;

    auto recordPass = [&] (bool markOnly)
    {
        if (stats == nullptr)
            return;

        if (markOnly)
        {
            stats->markLessonFinished();
            return;
        }

        stats->finishLesson();

        if (! bonus && ! fromFolder)
            nextButton.setVisible (true);

        advanceOnExit = true;
    };

    if (stars <= 0)
    {
        reactionLabel.setColour (juce::Label::textColourId, softBlue);
        tryAgainButton.setHighlighted (true);
        nextButton.setHighlighted (false);

        if (bonus || fromFolder || remakes)
        {
            comment = TRANS ("You can do better. Try again.");

            if (remakes)
            {
                comment = TRANS ("You can try this Patch again, or select another.");
            }
            else if (fromFolder && passed == 0)
            {
                comment = wrappedInTwo (TRANS ("Don't worry, every synth master starts somewhere! Try Kelvora's 'Orlimar' lessons to build your skills step by step. You've got this!"));
                tryAgainButton.setHighlighted (false);
            }
        }
        else
        {
            comment = TRANS ("You need at least one star to unlock the next lesson.  Try again!");
        }

        if (remakes)
        {
            finalScoreLabel.setText (TRANS ("Patch Failed"), juce::dontSendNotification);
            reaction = {};
        }
        else
        {
            finalScoreLabel.setText (TRANS ("Lesson Failed"), juce::dontSendNotification);
            reaction = TRANS ("Almost!");
        }

        if (! bonus && ! remakes)
            setEnabledWithFade (nextButton, false);
    }
    else if (stars < 3)
    {
        reactionLabel.setColour (juce::Label::textColourId, softBlue);
        recordPass (fromFolder);

        if (bonus)
        {
            markBonusFinished();
            comment = TRANS ("Good job! Way to put in the extra work!");
        }
        else if (fromFolder)
        {
            comment = passed != 0 ? TRANS ("Exit back to home or try again to get full score!")
                                  : wrappedInTwo (TRANS ("Try Kelvora's 'Orlimar' lessons to help sharpen your skills and take your synth programming to the next level!"));
        }
        else
        {
            comment = TRANS ("Move on to the next lesson or try again to get full score!");
        }

        reaction = TRANS ("Not bad!");
    }
    else
    {
        recordPass (fromFolder || remakes);

        if (bonus || remakes)
        {
            if (! remakes)
                markBonusFinished();

            comment = TRANS ("Great job! Way to put in the extra work!");
        }
        else if (fromFolder)
        {
            comment = passed != 0 ? TRANS ("Congrats! Try again for extra practice or exit back to home.")
                                  : wrappedInTwo (TRANS ("Impressive work! Now take your synth skills to the next level with Kelvora's 'Orlimar' lessons - designed to make you a synth expert!"));
        }
        else
        {
            comment = TRANS ("Congrats! You can move on to the next lesson!");
        }

        reaction = TRANS ("Awesome!");
    }

    commentLabel.setText (comment, juce::dontSendNotification);
    reactionLabel.setText (reaction, juce::dontSendNotification);
}

void LessonFinishComponent::tryAgain()
{
    nextButton.setHighlighted (true);
    tryAgainButton.setHighlighted (false);
    setVisible (false);

    auto& challenge = *owner.challenge;

    if (challenge.responsePlayer->isPlaying())
        challenge.responsePlayer->stop();

    challenge.currentPatch = 0;
    challenge.retries.clear();
    std::fill (challenge.bestStars.begin(), challenge.bestStars.end(), 0.0f);
    ShellGlobals::headerScoreStars = -1.0f;
    challenge.mainButtonMode = 0;

    challenge.setButtonActive (*challenge.nextButton, true);
    challenge.setButtonActive (*challenge.loopButton, true);
    challenge.playButton->setEnabled (! challenge.isRandomizer());

    if (challenge.myPatchButton->getActiveState() == 2)
        challenge.myPatchButton->toggleActiveState (true);

    ShellGlobals::lessonInProgress = true;
    challenge.buttonClicked (challenge.nextButton.get());
}
