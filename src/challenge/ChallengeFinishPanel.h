#pragma once

/** The lesson screen's results panel as the challenge's finish step sees it. The lesson
    screen hands its panel to the challenge tab; a randomizer challenge has none.
    Message thread only. */
class ChallengeFinishPanel
{
public:
    virtual ~ChallengeFinishPanel() = default;

    /** Records the finished challenge's stars (0 to 3) in the learner's progress and shows
        them with the panel's texts. */
    virtual void setScore (int stars) = 0;

    /** Brings the panel up over the lesson screen. */
    virtual void showPanel() = 0;

    /** Goes where the panel's "Next Lesson" (or, on the pack's last lesson, "Finish")
        leads; the challenge's own main button takes the same way once a score shows. */
    virtual void moveOn() = 0;
};
