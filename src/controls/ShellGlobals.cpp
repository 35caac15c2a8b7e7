#include "controls/ShellGlobals.h"

namespace ShellGlobals
{
    float uiScale = 1.0f;
    int moduleAreaWidth = 0;
    juce::StringArray activeMidiInputNames;
    bool colorBlindFeedbackOn = false;
}
