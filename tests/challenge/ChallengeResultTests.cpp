// The submit and its result on a real synth host: marks, greyed controls, stars, verdict and
// response sound, best stars, retries and the analytics of a result; the end of a challenge
// and its results panel; the saved progress and the question that resumes it.
#include "ChallengeRig.h"
#include "challenge/ChallengeProgress.h"

using namespace ChallengeRig;

namespace
{
    /** The standard lesson with two scored controls the hidden patches cannot sound: the LFO
        rate (no LFO destination) and the velocity amount (no velocity destination). */
    const juce::String scoredIndex = juce::String (Lesson::standardIndex)
                                         .replace ("<controls cutoff='1'", "<controls lfoRate='1' velAmt='1' cutoff='1'");

    /** Sets the visible patch's scored controls to the hidden patch of position i. */
    void matchHiddenPatch (Screen& screen, int i)
    {
        auto& panel = screen.panel();
        ASSERT_EQ (panel.hiddenPatchShown, 0);
        panel.getSlider (P::cutoff)->setValue (hiddenPatch (i)[(size_t) P::cutoff], juce::sendNotificationSync);
        panel.getSlider (P::res)->setValue (hiddenPatch (i)[(size_t) P::res], juce::sendNotificationSync);
        panel.getComboBox (P::osc1Wave)->setSelectedId ((int) hiddenPatch (i)[(size_t) P::osc1Wave], juce::sendNotificationSync);
    }

    juce::String singleLine (const juce::XmlElement& e)
    {
        return e.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    /** Four patches: the standard three and the first again. */
    const juce::String fourPatchIndex = juce::String (Lesson::standardIndex)
                                            .replace ("p2='Three'/>", "p2='Three' p3='One'/>");
}

TEST (ChallengeResult, AMatchingPatchIsMarkedGreenWithThreeStarsAndItsSound)
{
    DefaultReset reset;
    ResponseSounds sounds;
    Learner learner;
    Lesson lesson (scoredIndex);
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    auto& tab = *screen.tab;
    auto& panel = screen.panel();

    screen.click (*tab.nextButton);      // start
    screen.click (*tab.myPatchButton);   // the visible patch
    matchHiddenPatch (screen, 0);
    screen.click (*tab.nextButton);      // submit

    for (auto index : { P::cutoff, P::res })
        EXPECT_EQ (panel.getSlider (index)->mark, 1) << SynthParams::ids[(size_t) index];

    EXPECT_EQ (panel.getComboBox (P::osc1Wave)->mark, 1);
    EXPECT_TRUE (panel.liveMarking);

    // Scored controls the hidden patch cannot sound: greyed and locked; the velocity
    // caption stays, the LFO rate's goes.
    for (auto index : { P::lfoRate, P::velAmt })
    {
        auto* slider = panel.getSlider (index);
        EXPECT_EQ (slider->lockState, 1) << SynthParams::ids[(size_t) index];
        EXPECT_FALSE (slider->isEnabled()) << SynthParams::ids[(size_t) index];
        EXPECT_FLOAT_EQ (slider->getAlpha(), 0.2f) << SynthParams::ids[(size_t) index];
    }

    ASSERT_NE (panel.getSlider (P::lfoRate)->caption, nullptr);
    EXPECT_FALSE (panel.getSlider (P::lfoRate)->caption->isEnabled());

    if (auto* caption = panel.getSlider (P::velAmt)->caption)
    {
        EXPECT_TRUE (caption->isEnabled());
    }
    EXPECT_TRUE (tab.controlsLockedByResult);

    EXPECT_EQ (screen.host.patchResult, 3);
    EXPECT_EQ (ShellGlobals::headerPatchStars, 3.0f);
    EXPECT_EQ (screen.host.statuses.strings.getLast(), "Perfect!");
    EXPECT_EQ (tab.responseFile.getFileName(), "stars3.wav");
    ASSERT_NE (tab.responseReader, nullptr);
    EXPECT_TRUE (tab.responsePlayer->isPlaying());
    EXPECT_FLOAT_EQ (tab.responsePlayer->getLevel(), 0.6f);
    EXPECT_EQ (tab.bestStars, (std::vector<float> { 3.0f, 0.0f, 0.0f }));
    EXPECT_TRUE (tab.retries.empty());
    EXPECT_EQ (tab.nextButton->text.normal, "Next");
    EXPECT_EQ (tab.mainButtonMode, 2);

    const auto scores = screen.host.eventsNamed ("patchScore");
    ASSERT_EQ (scores.size(), 1u);
    const auto& keys = scores[0].parameters;
    EXPECT_EQ (scores[0].marker, "challenge");
    EXPECT_EQ (keys["patch"], "One");
    EXPECT_EQ (keys["currentPreset"], "1");
    EXPECT_EQ (keys["totalPresets"], "3");
    EXPECT_EQ (keys["patchNumber"], "0");
    EXPECT_EQ (keys["score"], "3");
    EXPECT_TRUE (keys.containsKey ("dateAndTime"));

    // Next frees the greyed controls again.
    screen.click (*tab.nextButton);
    EXPECT_EQ (panel.getSlider (P::lfoRate)->lockState, 0);
    EXPECT_TRUE (panel.getSlider (P::lfoRate)->isEnabled());
}

TEST (ChallengeResult, AMissedPatchScoresNothingIsListedForRetryAndTheOlderSoundsPlay)
{
    DefaultReset reset;
    ResponseSounds sounds;
    Learner learner;
    learner.user->userXml->setAttribute ("showV1ClappingEnabled", "true");
    learner.user->userXml->setAttribute ("responseVolume", "loud");
    Lesson lesson;
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    auto& tab = *screen.tab;

    screen.click (*tab.nextButton);   // start
    screen.click (*tab.nextButton);   // submit the reset patch as it is

    EXPECT_EQ (screen.panel().getSlider (P::cutoff)->mark, 2);
    EXPECT_EQ (screen.host.patchResult, 0);
    EXPECT_EQ (screen.host.statuses.strings.getLast(), "You can do better");
    EXPECT_EQ (tab.responseFile.getFileName(), "Response0Stars.mp3");
    EXPECT_NE (tab.responseReader, nullptr);   // the framework's own MP3 decoder
    EXPECT_FLOAT_EQ (tab.responsePlayer->getLevel(), 0.6f);
    EXPECT_EQ (tab.retries, (std::vector<int> { 0 }));

    // The retry scores 0 again: listed once.
    screen.click (*tab.tryAgainButton);
    screen.click (*tab.nextButton);
    EXPECT_EQ (tab.retries, (std::vector<int> { 0 }));
    EXPECT_TRUE (dismissAlerts().isEmpty());
}

TEST (ChallengeResult, AMissingResponseSoundIsReportedAndTheChallengeGoesOn)
{
    DefaultReset reset;
    Lesson lesson;
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    auto& tab = *screen.tab;
    const juce::File audio (Folders::sharedDataFolder() + "Audio");
    ASSERT_FALSE (audio.getChildFile ("stars0.wav").exists());

    screen.click (*tab.nextButton);
    screen.click (*tab.nextButton);
    EXPECT_EQ (tab.responseReader, nullptr);
    EXPECT_EQ (dismissAlerts(), juce::StringArray ("The audio response file is missing"));
    EXPECT_EQ (tab.mainButtonMode, 2);

    // A file no format reads plays nothing and says nothing.
    audio.createDirectory();
    audio.getChildFile ("stars0.wav").replaceWithText ("not audio");
    tab.playResponse (audio.getChildFile ("stars0.wav"));
    EXPECT_EQ (tab.responseReader, nullptr);
    EXPECT_TRUE (dismissAlerts().isEmpty());
    audio.deleteRecursively();
}

TEST (ChallengeResult, TheFinishAveragesTheBestStarsIntoThePanelAndTheHeader)
{
    DefaultReset reset;
    ResponseSounds sounds;
    Learner learner;
    const juce::ScopedValueSetter<bool> inProgress (ShellGlobals::lessonInProgress, true);
    Lesson lesson;
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    auto& tab = *screen.tab;
    FinishPanel panel;
    tab.setFinishPanel (&panel);

    screen.click (*tab.nextButton);   // start

    for (int patch = 0; patch < 3; ++patch)
    {
        screen.click (*tab.nextButton);   // submit
        EXPECT_EQ (tab.nextButton->text.normal, patch < 2 ? "Next" : "Finish");

        if (patch < 2)
            screen.click (*tab.nextButton);
    }

    ASSERT_NE (StoreFiles::findChild (currentLessonElement, "progress"), nullptr);
    tab.bestStars = { 3.0f, 3.0f, 1.0f };   // 7 stars over 3 patches: 2
    screen.click (*tab.nextButton);         // finish

    EXPECT_EQ (panel.scores, (std::vector<int> { 2 }));
    EXPECT_EQ (panel.shown, 1);
    EXPECT_EQ (tab.currentPatch, 0);
    EXPECT_EQ (screen.host.headerScoreStars, 2.0f);
    EXPECT_EQ (screen.host.statuses.strings.getLast(), "Challenge Finished");
    EXPECT_EQ (tab.responseFile.getFileName(), "finishPass.wav");
    EXPECT_EQ (StoreFiles::findChild (currentLessonElement, "progress"), nullptr);

    const auto finishes = screen.host.eventsNamed ("challengeFinish");
    ASSERT_EQ (finishes.size(), 1u);
    EXPECT_EQ (finishes[0].marker, "end");
    EXPECT_EQ (finishes[0].parameters["totalScore"], "7");
    EXPECT_EQ (finishes[0].parameters["averageScore"], "2");
    EXPECT_EQ (finishes[0].parameters["type"], currentLessonElement->getStringAttribute ("type"));

    // With a score in the header the main button goes where the panel's own button goes.
    screen.click (*tab.nextButton);
    EXPECT_EQ (panel.movedOn, 1);
    EXPECT_EQ (screen.host.nextModules, 0) << "the panel launches, not the tab";
}

TEST (ChallengeResult, AOnePatchRandomizerFinishesAtTheFirstNextWithoutAPanel)
{
    DefaultReset reset;
    ResponseSounds sounds;
    Learner learner;
    Lesson lesson ("<challenge sameNames='1'><controls cutoff='1' res='1'/><presets p0='One'/></challenge>");
    Screen screen (lesson, 6, false, false);
    screen.host.challengesFolder = lesson.folder().getChildFile ("Index.xml").getFullPathName();
    ASSERT_TRUE (waitFor ([&] { return screen.tab->fileLoaded; }));
    auto& tab = *screen.tab;
    FinishPanel panel;
    tab.setFinishPanel (&panel);

    screen.click (*tab.nextButton);   // start
    screen.click (*tab.nextButton);   // submit
    EXPECT_EQ (tab.nextButton->text.normal, "Next");
    EXPECT_EQ (tab.currentPatch, 0);
    EXPECT_TRUE (tab.retries.empty());

    screen.click (*tab.nextButton);   // next: the end
    EXPECT_EQ (screen.host.statuses.strings.getLast(), "Challenge Finished");
    EXPECT_TRUE (panel.scores.empty());
    EXPECT_EQ (screen.host.headerScoreStars, -1.0f);
    EXPECT_EQ (tab.nextButton->text.normal, "Submit");

    const auto finishes = screen.host.eventsNamed ("challengeFinish");
    ASSERT_EQ (finishes.size(), 1u);
    EXPECT_EQ (finishes[0].parameters["pack"], "Random Challenge");
    EXPECT_EQ (finishes[0].parameters["name"], "randomChallenge");
    EXPECT_FALSE (finishes[0].parameters.containsKey ("section"));
}

//==============================================================================
namespace
{
    /** Answers the resume question (1 Resume, 0 Restart) and waits for the start it makes. */
    void answerResume (Screen& screen, int answer)
    {
        Mouse::settle (20);
        auto* alert = dynamic_cast<MyAlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getAlertContent().titleLabel.getText(), "This challenge was previously ended mid-progress");
        alert->exitModalState (answer);
        Mouse::settle (30);
        waitFor ([&] { return screen.tab->stepIdle && ! screen.tab->loadCover->isVisible(); });
    }

    const char* const savedAfterTwoOfFour =
        "<progress presetCount=\"2\" isRetrying=\"0\"><randInts p0=\"0\" p1=\"1\" p2=\"2\" p3=\"3\"/>"
        "<retries p0=\"0\" p1=\"1\"/><scores p0=\"0.0\" p1=\"0.0\" p2=\"0.0\" p3=\"0.0\"/></progress>";
}

TEST (ChallengeSavedProgress, WrittenAfterEverySubmitAndResumedOrRestarted)
{
    DefaultReset reset;
    Learner learner;
    const juce::ScopedValueSetter<bool> inProgress (ShellGlobals::lessonInProgress, true);
    Lesson lesson (fourPatchIndex);

    {
        Screen screen (lesson);
        ASSERT_TRUE (screen.loaded);
        auto& tab = *screen.tab;
        screen.click (*tab.nextButton);   // start
        screen.click (*tab.nextButton);   // submit 1
        screen.click (*tab.nextButton);   // next
        screen.click (*tab.nextButton);   // submit 2
        dismissAlerts();
    }

    // In memory and on disk, the only child of the lesson.
    ASSERT_EQ (currentLessonElement->getNumChildElements(), 1);
    EXPECT_EQ (singleLine (*currentLessonElement->getFirstChildElement()), savedAfterTwoOfFour);
    const auto onDisk = StoreFiles::parseOwnXml (learner.user->userFile);
    ASSERT_NE (onDisk, nullptr);
    EXPECT_TRUE (onDisk->toString().contains ("presetCount=\"2\""));

    {
        Screen screen (lesson);
        ASSERT_TRUE (screen.loaded);
        screen.tab->checkForResume();
        answerResume (screen, 1);
        EXPECT_EQ (screen.tab->currentPatch, 2);
        EXPECT_EQ (screen.tab->retries, (std::vector<int> { 0, 1 }));
        EXPECT_EQ (screen.host.statuses.strings.getLast(), "Patch 3 / 4");

        // Asked once per screen.
        screen.tab->checkForResume();
        Mouse::settle (20);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }

    {
        Screen screen (lesson);
        ASSERT_TRUE (screen.loaded);
        screen.tab->checkForResume();
        answerResume (screen, 0);
        EXPECT_EQ (screen.tab->currentPatch, 0);
        EXPECT_EQ (screen.host.statuses.strings.getLast(), "Patch 1 / 4");
        EXPECT_EQ (StoreFiles::findChild (currentLessonElement, "progress"), nullptr);
    }
}

TEST (ChallengeSavedProgress, ResumingAfterTheLastPatchFinishesAtOnce)
{
    DefaultReset reset;
    Learner learner;
    Lesson lesson (fourPatchIndex);
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    FinishPanel panel;
    screen.tab->setFinishPanel (&panel);

    currentLessonElement->addChildElement (juce::parseXML (juce::String (savedAfterTwoOfFour)
                                                               .replace ("presetCount=\"2\"", "presetCount=\"4\"")
                                                               .replace ("p0=\"0.0\" p1", "p0=\"3.0\" p1")).release());
    screen.tab->checkForResume();
    answerResume (screen, 1);

    EXPECT_EQ (screen.host.statuses.strings.getLast(), "Challenge Finished");
    EXPECT_EQ (panel.scores, (std::vector<int> { 0 }));   // 3 stars over 4 patches
    EXPECT_EQ (screen.tab->mainButtonMode, 0);
}

TEST (ChallengeSavedProgress, ADamagedOrForeignStateStartsAtTheFirstPatchAndGoes)
{
    DefaultReset reset;
    Learner learner;
    Lesson lesson (fourPatchIndex);
    const juce::String cases[] = {
        juce::String (savedAfterTwoOfFour).replace ("p3=\"3\"/>", "p3=\"2\"/>"),                 // not a permutation
        juce::String (savedAfterTwoOfFour).replace (" p3=\"3\"/>", "/>"),                         // three patches then
        juce::String (savedAfterTwoOfFour).replace ("p0=\"0.0\" p1", "p0=\"9.0\" p1"),           // stars out of range
        juce::String (savedAfterTwoOfFour).replace ("presetCount=\"2\"", "presetCount=\"12\""),  // past the end
        juce::String (savedAfterTwoOfFour).replace ("<retries p0=\"0\" p1=\"1\"/>", ""),          // a child missing
        "<progress presetCount=\"2\" isRetrying=\"1\"><randInts p0=\"0\" p1=\"1\" p2=\"2\" p3=\"3\"/><retries/>"
        "<scores p0=\"0.0\" p1=\"0.0\" p2=\"0.0\" p3=\"0.0\"/></progress>",                       // retrying nothing
    };

    for (const auto& saved : cases)
    {
        currentLessonElement->deleteAllChildElements();
        currentLessonElement->addChildElement (juce::parseXML (saved).release());
        Screen screen (lesson);
        ASSERT_TRUE (screen.loaded);
        screen.tab->checkForResume();
        answerResume (screen, 1);

        EXPECT_EQ (screen.tab->currentPatch, 0) << saved;
        EXPECT_EQ (screen.tab->bestStars, (std::vector<float> (4, 0.0f))) << saved;
        EXPECT_EQ (screen.host.statuses.strings.getLast(), "Patch 1 / 4") << saved;
        EXPECT_EQ (StoreFiles::findChild (currentLessonElement, "progress"), nullptr) << saved;
    }
}

TEST (ChallengeSavedProgress, NothingIsSavedOrAskedForOnePatchOrABonusRound)
{
    DefaultReset reset;
    Learner learner;
    const juce::ScopedValueSetter<bool> inProgress (ShellGlobals::lessonInProgress, true);
    const struct { const char* name; juce::String index; bool bonus; } cases[] = {
        { "one patch", "<challenge sameNames='1'><controls cutoff='1'/><presets p0='One'/></challenge>", false },
        { "bonus round", fourPatchIndex.replace ("<presets p0", "<presetsBonus p0"), true },
    };

    for (const auto& c : cases)
    {
        currentLessonElement->deleteAllChildElements();
        Lesson lesson (c.index);

        {
            Screen screen (lesson, 2, false, false);
            screen.host.bonusRound = c.bonus;
            ASSERT_TRUE (waitFor ([&] { return screen.tab->fileLoaded; })) << c.name;
            screen.click (*screen.tab->nextButton);   // start
            screen.click (*screen.tab->nextButton);   // submit
            dismissAlerts();
            EXPECT_EQ (currentLessonElement->getNumChildElements(), 0) << c.name;
        }

        // A saved state from before is not offered either.
        currentLessonElement->addChildElement (juce::parseXML (savedAfterTwoOfFour).release());
        Screen again (lesson, 2, false, false);
        again.host.bonusRound = c.bonus;
        ASSERT_TRUE (waitFor ([&] { return again.tab->fileLoaded; })) << c.name;
        again.tab->checkForResume();
        Mouse::settle (20);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << c.name;
        EXPECT_TRUE (again.tab->resumeAsked) << c.name;
    }
}
