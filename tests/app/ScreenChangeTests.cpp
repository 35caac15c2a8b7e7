// Moving from one screen to another while something is still under way, on the real
// window and controller with the demo course: what the screen being replaced started
// (a ready poll, the header's score, a pack switch waiting for the Remakes check, a
// help video's pre-roll, a pop-up over it) must not reach the screen that follows.
#include "ControllerRig.h"
#include "app/AboutWindow.h"
#include "controls/FileChoosers.h"
#include "lessons/LessonComponent.h"
#include "navigation/HomeComponent.h"
#include "navigation/HomeOrlimarComponent.h"
#include "navigation/HomeRemakesComponent.h"
#include "online/OnlineRig.h"
#include "support/ScreenWaits.h"
#include "video/VLCComponent.h"

using namespace ControllerRig;
using namespace ShellGlobals;

namespace
{
    const juce::String basicSound ("1. Your Basic Sound");

    int runningReadyPolls (TopComponent& top)
    {
        int running = 0;

        for (int id : { 5, 6, 7, 8, 9, 10 })
            running += top.isTimerRunning (id) ? 1 : 0;

        return running;
    }

    juce::String finishedInMemory (const juce::String& lesson)
    {
        auto* level = currentSectionElement != nullptr ? currentSectionElement->getChildByAttribute ("name", basicSound) : nullptr;
        auto* found = level != nullptr ? level->getChildByAttribute ("name", lesson) : nullptr;
        return found != nullptr ? found->getStringAttribute ("finished") : juce::String ("missing");
    }

    juce::String finishedOnDisk (UserStats& user, const juce::String& lesson)
    {
        auto xml = juce::parseXML (user.userFile);

        for (auto* section : xml->getChildByName ("master")->getChildIterator())
            for (auto* level : section->getChildIterator())
                if (auto* found = level->getChildByAttribute ("name", lesson))
                    return found->getStringAttribute ("finished");

        return "missing";
    }

    bool shownAs (TopComponent& top, int type)
    {
        return top.currentModuleType == type && top.currentModule != nullptr && top.currentModule->isVisible() && ! moduleLoading;
    }

    /** The learner has been told of the first milestone: the next lesson is no home screen. */
    void milestoneOneNotified (UserStats& user)
    {
        auto* notified = user.userXml->getChildByName ("lastMilestoneNotified");
        if (notified == nullptr)
            notified = user.userXml->createNewChildElement ("lastMilestoneNotified");
        notified->setAttribute ("level", 1);
    }

    /** A lesson screen whose results are up: leaving it asks nothing. */
    struct FinishedLesson : Module
    {
        bool isFinishShowing() override     { return true; }
        bool isChallengeStarted() override  { return true; }
        bool isContentReady() override      { return true; }
    };

    /** A learner at home on the demo course, with the lesson given current. */
    struct AtHome
    {
        explicit AtHome (const juce::String& lesson = "Saw and Pulse Waveforms", const juce::String& level = basicSound)
        {
            VLCComponent::extraArguments = { "--aout=dummy" };
            rig.loadDemoUser();
            hasDevice = rig.openOutputDevice();
            rig.top().setSize (1000, 700);
            milestoneOneNotified (rig.user());

            for (auto name : { "Saw and Pulse Waveforms", "On Your Own 1" })
                currentSectionElement->getChildByAttribute ("name", basicSound)->getChildByAttribute ("name", name)
                    ->setAttribute ("finished", "false");

            rig.selectLesson (level, lesson);
            EXPECT_TRUE (rig.user().save());
        }

        ~AtHome() { VLCComponent::extraArguments.clear(); }

        TopComponent& top() { return rig.top(); }

        Controller rig;
        bool hasDevice = false;
    };
}

//==============================================================================
TEST (ScreenChange, SomethingLaunchedBeforeATaskShowsEndsTheTasksPollAndCreditsNothing)
{
    const struct { const char* name; std::function<void (TopComponent&)> act; int type; } cases[] = {
        { "a lesson link", [] (TopComponent& top)
          {
              top.processDeepLink (juce::URL ("kelvora://lesson?lessonPack=The%20Orlimar&level=1.%20Your%20Basic%20Sound"
                                              "&lesson=Saw%20and%20Pulse%20Waveforms"), false);
          }, 2 },
        { "Launch Standalone Synth", [] (TopComponent& top) { top.executeCommand (8197); }, 5 },
        { "Launch Randomizer Challenge", [] (TopComponent& top) { top.executeCommand (8232); }, 6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AtHome home ("On Your Own 1");
        auto& top = home.top();

        if (! home.hasDevice)
            GTEST_SKIP() << "no audio output device";

        top.launchModule (4, true, {});
        ASSERT_EQ (top.currentModuleType, 4);
        ASSERT_FALSE (top.currentModule->isVisible()) << "the task is still loading";

        c.act (top);
        EXPECT_EQ (runningReadyPolls (top), 1) << "only the new screen is waited for";

        ASSERT_TRUE (runUntilHolds ([&] { return shownAs (top, c.type); }, videoScreenWaitMs));
        runFor (300);   // a poll left behind would act now

        EXPECT_EQ (runningReadyPolls (top), 0);
        EXPECT_NE (finishedInMemory ("On Your Own 1"), "true") << "the task never showed";
        EXPECT_NE (finishedInMemory ("Saw and Pulse Waveforms"), "true") << "nor was the lesson played";
        EXPECT_EQ (finishedOnDisk (home.rig.user(), "On Your Own 1"), "false");
        EXPECT_EQ (finishedOnDisk (home.rig.user(), "Saw and Pulse Waveforms"), "false");
    }
}

TEST (ScreenChange, TheNextScreenStartsWithoutTheFinishedLessonsScore)
{
    const struct { const char* name; int type; } exits[] = {
        { "Launch Randomizer Challenge", 6 },
        { "home, then its start button", 2 },
    };

    for (const auto& exit : exits)
    {
        SCOPED_TRACE (exit.name);
        AtHome home;
        auto& top = home.top();

        if (! home.hasDevice)
            GTEST_SKIP() << "no audio output device";

        // The lesson's results are up with three stars in the header.
        top.currentModule = std::make_unique<FinishedLesson>();
        top.currentModuleType = 2;
        top.addAndMakeVisible (*top.currentModule);
        top.setScoreDisplay (3.0f);
        top.showPatchResult (3);
        top.setSubmittedDisplay (true);

        if (exit.type == 6)
        {
            top.executeCommand (8232);
        }
        else
        {
            top.exitModule ("Are you sure you want to exit the Lesson?", {}, true, true);
            ASSERT_TRUE (runUntilHolds ([&] { return shownAs (top, 1); }));
            auto& page = dynamic_cast<HomeOrlimarComponent&> (*dynamic_cast<HomeComponent&> (*top.currentModule).page);
            page.startLessonButton->triggerClick();
        }

        ASSERT_TRUE (runUntilHolds ([&]
        {
            auto* lesson = dynamic_cast<LessonComponent*> (top.currentModule.get());
            return shownAs (top, exit.type) && lesson != nullptr && lesson->challenge->fileLoaded;
        }, videoScreenWaitMs));

        EXPECT_LT (headerScoreStars, 0.0f) << "no score on a fresh screen";
        EXPECT_LT (headerPatchStars, 0.0f);
        EXPECT_FALSE (top.headerStarsVisible);

        // Start begins this screen's challenge; it is no "next lesson".
        auto* screen = top.currentModule.get();
        const auto lessonBefore = home.rig.user().userXml->getStringAttribute ("currentLesson");
        dynamic_cast<LessonComponent&> (*screen).challenge->nextButton->triggerClick();
        runFor (500);

        EXPECT_EQ (top.currentModule.get(), screen);
        EXPECT_EQ (top.currentModuleType, exit.type);
        EXPECT_EQ (home.rig.user().userXml->getStringAttribute ("currentLesson"), lessonBefore);
        dismissAllAlerts();
    }
}

//==============================================================================
namespace
{
    /** The demo learner at home with a content server on the loopback that publishes the
        Remakes pack as installed (no download). */
    struct WithContentServer
    {
        WithContentServer()
        {
            rig = std::make_unique<Controller>();
            rig->loadDemoUser();
            rig->top().setSize (1000, 700);
            waitForTheStartUpCheck();
        }

        TopComponent& top() { return rig->top(); }
        juce::String section() { return rig->user().userXml->getStringAttribute ("currentSection"); }
        juce::String label()   { return top().lessonPackBox->label->getText(); }

        void waitForTheStartUpCheck()
        {
            runUntilHolds ([this] { return ! top().remakesUpdater->isChecking(); }, 20000);
            runFor (50);
        }

        OnlineRig::Home online;   // first: it points the folders and the services at its own
        std::unique_ptr<Controller> rig;
    };
}

TEST (ScreenChange, ARemakesSwitchThatWaitsForItsCheckChangesEverythingTogetherOrNothing)
{
    const struct
    {
        const char* name;
        const char* from;
        std::function<void (TopComponent&)> meanwhile;
        const char* section;   // after the check
        int screen;
        const char* alert;
    } cases[] = {
        { "it lands", "The Orlimar", [] (TopComponent&) {}, "Remakes", 1, "" },
        { "a screen opened meanwhile stays", "Bright Corners", [] (TopComponent& top) { top.launchModule (1, true, {}); },
          "Bright Corners", 1, "" },
        { "a failed switch falls back to the core pack", "Bright Corners",
          [] (TopComponent& top) { top.userStats->userXml->setTagName ("damaged"); },
          "The Orlimar", 1, "Remakes is missing or corrupt" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        WithContentServer shell;
        auto& top = shell.top();
        ASSERT_TRUE (shell.online.started);

        top.lessonPackBox->loadLessonPack (c.from, false, true);
        ASSERT_TRUE (runUntilHolds ([&] { return shownAs (top, 1); }));
        ASSERT_EQ (shell.section(), c.from);
        auto* before = top.currentModule.get();

        // As the menu does once the learner agreed to change packs.
        top.lessonPackBox->loadLessonPack ("Remakes", true, true);

        EXPECT_EQ (shell.label(), c.from) << "the selector waits for the switch";
        EXPECT_EQ (shell.section(), c.from);
        EXPECT_FALSE (isRemakesSection);
        EXPECT_EQ (top.currentModule.get(), before);
        EXPECT_TRUE (before->isVisible()) << "the learner stays where they are";
        EXPECT_EQ (top.statusLabel->getText(), "Loading");

        c.meanwhile (top);
        auto* meanwhile = top.currentModule.get();

        shell.waitForTheStartUpCheck();
        runUntilHolds ([&] { return ! alertTitles().isEmpty() || (shownAs (top, c.screen) && shell.section() == c.section); });
        EXPECT_EQ (alertTitles().joinIntoString (" / "), juce::String (c.alert));
        dismissAllAlerts();

        if (top.userStats->userXml->getTagName() != "props")
            top.userStats->userXml->setTagName ("props");

        ASSERT_TRUE (runUntilHolds ([&] { return shownAs (top, c.screen) && shell.section() == c.section; }));
        EXPECT_EQ (shell.label(), c.section) << "the selector names the section";
        EXPECT_EQ (isRemakesSection, juce::String (c.section) == "Remakes");

        if (meanwhile != before)
        {
            runFor (1500);   // the switch's own pause would have ended by now
            EXPECT_EQ (top.currentModule.get(), meanwhile) << "nothing replaced the screen the learner opened";
        }
    }
}

TEST (ScreenChange, ALinkToARemakesLessonWaitsForThePackSwitch)
{
    WithContentServer shell;
    auto& top = shell.top();
    ASSERT_TRUE (shell.online.started);

    if (! shell.rig->openOutputDevice())
        GTEST_SKIP() << "no audio output device";

    top.launchModule (1, true, {});
    ASSERT_TRUE (runUntilHolds ([&] { return shownAs (top, 1); }));

    top.processDeepLink (juce::URL ("kelvora://lesson?lessonPack=Remakes&level=All&lesson=Glass%20Organ"), false);
    shell.waitForTheStartUpCheck();

    ASSERT_TRUE (runUntilHolds ([&] { return ! alertTitles().isEmpty() || top.currentModuleType == 2; }));
    EXPECT_TRUE (alertTitles().isEmpty()) << alertTitles().joinIntoString (" / ");
    EXPECT_EQ (top.currentModuleType, 2);
    EXPECT_EQ (shell.section(), "Remakes");
    EXPECT_EQ (shell.label(), "Remakes");
    EXPECT_EQ (shell.rig->user().userXml->getStringAttribute ("currentLesson"), "Glass Organ");
    ASSERT_TRUE (runUntilHolds ([&] { return shownAs (top, 2); }, videoScreenWaitMs));
}

TEST (ScreenChange, ALearnerWhosePackIsRemakesIsSetUpThroughTheSelector)
{
    Controller rig;
    auto& top = rig.top();
    usersMasterXml = std::make_unique<juce::XmlElement> ("users");
    usersMasterXml->setAttribute ("analyticsOK", "false");
    usersMasterPath = rig.folder.file ("UsersMaster2.xml").getFullPathName();

    const auto file = rig.folder.file ("Remy.syn");
    ASSERT_TRUE (DemoUser::writeNewUserFile (file, "Remy"));
    ASSERT_TRUE (file.replaceWithText (file.loadFileAsString().replace ("currentSection=\"The Orlimar\"", "currentSection=\"Remakes\"")
                                           .replace ("<props ", "<props migrationVidWatched=\"true\" ")));

    bool setUp = false;
    top.processLoadedUserFile (file, [&setUp] (bool ok) { setUp = ok; });
    ASSERT_TRUE (runUntilHolds ([&] { return setUp && shownAs (top, 1); }));

    EXPECT_TRUE (isRemakesSection);
    EXPECT_EQ (top.lessonPackBox->label->getText(), "Remakes") << "the selector names the learner's pack";
    EXPECT_EQ (top.lessonPackBox->getName(), "Remakes");
    EXPECT_NE (dynamic_cast<HomeRemakesComponent*> (dynamic_cast<HomeComponent&> (*top.currentModule).page.get()), nullptr);
}

TEST (ScreenChange, ALessonOpenedOverATaskInTheHelpVideoPlayerEndsTheTaskWithoutCreditingTheLesson)
{
    AtHome home ("On Your Own 12", "12. Shaping the Attack");
    auto& top = home.top();

    if (! home.hasDevice)
        GTEST_SKIP() << "no audio output device";

    currentLessonElement->setAttribute ("finished", "false");
    top.launchModule (1, true, {});
    ASSERT_TRUE (runUntilHolds ([&] { return shownAs (top, 1); }));

    home.rig.selectLesson ("12. Shaping the Attack", "On Your Own 12");   // home chose the first unfinished one
    top.launchModule (4, true, {});   // played in the help-video player, over home
    ASSERT_TRUE (runUntilHolds ([&] { return top.helpVideo != nullptr && top.helpVideo->isVisible(); }, videoScreenWaitMs));

    top.processDeepLink (juce::URL ("kelvora://lesson?lessonPack=The%20Orlimar&level=1.%20Your%20Basic%20Sound"
                                    "&lesson=Saw%20and%20Pulse%20Waveforms"), false);
    ASSERT_TRUE (runUntilHolds ([&] { return shownAs (top, 2); }, videoScreenWaitMs));
    EXPECT_FALSE (top.helpVideo != nullptr && top.helpVideo->isVisible()) << "the task gave way to the lesson";

    // Whatever closes the player now must not credit the lesson or leave it.
    if (top.helpVideo != nullptr && top.helpVideo->isVisible())
        top.helpVideo->buttonClicked (&top.helpVideo->exitButton);

    runFor (500);
    EXPECT_EQ (top.currentModuleType, 2);
    EXPECT_TRUE (shownAs (top, 2));
    EXPECT_NE (finishedInMemory ("Saw and Pulse Waveforms"), "true");
    EXPECT_EQ (finishedOnDisk (home.rig.user(), "Saw and Pulse Waveforms"), "false");
}
