// The demo course played from its first lesson to the certificate through the real
// controller, as a learner plays it: each lesson finished on its own screen, in order;
// after each level the home page's stage counts and progress track, and a randomizer
// challenge launched from the menu; on the pack's last lesson "Finish" leads home.
#include "ControllerRig.h"
#include "controls/Screenshots.h"
#include "lessons/Certificate.h"
#include "lessons/LessonComponent.h"
#include "lessons/LessonFinishComponent.h"
#include "lessons/MilestonePopup.h"
#include "lessons/QuizComponent.h"
#include "lessons/QuizFinishComponent.h"
#include "lessons/ReviewPrompt.h"
#include "lessons/TaskComponent.h"
#include "navigation/HomeOrlimarComponent.h"
#include "panel/SynthComponent.h"
#include "patch/SynthParams.h"
#include "randomizer/PatchRandomizer.h"
#include "scoring/PatchScorer.h"
#include "support/ScreenWaits.h"
#include "video/HelpVideoComponent.h"
#include "video/VLCComponent.h"

using namespace ControllerRig;
using namespace ShellGlobals;

namespace
{
    constexpr int launchRandomizerCommand = 8232;

    /** How a lesson of the course is left once it is done. */
    enum class Leave { nextLesson, exitHome, finishHome };

    struct CourseLesson
    {
        const char* name;
        Leave leave;
        bool randomizerFirst = false;   ///< the randomizer from the menu on the lesson's own screen first
    };

    /** What the home page shows once a level is done. */
    struct LevelEnd
    {
        const char* lastLesson;
        int milestone;
        juce::StringArray stageCounts;          ///< "finished / total" under the three arrows
        std::array<float, 3> trackFractions;    ///< how much of each track segment is lit
    };

    const CourseLesson course[] = {
        { "Saw and Pulse Waveforms", Leave::nextLesson },
        { "Quiz 1",                  Leave::nextLesson, true },
        { "On Your Own 1",           Leave::exitHome },     // the task's close button
        { "Cutoff and Resonance",    Leave::nextLesson },
        { "Group 3",                 Leave::nextLesson },   // a new milestone: home
        { "Attack and Release",      Leave::nextLesson },
        { "On Your Own 12",          Leave::exitHome },     // in the help-video player
        { "Unison Width",            Leave::nextLesson },
        { "Detune and Chorus",       Leave::nextLesson },   // a new milestone: home
        { "Delay Time",              Leave::exitHome },
        { "Last Patch",              Leave::nextLesson },
        { "Quiz 2",                  Leave::finishHome },   // the pack's last lesson
    };

    // The demo course's stages hold 5, 4 and 3 lessons (levels below 12, 12 to 22, 23 on).
    const LevelEnd levelEnds[] = {
        { "On Your Own 1",     1, { "3 / 5", "0 / 4", "0 / 3" }, { 3.0f / 5.0f, 0.0f, 0.0f } },
        { "Group 3",           2, { "5 / 5", "0 / 4", "0 / 3" }, { 1.0f, 0.0f, 0.0f } },
        { "On Your Own 12",    2, { "5 / 5", "2 / 4", "0 / 3" }, { 1.0f, 2.0f / 4.0f, 0.0f } },
        { "Detune and Chorus", 3, { "5 / 5", "4 / 4", "0 / 3" }, { 1.0f, 1.0f, 0.0f } },
        { "Delay Time",        3, { "5 / 5", "4 / 4", "1 / 3" }, { 1.0f, 1.0f, 1.0f / 3.0f } },
        { "Quiz 2",            4, { "5 / 5", "4 / 4", "3 / 3" }, { 1.0f, 1.0f, 1.0f } },
    };

    const LevelEnd* levelEndAfter (const juce::String& lesson)
    {
        for (const auto& end : levelEnds)
            if (lesson == end.lastLesson)
                return &end;

        return nullptr;
    }

    juce::String storedAttribute (UserStats& user, const juce::String& name)
    {
        auto saved = juce::parseXML (user.userFile);
        return saved != nullptr ? saved->getStringAttribute (name) : juce::String ("(unreadable)");
    }

    template <typename ScreenType>
    ScreenType* screenOf (TopComponent& top)
    {
        return dynamic_cast<ScreenType*> (top.currentModule.get());
    }

    /** The screen of that type once the ready poll has shown it; null when none comes. */
    template <typename ScreenType>
    ScreenType* shownScreen (TopComponent& top, int type)
    {
        const auto shown = runUntilHolds ([&top, type]
        {
            return top.currentModuleType == type && screenOf<ScreenType> (top) != nullptr
                && top.currentModule->isVisible() && ! moduleLoading;
        }, videoScreenWaitMs);

        return shown ? screenOf<ScreenType> (top) : nullptr;
    }

    HomeOrlimarComponent* homePage (TopComponent& top)
    {
        // The review question comes up over a home screen once enough lessons are passed:
        // the learner answers "Later", which brings the screen back.
        runUntilHolds ([&top]
        {
            return openModal<ReviewPromptWindow>() != nullptr
                || (top.currentModuleType == 1 && top.currentModule != nullptr && top.currentModule->isVisible() && ! moduleLoading);
        }, videoScreenWaitMs);

        if (auto* review = openModal<ReviewPromptWindow>())
        {
            review->prompt->laterButton->triggerClick();
            runUntilHolds ([] { return openModal<ReviewPromptWindow>() == nullptr; });
        }

        auto* home = shownScreen<HomeComponent> (top, 1);

        if (home == nullptr)
            ADD_FAILURE() << "no home screen: screen type " << top.currentModuleType << ", "
                          << (top.currentModule != nullptr && top.currentModule->isVisible() ? "shown" : "not shown")
                          << (moduleLoading ? ", loading" : "") << ", alerts \"" << alertTitles().joinIntoString (" / ") << "\"";

        return home != nullptr ? dynamic_cast<HomeOrlimarComponent*> (home->page.get()) : nullptr;
    }

    /** Presses the challenge's main button and waits for the step it starts to end. Every
        step changes the button's mode (Start, Submit, Next and Finish alike); a slow build
        can run a whole short step between two looks, so the mode is what is waited for. */
    void runStep (ChallengeComponent& challenge)
    {
        ASSERT_TRUE (runUntilHolds ([&challenge] { return challenge.stepIdle; }));
        const auto mode = challenge.mainButtonMode;
        challenge.nextButton->triggerClick();
        ASSERT_TRUE (runUntilHolds ([&challenge, mode]
        {
            return challenge.mainButtonMode != mode && challenge.stepIdle && ! challenge.loadCover->isVisible();
        })) << "no step ended from mode " << mode;
    }

    /** Turns every free scored control of the visible patch to the hidden patch's value. */
    void matchHiddenPatch (ChallengeComponent& challenge)
    {
        auto& panel = *challenge.synthHost->panel;
        ASSERT_EQ (panel.hiddenPatchShown, 0);

        for (int i = 0; i < SynthParams::numParams; ++i)
        {
            if (challenge.scorer->controlFlags[(size_t) i] != 1 || ! panel.isControlActive (i))
                continue;

            const auto value = panel.hiddenValues[(size_t) i];

            if (auto* slider = panel.getSlider (i))
                slider->setValue (value, juce::sendNotificationSync);
            else if (auto* combo = panel.getComboBox (i))
                combo->setSelectedId ((int) value, juce::sendNotificationSync);
            else if (auto* button = panel.getButton (i))
                button->setToggleState (value > 0.5f, juce::sendNotificationSync);
        }
    }

    /** Plays a challenge lesson to its results panel with every patch rebuilt exactly. */
    void playChallenge (TopComponent& top, const juce::String& name)
    {
        auto* lesson = shownScreen<LessonComponent> (top, 2);
        ASSERT_NE (lesson, nullptr) << name;
        EXPECT_EQ (alertTitles().joinIntoString (" / "), "") << name;

        if (lesson->currentTab == LessonComponent::demonstrationTab)
            lesson->chalButton.triggerClick();

        ASSERT_TRUE (runUntilHolds ([lesson] { return lesson->currentTab == LessonComponent::challengeTab; })) << name;
        auto& challenge = *lesson->challenge;
        challenge.spinnerDurationMs = 100;

        runStep (challenge);   // Start

        for (int patch = 0; patch < challenge.patchCount; ++patch)
        {
            SCOPED_TRACE ("patch " + juce::String (patch + 1));
            challenge.myPatchButton->triggerClick();
            ASSERT_TRUE (runUntilHolds ([&challenge] { return challenge.synthHost->panel->hiddenPatchShown == 0; }));
            matchHiddenPatch (challenge);
            runStep (challenge);   // Submit
            EXPECT_EQ (headerPatchStars, 3.0f) << name;
            runStep (challenge);   // Next, or Finish after the last patch
        }

        ASSERT_TRUE (runUntilHolds ([lesson] { return lesson->finishPanel != nullptr && lesson->finishPanel->isVisible(); })) << name;
        EXPECT_EQ (lesson->finishPanel->stars, 3) << name;
        EXPECT_EQ (alertTitles().joinIntoString (" / "), "") << name;
    }

    void playQuiz (TopComponent& top, const juce::String& name)
    {
        auto* quiz = shownScreen<QuizComponent> (top, 3);
        ASSERT_NE (quiz, nullptr) << name;

        for (int question = 0; question < 20 && ! quiz->finishPanel->isVisible(); ++question)
        {
            ASSERT_TRUE (runUntilHolds ([quiz] { return quiz->currentQuestion != nullptr && ! quiz->quiz.answered; })) << name;
            const auto letter = quiz->currentQuestion->getStringAttribute ("answer");
            auto& answer = *quiz->answerButtons[(size_t) (letter[0] - 'a')];
            ASSERT_TRUE (runUntilHolds ([&answer] { return answer.isShowing() && answer.isEnabled(); })) << name;
            answer.triggerClick();
            ASSERT_TRUE (runUntilHolds ([quiz] { return quiz->quiz.answered; })) << name;
            quiz->nextButton->triggerClick();
            ASSERT_TRUE (runUntilHolds ([quiz] { return ! quiz->quiz.answered || quiz->finishPanel->isVisible(); })) << name;
        }

        ASSERT_TRUE (runUntilHolds ([quiz] { return quiz->finishPanel->isVisible(); })) << name;
        EXPECT_EQ (quiz->finishPanel->stars, 3) << name;
    }

    /** Clicks as the learner does and waits until the screen is replaced, or a task opens
        in the help-video player over it. */
    void clickToLeave (TopComponent& top, juce::Button& button, const juce::String& what, bool videoMayOpen = true)
    {
        const auto serial = top.screenSerial;
        button.triggerClick();
        ASSERT_TRUE (runUntilHolds ([&top, serial, videoMayOpen]
        {
            return top.screenSerial != serial || (videoMayOpen && top.helpVideoTask.isNotEmpty());
        })) << what << " was not left";
    }

    /** The results panel of the screen showing now. */
    FinishComponent* finishPanelOf (TopComponent& top)
    {
        if (auto* lesson = screenOf<LessonComponent> (top))
            return lesson->finishPanel.get();

        if (auto* quiz = screenOf<QuizComponent> (top))
            return quiz->finishPanel.get();

        return nullptr;
    }

    /** Leaves a finished lesson through its results panel. */
    void leaveResults (TopComponent& top, const juce::String& name, Leave leave)
    {
        auto* panel = finishPanelOf (top);
        ASSERT_NE (panel, nullptr) << name;
        EXPECT_TRUE (panel->nextButton.isVisible()) << name;
        EXPECT_EQ (panel->nextButton.text.current, leave == Leave::finishHome ? "Finish" : "Next Lesson") << name;

        clickToLeave (top, leave == Leave::exitHome ? panel->exitButton : panel->nextButton, name);
    }

    /** The lit run of the track segment k (0 to 2) that leaves dot k's ring, in pixels,
        measured up to the next dot. */
    int litTrackRun (const juce::Image& page, int k)
    {
        const auto s = uiScale;
        const auto m = (float) synthAreaMargin;
        const auto dot = [s, m] (int i) { return 55.0f * s + m + (float) i * 184.0f * s; };
        const auto y = juce::roundToInt (409.0f * s);
        const auto from = (int) std::ceil (dot (k) + 14.0f * s) + 1;
        const auto to = (int) dot (k + 1);
        const juce::Colour lightBlue (0xff40b9e5);
        int run = 0;

        for (int x = from; x < to; ++x, ++run)
        {
            const auto pixel = page.getPixelAt (x, y);

            if (std::abs ((int) pixel.getBlue() - (int) lightBlue.getBlue()) > 40
                || std::abs ((int) pixel.getRed() - (int) lightBlue.getRed()) > 40)
                break;
        }

        return run;
    }

    /** The home page after a level: the stage counts under the arrows and the lit track. */
    void checkHomeProgress (TopComponent& top, const LevelEnd& end)
    {
        auto* page = homePage (top);
        ASSERT_NE (page, nullptr);
        EXPECT_EQ (page->milestone, end.milestone);

        juce::StringArray counts;

        for (const auto& stage : HomeProgress::stageCounts (page->levelStats))
            counts.add (juce::String (stage.finished) + " / " + juce::String (stage.total));

        EXPECT_EQ (counts, end.stageCounts);

        // What the learner sees: the lit part of each segment, from its dot's ring on.
        const auto picture = Screenshots::of (*page);
        const auto s = uiScale;
        const auto L = 174.0f * s;

        for (int k = 0; k < 3; ++k)
        {
            const auto fill = end.trackFractions[(size_t) k] >= 1.0f ? L + 2.0f * s : end.trackFractions[(size_t) k] * L;
            const auto expected = juce::jlimit (0.0f, 170.0f * s, fill - 3.0f * s);
            EXPECT_NEAR ((float) litTrackRun (picture, k), expected, 2.5f * s)
                << "segment " << k << " after " << end.lastLesson;
        }
    }

    /** Options > Launch Randomizer Challenge from the screen showing: it loads with no
        alert, an untouched Submit scores the random patch, and the learner's lesson, in
        memory and stored, stays; leaving it goes home. */
    void playRandomizerFromMenu (Controller& rig, const juce::String& where)
    {
        SCOPED_TRACE ("randomizer from the menu " + where);
        auto& top = rig.top();
        auto& user = rig.user();
        const auto lessonBefore = user.userXml->getStringAttribute ("currentLesson");
        const auto storedBefore = storedAttribute (user, "currentLesson");

        top.executeCommand (launchRandomizerCommand);
        auto* screen = shownScreen<LessonComponent> (top, 6);
        ASSERT_NE (screen, nullptr);
        auto& challenge = *screen->challenge;
        ASSERT_TRUE (runUntilHolds ([&challenge] { return challenge.fileLoaded; }));
        runFor (100);
        EXPECT_EQ (alertTitles().joinIntoString (" / "), "") << "on loading";

        challenge.spinnerDurationMs = 100;
        runStep (challenge);   // Start
        runFor (100);
        EXPECT_EQ (alertTitles().joinIntoString (" / "), "") << "after Start";
        dismissAllAlerts();
        EXPECT_EQ (top.statusLabel->getText(), "Random Patch ");
        auto& panel = *challenge.synthHost->panel;
        EXPECT_EQ (panel.hiddenValues, SynthParams::sanitisePatch (challenge.synthHost->tameRandomizer->values))
            << "the hidden patch is the random one";

        runStep (challenge);   // Submit, untouched
        EXPECT_EQ (alertTitles().joinIntoString (" / "), "") << "after Submit";
        dismissAllAlerts();
        EXPECT_NE (top.statusLabel->getText(), "Challenge Finished");
        EXPECT_EQ (challenge.mainButtonMode, 2) << "a result is showing";

        // A random patch is never one the untouched panel already matches.
        EXPECT_LT (headerPatchStars, 3.0f) << "an untouched patch is not a perfect one";

        EXPECT_EQ (user.userXml->getStringAttribute ("currentLesson"), lessonBefore);
        EXPECT_EQ (storedAttribute (user, "currentLesson"), storedBefore);

        // The randomizer loses nothing by leaving: home at once.
        clickToLeave (top, screen->xButton, "the randomizer");
        ASSERT_NE (homePage (top), nullptr);
        EXPECT_EQ (alertTitles().joinIntoString (" / "), "");
    }

    /** Dismisses the milestone popup that a new milestone brings up; the last one leads
        to the certificate, which is closed again. */
    void celebrateMilestone (TopComponent& top, const LevelEnd& end)
    {
        auto* page = homePage (top);
        ASSERT_NE (page, nullptr);
        auto* popup = dynamic_cast<MileStonePopup*> (page->milestonePopup.get());
        ASSERT_NE (popup, nullptr);

        if (! popup->isVisible())
            return;

        EXPECT_EQ (popup->milestoneNumber, end.milestone);
        popup->continueButton->triggerClick();
        ASSERT_TRUE (runUntilHolds ([popup] { return ! popup->isVisible(); }));

        if (end.milestone == 4)
        {
            auto* certificate = dynamic_cast<CertificateWindow*> (top.certificateWindow.get());
            ASSERT_NE (certificate, nullptr) << "the last milestone leads to the certificate";
            ASSERT_TRUE (runUntilHolds ([certificate] { return certificate->isVisible(); }));
            Screenshots::save (Screenshots::of (top), "course-walk-certificate");

            if (certificate->certificate->sound != nullptr)
                certificate->certificate->sound->stop();

            certificate->closeButton->triggerClick();
            ASSERT_TRUE (runUntilHolds ([certificate] { return ! certificate->isVisible(); }));
        }
    }
}

TEST (CourseWalk, TheDemoCourseFromItsFirstLessonToTheCertificate)
{
    VLCComponent::extraArguments = { "--aout=dummy" };
    TemporaryFolder settings;
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();

    if (! rig.openOutputDevice())
    {
        VLCComponent::extraArguments.clear();
        GTEST_SKIP() << "no audio output device";
    }

    usersMasterXml = std::make_unique<juce::XmlElement> ("users");
    usersMasterXml->setAttribute ("analyticsOK", "false");
    usersMasterPath = settings.file ("UsersMaster2.xml").getFullPathName();

    top.setupMainWindow();
    top.adjustMainWindow (true);
    rig.window->setSize (1100, 780);
    top.lessonPackBox->loadLessonPack ("The Orlimar", false, false);
    ASSERT_NE (homePage (top), nullptr);

    // The course starts from home, as the learner starts it.
    clickToLeave (top, *homePage (top)->startLessonButton, "home");

    for (const auto& lesson : course)
    {
        const juce::String name (lesson.name);
        SCOPED_TRACE (name.toStdString());
        const auto type = currentLessonElement->getStringAttribute ("type");
        const auto inVideoPlayer = currentLessonElement->getBoolAttribute ("useHelpVideoPlayer");
        EXPECT_EQ (rig.user().userXml->getStringAttribute ("currentLesson"), name);

        if (lesson.randomizerFirst)
        {
            ASSERT_TRUE (runUntilHolds ([&top] { return top.currentModule != nullptr && top.currentModule->isVisible(); },
                                        videoScreenWaitMs));
            playRandomizerFromMenu (rig, "on " + name + "'s screen");

            if (testing::Test::HasFatalFailure())
                return;

            EXPECT_EQ (rig.user().userXml->getStringAttribute ("currentLesson"), name);
            clickToLeave (top, *homePage (top)->startLessonButton, "home");
        }

        if (type == "chal")
        {
            playChallenge (top, name);
            leaveResults (top, name, lesson.leave);
        }
        else if (type == "quiz")
        {
            playQuiz (top, name);
            leaveResults (top, name, lesson.leave);
        }
        else if (inVideoPlayer)
        {
            ASSERT_TRUE (runUntilHolds ([&top] { return top.helpVideo != nullptr && top.helpVideo->isVisible(); }, videoScreenWaitMs));
            EXPECT_EQ (top.helpVideoTask, name);
            EXPECT_TRUE (top.helpVideo->nextLessonButton.isVisible()) << "not the pack's last lesson";
            ASSERT_EQ (lesson.leave, Leave::exitHome);
            clickToLeave (top, top.helpVideo->exitButton, name, false);
        }
        else
        {
            auto* task = shownScreen<TaskComponent> (top, 4);
            ASSERT_NE (task, nullptr);
            EXPECT_EQ (task->nextLessonButton->text.current, "Next Lesson");
            clickToLeave (top, *(lesson.leave == Leave::exitHome ? task->xButton : task->nextLessonButton), name);
        }

        if (testing::Test::HasFatalFailure())
            return;

        if (const auto* end = levelEndAfter (name))
        {
            ASSERT_NE (homePage (top), nullptr) << "home after the level";
            celebrateMilestone (top, *end);
            checkHomeProgress (top, *end);
            playRandomizerFromMenu (rig, "after " + name);

            if (testing::Test::HasFatalFailure())
                return;

            if (end->milestone == 4)
                break;

            clickToLeave (top, *homePage (top)->startLessonButton, "home");
        }
    }

    // The end of the course: home, the last lesson current, the certificate on offer.
    auto* page = homePage (top);
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->startLessonButton->text.current, "Certificate");
    EXPECT_EQ (rig.user().userXml->getStringAttribute ("currentLesson"), "Quiz 2");
    runFor (300);
    Screenshots::save (Screenshots::of (top), "course-walk-home-at-the-end");

    usersMasterXml = nullptr;
    usersMasterPath = {};
    VLCComponent::extraArguments.clear();
}
