#pragma once

#include <juce_core/juce_core.h>

/** The main window's command flags that follow the controller's state, in one value:
    what the controller's menu rule computes and the window applies. */
struct MenuState
{
    bool menusEnabled = true;          ///< no dialog or window of ours is up
    bool helpVideosEnabled = true;     ///< no help video holds the commands
    bool loadPresetEnabled = false;    ///< the standalone synth is the screen
    bool synthCommandsEnabled = true;  ///< any other screen
    int helpVideoCommand = 0;          ///< the Help menu video asked for or on show, greyed; 0 none

    bool operator== (const MenuState& other) const
    {
        return menusEnabled == other.menusEnabled && helpVideosEnabled == other.helpVideosEnabled
            && loadPresetEnabled == other.loadPresetEnabled && synthCommandsEnabled == other.synthCommandsEnabled
            && helpVideoCommand == other.helpVideoCommand;
    }

    bool operator!= (const MenuState& other) const   { return ! operator== (other); }

    juce::String describe() const
    {
        auto onOff = [] (bool on) { return on ? "on" : "off"; };
        return juce::String ("menus ") + onOff (menusEnabled) + ", help videos " + onOff (helpVideosEnabled)
             + ", load preset " + onOff (loadPresetEnabled) + ", synth " + onOff (synthCommandsEnabled)
             + ", video command " + juce::String (helpVideoCommand);
    }
};
