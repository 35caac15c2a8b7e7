#include "lessons/TaskComponent.h"
#include "controls/ShellGlobals.h"
#include "users/UserStats.h"

TaskComponent::TaskComponent (LessonHost* host)
    : owner (host)
{
}

TaskComponent::~TaskComponent()
{
    video = nullptr;
}

bool TaskComponent::videoPlayable() const
{
    return videoAvailable && video != nullptr && ! video->hasVideoFailed();
}

bool TaskComponent::isContentReady()
{
    const auto before = pollCount++;

    if (before < minimumPolls)
        return false;

    return ! videoPlayable() || video->isVideoReady();
}

bool TaskComponent::start()
{
    // Not credited: the shell marks the task finished only when this goes ahead.
    if (! videoPlayable())
    {
        if (owner != nullptr)
            owner->cancelLesson ("Demonstration is missing", {});

        return false;
    }

    setVisible (true);
    video->setVisible (true);
    video->addSpaceBarShortcut();
    video->startVideo (true);
    return true;
}

void TaskComponent::setVisible (bool shouldBeVisible)
{
    if (video != nullptr)
        video->setVisible (shouldBeVisible);

    Module::setVisible (shouldBeVisible);
}

void TaskComponent::audioSettingsChanged()
{
    if (video != nullptr)
        video->syncAudioOutputDevice();
}

void TaskComponent::setVideoVisible (bool visible)
{
    if (video == nullptr)
        return;

    if (! visible)
        video->setPlaying (false);

    video->setVisible (visible);
}

void TaskComponent::reloadVideo()
{
    if (video != nullptr)
        video->reloadVideo (video->player->hasMedia() && video->player->isPlaying(), -1.0f);
}

void TaskComponent::finishAndContinue()
{
    ShellGlobals::lessonInProgress = false;

    if (currentUserStats != nullptr)
        currentUserStats->goToNextLesson();

    if (owner != nullptr)
        owner->launchModule (1, true, {});
}

void TaskComponent::buttonClicked (juce::Button* button)
{
    if (button == xButton.get())
    {
        finishAndContinue();
    }
    else if (button == nextLessonButton.get())
    {
        const auto lesson = currentUserStats != nullptr && currentUserStats->userXml != nullptr
                                ? currentUserStats->userXml->getStringAttribute ("currentLesson") : juce::String();

        if (currentUserStats != nullptr && ! currentUserStats->isLastLesson (lesson))
        {
            currentUserStats->goToNextLesson();

            if (owner != nullptr)
                owner->launchNextModule();
        }
        else
        {
            finishAndContinue();
        }
    }
}

void TaskComponent::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    g.fillAll (juce::Colour (0xff3c4348));
    g.setColour (juce::Colour (0xff343c41));
    g.fillRect (0.0f, 0.0f, s, (float) getHeight());
    g.fillRect (0.0f, 47.0f * s, (float) getWidth(), s);
}

void TaskComponent::resized()
{
    const auto s = ShellGlobals::uiScale;
    auto scaled = [s] (float v) { return juce::roundToInt (v * s); };
    const auto W = ShellGlobals::contentWidth > 0 ? ShellGlobals::contentWidth : getWidth();

    if (xButton != nullptr)
        xButton->setBounds (scaled (15), scaled (9), scaled (32), scaled (32));

    if (lessonLabel != nullptr)
    {
        const auto font = boldFont.withHeight (16.0f * s);
        lessonLabel->setFont (font);
        const auto oneLine = std::ceil (font.getStringWidthFloat (lessonLabel->getText())) < 252.0f * s;
        lessonLabel->setBounds (scaled (63), oneLine ? scaled (13) : scaled (7), scaled (252), scaled (32));
    }

    if (nextLessonButton != nullptr)
        nextLessonButton->setBounds (W - (int) (120.0f * s) - scaled (6), scaled (10), scaled (120), scaled (32));

    if (video != nullptr)
        video->setBounds (0, scaled (48), W, juce::jmax (0, getHeight() - scaled (48)));
}
