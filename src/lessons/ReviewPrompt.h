#pragma once

#include "controls/ButtonKelvora.h"
#include "controls/PopupContent.h"

#include <memory>

/** The question whether the learner would review the product, with "Sure!", "Later" and
    "No". Each answer is recorded in the settings' "review" record and closes the window;
    Escape closes it and records nothing. */
class ReviewPrompt : public PopupContent,
                     public juce::Button::Listener
{
public:
    /** lessonsPassed: the current section's passed lessons, for "Later". */
    explicit ReviewPrompt (int lessonsPassed);
    ~ReviewPrompt() override;

    /** The rule: creates the settings' "review" record when it is missing (and saves),
        then whether to ask now, with this many lessons passed in the current section.
        Never without a settings tree. */
    static bool isDue (int lessonsPassed);

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    int lessonsPassed;
    juce::AttributedString headline, question;
    std::unique_ptr<ButtonKelvora> sureButton, noButton, laterButton;
    juce::Font textFont;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReviewPrompt)
};

/** The review question's window: modal, always on top, deleted when dismissed. An
    always-on-top window that was active when it opened stops being so while it is up
    and is restored by an answer. */
class ReviewPromptWindow : public juce::DialogWindow
{
public:
    explicit ReviewPromptWindow (int lessonsPassed);
    ~ReviewPromptWindow() override;

    /** Builds the window over the main window and enters its modal state; the listener
        hears when it opens, shows and hides. */
    static ReviewPromptWindow* open (int lessonsPassed, PopupListener* listener = nullptr);

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    /** An answer was given: restores the lifted window, ends the modal state with 1, hides. */
    void answered();

    std::unique_ptr<ReviewPrompt> prompt;
    int width = 0, height = 0;
    juce::Component::SafePointer<juce::Component> liftedWindow;
    bool liftedWasOnTop = false;
    juce::WeakReference<PopupListener> popupListener;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReviewPromptWindow)
};
