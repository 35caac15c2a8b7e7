#include "app/TopComponent.h"
#include "navigation/LessonPackBox.h"

// Stand-ins until the screen launching lands: just enough for the downloads' flow.

bool TopComponent::launchLessonPack (const juce::String& packName, bool, bool)
{
    log ("launchLessonPack " + packName);

    if (userStats != nullptr && userStats->userXml != nullptr)
        userStats->userXml->setAttribute ("currentSection", packName);

    return true;
}
