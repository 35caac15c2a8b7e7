#pragma once

#include "controls/ButtonKelvora.h"

#include <functional>
#include <memory>

/** The alert's content: title, message and one or two stacked buttons. */
class MyAlertComponent : public juce::Component,
                         public juce::Button::Listener
{
public:
    MyAlertComponent (bool showSecondButton, const juce::String& title, const juce::String& firstButtonText,
                      const juce::String& message, const juce::String& secondButtonText);
    ~MyAlertComponent() override;

    /** Ends the enclosing alert's modal state: 1 for the first button, 0 for any other. */
    void buttonClicked (juce::Button*) override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    /** Longer texts are cut there and end in "...". */
    static constexpr int maxTitleLength = 120;
    static constexpr int maxMessageLength = 400;

    bool showSecondButton = false;
    juce::String firstButtonText, secondButtonText;

    juce::Label titleLabel { "titleLabel" };
    juce::Font titleFont;
    juce::TextEditor messageText { "messageLabel" };
    juce::Font messageFont;
    ButtonKelvora yesButton, noButton;

private:
    bool titleHasTwoLines() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyAlertComponent)
};

/** The application's alert: a borderless dark panel with a warning sign, a title, a
    message and one or two buttons. It never blocks: the constructor shows it, and the
    caller makes it modal with a callback (see show) and lets it be deleted when
    dismissed. Callers pass texts already translated. */
class MyAlertWindow : public juce::DialogWindow
{
public:
    MyAlertWindow (int showSecondButton, const juce::String& title, const juce::String& firstButtonText,
                   const juce::String& message, const juce::String& secondButtonText);
    ~MyAlertWindow() override;

    /** Builds an alert, makes it modal without taking focus from the caller and deletes
        it once dismissed. The callback gets 1 for the first button and 0 for any other
        way out (the second button, Escape, a cancelled modal state). */
    static MyAlertWindow* show (int showSecondButton, const juce::String& title, const juce::String& firstButtonText,
                                const juce::String& message, const juce::String& secondButtonText,
                                std::function<void (int)> onResult);

    /** Raises again the window that the alert lowered from always-on-top, once. */
    void restoreLoweredWindow();

    MyAlertComponent& getAlertContent() noexcept  { return *content; }

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Raise the alert above every other window again, whenever the framework restacks. */
    void broughtToFront() override;
    void inputAttemptWhenModal() override;

    int alertWidth = 0, alertHeight = 0;

private:
    void raiseAgainSoon();

    MyAlertComponent* content = nullptr;   // owned by the window as its content
    juce::Component::SafePointer<juce::Component> loweredWindow;
    bool lowered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyAlertWindow)
};
