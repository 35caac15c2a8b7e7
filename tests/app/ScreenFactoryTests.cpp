// The screen factory and the lesson paths, over the installed demo content.
#include "ControllerRig.h"
#include "controls/Screenshots.h"
#include "lessons/LessonComponent.h"
#include "lessons/QuizComponent.h"
#include "lessons/TaskComponent.h"
#include "navigation/HomeOrlimarComponent.h"
#include "navigation/HomeRemakesComponent.h"
#include "navigation/StandaloneComponent.h"

using namespace ControllerRig;
using namespace ShellGlobals;

TEST (Screens, TheFactoryBuildsOneScreenPerTypeAndNothingOutside)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();

    for (int type : { 0, 8, -1 })
    {
        top.currentModuleType = 3;
        EXPECT_EQ (top.createModule (type), nullptr) << type;
        EXPECT_EQ (top.currentModuleType, type) << "stored first, whatever its value";
    }

    rig.selectLesson ("1. Your Basic Sound", "Saw and Pulse Waveforms");

    for (int type : { 2, 6, 7 })
    {
        auto screen = top.createModule (type);
        auto* lesson = dynamic_cast<LessonComponent*> (screen.get());
        ASSERT_NE (lesson, nullptr) << type;
        EXPECT_EQ (lesson->moduleType, type);
        EXPECT_TRUE (screen->getName().isEmpty()) << "screens carry no component name";
    }

    auto synth = top.createModule (5);
    auto* standalone = dynamic_cast<StandaloneComponent*> (synth.get());
    ASSERT_NE (standalone, nullptr);
    ASSERT_NE (standalone->host, nullptr);
    EXPECT_EQ (standalone->host->getParentComponent(), standalone);
    EXPECT_TRUE (standalone->isTimerRunning (0));
    EXPECT_FALSE (standalone->isVisible()) << "the launch shows it once ready";
}

TEST (Screens, HomeShowsThePageOfTheCurrentSectionAndGreetsOnceThenNamesThePack)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();

    auto core = top.createModule (1);
    auto* home = dynamic_cast<HomeComponent*> (core.get());
    ASSERT_NE (home, nullptr);
    EXPECT_NE (dynamic_cast<HomeOrlimarComponent*> (home->page.get()), nullptr);
    EXPECT_TRUE (home->isContentReady());
    EXPECT_EQ (top.statusText, "Hi Demo Learner!");

    isRemakesSection = true;
    auto remakes = top.createModule (1);
    auto* remakesPage = dynamic_cast<HomeRemakesComponent*> (dynamic_cast<HomeComponent&> (*remakes).page.get());
    ASSERT_NE (remakesPage, nullptr);
    ASSERT_NE (remakesPage->orlimarButton, nullptr);
    EXPECT_EQ (remakesPage->orlimarButton->getName(), "orlimarButton");
    EXPECT_EQ (remakesPage->orlimarButton->text.normal, "Launch The Orlimar");
    EXPECT_EQ (top.statusText, "The Orlimar") << "later homes name the pack";
    isRemakesSection = false;
}

TEST (Screens, AQuizIsBuiltWhateverItsFileHolds)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    rig.selectLesson ("1. Your Basic Sound", "Quiz 1");

    const juce::File index (top.getLessonIndexFile());
    ASSERT_TRUE (index.existsAsFile());
    const auto shipped = index.loadFileAsString();
    const auto shippedQuestions = juce::parseXML (shipped)->getNumChildElements();
    ASSERT_GT (shippedQuestions, 0);

    const struct { const char* name; juce::String text; bool valid; int questions; } cases[] = {
        { "shipped", shipped, true, shippedQuestions },
        { "missing", {}, false, 0 },
        { "not XML", "<quiz><question", false, 0 },
        { "another root", "<lesson><question/></lesson>", false, 0 },
        { "no question", "<quiz/>", false, 0 },
        { "a question without answers", "<quiz><question question='?' answer='a'/></quiz>", false, 0 },
    };

    for (const auto& c : cases)
    {
        if (c.text.isEmpty())
            index.deleteFile();
        else
            ASSERT_TRUE (index.replaceWithText (c.text));

        auto screen = top.createModule (3);
        auto* quiz = dynamic_cast<QuizComponent*> (screen.get());
        ASSERT_NE (quiz, nullptr) << c.name;
        EXPECT_EQ (quiz->fileValid, c.valid) << c.name;
        EXPECT_EQ (quiz->questionCount, c.questions) << c.name;
        EXPECT_EQ (quiz->quiz.scores, std::vector<int> ((size_t) c.questions, 0)) << c.name;
        EXPECT_EQ (quiz->lessonFolder, index.getParentDirectory().getFullPathName() + "/") << c.name;
        EXPECT_FALSE (quiz->playButton->isVisible()) << c.name;
        EXPECT_TRUE (quiz->host->noMidiInput) << c.name;
        EXPECT_EQ (quiz->host->playButtonHost, static_cast<PlayButtonHost*> (quiz)) << c.name;
        EXPECT_TRUE (quiz->isTimerRunning()) << c.name;
        EXPECT_TRUE (quiz->isFinishShowing()) << "leaving a quiz never asks";
    }
}

TEST (Screens, ATaskScreenTakesItsTitleButtonsAndVideoFromTheLesson)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();

    // "Quiz 2" is the pack's last lesson and has no demonstration: a task built on it
    // shows "Finish" and no video.
    const struct { const char* level; const char* lesson; const char* index; const char* next; bool video; int position; float height; } cases[] = {
        { "1. Your Basic Sound", "On Your Own 1", nullptr, "Next Lesson", true, 3, 1854.0f },
        { "1. Your Basic Sound", "On Your Own 1", "<task subtitlePosition=\"1\" vidH=\"1000\"/>", "Next Lesson", true, 1, 1000.0f },
        { "33. Final Round", "Quiz 2", nullptr, "Finish", false, 3, 1854.0f },
    };

    for (const auto& c : cases)
    {
        rig.selectLesson (c.level, c.lesson);
        const juce::File index (top.getLessonIndexFile());

        if (c.index != nullptr)
        {
            ASSERT_TRUE (index.getParentDirectory().createDirectory() && index.replaceWithText (c.index));
        }

        auto screen = top.createModule (4);
        auto* task = dynamic_cast<TaskComponent*> (screen.get());
        ASSERT_NE (task, nullptr) << c.lesson;

        EXPECT_EQ (task->lessonLabel->getText(), juce::String (c.lesson));
        EXPECT_EQ (task->nextLessonButton->text.normal, juce::String (c.next)) << c.lesson;
        EXPECT_EQ (task->xButton->getName(), "xButton");
        EXPECT_EQ (task->videoAvailable, c.video) << c.lesson;
        EXPECT_EQ (task->videoPath, top.getDemonstrationFile (true)) << c.lesson;
        EXPECT_EQ (task->subtitlePosition, c.position) << c.lesson;
        EXPECT_EQ (task->vidH, c.height) << c.lesson;
        EXPECT_NE (task->video, nullptr) << "the player is built either way";

        index.deleteFile();
    }
}

TEST (Screens, EveryDemoLessonResolvesToAFileThatIsThere)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    const auto shared = Folders::sharedDataFolder();

    auto checkSection = [&] (const juce::String& label)
    {
        int lessons = 0;

        for (auto* level : currentSectionElement->getChildIterator())
            for (auto* lesson : level->getChildIterator())
            {
                const auto name = lesson->getStringAttribute ("name");
                rig.selectLesson (level->getStringAttribute ("name"), name);
                ++lessons;

                // A task's screen plays the host's file; only the core pack's own folder holds it.
                if (lesson->getStringAttribute ("type") == "task")
                {
                    EXPECT_TRUE (juce::File (top.getDemonstrationFile (true)).existsAsFile()) << label << ": " << name;
                    EXPECT_EQ (juce::File (top.getDemonstrationFile (false)).existsAsFile(), label == "core") << label << ": " << name;
                    continue;
                }

                const juce::File index (top.getLessonIndexFile());
                EXPECT_TRUE (index.existsAsFile()) << label << ": " << name;

                if (isRemakesSection)
                {
                    EXPECT_EQ (index.getFullPathName(), shared + "Remakes/" + name + "/Challenge/Index.xml");
                    continue;
                }

                if (lesson->getStringAttribute ("type") != "chal")
                    continue;

                const bool noVideo = juce::parseXML (index)->getBoolAttribute ("noVid");
                EXPECT_NE (juce::File (top.getDemonstrationFile (true)).existsAsFile(), noVideo) << label << ": " << name;
            }

        return lessons;
    };

    EXPECT_EQ (checkSection ("core"), 12);

    // An add-on pack's lessons live in its host's folders.
    ASSERT_TRUE (top.launchLessonPack ("Bright Corners", false, false));
    rig.selectLesson ("11. Moving the Filter", "Bright Sweep");
    EXPECT_EQ (top.resolveLessonPackFolder (rig.user().userXml.get(), true), "The Orlimar");
    EXPECT_EQ (top.resolveLessonPackFolder (rig.user().userXml.get(), false), "Bright Corners");
    EXPECT_EQ (top.getLessonIndexFile(), shared + "Challenges/The Orlimar/11 Moving the Filter/01 Bright Sweep/Index.xml");
    EXPECT_EQ (top.getDemonstrationFile (false), shared + "Demonstrations/Bright Corners/11 Moving the Filter/01 Bright Sweep/Demo.mp4");
    EXPECT_EQ (checkSection ("Bright Corners"), 14);

    ASSERT_TRUE (top.launchLessonPack ("Remakes", false, false));
    EXPECT_EQ (checkSection ("Remakes"), 4);

    EXPECT_EQ (top.getLessonPackMasterFile ("REMAKES"), shared + "Remakes/Index.xml") << "the file that exists";
    EXPECT_EQ (top.getLessonPackMasterFile ("Night Drive"), juce::String()) << "a pack that is not installed is missing";
    EXPECT_EQ (TopComponent::getChallengeIndexFile ("/lessons/Sample Lesson"), "/lessons/Sample Lesson/Challenge/Index.xml");
}

TEST (Screens, TheRemakesHomePageLeadsBackToTheCoreCourse)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    top.setSize (1000, 700);

    ASSERT_TRUE (top.launchLessonPack ("Remakes", false, false));
    runFor (200);

    auto* home = dynamic_cast<HomeComponent*> (top.currentModule.get());
    ASSERT_NE (home, nullptr);
    ASSERT_TRUE (home->isVisible());
    auto* page = dynamic_cast<HomeRemakesComponent*> (home->page.get());
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->getBounds(), home->getLocalBounds());
    Screenshots::save (Screenshots::of (top), "home-remakes-page");

    const auto homeWithTheCorePage = [&top]
    {
        auto* shown = dynamic_cast<HomeComponent*> (top.currentModule.get());
        return shown != nullptr && dynamic_cast<HomeOrlimarComponent*> (shown->page.get()) != nullptr;
    };

    page->orlimarButton->triggerClick();
    runUntilHolds (homeWithTheCorePage);
    EXPECT_EQ (rig.user().userXml->getStringAttribute ("currentSection"), "The Orlimar");
    EXPECT_FALSE (isRemakesSection);
    EXPECT_NE (dynamic_cast<HomeOrlimarComponent*> (dynamic_cast<HomeComponent&> (*top.currentModule).page.get()), nullptr)
        << "home again, after the one-second spinner, with the core page";
    EXPECT_EQ (top.lessonPackBox->label->getText(), "The Orlimar");
}
