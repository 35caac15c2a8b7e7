#pragma once

#include "challenge/ChallengeCovers.h"
#include "challenge/ChallengeFile.h"
#include "challenge/ChallengeFinishPanel.h"
#include "challenge/ChallengeHost.h"
#include "controls/ButtonKelvora.h"
#include "controls/HintComponent.h"
#include "engine/SoundPlayer.h"
#include "controls/Spinner.h"
#include "engine/PlayButtonHost.h"
#include "panel/ChallengeScreenHooks.h"
#include "panel/SynthHostComponent.h"
#include "scoring/PatchScorer.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>
#include <vector>

/** The challenge tab of a lesson screen: the learner hears a hidden patch, rebuilds it on
    the visible synth and submits it. It serves the lesson (module type 2), the randomizer
    challenge (6) and the lesson opened from a folder (7).

    Its life: the constructor builds the buttons and guides and starts the set-up poll
    (timer 0, 60 ms) that waits for the synth host's engine; then it builds the panel, the
    scorer and the covers and reads the challenge file (fileLoaded). Each step (2 start,
    3 submit, 4 next or finish, 5 retry) runs when the loading cover's spinner ends; while
    one runs the blocker covers the tab and clicks on the main and retry buttons are
    ignored. Message thread only; the engine reports the play state through
    PlayButtonHost. */
class ChallengeComponent : public juce::Component,
                           public PlayButtonHost,
                           public juce::Button::Listener,
                           public juce::MultiTimer,
                           public SpinnerListener,
                           public ChallengeScreenHooks
{
public:
    enum ModuleKind { lessonModule = 2, randomizerModule = 6, folderLessonModule = 7 };
    enum Step { startStep = 2, submitStep = 3, nextStep = 4, retryStep = 5 };
    enum Timers { setUpTimer = 0, autoPlayTimer = 1 };

    /** Named in the alerts that ask the learner to get in touch (the service settings). */
    static juce::String supportAddress();

    /** The learner chose the first generation of response sounds. */
    static bool isV1ClappingEnabled (const juce::XmlElement& user);

    /** challengeFolder: the lesson folder, ending with a separator. */
    ChallengeComponent (ChallengeHost& host, int moduleType, const juce::String& challengeFolder);
    ~ChallengeComponent() override;

    //==============================================================================
    // Steps

    void startSubmitStep();
    void startFinishStep();
    void updateHintButton();
    void updateMainButton (const juce::String& text);

    /** Grades the submitted patch: marks, greyed inaudible controls, stars, verdict and
        response, best stars and the retry list. */
    void showResult();

    /** Keeps the position, play order, retries and best stars under the lesson in the
        learner's file (lessons of more than one patch). */
    void saveProgress();

    /** Ends the challenge after the last patch: the average of the best stars goes to the
        results panel and the header. */
    void finishChallenge();

    /** Plays a response or finish sound at the learner's response volume. */
    void playResponse (const juce::File& file);

    /** Once per screen: offers to resume a challenge left mid-way. The lesson screen calls
        it each time it shows the challenge tab. */
    void checkForResume();

    /** The answer to the resume question: 1 resumes, anything else starts from patch 1. */
    void resumeAnswered (int result);

    //==============================================================================
    // The challenge file

    /** Reads and applies "Index.xml"; done (true) before returning, or done (false) once the
        corrupt-file alert has been dismissed. */
    void loadChallengeFile (std::function<void (bool)> done);

    //==============================================================================
    // Patches and playback

    void loadPatch (bool retryCurrent);
    void loadMidi (bool retryCurrent);

    /** A random patch that the untouched panel does not already match: one it did would
        give "Perfect!" for touching nothing. Draws again a bounded number of times. */
    PatchValues drawRandomPatch();
    static constexpr int maxRandomDraws = 32;

    /** Makes the hidden (1) or visible (0) patch the sounding one. */
    void switchPatch (int showHidden, bool updateCover);

    void setPlaying (bool play);

    /** Silences the synth at once: fast release, delay and reverb cleared; the phrase plays on. */
    void stopPlayback();

    /** Waits until no voice sounds, at most silenceWaitMs by `clock` and not at all without a
        running audio device. True when the voices fell silent. */
    bool waitForSilence();

    //==============================================================================
    // Guides

    HintComponent* findGuide (const juce::String& name) override;
    void controlChanged (int parameterIndex, float value) override;

    /** Shows a guide once per user (its show timer, recorded as seen). */
    void showGuideOnce (const juce::String& name);
    void hideGuide (const juce::String& name);
    void hideAllGuides();

    /** A lesson-hint bubble's height in design units when its hint gives none. */
    static constexpr int defaultBubbleHeight = 40;

    /** Fires the first of the lesson's hints the learner has not seen, when it waits for
        this trigger ("firstShown", or "control" with a parameter and value). */
    void triggerHints (const juce::String& trigger, int controlId, float value);

    //==============================================================================
    // Component, timers, buttons, keys, play state
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void timerCallback (int timerId) override;
    void spinnerFinished (int step) override;
    void buttonClicked (juce::Button* button) override;
    void setPlayButtonState (int state) override;

    void setAutoPlayBack (bool on);

    /** The favourite dialog, run modally; "Preset saved!" follows a save. */
    void openFavoriteDialog();

    /** The favourite dialog while it is open (tests drive it). */
    juce::Component::SafePointer<juce::Component> favoriteWindow;

    /** Enabled at full opacity, or disabled and dimmed to half (unless it keeps full opacity). */
    void setButtonActive (ButtonKelvora& button, bool active);

    bool isRandomizer() const noexcept      { return moduleType == randomizerModule; }

    /** The lesson screen's results panel, which the finish step fills; none in a randomizer
        challenge. Not owned. */
    void setFinishPanel (ChallengeFinishPanel* panel) noexcept   { finishPanel = panel; }

    //==============================================================================
    ChallengeHost& topComponent;
    ChallengeFinishPanel* finishPanel = nullptr;
    std::unique_ptr<SynthHostComponent> synthHost;
    std::unique_ptr<SoundPlayer> responsePlayer;
    std::unique_ptr<juce::AudioFormatReaderSource> responseReader;
    std::unique_ptr<juce::Component> stepBlocker;
    std::unique_ptr<HiddenPatchCoverComponent> hiddenPatchCover;
    std::unique_ptr<LoadCoverComponent> loadCover;

    std::unique_ptr<ButtonKelvora> playButton, hintButton, favButton, tryAgainButton, nextButton, eraseButton,
                                   myPatchButton, hiddenPatchButton, autoPlayButton, metroButton, loopButton;
    juce::Font mainButtonFont;

    std::unique_ptr<juce::XmlElement> challengeRoot;
    ChallengeFile::Contents fileContents;
    juce::String currentPatchFile, userPatchFile;

    /** The sound playResponse was last asked to play. */
    juce::File responseFile;

    bool controlsLockedByResult = false;
    bool shortcutsEnabled = false;
    bool isRetrying = false;
    bool stepIdle = true;
    bool fileLoaded = false;
    bool challengeValid = true;
    bool resumeAsked = false;
    bool submitted = false;
    bool autoPlay = true;
    int mainButtonMode = 0;
    int patchCount = 0;
    int currentPatch = 0;
    const int moduleType;
    int spinnerDurationMs = 1000;
    /** The lesson folder the file, patches, resets and phrases come from; a randomizer
        challenge moves it to the lesson it takes its file from. */
    juce::String challengeFolder;
    std::unique_ptr<PatchScorer> scorer;
    float lastScore = 0.0f;

    std::vector<juce::String> presetNames, resetNames, midiNames;
    std::vector<int> randInts, retries;
    std::vector<float> bestStars;
    std::vector<std::unique_ptr<HintComponent>> guides;

    /** The longest switchPatch waits for the voices to fall silent, and the clock it measures
        with (milliseconds; tests set their own). */
    double silenceWaitMs = 200.0;
    std::function<double()> clock { [] { return juce::Time::getMillisecondCounterHiRes(); } };

    /** Whether the voices had fallen silent when the last switch changed the values. */
    bool lastSwitchWasSilent = true;

    /** Every control forgets its remembered marks when a step runs (a test can see it). */
    int stepsRun = 0;

private:
    void buildButtons();
    void buildGuides();
    void finishSetUp();
    void applyChallengeFile (std::function<void (bool)> done);
    bool assembleRandomizerFile();
    void rejectChallengeFile (std::function<void (bool)> done);
    void runStartStep();
    void runSubmitStep();
    void runNextStep (bool retry);
    void applyDisabledControls();
    void clickPatchButton (ButtonKelvora& button);
    void showCover (int step, const juce::String& caption);
    void recordChallengeStart();
    void recordPatchStart (bool retryCurrent);
    juce::StringPairArray lessonEventKeys() const;
    juce::StringPairArray challengeEventKeys() const;
    juce::StringPairArray patchEventKeys() const;
    int positionToLoad (bool retryCurrent) const;
    void skipMissingPatch (const juce::String& title);
    void holdSlidersAt (bool hiddenShown);
    void lockInaudibleControl (int index);
    void recordPatchScore (int position, int stars);
    void showHintBubbles (const juce::XmlElement& hint);

    std::vector<ButtonKelvora*> fullAlphaButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChallengeComponent)
};
