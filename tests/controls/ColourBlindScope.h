#pragma once

#include "controls/ShellGlobals.h"

/** Switches the colour-blind mark symbols on or off for one test and puts the setting back after. */
class ColourBlindScope
{
public:
    explicit ColourBlindScope (bool on) : saved (ShellGlobals::colorBlindFeedbackOn)  { ShellGlobals::colorBlindFeedbackOn = on; }
    ~ColourBlindScope()  { ShellGlobals::colorBlindFeedbackOn = saved; }

private:
    bool saved;
};
