#pragma once

#include "panel/SynthHostComponent.h"

#include <juce_core/juce_core.h>

#include <functional>

/** What the challenge tab needs of the application around it: the audio device and mixer
    (through the synth host's shell), the header, the lesson's files, leaving the lesson and
    analytics. The controller implements it when the lesson screen builds the tab; tests pass
    a recorder. Message thread only. */
class ChallengeHost
{
public:
    virtual ~ChallengeHost() = default;

    /** The device manager and the mixer the synth and the response player play on. */
    virtual SynthHostShell& getSynthHostShell() = 0;

    /** Writes the header's status line; the text also becomes the lasting status. */
    virtual void setStatusText (const juce::String& text) = 0;

    /** Shows the message as an alert with one "close" button; when it is dismissed, calls
        `then` and launches the home screen. */
    virtual void cancelLesson (const juce::String& message, std::function<void()> then) = 0;

    /** The full path of the current lesson's "Index.xml" (a randomizer challenge takes the
        folder of whichever lesson the user store has just made current). */
    virtual juce::String getChallengesFolder() = 0;

    //==============================================================================
    // The header's score display

    /** The finished challenge's stars in the header; negative when none is showing. */
    virtual float getHeaderScoreStars() = 0;
    virtual void resetScoreDisplay() = 0;

    /** Shows a finished challenge's stars in the header (and clears the patch stars). */
    virtual void setScoreDisplay (float stars) = 0;

    /** The three patch stars after a submit (filled up to ShellGlobals::headerPatchStars). */
    virtual void setSubmittedDisplay (bool shown) = 0;

    /** The patch-result flag and its star count beside the patch stars; clear hides it. */
    virtual void showPatchResult (int stars) = 0;
    virtual void clearPatchResult() = 0;

    //==============================================================================
    // Lessons and screens

    /** Moves on from a finished challenge: the next lesson's screen, or home for a milestone. */
    virtual void launchNextModule() = 0;

    /** A bonus round of the current lesson is running. */
    virtual bool isBonusRoundActive() = 0;

    virtual void toggleTooltips (bool challenge) = 0;
    virtual void updateTooltipWindow (bool challenge) = 0;

    //==============================================================================
    // Analytics

    /** Whether the learner allows usage information to be collected. */
    virtual bool isUsageAnalyticsAllowed() = 0;

    /** Queues one analytics event; only called while allowed. */
    virtual void bufferEvent (const juce::String& name, const juce::StringPairArray& parameters,
                              const juce::String& marker) = 0;
};
