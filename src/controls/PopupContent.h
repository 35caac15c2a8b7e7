#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The content of the shell's small modal windows (the review prompt, the About box).
    The creator hands it an owner it may keep; the content does not need one. */
class PopupContent : public juce::Component
{
public:
    ~PopupContent() override = default;

    virtual void setOwner (juce::Component* newOwner)    { owner = newOwner; }

    juce::Component* owner = nullptr;
};
