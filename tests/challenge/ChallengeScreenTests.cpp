// The challenge tab on a real synth host: set-up and the challenge file, the steps and
// what a click during one does, the hidden and the visible patch in the engine and on the
// audio device, skipped patches, keys, the randomizer challenge, analytics and closing the
// tab at awkward moments.
#include "ChallengeRig.h"
#include "controls/Screenshots.h"
#include "randomizer/PatchRandomizer.h"

using namespace ChallengeRig;

TEST (ChallengeScreen, SetUpReadsTheFileIntoPanelScorerAndHost)
{
    DefaultReset reset;
    Lesson lesson;
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    auto& tab = *screen.tab;

    EXPECT_TRUE (dismissAlerts().isEmpty());   // the default reset exists: no warning
    EXPECT_EQ (tab.patchCount, 3);
    EXPECT_EQ (tab.presetNames, (std::vector<juce::String> { "One", "Two", "Three" }));
    EXPECT_EQ (tab.randInts, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ (tab.bestStars, (std::vector<float> (3, 0.0f)));
    EXPECT_EQ (tab.synthHost->patchManager->resetFile, lesson.folder().getChildFile ("Presets/Reset"));
    EXPECT_EQ (screen.panel().patchScorer, tab.scorer.get());
    EXPECT_EQ (tab.scorer->controlFlags[(size_t) P::cutoff], 1);
    EXPECT_EQ (tab.scorer->controlFlags[(size_t) P::sAmpEnv], 2);
    EXPECT_TRUE (tab.synthHost->controllerStrip->modWheel.isVisible());
    EXPECT_FALSE (tab.synthHost->controllerStrip->pitchWheel.isVisible());
    EXPECT_TRUE (tab.nextButton->isEnabled());
    EXPECT_EQ (tab.mainButtonMode, 0);
    EXPECT_TRUE (screen.source().isPlayable());   // the first patch's phrase is there
}

TEST (ChallengeScreen, AMissingDefaultResetIsReportedOnceAndTheChallengeGoesOn)
{
    Lesson lesson;
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    EXPECT_EQ (dismissAlerts(), juce::StringArray ("Reset file missing! Kelvora will crash if you proceed."));
}

TEST (ChallengeScreen, ACorruptFileEndsInTheAlertAndLoadsNothing)
{
    DefaultReset reset;
    const struct { const char* name; juce::String index; bool mainButtonActive; } cases[] = {
        { "missing", {}, false },
        { "not XML", "<challenge><controls/>", false },
        { "oversized", "<challenge><controls/><presets p0='One'/><midiseqs p0='One'/>"
                       + juce::String::repeatedString (" ", (int) ChallengeFile::maxBytes) + "</challenge>", false },
        { "no controls", "<challenge/>", false },
        { "no presets", "<challenge><controls/><midiseqs p0='One'/></challenge>", false },
        { "presets without names", "<challenge><controls/><presets/><midiseqs/></challenge>", false },
        { "no midiseqs", "<challenge><controls/><presets p0='One'/></challenge>", true },
    };

    for (const auto& c : cases)
    {
        Learner learner;
        const auto before = learner.user->userFile.loadFileAsString();
        Lesson lesson;

        if (c.index.isEmpty())
            lesson.folder().getChildFile ("Index.xml").deleteFile();
        else
            lesson.writeIndex (c.index);

        Screen screen (lesson);
        auto& tab = *screen.tab;

        EXPECT_EQ (screen.host.cancelled, juce::StringArray ("The Challenge file is corrupt")) << c.name;
        EXPECT_FALSE (tab.fileLoaded) << c.name;
        EXPECT_FALSE (tab.challengeValid) << c.name;
        EXPECT_EQ (tab.nextButton->isEnabled(), c.mainButtonActive) << c.name;
        EXPECT_EQ (learner.user->userFile.loadFileAsString(), before) << c.name;

        // Nothing moves before the file has loaded.
        const auto bounds = tab.nextButton->getBounds();
        tab.setSize (900, 600);
        EXPECT_EQ (tab.nextButton->getBounds(), bounds) << c.name;
    }
}

TEST (ChallengeScreen, StartPlaysTheHiddenPatchAndXTheVisibleOne)
{
    DefaultReset reset;
    Lesson lesson;
    Screen screen (lesson, 2, true);
    ASSERT_TRUE (screen.loaded);

    if (! screen.hasDevice)
        GTEST_SKIP() << "no audio output device";

    auto& tab = *screen.tab;
    auto& panel = screen.panel();
    tab.shortcutsEnabled = true;

    // The learner's patch drifts from the reset before Start; Start resets it.
    screen.click (*tab.nextButton);
    EXPECT_EQ (tab.mainButtonMode, 1);
    EXPECT_EQ (screen.host.statuses.strings.getLast(), "Patch 1 / 3");
    EXPECT_EQ (panel.hiddenPatchShown, 1);
    EXPECT_TRUE (tab.hiddenPatchCover->isVisible());
    EXPECT_EQ (panel.hiddenValues, SynthParams::sanitisePatch (hiddenPatch (0)));

    for (auto index : { P::cutoff, P::fEnvAmt, P::res, P::osc1Wave })
        EXPECT_TRUE (screen.engineHolds (index, hiddenPatch (0)[(size_t) index])) << SynthParams::ids[(size_t) index];

    // Auto-play starts the phrase and the sink hears it.
    screen.host.tap.peak.store (0.0f);
    ASSERT_TRUE (waitFor ([&] { return screen.source().isPlaying(); }, 2000));
    EXPECT_EQ (tab.playButton->getActiveState(), 3);
    EXPECT_TRUE (waitFor ([&] { return screen.host.tap.peak.load() > 0.02f; }, 3000)) << screen.host.tap.peak.load();

    // While the hidden patch shows: nothing to reset, no hint, and a drag leaves the slider be.
    EXPECT_FALSE (tab.eraseButton->isEnabled());
    EXPECT_FALSE (tab.hintButton->isEnabled());
    auto& cutoff = *panel.getSlider (P::cutoff);
    const auto hiddenCutoff = cutoff.getValue();
    cutoff.setBounds (0, 0, 40, 200);
    cutoff.mouseDown (Mouse::eventAt (cutoff, { 20.0f, 100.0f }));
    cutoff.mouseDrag (Mouse::eventAt (cutoff, { 20.0f, 10.0f }));
    cutoff.mouseUp (Mouse::eventAt (cutoff, { 20.0f, 10.0f }, false));
    Mouse::settle (30);
    EXPECT_EQ (cutoff.getValue(), hiddenCutoff);

    // X: the visible patch (the reset), with the control the lesson hides at the hidden value.
    EXPECT_TRUE (tab.keyPressed (juce::KeyPress ('x')));
    EXPECT_EQ (panel.hiddenPatchShown, 0);
    EXPECT_FALSE (tab.hiddenPatchCover->isVisible());
    EXPECT_TRUE (screen.engineHolds (P::cutoff, SynthParams::defaultPatch()[(size_t) P::cutoff]));
    EXPECT_TRUE (screen.engineHolds (P::res, 0.0f));
    EXPECT_TRUE (screen.engineHolds (P::fEnvAmt, 0.5f));
    EXPECT_TRUE (tab.lastSwitchWasSilent);
    EXPECT_TRUE (tab.eraseButton->isEnabled());
    EXPECT_TRUE (tab.hintButton->isEnabled());
    EXPECT_EQ (tab.myPatchButton->getActiveState(), 3);
    EXPECT_EQ (tab.hiddenPatchButton->getActiveState(), 2);

    // With auto-play the phrase starts again on the visible patch.
    EXPECT_TRUE (waitFor ([&] { return screen.source().isPlaying(); }, 2000));

    // X again: back to the hidden patch, just as silently.
    EXPECT_TRUE (tab.keyPressed (juce::KeyPress ('X')));
    EXPECT_EQ (panel.hiddenPatchShown, 1);
    EXPECT_TRUE (tab.lastSwitchWasSilent);
    EXPECT_TRUE (screen.engineHolds (P::cutoff, 0.25f));
    tab.setPlaying (false);
}

TEST (ChallengeScreen, AClickDuringAStepChangesNothing)
{
    DefaultReset reset;
    Learner learner;
    Lesson lesson;
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    auto& tab = *screen.tab;
    tab.spinnerDurationMs = 300;

    tab.buttonClicked (tab.nextButton.get());
    EXPECT_FALSE (tab.stepIdle);
    EXPECT_TRUE (tab.stepBlocker->isVisible());
    EXPECT_EQ (tab.loadCover->captionText, "Loading");

    for (auto* button : { tab.nextButton.get(), tab.tryAgainButton.get() })
        tab.buttonClicked (button);

    EXPECT_EQ (tab.mainButtonMode, 0);
    EXPECT_EQ (tab.loadCover->captionText, "Loading");
    ASSERT_TRUE (waitFor ([&] { return tab.stepIdle; }));
    EXPECT_EQ (tab.mainButtonMode, 1);
    EXPECT_EQ (tab.currentPatch, 0);
    EXPECT_EQ (screen.host.eventsNamed ("challengeStart").size(), 1u);
    EXPECT_EQ (screen.host.eventsNamed ("patchStart").size(), 1u);
    EXPECT_FALSE (tab.stepBlocker->isVisible());
}

TEST (ChallengeScreen, ThePlayShortcutDuringAStepIsHeldToo)
{
    // The space bar reaches the play button under the step's cover. Pressed while the last
    // patch finishes, its phrase would play on behind the result.
    DefaultReset reset;
    Learner learner;
    Lesson lesson;
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    auto& tab = *screen.tab;
    tab.autoPlay = false;

    screen.click (*tab.nextButton);                 // start

    for (int patch = 0; patch < 3; ++patch)
    {
        screen.click (*tab.nextButton);             // submit

        if (patch < 2)
            screen.click (*tab.nextButton);         // next
    }

    tab.spinnerDurationMs = 300;
    tab.nextButton->triggerClick();                 // finish
    ASSERT_TRUE (waitFor ([&] { return ! tab.stepIdle; }));
    tab.playButton->triggerClick();
    Mouse::settle (30);
    EXPECT_FALSE (screen.source().isPlaying()) << "the phrase plays under \"Finishing\"";

    ASSERT_TRUE (waitFor ([&] { return tab.stepIdle; }));
    EXPECT_EQ (screen.host.statuses.strings.getLast(), "Challenge Finished");
    EXPECT_FALSE (screen.source().isPlaying()) << "the phrase plays on behind the result";
    EXPECT_EQ (tab.playButton->getActiveState(), PlayButtonHost::stopped);
}

TEST (ChallengeScreen, TheMainButtonGoesToTheNextLessonOnceAScoreShows)
{
    DefaultReset reset;
    Learner learner;
    Lesson lesson;
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);

    const auto lessonBefore = learner.user->userXml->getStringAttribute ("currentLesson");
    screen.host.headerScoreStars = 2.0f;
    screen.tab->stepIdle = false;   // even mid-step
    screen.tab->buttonClicked (screen.tab->nextButton.get());

    EXPECT_EQ (screen.host.scoreResets, 1);
    EXPECT_EQ (screen.host.nextModules, 1);
    EXPECT_NE (learner.user->userXml->getStringAttribute ("currentLesson"), lessonBefore);
    EXPECT_EQ (screen.tab->mainButtonMode, 0);
}

TEST (ChallengeScreen, StepsRunInOrderThroughAllPatches)
{
    DefaultReset reset;
    Lesson lesson;
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    auto& tab = *screen.tab;

    screen.click (*tab.nextButton);                 // start
    EXPECT_EQ (tab.stepsRun, 1);

    for (int patch = 0; patch < 3; ++patch)
    {
        EXPECT_EQ (screen.panel().hiddenValues[(size_t) P::cutoff], hiddenPatch (patch)[(size_t) P::cutoff]) << patch;
        EXPECT_EQ (screen.host.statuses.strings.getLast(), "Patch " + juce::String (patch + 1) + " / 3");

        screen.click (*tab.nextButton);             // submit
        EXPECT_EQ (tab.mainButtonMode, 2);
        EXPECT_TRUE (tab.submitted);
        EXPECT_TRUE (screen.host.submittedDisplay);
        EXPECT_TRUE (tab.tryAgainButton->isVisible());
        EXPECT_FALSE (tab.hintButton->isVisible());
        EXPECT_EQ (screen.panel().hiddenPatchShown, 0);

        screen.click (*tab.nextButton);             // next, or finish after the last
        EXPECT_FALSE (screen.host.submittedDisplay);
    }

    EXPECT_EQ (tab.currentPatch, 0);   // the finish goes back to the first patch
    EXPECT_EQ (screen.host.statuses.strings.getLast(), "Challenge Finished");
    EXPECT_EQ (tab.stepsRun, 7);
}

TEST (ChallengeScreen, AMissingOrCorruptPatchCountsOneStarAndIsSkipped)
{
    DefaultReset reset;
    const struct { const char* name; const char* presetName; juce::String title; } cases[] = {
        { "missing", "Gone", "Uh Oh! Patch Gone is missing" },
        { "corrupt", "Broken", "Uh Oh! Patch Broken is corrupt" },
        { "outside the lesson", "../Index.xml", "Uh Oh! Patch Index.xml is missing" },
    };

    for (const auto& c : cases)
    {
        Lesson lesson (juce::String ("<challenge sameNames='1'><controls cutoff='1'/><presets p0='One' p1='")
                       + c.presetName + "'/></challenge>");
        lesson.folder().getChildFile ("Presets/Broken").replaceWithText ("<NotAPatch/>");
        Screen screen (lesson);
        ASSERT_TRUE (screen.loaded) << c.name;
        auto& tab = *screen.tab;
        dismissAlerts();   // the second patch's phrase is missing too; only the first is loaded now

        screen.click (*tab.nextButton);   // start
        screen.click (*tab.nextButton);   // submit
        tab.spinnerDurationMs = 300;
        tab.buttonClicked (tab.nextButton.get());
        ASSERT_TRUE (waitFor ([&] { return tab.currentPatch == 1 && tab.loadCover->isVisible(); })) << c.name;

        // The last patch is missing: the skip finishes the challenge.
        EXPECT_EQ (tab.loadCover->captionText, "Finishing") << c.name;
        EXPECT_EQ (tab.bestStars[1], 1.0f) << c.name;
        EXPECT_FALSE (tab.stepIdle) << c.name;
        ASSERT_TRUE (waitFor ([&] { return tab.stepIdle; })) << c.name;
        EXPECT_EQ (tab.currentPatch, 0) << c.name;   // finished: back to the first patch
        EXPECT_EQ (screen.host.statuses.strings.getLast(), "Challenge Finished") << c.name;
        EXPECT_EQ (screen.host.eventsNamed ("patchStart").size(), 1u) << c.name;
        EXPECT_TRUE (dismissAlerts().contains (c.title)) << c.name;
    }
}

TEST (ChallengeScreen, KeysActOnlyAsShortcutsAndXNeedsAPatchButton)
{
    DefaultReset reset;
    Lesson lesson;
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    auto& tab = *screen.tab;

    // Shortcuts off: every key is the host's.
    EXPECT_FALSE (tab.keyPressed (juce::KeyPress ('v')));
    EXPECT_FALSE (tab.keyPressed (juce::KeyPress ('n')));
    EXPECT_EQ (screen.host.tooltipToggles, 0);

    tab.shortcutsEnabled = true;

    // Before Start both patch buttons are disabled: X falls through to the host's answer.
    ASSERT_FALSE (tab.myPatchButton->isEnabled());
    ASSERT_FALSE (tab.hiddenPatchButton->isEnabled());
    EXPECT_FALSE (tab.keyPressed (juce::KeyPress ('x')));
    EXPECT_EQ (screen.panel().hiddenPatchShown, 0);

    const auto shown = screen.panel().isVisualizerShown();
    EXPECT_TRUE (tab.keyPressed (juce::KeyPress ('V')));
    EXPECT_NE (screen.panel().isVisualizerShown(), shown);

    EXPECT_FALSE (tab.keyPressed (juce::KeyPress ('N')));   // the host's answer, not true
    EXPECT_EQ (screen.host.tooltipToggles, 1);

    // X with a modifier is not the shortcut.
    screen.click (*tab.nextButton);
    EXPECT_FALSE (tab.keyPressed (juce::KeyPress ('x', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (screen.panel().hiddenPatchShown, 1);
}

TEST (ChallengeScreen, TheRetryReplaysTheSamePatch)
{
    DefaultReset reset;
    Learner learner;
    Lesson lesson;
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    auto& tab = *screen.tab;

    screen.click (*tab.nextButton);   // start
    screen.click (*tab.nextButton);   // submit
    screen.click (*tab.tryAgainButton);

    EXPECT_EQ (tab.currentPatch, 0);
    EXPECT_EQ (tab.mainButtonMode, 1);
    EXPECT_EQ (screen.panel().hiddenPatchShown, 1);
    EXPECT_EQ (screen.panel().hiddenValues, SynthParams::sanitisePatch (hiddenPatch (0)));
    const auto starts = screen.host.eventsNamed ("patchStart");
    ASSERT_EQ (starts.size(), 2u);
    EXPECT_EQ (starts[1].parameters["retrying"], "true");
}

TEST (ChallengeScreen, TheWaitForSilenceEndsOnItsBound)
{
    DefaultReset reset;
    Lesson lesson;

    for (const bool withDevice : { true, false })
    {
        Screen screen (lesson, 2, withDevice);
        ASSERT_TRUE (screen.loaded);
        auto& tab = *screen.tab;

        if (withDevice && ! screen.hasDevice)
            continue;

        // A clock that moves 30 ms at every look.
        double now = 0.0;
        int looks = 0;
        tab.clock = [&] { ++looks; return now += 30.0; };

        if (withDevice)
        {
            // The device runs, but no block reaches the engine any more: the wait gives up on time.
            screen.host.deviceManager.removeAudioCallback (&screen.host.player);
            Mouse::settle (50);
            EXPECT_FALSE (tab.waitForSilence());
            EXPECT_GE (now, tab.silenceWaitMs);
            EXPECT_LE (now, tab.silenceWaitMs + 60.0);
            continue;
        }

        // Without a device no block will ever come: no wait at all, also through Start.
        EXPECT_TRUE (tab.waitForSilence());
        screen.click (*tab.nextButton);
        EXPECT_EQ (screen.panel().hiddenPatchShown, 1);
        EXPECT_EQ (looks, 0);
    }
}

TEST (ChallengeScreen, StatusTextsNameThePatch)
{
    DefaultReset reset;
    const struct { const char* attributes; const char* presets; const char* expected; } cases[] = {
        { "", "p0='One' p1='Two' p2='Three'", "Patch 1 / 3" },
        { "displayPatchFileName='true'", "p0='One' p1='Two' p2='Three'", "One (1/3)" },
        { "displayPatchFileName='1'", "p0='One'", "One" },
    };

    for (const auto& c : cases)
    {
        Lesson lesson (juce::String ("<challenge sameNames='1' ") + c.attributes + "><controls cutoff='1'/><presets "
                       + c.presets + "/></challenge>");
        Screen screen (lesson);
        ASSERT_TRUE (screen.loaded) << c.attributes;
        screen.click (*screen.tab->nextButton);
        EXPECT_EQ (screen.host.statuses.strings.getLast(), c.expected) << c.attributes;
    }
}

TEST (ChallengeScreen, AMissingPhraseDisablesPlaybackAndIsReportedUnlessTheScreenIsLoading)
{
    DefaultReset reset;

    for (const bool loading : { false, true })
    {
        Lesson lesson ("<challenge><controls cutoff='1'/><presets p0='One' p1='Two'/><midiseqs p0='Gone' p1='Two'/></challenge>");
        const juce::ScopedValueSetter<bool> launching (ShellGlobals::moduleLoading, loading);
        Screen screen (lesson);
        ASSERT_TRUE (screen.loaded);

        EXPECT_FALSE (screen.source().isPlayable()) << loading;
        const auto titles = dismissAlerts();
        EXPECT_EQ (titles.contains ("Uh Oh! The MIDI for patch One is missing"), ! loading) << titles.joinIntoString ("|");

        // Play does nothing for this patch.
        screen.tab->setPlaying (true);
        EXPECT_FALSE (screen.source().isPlaying());
    }
}

TEST (ChallengeScreen, DisableDimsTheControlsTheLessonMarksTwo)
{
    DefaultReset reset;
    Lesson lesson ("<challenge sameNames='1' disable='yes'><controls cutoff='1' res='2' oscMix='2'/><presets p0='One'/></challenge>");
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    auto& panel = screen.panel();
    screen.click (*screen.tab->nextButton);

    for (auto index : { P::res, P::oscMix })
    {
        auto* slider = panel.getSlider (index);
        EXPECT_EQ (slider->lockState, 2) << index;
        EXPECT_FALSE (slider->isEnabled()) << index;
        EXPECT_FLOAT_EQ (slider->getAlpha(), 0.2f) << index;
    }

    EXPECT_FALSE (panel.getLabel ("oscMix1Label")->isEnabled());
    EXPECT_EQ (panel.getSlider (P::cutoff)->lockState, 0);
}

TEST (ChallengeScreen, MetroOnSwitchesTheMetronomeOnAsAClickWould)
{
    DefaultReset reset;
    Lesson lesson ("<challenge sameNames='1' metroOn='True'><controls cutoff='1'/><presets p0='One'/></challenge>");
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);

    // The click is posted: it lands once the message loop runs.
    ASSERT_TRUE (waitFor ([&] { return screen.source().getMetronome().isEnabled(); }, 2000));
    EXPECT_EQ (screen.tab->metroButton->getActiveState(), 3);
}

TEST (ChallengeScreen, GuidesShowOnceEachAtTheirMoment)
{
    DefaultReset reset;
    Learner learner;
    Lesson lesson;

    {
        Screen screen (lesson);
        ASSERT_TRUE (screen.loaded);
        auto& tab = *screen.tab;
        // Up, or on its way after its delay.
        auto shown = [&] (const char* name) { return tab.findGuide (name)->isVisible() || tab.findGuide (name)->isComingUp(); };

        tab.visibilityChanged();   // not on screen: nothing to show yet
        EXPECT_FALSE (shown ("challengeStart"));

        screen.click (*tab.nextButton);
        EXPECT_TRUE (shown ("challengeHiddenListen"));
        EXPECT_TRUE (shown ("challengeHiddenSwitch"));
        EXPECT_FALSE (shown ("challengeShownFill"));

        screen.click (*tab.myPatchButton);
        EXPECT_FALSE (shown ("challengeHiddenListen"));
        EXPECT_FALSE (shown ("challengeHiddenSwitch"));

        for (auto* name : { "challengeShownFill", "challengeShownSwitch", "challengeSubmit" })
        {
            EXPECT_TRUE (shown (name)) << name;
            EXPECT_TRUE (learner.user->wasHintShown (name)) << name;
        }

        EXPECT_FALSE (shown ("challengeHint"));   // only for a lesson opened from a folder

        screen.click (*tab.hiddenPatchButton);
        EXPECT_FALSE (shown ("challengeShownFill"));
        EXPECT_FALSE (shown ("orlimarPromo"));
    }

    // A new screen for the same learner: the guides seen stay out of it.
    Screen again (lesson);
    ASSERT_TRUE (again.loaded);
    again.click (*again.tab->nextButton);

    for (auto* name : { "challengeHiddenListen", "challengeShownFill", "challengeSubmit" })
        EXPECT_EQ (again.tab->findGuide (name)->getParentComponent(), nullptr) << name;
}
