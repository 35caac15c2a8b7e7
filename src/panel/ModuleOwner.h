#pragma once

#include "panel/Module.h"
#include "panel/SynthHostComponent.h"

#include <functional>

/** What the screens and the header's pack selector need of the controller that owns
    them: moving between screens, switching packs and the current lesson's files. The
    controller implements it; screens keep a pointer to it rather than to the controller,
    so the shell and the screens do not include each other. Message thread only. */
class ModuleOwner : public SynthHostShell
{
public:
    ~ModuleOwner() override = default;

    /** Replaces the current screen; `folder` only for a lesson opened from a folder. */
    virtual void launchModule (ModuleType type, bool helpVideoFlag = true, juce::File folder = {}) = 0;

    /** The screen after the current lesson: home while a milestone waits, else by the lesson's type. */
    virtual void launchNextModule() = 0;

    /** Asks first where work could be lost, then leaves the current screen; `continuation`
        gets whether it was left. */
    virtual void exitModule (const juce::String& question, std::function<void (bool)> continuation,
                             bool returnHome, bool homeFlag) = 0;

    /** Says why the running lesson cannot go on, then returns home. */
    virtual void cancelLesson (const juce::String& message, std::function<void()> onClosed) = 0;

    /** Makes the pack the current one; false when it could not be opened (an alert says why). */
    virtual bool launchLessonPack (const juce::String& pack, bool showLoading, bool checkRemakes) = 0;

    /** Switches pack through the header's selector (the home pages' pack buttons). */
    virtual void selectLessonPack (const juce::String& pack) = 0;

    /** The current lesson's "Index.xml" and demonstration video, as path texts. */
    virtual juce::String getLessonIndexFile() = 0;
    virtual juce::String getDemonstrationFile (bool redirect) = 0;
};
