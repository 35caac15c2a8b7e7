#pragma once

#include "challenge/ChallengeFinishPanel.h"
#include "controls/ButtonKelvora.h"
#include "controls/HintComponent.h"
#include "lessons/LessonHost.h"

/** The results panel that covers a finished lesson or quiz: a title, three stars, a
    reaction, a comment and the buttons to go on, try again, leave, play the bonus round
    or switch to the core pack. This base keeps the layout, the stars, the buttons and
    the score bookkeeping (the lesson's best score, the totals, the review record); the
    lesson and quiz panels supply the texts and what "Try Again" restarts.
    Message thread only. */
class FinishComponent : public juce::Component,
                        public juce::Button::Listener,
                        public ChallengeFinishPanel
{
public:
    FinishComponent (LessonHost& host, bool bonusAvailable, bool fromFolder);
    ~FinishComponent() override;

    /** Records the result in the learner's progress and fills the panel for it. */
    void setScore (int stars) override;
    void showPanel() override;

    /** The next lesson's screen (home while a milestone waits); home after the pack's
        last lesson, where there is no next one. */
    void moveOn() override;

    /** Leaves to the home screen, moving a passed lesson on first. */
    void exitToHome();

    /** The current lesson is the last of its pack: "Next Lesson" reads "Finish". */
    static bool onPacksLastLesson();

    virtual void updateMessages() {}
    virtual void tryAgain() {}

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Enabled at full opacity, or disabled at half. */
    static void setEnabledWithFade (ButtonKelvora& button, bool enabled);

    //==============================================================================
    LessonHost& top;
    ButtonKelvora nextButton, exitButton, groupBonusButton, tryAgainButton, tryOrlimarButton;
    juce::Label finalScoreLabel, reactionLabel, commentLabel;
    juce::Font titleFont, reactionFont, commentFont;
    HintComponent bonusHint;
    bool advanceOnExit = false;
    const bool bonusAvailable;
    const bool fromFolder;
    int stars = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FinishComponent)
};

/** The "lessonsPassed" of the current section; 0 without one. */
int lessonsPassedInSection();
