// The challenge tab's life: set-up, the step machine, clicks, keys and guides.
#include "challenge/ChallengeComponent.h"
#include "challenge/FavoriteWindow.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "engine/SynthAudioSource.h"
#include "panel/PatchManager.h"
#include "panel/SynthComponent.h"
#include "randomizer/PatchRandomizer.h"
#include "users/UserStats.h"

namespace
{
    juce::String userAttribute (const juce::String& name)
    {
        if (currentUserStats == nullptr || currentUserStats->userXml == nullptr)
            return {};

        return currentUserStats->userXml->getStringAttribute (name);
    }

    bool userPreference (const juce::String& name)
    {
        return currentUserStats == nullptr || currentUserStats->getBoolPreference (name);
    }
}

ChallengeComponent::ChallengeComponent (ChallengeHost& host, int type, const juce::String& folder)
    : topComponent (host),
      moduleType (type),
      challengeFolder (folder)
{
    setName ("ChallengeComponent");

    const auto autoPlayBack = userAttribute ("autoPlayBack");
    autoPlay = autoPlayBack.isEmpty() || autoPlayBack == "true";

    responsePlayer = std::make_unique<SoundPlayer>();
    host.getSynthHostShell().getMixer().addInputSource (responsePlayer.get(), false);
    ShellGlobals::headerPatchStars = -1.0f;
    // The host lays its panel out at this width: a lesson opened before the standalone
    // synth would otherwise get a panel of no width.
    ShellGlobals::moduleAreaWidth = SynthComponent::designWidth;

    synthHost = std::make_unique<SynthHostComponent> (host.getSynthHostShell(), false);
    synthHost->playButtonHost = this;
    addAndMakeVisible (*synthHost);

    buildButtons();
    buildGuides();

    if (isRandomizer())
        for (auto* button : { autoPlayButton.get(), playButton.get(), loopButton.get(), metroButton.get() })
            button->setVisible (false);

    startTimer (setUpTimer, 60);
    host.updateTooltipWindow (true);
}

ChallengeComponent::~ChallengeComponent()
{
    // The favourite dialog reads this tab's synth host: it goes first.
    delete favoriteWindow.getComponent();

    stopTimer (setUpTimer);
    stopTimer (autoPlayTimer);

    if (responsePlayer->isPlaying())
        responsePlayer->stop();

    topComponent.getSynthHostShell().getMixer().removeInputSource (responsePlayer.get());
    responsePlayer->setSource (nullptr);

    if (synthHost->panel != nullptr)
        synthHost->panel->patchScorer = nullptr;

    guides.clear();
}

//==============================================================================
void ChallengeComponent::timerCallback (int timerId)
{
    if (timerId == autoPlayTimer)
    {
        stopTimer (autoPlayTimer);

        if (userAttribute ("autoPlayEnabled") != "false")
            setPlaying (true);

        return;
    }

    if (timerId == setUpTimer && synthHost->isLoaded())
    {
        stopTimer (setUpTimer);
        finishSetUp();
    }
}

void ChallengeComponent::finishSetUp()
{
    synthHost->createSynth();
    setWantsKeyboardFocus (true);

    auto& panel = *synthHost->panel;
    scorer = std::make_unique<PatchScorer> (&panel.getScoringContext());
    panel.patchScorer = scorer.get();

    if (PatchScorer::isResetFileMissing (synthHost->patchManager->resetFile.getFullPathName()))
        MyAlertWindow::show (1, TRANS ("Reset file missing! Kelvora will crash if you proceed."), TRANS ("close"),
                             TRANS ("Please contact ") + supportAddress() + TRANS (" so we can help you locate the file."),
                             "stay", {});

    hiddenPatchCover = std::make_unique<HiddenPatchCoverComponent>();
    addChildComponent (*hiddenPatchCover);
    loadCover = std::make_unique<LoadCoverComponent>();
    addChildComponent (*loadCover);
    stepBlocker = std::make_unique<juce::Component>();
    stepBlocker->setName ("stepBlocker");
    stepBlocker->setAlwaysOnTop (true);
    addChildComponent (*stepBlocker);

    if (userAttribute ("isLoopEnabled") == "true")
    {
        synthHost->getAudioSource()->setLoopEnabled (true);
        loopButton->setToggleState (true, juce::dontSendNotification);
        loopButton->setActiveState (3);
    }

    loadChallengeFile ([this] (bool ok)
    {
        if (! ok)
            return;

        fileLoaded = true;
        updateHintButton();

        if (challengeValid)
            synthHost->resetSynth ({});

        resized();
    });
}

//==============================================================================
void ChallengeComponent::showCover (int step, const juce::String& caption)
{
    loadCover->show (spinnerDurationMs, this, step, TRANS (caption));
}

void ChallengeComponent::startSubmitStep()   { showCover (submitStep, "Checking"); }
void ChallengeComponent::startFinishStep()   { showCover (nextStep, "Finishing"); }

void ChallengeComponent::updateHintButton()
{
    if (mainButtonMode == 2)
        return;

    tryAgainButton->setVisible (false);
    hintButton->setVisible (challengeRoot == nullptr || ! ChallengeFile::readBool (*challengeRoot, "hideHint"));
}

void ChallengeComponent::updateMainButton (const juce::String& text)
{
    nextButton->text = { text, {}, text };
    nextButton->setActiveState (nextButton->getActiveState());

    juce::String tip;

    if (text == TRANS ("Start"))         tip = TRANS ("Start the Challenge");
    else if (text == TRANS ("Next"))     tip = TRANS ("Go to the next patch");
    else if (text == TRANS ("Finish"))   tip = TRANS ("Finish the Challenge");
    else if (text == TRANS ("Submit"))   tip = TRANS ("Submit the current visible patch");

    nextButton->setTooltip (tip + TRANS (" (-> key)"));
}

void ChallengeComponent::setButtonActive (ButtonKelvora& button, bool active)
{
    const auto keepsAlpha = std::find (fullAlphaButtons.begin(), fullAlphaButtons.end(), &button) != fullAlphaButtons.end();
    button.opacity = active || keepsAlpha ? 1.0f : 0.5f;
    button.setEnabled (active);
    button.repaint();
}

//==============================================================================
void ChallengeComponent::buttonClicked (juce::Button* button)
{
    if (button == nextButton.get())
    {
        hideAllGuides();

        if (topComponent.getHeaderScoreStars() >= 0.0f)
        {
            topComponent.resetScoreDisplay();

            // The results panel knows where its own button leads (home after the pack's last lesson).
            if (finishPanel != nullptr)
            {
                finishPanel->moveOn();
                return;
            }

            if (currentUserStats != nullptr)
                currentUserStats->goToNextLesson();

            topComponent.launchNextModule();
            return;
        }

        if (! stepIdle)
            return;

        stopPlayback();
        stepBlocker->setVisible (true);
        setPlaying (false);
        stepIdle = false;

        if (mainButtonMode == 1)
        {
            startSubmitStep();
        }
        else if (mainButtonMode == 0)
        {
            if (isRandomizer())
                synthHost->tameRandomizer->applyControlSettings();

            showCover (startStep, "Loading");
        }
        else
        {
            submitted = false;
            topComponent.setSubmittedDisplay (false);

            if (responsePlayer->isPlaying())
                responsePlayer->stop();

            ShellGlobals::headerPatchStars = -1.0f;
            topComponent.clearPatchResult();
            const auto last = currentPatch + 1 >= patchCount && ! isRetrying;
            showCover (nextStep, last ? "Finishing" : "Loading");
        }
    }
    else if (button == tryAgainButton.get())
    {
        hideAllGuides();

        if (! stepIdle)
            return;

        stepIdle = false;
        stepBlocker->setVisible (true);
        setPlaying (false);
        stopPlayback();

        if (responsePlayer->isPlaying())
            responsePlayer->stop();

        ShellGlobals::headerPatchStars = -1.0f;
        topComponent.clearPatchResult();
        showCover (retryStep, "Loading");
    }
    else if (button == myPatchButton.get() || button == hiddenPatchButton.get())
    {
        clickPatchButton (*static_cast<ButtonKelvora*> (button));
    }
    else if (button == playButton.get())
    {
        // Its shortcut reaches it under a step's cover: the step decides what plays, and
        // the button goes back to showing it.
        if (! stepIdle)
        {
            auto* source = synthHost->getAudioSource();
            setPlayButtonState (source != nullptr && source->isPlaying() ? PlayButtonHost::playing : PlayButtonHost::stopped);
            return;
        }

        setPlaying (playButton->getActiveState() == PlayButtonHost::playing);
    }
    else if (button == loopButton.get())
    {
        const auto on = loopButton->getActiveState() == 3;

        if (currentUserStats != nullptr && currentUserStats->userXml != nullptr)
        {
            UserStats::setBoolAttribute (currentUserStats->userXml.get(), "isLoopEnabled", on);
            currentUserStats->save();
        }

        if (auto* source = synthHost->getAudioSource())
            source->setLoopEnabled (on);
    }
    else if (button == metroButton.get())
    {
        if (auto* source = synthHost->getAudioSource())
            source->getMetronome().setEnabled (metroButton->getActiveState() == 3);
    }
    else if (button == eraseButton.get())
    {
        if (synthHost->patchManager != nullptr)
            synthHost->patchManager->loadResetPreset (true, {});
    }
    else if (button == hintButton.get())
    {
        if (auto* guide = findGuide ("challengeHint"); guide != nullptr && isHintShownOrSeen (*guide))
            hideGuide ("challengeHint");

        // "Nothing wrong" comes up at every ask and is never recorded.
        if (synthHost->panel != nullptr && ! synthHost->panel->markAllControls())
            if (auto* guide = findGuide ("noWrongSettings"); guide != nullptr && guide->getParentComponent() == this)
            {
                guide->hideNow();
                markHintShown (*guide, true);
            }

        if (topComponent.isUsageAnalyticsAllowed())
        {
            auto keys = lessonEventKeys();
            keys.set ("patchNumber", juce::String (currentPatch));
            topComponent.bufferEvent ("hint", keys, "challenge");
        }
    }
    else if (button == autoPlayButton.get())
    {
        setAutoPlayBack (! autoPlay);
    }
    else if (button == favButton.get())
    {
        openFavoriteDialog();
    }
}

void ChallengeComponent::openFavoriteDialog()
{
    auto& keyboard = synthHost->controllerStrip->keyboard;
    keyboard.setWantsKeyboardFocus (false);

    auto* window = new FavoriteWindow (synthHost.get());
    favoriteWindow = window;
    juce::Component::SafePointer<ChallengeComponent> safe (this);

    window->enterModalState (true, juce::ModalCallbackFunction::create ([safe] (int result)
    {
        if (safe == nullptr)
            return;

        if (result == 1)
            MyAlertWindow::show (0, TRANS ("Preset saved!"), TRANS ("close"),
                                 TRANS ("Your Favorites can be found in the synth (Options -> Launch Standalone Synth) "
                                        "or Ostrel plugin preset menu"),
                                 {}, {});

        auto& strip = safe->synthHost->controllerStrip->keyboard;
        strip.setWantsKeyboardFocus (true);
        grabFocusIfWanted (strip);
    }), true);
}

void ChallengeComponent::setAutoPlayBack (bool on)
{
    autoPlay = on;

    if (currentUserStats != nullptr && currentUserStats->userXml != nullptr)
    {
        UserStats::setBoolAttribute (currentUserStats->userXml.get(), "autoPlayBack", on);
        currentUserStats->save();
    }
}

void ChallengeComponent::clickPatchButton (ButtonKelvora& button)
{
    auto isShowingOrSeen = [this] (const char* name)
    {
        auto* guide = findGuide (name);
        return guide != nullptr && isHintShownOrSeen (*guide);
    };

    if (&button == myPatchButton.get())
    {
        switchPatch (synthHost->panel->hiddenPatchShown == 1 ? 0 : 1, true);
        setButtonActive (*myPatchButton, false);
        setButtonActive (*hiddenPatchButton, true);

        if (isShowingOrSeen ("challengeHiddenListen"))
        {
            hideGuide ("challengeHiddenListen");
            hideGuide ("challengeHiddenSwitch");
        }

        for (auto* name : { "challengeShownFill", "challengeShownSwitch", "challengeSubmit" })
            showGuideOnce (name);

        if (moduleType == folderLessonModule)
            showGuideOnce ("challengeHint");
    }
    else
    {
        setButtonActive (*myPatchButton, true);
        setButtonActive (*hiddenPatchButton, false);
        switchPatch (synthHost->panel->hiddenPatchShown == 1 ? 0 : 1, true);

        if (isShowingOrSeen ("challengeShownFill"))
        {
            hideGuide ("challengeShownFill");
            hideGuide ("challengeShownSwitch");

            const auto passed = currentSectionElement != nullptr ? currentSectionElement->getIntAttribute ("lessonsPassed") : 0;

            if (moduleType == folderLessonModule && passed == 0)
                showGuideOnce ("orlimarPromo");
        }
    }
}

//==============================================================================
bool ChallengeComponent::keyPressed (const juce::KeyPress& key)
{
    const auto used = synthHost->controllerStrip->keyPressed (key);

    if (! shortcutsEnabled)
        return used;

    // Letters arrive as their character, or only as their key code.
    const auto typed = key.getTextCharacter() != 0 ? key.getTextCharacter() : (juce::juce_wchar) key.getKeyCode();
    const auto c = juce::CharacterFunctions::toLowerCase (typed);
    const auto plain = key.getModifiers().withoutMouseButtons() == juce::ModifierKeys();

    if (c == 'x' && plain && (myPatchButton->isEnabled() || hiddenPatchButton->isEnabled())
        && synthHost->panel != nullptr)
    {
        const auto hiddenShown = synthHost->panel->hiddenPatchShown == 1;
        const auto mySelected = myPatchButton->getActiveState() == 3;

        if (hiddenShown != mySelected)
            myPatchButton->toggleActiveState (true);

        buttonClicked (hiddenShown ? myPatchButton.get() : hiddenPatchButton.get());
        return true;
    }

    if (c == 'v')
    {
        if (synthHost->panel != nullptr)
            synthHost->panel->toggleVisualizer();

        return true;
    }

    if (c == 'n')
        topComponent.toggleTooltips (true);

    return used;
}

void ChallengeComponent::visibilityChanged()
{
    if (! isShowing())
        return;

    if (getWantsKeyboardFocus())
        grabKeyboardFocus();

    grabFocusIfWanted (synthHost->controllerStrip->keyboard);

    if (isRandomizer())
    {
        showGuideOnce ("randomizerFirst");
        showGuideOnce ("randomizerStart");
    }
    else if (topComponent.isBonusRoundActive())
    {
        showGuideOnce ("bonusFirst");
        showGuideOnce ("bonusStart");
    }
    else
    {
        showGuideOnce ("challengeStart");
    }
}

void ChallengeComponent::setPlayButtonState (int state)
{
    if (playButton->getActiveState() != state)
    {
        playButton->setToggleState (state == PlayButtonHost::playing, juce::dontSendNotification);
        playButton->setActiveState (state);
    }
}

//==============================================================================
void ChallengeComponent::spinnerFinished (int step)
{
    if (step < startStep)
        return;

    ++stepsRun;
    auto& panel = *synthHost->panel;

    for (auto* slider : panel.sliders)        slider->markMemory.clear();
    for (auto* box : panel.comboBoxes)        box->markMemory.clear();
    for (auto* button : panel.buttons)        button->markMemory = {};

    if (userPreference ("autoHideVisualizerEnabled"))
        panel.setVisualizerShown (false);

    if (step == startStep)
        runStartStep();
    else if (step == submitStep)
        runSubmitStep();
    else if (step == nextStep || step == retryStep)
        runNextStep (step == retryStep);

    // A step that chained another (a skipped patch) keeps the tab blocked.
    if (loadCover->spinner.isRunning())
        return;

    stepBlocker->setVisible (false);
    stepIdle = true;
}

void ChallengeComponent::runStartStep()
{
    fullAlphaButtons.push_back (myPatchButton.get());
    fullAlphaButtons.push_back (hiddenPatchButton.get());
    setButtonActive (*hiddenPatchButton, false);
    setButtonActive (*myPatchButton, true);

    // The hidden patch's switch lit and the other not, whatever a run before left lit.
    hiddenPatchButton->setActiveState (3);
    myPatchButton->setActiveState (2);

    synthHost->resetSynth ({});
    updateHintButton();
    recordChallengeStart();
    loadPatch (false);
    updateMainButton (TRANS ("Submit"));
    mainButtonMode = 1;

    if (challengeRoot != nullptr && ChallengeFile::readBool (*challengeRoot, "disable"))
        applyDisabledControls();

    if (isRandomizer())
    {
        showGuideOnce ("randomizerPlayback");
    }
    else
    {
        showGuideOnce ("challengeHiddenListen");
        showGuideOnce ("challengeHiddenSwitch");
    }
}

void ChallengeComponent::applyDisabledControls()
{
    auto& panel = *synthHost->panel;
    const auto* controls = challengeRoot->getFirstChildElement();

    if (controls == nullptr)
        return;

    auto disable = [&] (juce::Component& control, juce::Component* caption, int& lockState)
    {
        if (controls->getIntAttribute (control.getName()) != 2)
            return;

        control.setAlpha (0.2f);
        control.setEnabled (false);
        lockState = 2;

        if (caption != nullptr)
            caption->setEnabled (false);

        if (control.getName() == "oscMix")
            for (auto* name : { "oscMix1Label", "oscMix2Label" })
                if (auto* label = panel.getLabel (name))
                    label->setEnabled (false);
    };

    for (auto* slider : panel.sliders)   disable (*slider, slider->caption, slider->lockState);
    for (auto* box : panel.comboBoxes)   disable (*box, box->caption, box->lockState);
    for (auto* button : panel.buttons)   disable (*button, button->caption, button->lockState);
}

void ChallengeComponent::runSubmitStep()
{
    submitted = true;
    topComponent.setSubmittedDisplay (true);
    showResult();

    tryAgainButton->setVisible (true);
    hintButton->setVisible (false);

    synthHost->panel->saveUserPatchFile (userPatchFile);
    saveProgress();

    if (myPatchButton->getActiveState() != 3)
        myPatchButton->toggleActiveState (true);

    if (synthHost->panel->hiddenPatchShown == 1)
        buttonClicked (myPatchButton.get());

    for (auto* name : { "green", "red", "score" })
        showGuideOnce (name);

    showGuideOnce (currentPatch + 1 < patchCount ? "challengeNext" : "challengeFinish");
}

void ChallengeComponent::runNextStep (bool retry)
{
    auto& panel = *synthHost->panel;

    setButtonActive (*hiddenPatchButton, false);
    hiddenPatchButton->toggleActiveState (true);
    setButtonActive (*myPatchButton, true);

    panel.liveMarking = false;
    panel.clearControlMarks();

    if (! retry)
        ShellGlobals::headerPatchStars = -1.0f;

    if (controlsLockedByResult)
    {
        panel.unlockAllControls();
        controlsLockedByResult = false;
    }

    updateMainButton (TRANS ("Submit"));
    mainButtonMode = 1;
    updateHintButton();

    if (retry)
    {
        hiddenPatchCover->setAlpha (1.0f);
        loadPatch (true);
        return;
    }

    ++currentPatch;
    isRetrying = false;

    if (currentPatch < patchCount)
        loadPatch (false);
    else
        finishChallenge();
}

//==============================================================================
HintComponent* ChallengeComponent::findGuide (const juce::String& name)
{
    for (auto& guide : guides)
        if (guide->getName() == name)
            return guide.get();

    return nullptr;
}

void ChallengeComponent::controlChanged (int parameterIndex, float value)
{
    // Lesson hints wait for the learner to start.
    if (mainButtonMode == 0)
        return;

    triggerHints ("control", parameterIndex, value);
}

void ChallengeComponent::showGuideOnce (const juce::String& name)
{
    auto* guide = findGuide (name);

    if (guide == nullptr || guide->getParentComponent() != this)
        return;

    if (currentUserStats != nullptr && currentUserStats->wasHintShown (name))
        return;

    guide->toFront (false);
    markHintShown (*guide, false);
}

void ChallengeComponent::hideGuide (const juce::String& name)
{
    if (auto* guide = findGuide (name))
        guide->hideNow();
}

void ChallengeComponent::hideAllGuides()
{
    // Each group goes when its first bubble is up or was seen.
    static const std::vector<std::vector<const char*>> groups {
        { "challengeStart" },
        { "randomizerFirst", "randomizerStart" },
        { "bonusFirst", "bonusStart" },
        { "randomizerPlayback" },
        { "challengeShownFill", "challengeShownSwitch" },
        { "challengeSubmit" },
        { "challengeHint" },
        { "green", "red", "score", "challengeNext", "challengeFinish" },
        { "noWrongSettings" },
    };

    for (const auto& group : groups)
    {
        auto* test = findGuide (group.front());

        if (test == nullptr || ! isHintShownOrSeen (*test))
            continue;

        for (auto* name : group)
            hideGuide (name);
    }

    if (synthHost->panel != nullptr)
    {
        if (synthHost->panel->orangeHint != nullptr)
            synthHost->panel->orangeHint->setVisible (false);

        for (auto& bubble : synthHost->panel->hintBubbles)
            bubble.hint->hideNow();
    }
}

//==============================================================================
juce::StringPairArray ChallengeComponent::lessonEventKeys() const
{
    juce::StringPairArray keys;
    const auto* root = currentUserStats != nullptr ? currentUserStats->userXml.get() : nullptr;
    keys.set ("pack", root != nullptr ? UserStats::getCurrentSection (root) : juce::String());
    keys.set ("name", userAttribute ("currentLesson"));
    keys.set ("section", currentUserStats != nullptr ? currentUserStats->lessonFolderPath : juce::String());
    keys.set ("type", currentLessonElement != nullptr ? currentLessonElement->getStringAttribute ("type") : juce::String());
    return keys;
}

// A randomizer challenge belongs to no lesson, so its start and finish events name it alike.
juce::StringPairArray ChallengeComponent::challengeEventKeys() const
{
    if (! isRandomizer())
        return lessonEventKeys();

    juce::StringPairArray keys;
    keys.set ("pack", "Random Challenge");
    keys.set ("name", "randomChallenge");
    keys.set ("type", "chal");
    return keys;
}

void ChallengeComponent::recordChallengeStart()
{
    if (! topComponent.isUsageAnalyticsAllowed())
        return;

    auto keys = challengeEventKeys();

    if (! isRandomizer())
        keys.set ("presets", juce::String (currentPatch));

    keys.set ("dateAndTime", juce::Time::getCurrentTime().toISO8601 (true));
    topComponent.bufferEvent ("challengeStart", keys, "challenge");
}

// The patch events of a randomizer challenge name its one patch alike.
juce::StringPairArray ChallengeComponent::patchEventKeys() const
{
    auto keys = lessonEventKeys();

    if (isRandomizer())
    {
        keys.set ("pack", "Random Challenge");
        keys.set ("name", "randomCHallenge");   // written so in every event ever sent
        keys.set ("type", "chal");
        keys.set ("patch", "patch");
        keys.set ("currentPreset", "1");
        keys.set ("totalPresets", "1");
    }
    else
    {
        keys.set ("patch", currentPatchFile.fromLastOccurrenceOf ("/", false, false));
        keys.set ("currentPreset", juce::String (currentPatch + 1));
        keys.set ("totalPresets", juce::String (patchCount));
    }

    return keys;
}

void ChallengeComponent::recordPatchStart (bool retryCurrent)
{
    if (! topComponent.isUsageAnalyticsAllowed())
        return;

    auto keys = patchEventKeys();

    keys.set ("retrying", retryCurrent ? "true" : "false");
    keys.set ("dateAndTime", juce::Time::getCurrentTime().toISO8601 (true));
    topComponent.bufferEvent ("patchStart", keys, "challenge");
}
