#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The single-line field of the preset-name, user-name, e-mail and message forms:
    dark, white text, a faint hint while empty, and Return clicks the form's button. */
class MyTextEditor : public juce::TextEditor
{
public:
    MyTextEditor (juce::Button* returnButton, const juce::String& componentName, const juce::String& textWhenEmpty);

    /** Clicks the return button (asynchronously, as a mouse click would); nothing without one. */
    void returnPressed() override;

    /** Escape goes on to the form's window, which closes (or, on a page that must be
        answered, keeps) itself; a text editor would otherwise swallow it. */
    bool keyPressed (const juce::KeyPress&) override;

    juce::Button* returnButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyTextEditor)
};
