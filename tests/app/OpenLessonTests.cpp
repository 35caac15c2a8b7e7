// "Open Lesson...": the one-time pointer to more lessons, the confirmation, the folder
// chooser, the learner's record of the folder and the folder lesson's screen.
#include "ControllerRig.h"
#include "controls/FileChoosers.h"
#include "lessons/LessonComponent.h"
#include "platform/ServiceSettings.h"
#include "platform/WebPages.h"
#include "support/ScreenWaits.h"
#include "support/SourceTree.h"
#include "video/VLCComponent.h"

using namespace ControllerRig;
using namespace ShellGlobals;

namespace
{
    juce::File sampleLesson()
    {
        return SourceTree::content().getChildFile ("open-lesson/Sample Lesson");
    }

    /** Answers every folder request with the next folder of the list (an empty File: cancel). */
    struct ChooserAnswers
    {
        explicit ChooserAnswers (juce::Array<juce::File> toGive = {}) : folders (std::move (toGive))
        {
            FileChoosers::setResponder ([this] (const FileChoosers::Request& request, FileChoosers::Answer answer)
            {
                requests.add (request.title + (request.kind == FileChoosers::Request::Kind::chooseFolder ? " (folder)" : ""));
                answer (folders.isEmpty() ? juce::File() : folders.removeAndReturn (0));
            });
        }

        ~ChooserAnswers() { FileChoosers::setResponder ({}); }

        juce::Array<juce::File> folders;
        juce::StringArray requests;
    };

    juce::XmlElement* expansions (UserStats& user)
    {
        return user.userXml->getChildByName ("lessonExpansions");
    }
}

TEST (OpenLesson, TheFirstTimeOffersTheListAndSeeListOpensTheCampaignPage)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    ServiceSettings::set ({ { ServiceSettings::productSite, "https://www.example.com" } });

    juce::StringArray opened;
    WebPages::setOpener ([&opened] (const juce::String& address) { opened.add (address); return true; });
    ChooserAnswers chooser;

    top.launchLessonFromFile();
    runFor (30);
    EXPECT_EQ (alertTitles().joinIntoString (" / "), "Want More Lessons?");
    EXPECT_EQ (openAlerts()[0]->getAlertContent().messageText.getText(),
               "See a full list of available lessons at https://www.example.com/more-lessons.");
    EXPECT_EQ (juce::parseXML (rig.user().userFile)->getStringAttribute ("openLessonInformed"), "true") << "saved before the answer";

    answerAlert (0);
    ASSERT_EQ (opened.size(), 1);
    EXPECT_TRUE (opened[0].startsWith ("https://www.example.com/more-lessons?")) << opened[0];
    EXPECT_TRUE (opened[0].contains ("popup_open_lesson")) << opened[0];
    EXPECT_TRUE (opened[0].contains ("learn_more")) << opened[0];
    EXPECT_TRUE (chooser.requests.isEmpty()) << "See List neither asks nor chooses";
    EXPECT_TRUE (openAlerts().empty());

    // The second time goes straight on: home has nothing to lose, so to the chooser.
    top.launchLessonFromFile();
    runFor (30);
    EXPECT_TRUE (openAlerts().empty());
    EXPECT_EQ (chooser.requests.joinIntoString (","), "Choose a Lesson Folder (folder)");
    EXPECT_EQ (expansions (rig.user()), nullptr) << "cancelled: nothing written";

    WebPages::setOpener ({});
    ServiceSettings::set ({});
}

TEST (OpenLesson, TheSampleFolderGetsOneRecordAndAFolderLessonScreen)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();

    if (! rig.openOutputDevice())
        GTEST_SKIP() << "no audio output device";

    rig.user().userXml->setAttribute ("openLessonInformed", "true");
    ChooserAnswers chooser (juce::Array<juce::File> { sampleLesson(), sampleLesson() });

    top.launchLessonFromFile();
    runFor (30);

    ASSERT_NE (expansions (rig.user()), nullptr);
    ASSERT_EQ (expansions (rig.user())->getNumChildElements(), 1);
    auto* record = expansions (rig.user())->getFirstChildElement();
    EXPECT_EQ (record->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<expansion name=\"Sample Lesson\" type=\"chal\" score=\"0\" ul=\"true\" finished=\"0\"/>");
    EXPECT_EQ (currentLessonElement, record);
    EXPECT_EQ (top.currentModuleType, 7);
    EXPECT_EQ (top.currentLessonFolder, sampleLesson().getFullPathName());
    auto* lesson = dynamic_cast<LessonComponent*> (top.currentModule.get());
    ASSERT_NE (lesson, nullptr);
    EXPECT_EQ (lesson->moduleType, 7);
    EXPECT_TRUE (lessonInProgress);

    const auto onDisk = juce::parseXML (rig.user().userFile);
    ASSERT_NE (onDisk->getChildByName ("lessonExpansions"), nullptr) << "saved";

    // The same folder again: the record is reused, not reset.
    record->setAttribute ("score", "2");
    top.launchLessonFromFile();
    runFor (30);
    ASSERT_EQ (expansions (rig.user())->getNumChildElements(), 1);
    EXPECT_EQ (expansions (rig.user())->getFirstChildElement()->getStringAttribute ("score"), "2");
    EXPECT_EQ (top.currentModuleType, 7);
}

TEST (OpenLesson, TheSampleLessonPlaysItsDemonstrationAsACourseLessonDoes)
{
    VLCComponent::extraArguments = { "--aout=dummy" };
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();

    if (! rig.openOutputDevice())
    {
        VLCComponent::extraArguments.clear();
        GTEST_SKIP() << "no audio output device";
    }

    rig.user().userXml->setAttribute ("openLessonInformed", "true");
    ChooserAnswers chooser (juce::Array<juce::File> { sampleLesson() });
    top.setSize (1000, 700);

    top.launchLessonFromFile();
    runFor (30);
    auto* lesson = dynamic_cast<LessonComponent*> (top.currentModule.get());
    ASSERT_NE (lesson, nullptr);
    ASSERT_TRUE (runUntilHolds ([lesson] { return lesson->isVisible(); }, videoScreenWaitMs));
    ASSERT_NE (lesson->video, nullptr) << "the folder holds a demonstration";
    EXPECT_EQ (lesson->currentTab, (int) LessonComponent::demonstrationTab);

    // As a course lesson: the demonstration starts and the header says so.
    EXPECT_TRUE (runUntilHolds ([&top] { return top.statusLabel->getText() == "Demonstration Playing"; }))
        << "the header reads \"" << top.statusLabel->getText() << "\"";
    EXPECT_TRUE (runUntilHolds ([lesson] { return lesson->video->player->isPlaying(); }));
    EXPECT_TRUE (openAlerts().empty());

    VLCComponent::extraArguments.clear();
}

TEST (OpenLesson, AStartedLessonAsksAndCancellingKeepsIt)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    rig.user().userXml->setAttribute ("openLessonInformed", "true");
    ChooserAnswers chooser (juce::Array<juce::File> { sampleLesson() });

    struct Started : public Module
    {
        bool isChallengeStarted() override { return true; }
    };

    top.currentModule = std::make_unique<Started>();
    top.currentModuleType = 2;
    auto* started = top.currentModule.get();

    top.launchLessonFromFile();
    runFor (30);
    EXPECT_EQ (alertTitles().joinIntoString (" / "), "Are you sure you want to open a new lesson?");
    answerAlert (0);

    EXPECT_EQ (top.currentModule.get(), started);
    EXPECT_TRUE (chooser.requests.isEmpty());
    EXPECT_EQ (expansions (rig.user()), nullptr);
}
