#pragma once

#include "lessons/FinishComponent.h"

class QuizComponent;

/** The results panel of a quiz: its texts by stars, the lesson finished (and the next one
    unlocked) for one star or more, and "Try Again", which starts the same quiz over on
    the same screen. */
class QuizFinishComponent : public FinishComponent
{
public:
    QuizFinishComponent (LessonHost& host, QuizComponent& quiz);

    void updateMessages() override;
    void tryAgain() override;

    QuizComponent& quiz;
};
