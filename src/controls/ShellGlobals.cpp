#include "controls/ShellGlobals.h"

namespace ShellGlobals
{
    float uiScale = 1.0f;
    int moduleAreaWidth = 0;
    juce::StringArray activeMidiInputNames;
    bool colorBlindFeedbackOn = false;

    int sidebarWidth = 35;
    bool sidebarClosed = true;
    double designAspect = 719.0 / 641.0;
    int contentLeft = 0;
    int contentWidth = 0;
    float contentHeight = 641.0f;
    int synthAreaMargin = 0;
    bool windowFillsScreen = false;
    double titleBarHeight = 28.0;
    bool layoutSynthAreaOn = true, layoutNarrowWidthOn = true;
    float standaloneLayoutRatio = 0.73363096f;
    float headerPatchStars = 0.0f;
    bool moduleLoading = false, moduleStarting = false;
    float headerScoreStars = -1.0f;
    bool lessonInProgress = false, bonusRoundActive = false;
    bool lessonLaunchedFromSidebar = false, sidebarTreeCollapsed = false;
}
