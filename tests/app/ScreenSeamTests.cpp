// The lesson and quiz screens on the real controller and the demo course, where one part
// of a screen meets another: the tab switch against a running step, patches loaded by the
// program against the author's control hints, the favourite against the hidden patch, a
// failed audition against the next question, and the demonstration's end against a
// pop-up that hides the screen.
#include "ControllerRig.h"
#include "app/AboutWindow.h"
#include "challenge/FavoriteWindow.h"
#include "engine/SynthAudioSource.h"
#include "lessons/LessonComponent.h"
#include "lessons/QuizComponent.h"
#include "panel/SynthComponent.h"
#include "patch/ParamIndex.h"
#include "support/ScreenWaits.h"
#include "video/VLCComponent.h"

using namespace ControllerRig;

namespace
{
    namespace P = ParamIndex;

    constexpr const char* basicLevel = "1. Your Basic Sound";

    /** Puts a file back as it was when the scope ends (also one the test deleted). */
    struct KeptFile
    {
        explicit KeptFile (const juce::File& f) : file (f)   { EXPECT_TRUE (file.loadFileAsData (original)); }
        ~KeptFile()                                           { file.replaceWithData (original.getData(), original.getSize()); }

        juce::File file;
        juce::MemoryBlock original;
    };

    /** Launches a screen of the demo course and waits until the ready poll shows it. */
    template <typename ScreenType>
    ScreenType* launch (Controller& rig, int type, const juce::String& lesson)
    {
        auto& top = rig.top();
        top.setSize (1000, 700);
        rig.selectLesson (basicLevel, lesson);
        top.launchModule (type, true, {});
        auto* screen = dynamic_cast<ScreenType*> (top.currentModule.get());

        if (screen == nullptr || ! runUntilHolds ([screen] { return screen->isVisible(); }, videoScreenWaitMs))
            return nullptr;

        return screen;
    }

    /** The lesson with its challenge tab open and short steps. */
    LessonComponent* openChallenge (Controller& rig)
    {
        auto* lesson = launch<LessonComponent> (rig, 2, "Saw and Pulse Waveforms");

        if (lesson == nullptr)
            return nullptr;

        lesson->chalButton.triggerClick();
        runUntilHolds ([lesson] { return lesson->currentTab == LessonComponent::challengeTab; });
        lesson->challenge->spinnerDurationMs = 100;
        return lesson;
    }

    /** Presses the main button as the learner does and waits for the step it starts to end. */
    void runStep (ChallengeComponent& challenge)
    {
        challenge.nextButton->triggerClick();
        ASSERT_TRUE (runUntilHolds ([&challenge] { return ! challenge.stepIdle; }));
        ASSERT_TRUE (runUntilHolds ([&challenge] { return challenge.stepIdle && ! challenge.loadCover->isVisible(); }));
    }

    /** The most voices the engine sounded while the audio device rendered `blocks` blocks. */
    int mostVoicesOver (SynthAudioSource& source, juce::uint32 blocks)
    {
        const auto start = source.getBlockCount();
        int most = 0;

        runUntilHolds ([&]
        {
            most = std::max (most, source.getSynth().getSoundingVoiceCount());
            return source.getBlockCount() - start >= blocks;
        }, 20000);

        return most;
    }
}

TEST (ScreenSeams, TheDemonstrationTabNeverHasTheHiddenPhrasePlayingBehindIt)
{
    const struct { const char* when; bool duringStep; } rows[] = {
        { "the tab pressed while Start's spinner runs", true },
        { "the tab pressed as Start ends, before the phrase's auto-play", false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.when);
        Controller rig;
        rig.loadDemoUser();

        if (! rig.openOutputDevice())
            GTEST_SKIP() << "no audio output device";

        auto* lesson = openChallenge (rig);
        ASSERT_NE (lesson, nullptr);
        auto& challenge = *lesson->challenge;
        auto& source = *challenge.synthHost->getAudioSource();
        ASSERT_TRUE (challenge.autoPlay) << "the demo learner has auto-play on";
        challenge.spinnerDurationMs = row.duringStep ? 1000 : 100;

        challenge.nextButton->triggerClick();
        ASSERT_TRUE (runUntilHolds ([&] { return ! challenge.stepIdle; }));

        if (! row.duringStep)
        {
            // Catch the moment the step ends, well before the 100 ms auto-play delay.
            const auto end = juce::Time::getMillisecondCounter() + 10000;

            while (! challenge.stepIdle && juce::Time::getMillisecondCounter() < end)
                runFor (1);

            ASSERT_TRUE (challenge.stepIdle);
        }

        lesson->vidButton.triggerClick();
        ASSERT_TRUE (runUntilHolds ([&] { return challenge.stepIdle && ! challenge.isTimerRunning (ChallengeComponent::autoPlayTimer); }));
        const auto voices = mostVoicesOver (source, 40);

        if (row.duringStep)
        {
            // The step's cover held the switch: the phrase plays where it belongs.
            EXPECT_EQ (lesson->currentTab, (int) LessonComponent::challengeTab);
            EXPECT_TRUE (challenge.isVisible());
            EXPECT_EQ (lesson->chalButton.getActiveState(), 3) << "the pressed tab took back its look";
            EXPECT_EQ (lesson->vidButton.getActiveState(), 2);
        }
        else
        {
            EXPECT_EQ (lesson->currentTab, (int) LessonComponent::demonstrationTab);
        }

        if (lesson->currentTab == LessonComponent::demonstrationTab)
        {
            EXPECT_FALSE (source.isPlaying()) << "the hidden patch's phrase runs behind the video";
            EXPECT_EQ (voices, 0) << "voices sounded behind the video";
        }
    }
}

TEST (ScreenSeams, LoadingTheNextPatchIsNoTurnOfAControlForTheAuthorsHint)
{
    // The hint waits for any turn of one control: the width (put back by the reset patch)
    // or the LFO rate (sent again for the next phrase's tempo).
    for (int control : { (int) P::osc1PW, (int) P::lfoRate })
    {
        SCOPED_TRACE (SynthParams::ids[(size_t) control]);
        Controller rig;
        rig.loadDemoUser();

        if (! rig.openOutputDevice())
            GTEST_SKIP() << "no audio output device";

        rig.selectLesson (basicLevel, "Saw and Pulse Waveforms");
        KeptFile index (juce::File (rig.top().getLessonIndexFile()));
        ASSERT_TRUE (index.file.replaceWithText (
            "<challenge><controls osc1Label='1' osc1Wave='1' osc1PW='1'/>"
            "<presets p0='Hollow Square' p1='Thin Pulse'/><midiseqs p0='Hollow Square' p1='Thin Pulse'/>"
            "<hints><hint name='turnIt' trigger='control' triggerControlId='" + juce::String (control) + "'>"
            "<bubble message='Now turn it.' direction='left' controlId='" + juce::String (control) + "' width='180'/>"
            "</hint></hints></challenge>"));

        auto* lesson = openChallenge (rig);
        ASSERT_NE (lesson, nullptr);
        auto& challenge = *lesson->challenge;
        auto& panel = *challenge.synthHost->panel;

        runStep (challenge);   // Start
        runStep (challenge);   // Submit patch 1 untouched
        ASSERT_EQ (challenge.mainButtonMode, 2);
        runStep (challenge);   // Next: patch 2
        ASSERT_EQ (challenge.currentPatch, 1);

        EXPECT_FALSE (rig.user().wasHintShown ("turnIt")) << "recorded as seen by itself";
        EXPECT_FALSE (juce::File (rig.user().userFile).loadFileAsString().contains ("turnIt"));
        EXPECT_TRUE (panel.hintBubbles.empty());

        // The learner's own turn, on the learner's patch, fires it.
        challenge.myPatchButton->triggerClick();
        ASSERT_TRUE (runUntilHolds ([&panel] { return panel.hiddenPatchShown == 0; }));
        auto& slider = *panel.getSlider (control);
        const auto step = slider.getInterval();
        slider.setValue (slider.getValue() + step <= slider.getMaximum() ? slider.getValue() + step : slider.getValue() - step,
                         juce::sendNotificationSync);
        EXPECT_TRUE (rig.user().wasHintShown ("turnIt"));
        EXPECT_EQ (panel.hintBubbles.size(), 1u);
    }
}

TEST (ScreenSeams, AFavouriteSavedWhileTheHiddenPatchShowsHoldsTheLearnersPatch)
{
    Controller rig;
    rig.loadDemoUser();

    if (! rig.openOutputDevice())
        GTEST_SKIP() << "no audio output device";

    const auto favourites = FavoriteComponent::favouritesFolder();
    favourites.deleteRecursively();

    auto* lesson = openChallenge (rig);
    ASSERT_NE (lesson, nullptr);
    auto& challenge = *lesson->challenge;
    auto& panel = *challenge.synthHost->panel;

    runStep (challenge);   // Start: the hidden patch on the controls
    ASSERT_EQ (panel.hiddenPatchShown, 1);
    ASSERT_NE (panel.hiddenValues[P::osc1Wave], panel.visibleValues[P::osc1Wave]) << "the fixture must tell the two apart";

    challenge.favButton->triggerClick();
    ASSERT_TRUE (runUntilHolds ([&] { return challenge.favoriteWindow != nullptr; }));
    auto* window = dynamic_cast<FavoriteWindow*> (challenge.favoriteWindow.getComponent());
    ASSERT_NE (window, nullptr);
    window->content->nameEditor->setText ("Mine");
    window->content->saveButton->triggerClick();
    ASSERT_TRUE (runUntilHolds ([] { return alertTitles().contains ("Preset saved!"); }));
    answerAlert (1);

    const auto saved = juce::parseXML (favourites.getChildFile ("Mine"));
    ASSERT_NE (saved, nullptr);

    auto expectLearners = [&] (const juce::Component& control, int index, int lockState)
    {
        if (lockState == 2)
            return;

        EXPECT_FLOAT_EQ ((float) saved->getDoubleAttribute (control.getName()), panel.visibleValues[(size_t) index])
            << control.getName() << ": the hidden patch holds " << panel.hiddenValues[(size_t) index];
    };

    for (auto* slider : panel.sliders)     expectLearners (*slider, slider->paramIndex, slider->lockState);
    for (auto* box : panel.comboBoxes)     expectLearners (*box, box->paramIndex, box->lockState);
    for (auto* button : panel.buttons)     expectLearners (*button, button->paramIndex, button->lockState);

    favourites.deleteRecursively();
}

TEST (ScreenSeams, AnAuditionThatFailsAfterTheAnswerLeavesNoNextOnTheNextQuestion)
{
    Controller rig;
    rig.loadDemoUser();

    if (! rig.openOutputDevice())
        GTEST_SKIP() << "no audio output device";

    rig.selectLesson (basicLevel, "Quiz 1");
    const auto presets = juce::File (rig.top().getLessonIndexFile()).getSiblingFile ("Presets");
    KeptFile thinPulse (presets.getChildFile ("Thin Pulse"));   // answer C of the first question
    ASSERT_TRUE (thinPulse.file.deleteFile());

    auto* quiz = launch<QuizComponent> (rig, 3, "Quiz 1");
    ASSERT_NE (quiz, nullptr);
    ASSERT_EQ (quiz->quiz.questionCounter, 1);

    quiz->answerButtons[0]->triggerClick();
    ASSERT_TRUE (runUntilHolds ([quiz] { return quiz->quiz.answered && quiz->auditionButtons[2]->isVisible(); }));
    ASSERT_TRUE (quiz->nextButton->isVisible());

    quiz->auditionButtons[2]->triggerClick();
    ASSERT_TRUE (runUntilHolds ([] { return ! openAlerts().empty(); }));
    EXPECT_EQ (alertTitles(), juce::StringArray ("One of the presets for question #1 is corrupt or missing"));
    answerAlert (1);

    ASSERT_TRUE (runUntilHolds ([quiz] { return quiz->quiz.questionCounter == 2; }));
    EXPECT_FALSE (quiz->quiz.answered);
    EXPECT_FALSE (quiz->nextButton->isVisible()) << "Next on a question not answered yet";
}

TEST (ScreenSeams, TheChallengeTabsHintIsRecordedOnlyWhenTheLearnerSeesTheDemonstrationEnd)
{
    const struct { const char* over; bool about; } rows[] = {
        { "nothing over the lesson", false },
        { "the About box, which hides the lesson", true },
    };

    VLCComponent::extraArguments = { "--aout=dummy" };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.over);
        Controller rig;
        rig.loadDemoUser();

        if (! rig.openOutputDevice())
            GTEST_SKIP() << "no audio output device";

        auto& top = rig.top();
        rig.window->setVisible (true);   // a hint comes up only on a screen that is on show
        auto* lesson = launch<LessonComponent> (rig, 2, "Saw and Pulse Waveforms");
        ASSERT_NE (lesson, nullptr);
        ASSERT_NE (lesson->switchHint, nullptr) << "a new learner has the hint to come";
        ASSERT_EQ (lesson->currentTab, (int) LessonComponent::demonstrationTab);

        if (row.about)
        {
            top.executeCommand (MainWindow::aboutItem);
            ASSERT_TRUE (runUntilHolds ([lesson] { return ! lesson->isVisible(); }));
        }

        // The demonstration is a short clip: it ends behind the About box.
        ASSERT_TRUE (runUntilHolds ([&top] { return top.statusText == juce::translate ("End Of Demonstration"); }, videoScreenWaitMs));
        runFor (50);

        EXPECT_EQ (rig.user().wasHintShown ("switch"), ! row.about)
            << "recorded " << (row.about ? "for a screen nobody could see" : "nowhere");
        EXPECT_EQ (lesson->switchHint->isShowing(), ! row.about);

        if (auto* about = dynamic_cast<AboutWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0)))
        {
            static_cast<juce::Component&> (*about).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            ASSERT_TRUE (runUntilHolds ([lesson] { return lesson->isVisible(); }));
        }
    }

    VLCComponent::extraArguments.clear();
}
