#pragma once

#include "controls/ButtonKelvora.h"
#include "lessons/LessonHost.h"
#include "video/MyVideoComponent.h"

#include <memory>

/** The task screen: a demonstration only, under a strip with the close button, the
    lesson's title and "Next Lesson" (or "Finish" on the pack's last lesson). The
    controller's factory builds its title, buttons and video player. It becomes ready no
    sooner than its 24th poll, and then only with a pre-rolled video or none; a task whose
    demonstration is missing or cannot be played cancels the lesson when started.
    Message thread only. */
class TaskComponent : public Module,
                      public juce::Button::Listener
{
public:
    explicit TaskComponent (LessonHost* host);
    ~TaskComponent() override;

    /** Polls that answer "not ready" whatever the video says. */
    static constexpr int minimumPolls = 23;

    bool start() override;
    bool isContentReady() override;
    void audioSettingsChanged() override;
    void setVideoVisible (bool visible) override;
    void reloadVideo() override;
    void setVisible (bool shouldBeVisible) override;

    /** Moves the current lesson on and goes home. */
    void finishAndContinue();

    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    LessonHost* owner;
    bool videoAvailable = true;
    int pollCount = 0;
    juce::String videoPath;
    int subtitlePosition = 3;
    float vidH = 1854.0f;
    juce::Font boldFont;
    std::unique_ptr<juce::Label> lessonLabel;
    std::unique_ptr<ButtonKelvora> xButton, nextLessonButton;

    /** The demonstration player, built by the factory. */
    std::unique_ptr<MyVideoComponent> video;

private:
    bool videoPlayable() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TaskComponent)
};
