// The quiz's results panel: one table over the stars for its texts, buttons and what reaches
// the learner's file; Exit after a pass moves the lesson on.
#include "QuizRig.h"
#include "controls/Screenshots.h"

using namespace QuizRig;
using ChallengeRig::Learner;

namespace
{
    juce::String onDisk (const UserStats& user, const juce::String& lessonName, const juce::String& attribute)
    {
        auto xml = juce::parseXML (user.userFile);

        for (auto* section : xml->getChildByName ("master")->getChildIterator())
            for (auto* level : section->getChildIterator())
                for (auto* lesson : level->getChildIterator())
                    if (lesson->getStringAttribute ("name") == lessonName)
                        return lesson->getStringAttribute (attribute);

        return "missing";
    }

    bool highlighted (const ButtonKelvora& button)
    {
        ButtonKelvora blue ("h", 4, nullptr, {}, 36, juce::Colours::black, juce::Colour (0xffd4d9da));
        blue.setHighlighted (true);
        return button.gradient.normal.top == blue.gradient.normal.top;
    }
}

TEST (QuizResults, TheStarsGiveTextsButtonsAndTheLessonsFinish)
{
    const struct
    {
        int stars;
        const char* title;
        const char* reaction;
        const char* comment;
        bool nextShown, tryAgainHighlighted;
        const char* finished;       // on disk
        const char* nextUnlocked;   // the next lesson's "ul" on disk
    } rows[] = {
        { 0, "Lesson Failed",  "Almost!",  "You need at least one start to unlock the next lesson.  Try again!", false, true,  "false", "false" },
        { 1, "Quiz Finished!", "Not bad!", "Move on to the next lesson or try again to get full score!",          true,  false, "true",  "true" },
        { 2, "Quiz Finished!", "Not bad!", "Move on to the next lesson or try again to get full score!",          true,  false, "true",  "true" },
        { 3, "Quiz Finished!", "Awesome!", "Congrats! You can move on to the next lesson!",                       true,  false, "true",  "true" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.stars) + " stars");
        Learner learner;
        auto& user = *learner.user;
        const auto lessonName = currentLessonElement->getStringAttribute ("name");
        auto* next = user.findNextLesson();
        ASSERT_NE (next, nullptr);
        const auto nextName = next->getStringAttribute ("name");
        currentLessonElement->setAttribute ("finished", "false");
        next->setAttribute ("ul", "false");
        ASSERT_TRUE (user.save());

        Quiz quiz;
        Screen rig (quiz);
        ShellGlobals::headerScoreStars = (float) row.stars;
        auto& panel = *rig.screen->finishPanel;
        panel.setScore (row.stars);
        panel.showPanel();
        Screenshots::save (Screenshots::of (*rig.screen), "quiz-results-" + juce::String (row.stars));

        EXPECT_EQ (panel.finalScoreLabel.getText(), juce::String (row.title));
        EXPECT_EQ (panel.reactionLabel.getText(), juce::String (row.reaction));
        EXPECT_EQ (panel.commentLabel.getText(), juce::String (row.comment));
        EXPECT_EQ (panel.nextButton.isVisible(), row.nextShown);
        EXPECT_EQ (highlighted (panel.tryAgainButton), row.tryAgainHighlighted);
        EXPECT_EQ (highlighted (panel.nextButton), ! row.tryAgainHighlighted);
        EXPECT_EQ (panel.advanceOnExit, row.stars > 0);
        EXPECT_EQ (onDisk (user, lessonName, "finished"), juce::String (row.finished));
        EXPECT_EQ (onDisk (user, nextName, "ul"), juce::String (row.nextUnlocked));

        // Exit: a passed quiz moves the current lesson on before home.
        panel.buttonClicked (&panel.exitButton);
        EXPECT_EQ (rig.host.launches, juce::Array<int> { 1 });
        EXPECT_EQ (user.userXml->getStringAttribute ("currentLesson"), row.stars > 0 ? nextName : lessonName);
    }
}

TEST (QuizResults, OnThePacksLastLessonNextReadsFinishAndEveryWayOnGoesHome)
{
    Learner learner;
    auto& user = *learner.user;
    ASSERT_TRUE (user.setCurrentLevelAndLesson ("33. Final Round", "Quiz 2"));

    Quiz quiz;
    Screen rig (quiz);
    auto& panel = *rig.screen->finishPanel;
    ShellGlobals::headerScoreStars = 3.0f;
    panel.setScore (3);
    panel.showPanel();

    EXPECT_TRUE (panel.nextButton.isVisible());
    EXPECT_EQ (panel.nextButton.text.current, "Finish");

    // The quiz's own Next (the right-arrow key) goes where the panel's button goes.
    rig.screen->buttonClicked (rig.screen->nextButton.get());
    EXPECT_EQ (rig.host.launches, juce::Array<int> { 1 });

    ShellGlobals::headerScoreStars = 3.0f;
    panel.buttonClicked (&panel.nextButton);
    EXPECT_EQ (rig.host.launches, juce::Array<int> ({ 1, 1 }));
    EXPECT_EQ (user.userXml->getStringAttribute ("currentLesson"), "Quiz 2");
}

TEST (QuizResults, TryAgainRunsTheQuizOverAndTheLessonStaysFinished)
{
    Learner learner;
    auto& user = *learner.user;
    const auto lessonName = currentLessonElement->getStringAttribute ("name");

    Quiz quiz;
    Screen rig (quiz);
    ASSERT_TRUE (rig.waitUntilReady());
    auto& screen = *rig.screen;

    auto completeWithAllRight = [&]
    {
        for (auto letter : { 1, 3, 0 })
        {
            rig.click (*screen.answerButtons[(size_t) letter]);
            rig.click (*screen.nextButton);
        }
    };

    completeWithAllRight();
    ASSERT_TRUE (screen.finishPanel->isVisible());
    EXPECT_EQ (onDisk (user, lessonName, "finished"), "true");
    EXPECT_EQ (onDisk (user, lessonName, "score"), "3");

    // Finished again after Try Again: cleared on the screen, kept in the file.
    currentLessonElement->setAttribute ("score", 0);
    rig.click (screen.finishPanel->tryAgainButton);
    EXPECT_EQ (onDisk (user, lessonName, "finished"), "true");
    completeWithAllRight();
    EXPECT_TRUE (screen.finishPanel->isVisible());
    EXPECT_EQ (onDisk (user, lessonName, "score"), "3") << "the second completion recorded its result";
}
