#pragma once

#include "challenge/ChallengeHost.h"
#include "panel/Module.h"
#include "video/VideoHost.h"

#include <functional>

/** What the lesson and task screens and their results panel need of the controller beyond
    the challenge tab's own needs: leaving and launching screens, the current lesson's
    files, the video player's host and the sidebar. The controller implements it; tests
    pass a recorder. Message thread only. */
class LessonHost : public ChallengeHost
{
public:
    ~LessonHost() override = default;

    /** Replaces the current screen; `folder` only for a lesson opened from a folder. */
    virtual void launchModule (ModuleType type, bool helpVideoFlag = true, juce::File folder = {}) = 0;

    /** Asks first where work could be lost, then leaves the current screen. */
    virtual void exitModule (const juce::String& question, std::function<void (bool)> continuation,
                             bool returnHome, bool homeFlag) = 0;

    /** The current lesson's demonstration video; with `redirect`, in its host pack's folder. */
    virtual juce::String getDemonstrationFile (bool redirect) = 0;

    /** The folder of a lesson opened from a folder; empty otherwise. */
    virtual juce::String getOpenedLessonFolder() = 0;

    /** Whether the lesson has a bonus round; an empty name asks about the current lesson. */
    virtual bool hasBonusRound (juce::String lessonName) = 0;

    /** What the screens' video players report to; may be null. */
    virtual VideoHost* getVideoHost() = 0;

    /** Redraws the sidebar's rows after a lesson's stars or lock changed. */
    virtual void refreshSidebarItems() = 0;
};
