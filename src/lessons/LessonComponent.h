#pragma once

#include "panel/ModuleOwner.h"

/** The lesson screen, for a lesson (2), a randomizer challenge (6) and a lesson opened
    from a folder (7). Until it is built out it shows its name and is ready at once. */
class LessonComponent : public Module
{
public:
    LessonComponent (ModuleOwner* owner, ModuleType type);

    bool isContentReady() override      { return true; }
    void paint (juce::Graphics&) override;

    ModuleOwner* owner;
    const ModuleType moduleType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LessonComponent)
};

/** What a screen that is not built out yet shows: its name on the screens' dark ground. */
void drawScreenName (juce::Graphics& g, const juce::Component& screen, const juce::String& name);
