#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Which screen: 1 home, 2 lesson, 3 quiz, 4 task, 5 standalone synth, 6 randomizer
    challenge, 7 lesson opened from a folder. */
using ModuleType = int;

/** A full screen below the header and beside the sidebar. The controller owns one at a
    time, adds it hidden, polls isContentReady and shows it; every operation answers
    "nothing to do" until a screen says otherwise. */
class Module : public juce::Component
{
public:
    ~Module() override = default;

    /** Runs once the screen has been placed and shown; false when the screen could not
        go ahead and has cancelled the lesson instead. */
    virtual bool start()                                { return true; }
    virtual void stopPlayback() {}
    virtual bool isFinishShowing()                      { return false; }
    virtual bool isContentReady()                       { return false; }
    virtual void exitModule() {}
    virtual void setKeyboardWantsFocus (bool) {}
    virtual void focusKeyboard() {}
    virtual void audioSettingsChanged() {}
    virtual void checkForResume() {}
    virtual void submitChallenge() {}
    virtual void finishChallenge() {}
    virtual int getCurrentTab()                         { return -1; }
    virtual void openPatchFile() {}
    virtual void saveHiddenPatch (juce::String&, juce::String&, float&) {}
    virtual bool isChallengeStarted()                   { return false; }
    virtual void setVideoVisible (bool) {}
    virtual void reloadVideo() {}
    virtual void showHint (const juce::String& /*name*/, int /*milliseconds*/) {}
    virtual void hideHint (const juce::String&) {}
};
