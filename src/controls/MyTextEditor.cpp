#include "controls/MyTextEditor.h"

MyTextEditor::MyTextEditor (juce::Button* newReturnButton, const juce::String& componentName, const juce::String& textWhenEmpty)
    : juce::TextEditor (componentName), returnButton (newReturnButton)
{
    setMultiLine (false, false);
    setReturnKeyStartsNewLine (false);
    setReadOnly (false);
    setPopupMenuEnabled (true);

    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff2e3337));
    setColour (juce::TextEditor::textColourId, juce::Colours::white);
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xff2e3337));
    setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff49c6f4));
    setTextToShowWhenEmpty (textWhenEmpty, juce::Colour (0x80ffffff));
}

bool MyTextEditor::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
        return false;

    return juce::TextEditor::keyPressed (key);
}

void MyTextEditor::returnPressed()
{
    if (returnButton != nullptr)
        returnButton->triggerClick();
}
