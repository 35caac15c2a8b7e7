#pragma once

#include "video/MyVideoComponent.h"

#include <functional>

/** The player laid over the whole main window for videos that are not a lesson's own
    demonstration: help videos, a pack's launch video, the certificate's message and a
    task played here. The base player with its own look, an Exit and a Next Lesson
    button, events named "help…", and a close that reports why to its opener.

    Created hidden by the controller, shown by the opener once the video is ready;
    closing hides it and the controller deletes it with the next launch. */
class HelpVideoComponent : public MyVideoComponent
{
public:
    /** Close reasons handed to onClose. */
    enum CloseReason { closed = 0, nextLesson = 1 };

    HelpVideoComponent (VideoHost* host, const juce::String& title, bool showNextLesson,
                        std::unique_ptr<VLCComponent> player = {});
    ~HelpVideoComponent() override;

    /** Loads the file and runs onReady once its pre-roll is done; a missing file or a
        lesson video of an older pack shows an alert whose dismissal closes the window. */
    void setup (const juce::String& path, std::function<void()> onReady);

    /** Stops playback, hides the window and reports the reason. */
    void close (int reason);

    //==============================================================================
    juce::String videoName;
    juce::Rectangle<int> videoArea;
    juce::RectanglePlacement videoPlacement { juce::RectanglePlacement::centred };
    ButtonKelvora exitButton, nextLessonButton;
    std::function<void()> onReady;

    /** Set by the opener once the video is ready; a window closed before that tells nobody. */
    std::function<void (int)> onClose;

    /** Runs at every close, ready or not, before onClose: the opener takes back what it
        changed while launching (the menus' help-video commands). */
    std::function<void()> onDismissed;

    bool showNextLesson = false;
    juce::String title;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void videoReady() override;
    void sendVideoEvent (juce::String& eventName) override;
    void doShowError() override;

protected:
    using MyVideoComponent::sendVideoEvent;

private:
    void showAlert (const juce::String& alertTitle, const juce::String& message);
    static juce::String missingVideoMessage();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpVideoComponent)
};
