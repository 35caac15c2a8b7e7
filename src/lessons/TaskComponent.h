#pragma once

#include "controls/ButtonKelvora.h"
#include "panel/ModuleOwner.h"

#include <memory>

/** The task screen: a demonstration only. The controller's factory builds its title,
    buttons and video player; a task whose demonstration is missing cancels the lesson
    when started. Until the flow is built out it shows its name. */
class TaskComponent : public Module,
                      public juce::Button::Listener
{
public:
    explicit TaskComponent (ModuleOwner* owner);
    ~TaskComponent() override;

    void start() override;
    bool isContentReady() override      { return true; }
    void audioSettingsChanged() override {}
    void setVideoVisible (bool) override {}
    void reloadVideo() override {}

    void buttonClicked (juce::Button*) override {}
    void paint (juce::Graphics&) override;
    void resized() override;

    ModuleOwner* owner;
    bool videoAvailable = true;
    juce::String videoPath;
    int subtitlePosition = 3;
    float vidH = 1854.0f;
    juce::Font boldFont;
    std::unique_ptr<juce::Label> lessonLabel;
    std::unique_ptr<ButtonKelvora> xButton, nextLessonButton;

    /** The demonstration player, built by the factory. */
    std::unique_ptr<juce::Component> video;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TaskComponent)
};
