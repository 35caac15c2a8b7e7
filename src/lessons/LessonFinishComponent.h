#pragma once

#include "lessons/FinishComponent.h"

class LessonComponent;

/** The results panel of a challenge lesson: its texts for every result, the lesson's
    finished and unlocked state in the learner's progress, and "Try Again", which
    restarts the challenge from its first patch. */
class LessonFinishComponent : public FinishComponent
{
public:
    LessonFinishComponent (LessonHost& host, bool bonusAvailable, bool fromFolder, LessonComponent& owner);

    void updateMessages() override;
    void tryAgain() override;

    LessonComponent& owner;

private:
    void markBonusFinished();
};
