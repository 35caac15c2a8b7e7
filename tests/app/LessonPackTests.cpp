// Pack switches on a copy of the demo learner, leaving screens, bonus rounds, cancelled
// lessons and the header score.
#include "ControllerRig.h"

using namespace ControllerRig;
using namespace ShellGlobals;

namespace
{
    juce::StringArray lessonNames (const juce::XmlElement& level)
    {
        juce::StringArray names;
        for (auto* lesson : level.getChildIterator())
            names.add (lesson->getStringAttribute ("name"));
        return names;
    }

    juce::XmlElement& coreLevel (UserStats& user, const juce::String& name)
    {
        return *UserStats::findCoreLevel (user.userXml.get(), name);
    }

    /** A screen whose state the leave rules read. */
    struct StateScreen : public Module
    {
        StateScreen (bool started, bool finish) : challengeStarted (started), finishShowing (finish) {}
        bool isChallengeStarted() override              { return challengeStarted; }
        bool isFinishShowing() override                 { return finishShowing; }
        void setKeyboardWantsFocus (bool wants) override { focusCalls.add (wants ? "true" : "false"); }
        bool challengeStarted, finishShowing;
        juce::StringArray focusCalls;
    };
}

TEST (LessonPacks, AnAddOnPackMergesIntoItsHostOnceWithABackupAndItsLaunchVideo)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    auto& user = rig.user();

    coreLevel (user, "11. Moving the Filter").getChildByAttribute ("name", "Cutoff and Resonance")->setAttribute ("finished", "true");
    coreLevel (user, "22. Wide and Detuned").getChildByAttribute ("name", "Detune and Chorus")->setAttribute ("ul", "true");
    ASSERT_TRUE (user.save());

    ASSERT_TRUE (top.launchLessonPack ("Bright Corners", false, false));

    auto& filter = coreLevel (user, "11. Moving the Filter");
    EXPECT_EQ (lessonNames (filter).joinIntoString (", "), "Cutoff and Resonance, Bright Sweep, Group 3") << "id 150 after id 100";
    auto* sweep = filter.getChildByAttribute ("name", "Bright Sweep");
    EXPECT_EQ (sweep->getStringAttribute ("lessonPack"), "Bright Corners");
    EXPECT_EQ (sweep->getStringAttribute ("ul"), "true") << "the lesson before it is finished";
    EXPECT_EQ (sweep->getStringAttribute ("path"), "01 Bright Sweep") << "every attribute is copied";

    auto& wide = coreLevel (user, "22. Wide and Detuned");
    EXPECT_EQ (lessonNames (wide).joinIntoString (", "), "Unison Width, Detune and Chorus, Stereo Chorus");
    auto* host = wide.getChildByAttribute ("name", "Detune and Chorus");
    EXPECT_EQ (host->getStringAttribute ("integration"), "swap");
    EXPECT_EQ (host->getStringAttribute ("lessonPack"), "The Orlimar");
    EXPECT_EQ (wide.getChildByAttribute ("name", "Stereo Chorus")->getStringAttribute ("ul"), "true") << "inherited from the swapped lesson";

    EXPECT_TRUE (UserStats::isPackLoaded (user.userXml.get(), "Bright Corners"));
    EXPECT_EQ (user.userXml->getStringAttribute ("currentSection"), "Bright Corners");
    EXPECT_EQ (currentSectionElement->getIntAttribute ("totalLessons"), 13) << "12 core lessons, one swapped out, two added";
    EXPECT_EQ (top.lessonPackBox->getName(), "Bright Corners");
    EXPECT_EQ (top.currentModuleType, 1);
    EXPECT_TRUE (user.backupFileFor (juce::Time::getCurrentTime()).existsAsFile());

    const auto onDisk = juce::parseXML (user.userFile);
    EXPECT_EQ (lessonNames (*UserStats::findCoreLevel (onDisk.get(), "11. Moving the Filter")).size(), 3) << "saved";

    auto log = Controller::startupLog();
    EXPECT_TRUE (log.contains ("launchExternalVideo Bright Corners: " + Folders::sharedDataFolder() + "Demonstrations/Bright Corners/Launch.mp4"));

    // Back to the core pack and again: nothing merges twice, no second launch video.
    ASSERT_TRUE (top.launchLessonPack ("The Orlimar", false, false));
    ASSERT_TRUE (top.launchLessonPack ("Bright Corners", false, false));
    EXPECT_EQ (lessonNames (coreLevel (user, "11. Moving the Filter")).size(), 3);
    EXPECT_EQ (user.userXml->getChildByName ("loadedPacks")->getNumChildElements(), 2);
    log = Controller::startupLog();
    EXPECT_EQ (log.indexOf ("launchExternalVideo Bright Corners"), log.lastIndexOf ("launchExternalVideo Bright Corners"));
}

TEST (LessonPacks, AFailedSwitchLeavesTheLearnerWhereTheyWere)
{
    const auto shared = juce::File (Folders::sharedDataFolder());
    const struct { const char* pack; const char* master; const char* alert; } cases[] = {
        { "Nowhere", nullptr, "The master file is missing" },
        { "Broken", "<master name=\"Broken\" trueLessonPack=\"The Orlimar\"><level", "Broken is missing or corrupt" },
        { "Orphan", "<master name=\"Orphan\" trueLessonPack=\"Ghost Pack\"/>", "The host pack is missing" },
        { "Future", "<master name=\"Future\" trueLessonPack=\"The Orlimar\" minimumKelvoraVersion=\"99.0.000\"/>", "Please update Kelvora" },
    };

    for (bool fromRemakes : { false, true })
        for (const auto& c : cases)
        {
            Controller rig;
            rig.loadDemoUser();
            auto& top = rig.top();
            auto& user = rig.user();
            const juce::String label = juce::String (c.pack) + (fromRemakes ? " from Remakes" : "");

            const auto master = shared.getChildFile ("Challenges").getChildFile (c.pack).getChildFile ("Master.xml");

            if (c.master != nullptr)
            {
                ASSERT_TRUE (master.create() && master.replaceWithText (c.master));
            }

            if (fromRemakes)
            {
                ASSERT_TRUE (top.launchLessonPack ("Remakes", false, false));
            }

            dismissAllAlerts();

            // Leaving Remakes, no pack's minimum version is tested.
            if (fromRemakes && juce::String (c.pack) == "Future")
            {
                EXPECT_TRUE (top.launchLessonPack (c.pack, false, false));
                shared.getChildFile ("Challenges").getChildFile (c.pack).deleteRecursively();
                continue;
            }

            const auto sectionBefore = user.userXml->getStringAttribute ("currentSection");
            const auto lessonBefore = user.userXml->getStringAttribute ("currentLesson");
            const auto treeBefore = user.userXml->getChildByName ("master")->toString();

            EXPECT_FALSE (top.launchLessonPack (c.pack, false, false)) << label;
            runFor (30);

            EXPECT_EQ (alertTitles().joinIntoString (" / "), juce::String (c.alert)) << label;

            EXPECT_EQ (user.userXml->getStringAttribute ("currentSection"), sectionBefore) << label;
            EXPECT_EQ (isRemakesSection, fromRemakes) << label;
            EXPECT_EQ (user.userXml->getChildByName ("master")->toString(), treeBefore) << label << ": the tree is untouched";
            EXPECT_FALSE (UserStats::isPackLoaded (user.userXml.get(), c.pack)) << label;
            ASSERT_NE (currentLessonElement, nullptr) << label;
            EXPECT_EQ (currentLessonElement->getStringAttribute ("name"), lessonBefore) << label << ": pointers re-selected";
            EXPECT_EQ (UserStats::getCurrentSection (user.userXml.get()) == "Remakes", fromRemakes) << label;

            shared.getChildFile ("Challenges").getChildFile (c.pack).deleteRecursively();
        }
}

TEST (LessonPacks, ThePackSelectorSwitchesListedPacksAndFallsBackToTheCoreCourse)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    auto& box = *top.lessonPackBox;

    EXPECT_TRUE (box.packNames.contains ("Bright Corners"));

    box.loadLessonPack ("Bright Corners", false, false);
    EXPECT_EQ (box.label->getText(), "Bright Corners");
    EXPECT_EQ (rig.user().userXml->getStringAttribute ("currentSection"), "Bright Corners");

    box.loadLessonPack ("Night Drive", false, false);
    runFor (30);
    EXPECT_EQ (alertTitles().joinIntoString (" / "), "Night Drive has not been downloaded yet");
    dismissAllAlerts();

    // A listed pack that cannot be opened: its alert, then the core course.
    juce::File (Folders::sharedDataFolder() + "Challenges/Broken/Master.xml").create();
    box.refreshPackList();
    box.loadLessonPack ("Broken", false, false);
    runFor (30);
    EXPECT_EQ (alertTitles().joinIntoString (" / "), "Broken is missing or corrupt");
    EXPECT_EQ (rig.user().userXml->getStringAttribute ("currentSection"), "The Orlimar");
}

TEST (LessonPacks, ShowingLoadingHidesTheScreenAndGoesHomeAfterTheSpinner)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();

    top.currentModule = std::make_unique<StateScreen> (false, false);
    top.currentModuleType = 2;
    top.addAndMakeVisible (*top.currentModule);

    ASSERT_TRUE (top.launchLessonPack ("The Orlimar", true, false));
    EXPECT_FALSE (top.currentModule->isVisible());
    EXPECT_EQ (top.statusText, "Loading");
    EXPECT_EQ (top.currentModuleType, 2);

    runUntilHolds ([&] { return top.currentModuleType == 1; });
    EXPECT_EQ (top.currentModuleType, 1) << "the spinner's end launched home";
}

TEST (LessonPacks, LeavingAsksOnlyWhereWorkWouldBeLost)
{
    // type, challenge started, finish showing, bonus round → asks with; "" leaves at once.
    const struct { int type; bool started, finish, bonus; const char* asks; } cases[] = {
        { 1, true,  false, false, "" },
        { 2, false, false, false, "" },
        { 2, true,  true,  false, "" },
        { 2, true,  false, false, "Your progress will be saved and you can resume later." },
        { 2, true,  false, true,  "" },
        { 3, false, true,  false, "" },
        { 4, true,  false, false, "" },
        { 5, false, false, false, "You will lose any unsaved settings" },
        { 5, false, false, true,  "" },
        { 6, true,  false, false, "" },
        { 7, false, false, false, "You haven't finished so you'll have to start over." },
        { 7, false, true,  false, "" },
    };

    for (const auto& c : cases)
        for (int answer : { 1, 0 })
        {
            Controller rig;
            rig.loadDemoUser();
            auto& top = rig.top();
            analyticsAllowed = true;
            RecordedAnalytics analytics;
            const auto label = "type " + juce::String (c.type) + (c.started ? " started" : "") + (c.finish ? " finished" : "")
                             + (c.bonus ? " bonus" : "") + ", answer " + juce::String (answer);

            auto screen = std::make_unique<StateScreen> (c.started, c.finish);
            auto* state = screen.get();
            top.currentModule = std::move (screen);
            top.currentModuleType = c.type;
            bonusRoundActive = c.bonus;
            top.headerStarsVisible = true;

            juce::StringArray delivered;
            rig.user().sendEvents = [&delivered] (const juce::Array<UserStats::BufferedEvent>& batch)
            {
                for (const auto& event : batch)
                    delivered.add (event.name);
            };

            juce::StringArray answers;
            top.exitModule ("Are you sure?", [&answers] (bool left) { answers.add (left ? "left" : "stayed"); }, false, true);
            runFor (30);

            const bool asks = juce::String (c.asks).isNotEmpty();
            if (asks)
            {
                ASSERT_EQ (openAlerts().size(), 1u) << label;
                EXPECT_EQ (openAlerts()[0]->getAlertContent().messageText.getText(), juce::String (c.asks)) << label;
                EXPECT_EQ (state->focusCalls.joinIntoString (","), "false") << label;
                answerAlert (answer);
            }

            const bool left = ! asks || answer == 1;
            EXPECT_EQ (answers.joinIntoString (","), left ? "left" : "stayed") << label;
            EXPECT_EQ (top.headerStarsVisible, ! left) << label;
            EXPECT_EQ (bonusRoundActive, c.bonus && ! left) << label;

            if (asks)
            {
                EXPECT_EQ (state->focusCalls.joinIntoString (","), "false,true") << label << ": focus allowed again";
            }

            const juce::String expectedEvent = ! left || c.type == 1 ? "" : c.type == 5 ? "leaveSynth" : "leaveLesson";
            auto sent = analytics.names();
            sent.addArray (delivered);
            EXPECT_EQ (sent.joinIntoString (","), expectedEvent) << label;

            if (! asks)
                break;
        }
}

TEST (LessonPacks, TheLeaveEventNamesTheScreenAndGoesOutWithTheScreensEvents)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    analyticsAllowed = true;

    juce::Array<UserStats::BufferedEvent> delivered;
    rig.user().sendEvents = [&delivered] (const juce::Array<UserStats::BufferedEvent>& batch) { delivered.addArray (batch); };

    for (int type : { 4, 6 })
    {
        delivered.clear();
        top.currentModule = std::make_unique<StateScreen> (true, false);
        top.currentModuleType = type;
        top.exitModule ("Are you sure?", {}, false, true);

        ASSERT_EQ (delivered.size(), 1) << type;
        EXPECT_EQ (delivered[0].name, "leaveLesson");
        EXPECT_EQ (delivered[0].parameters.getAllKeys().joinIntoString (","),
                   type == 6 ? "pack,name,type,dateAndTime"
                             : "moduleType,moduleName,pack,type,section,name,moduleStarted,moduleFinished,dateAndTime") << type;

        if (type == 4)
        {
            EXPECT_EQ (delivered[0].parameters["moduleStarted"], "true");
        }
    }

    // No screen: agreed at once, nothing recorded.
    delivered.clear();
    top.currentModule = nullptr;
    bool left = false;
    top.exitModule ("Are you sure?", [&left] (bool agreed) { left = agreed; }, true, true);
    EXPECT_TRUE (left);
    EXPECT_TRUE (delivered.isEmpty());
    EXPECT_EQ (top.currentModule, nullptr) << "no leave step, so no home";
}

TEST (LessonPacks, BonusRoundsCancelledLessonsAndTheHeaderScore)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();

    const struct { const char* name; bool bonus; } lessons[] = {
        { "Group 3", true }, { "Group 12", true }, { "Group 21", true }, { "Final Challenge 2", true },
        { "Group 1", false }, { "Group 2", false }, { "Group 31", false }, { "Detune and Chorus", false },
    };

    for (const auto& lesson : lessons)
        EXPECT_EQ (top.hasBonusRound (lesson.name), lesson.bonus) << lesson.name;

    rig.selectLesson ("11. Moving the Filter", "Group 3");
    EXPECT_TRUE (top.hasBonusRound()) << "empty: the current lesson";

    // A cancelled lesson: the polls stop at once, home follows the alert.
    top.currentModule = std::make_unique<StateScreen> (false, false);
    top.currentModuleType = 2;
    top.startReadyPoll (6);
    top.cancelLesson ("Demonstration is missing", {});
    EXPECT_FALSE (top.isTimerRunning (6));
    runFor (30);
    EXPECT_EQ (alertTitles().joinIntoString (" / "), "Demonstration is missing");
    answerAlert (0);
    EXPECT_EQ (top.currentModuleType, 1);

    bool closed = false;
    top.cancelLesson ("Something went wrong", [&closed] { closed = true; });
    runFor (30);
    answerAlert (1);
    EXPECT_TRUE (closed);

    headerPatchStars = 2.0f;
    top.setScoreDisplay (0.0f);
    EXPECT_EQ (headerScoreStars, 0.0f);
    EXPECT_EQ (headerPatchStars, -1.0f);
    top.statusLabel->setVisible (false);
    top.resetScoreDisplay();
    EXPECT_EQ (headerScoreStars, -1.0f);
    EXPECT_TRUE (top.statusLabel->isVisible());
}
