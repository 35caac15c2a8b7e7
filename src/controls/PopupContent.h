#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Told by the shell's pop-up windows (the About box, the review prompt) when they open
    and whenever they show or hide. The controller implements it. */
class PopupListener
{
public:
    virtual ~PopupListener() = default;
    virtual void popupOpened() = 0;
    virtual void popupVisibilityChanged (bool visible) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (PopupListener)
};

/** The content of the shell's small modal windows (the review prompt, the About box).
    The creator hands it an owner it may keep; the content does not need one. */
class PopupContent : public juce::Component
{
public:
    ~PopupContent() override = default;

    virtual void setOwner (juce::Component* newOwner)    { owner = newOwner; }

    juce::Component* owner = nullptr;
};
