#include "lessons/TaskComponent.h"
#include "controls/ShellGlobals.h"
#include "lessons/LessonComponent.h"

TaskComponent::TaskComponent (ModuleOwner* ownerToKeep)
    : owner (ownerToKeep)
{
}

TaskComponent::~TaskComponent()
{
    video = nullptr;
}

void TaskComponent::start()
{
    if (! videoAvailable && owner != nullptr)
        owner->cancelLesson ("Demonstration is missing", {});
}

void TaskComponent::paint (juce::Graphics& g)
{
    drawScreenName (g, *this, "TaskComponent");
}

void TaskComponent::resized()
{
    const auto s = ShellGlobals::uiScale;
    const int strip = (int) (44 * s);

    if (xButton != nullptr)
        xButton->setBounds ((int) (6 * s), (int) (6 * s), strip - (int) (12 * s), strip - (int) (12 * s));

    if (lessonLabel != nullptr)
        lessonLabel->setBounds (strip, (int) (10 * s), getWidth() / 2, strip - (int) (10 * s));

    if (nextLessonButton != nullptr)
        nextLessonButton->setBounds (getWidth() - (int) (140 * s), (int) (8 * s), (int) (130 * s), strip - (int) (16 * s));

    if (video != nullptr)
        video->setBounds (getLocalBounds().withTrimmedTop (strip));
}
