#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Mouse events delivered straight to a component, as the framework would deliver a
    left-button press, drag and release at a position relative to it. */
namespace Mouse
{
    inline juce::MouseEvent eventAt (juce::Component& component, juce::Point<float> position, bool buttonDown = true)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                                 buttonDown ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                                 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position, now, 1, false);
    }

    inline void press (juce::Component& component, juce::Point<float> at = { 2.0f, 2.0f })
    {
        component.mouseDown (eventAt (component, at));
    }

    inline void release (juce::Component& component, juce::Point<float> at = { 2.0f, 2.0f })
    {
        component.mouseUp (eventAt (component, at, false));
    }

    inline void click (juce::Component& component)
    {
        press (component);
        release (component);
    }

    /** Runs the message loop briefly so async updates, clicks and repaints land. */
    inline void settle (int milliseconds = 20)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }
}
