// The lesson's results panel: one table over the result and the kind of lesson for its
// texts, buttons and what reaches the learner's file and the review record; the best score;
// the buttons; Try Again on a real challenge.
#include "LessonRig.h"
#include "controls/Screenshots.h"

using namespace LessonRig;
using ChallengeRig::DefaultReset;
using ChallengeRig::Learner;
using ChallengeRig::Lesson;

namespace
{
    /** The app-wide settings in a temporary file, with or without a review record. */
    struct Settings
    {
        explicit Settings (bool withReview)
        {
            usersMasterPath = temporary.file ("UsersMaster2.xml").getFullPathName();
            usersMasterXml = std::make_unique<juce::XmlElement> ("users");

            if (withReview)
                usersMasterXml->createNewChildElement ("review")->setAttribute ("doPrompt", 1);
        }

        ~Settings()
        {
            usersMasterXml = std::move (previousXml);
            usersMasterPath = previousPath;
        }

        juce::String lastScoreOnDisk() const
        {
            auto xml = juce::parseXML (juce::File (usersMasterPath));
            auto* review = xml != nullptr ? xml->getChildByName ("review") : nullptr;
            return review != nullptr ? review->getStringAttribute ("lastScore", "none") : "none";
        }

        TemporaryFolder temporary;
        std::unique_ptr<juce::XmlElement> previousXml { std::move (usersMasterXml) };
        juce::String previousPath { usersMasterPath };
    };

    /** The lesson element of that name in the learner's file as saved. */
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

    /** A lesson screen that is never started: the panel's owner for Try Again. */
    struct Owner
    {
        Owner()
        {
            host.indexFile = lesson.folder().getChildFile ("Index.xml").getFullPathName();
            screen = std::make_unique<LessonComponent> (host, 2);
        }

        ~Owner()   { destroy (screen); }

        Lesson lesson { juce::String (Lesson::standardIndex).replace ("<challenge ", "<challenge noVid='1' ") };
        Host host;
        std::unique_ptr<LessonComponent> screen;
    };

    const char* const orlimarOnFail = "Don't worry, every synth master starts somewhere! Try Kelvora's 'Orlimar' lessons to build your skills step by step. You've got this!";
    const char* const orlimarOnPass = "Try Kelvora's 'Orlimar' lessons to help sharpen your skills and take your synth programming to the next level!";
    const char* const orlimarOnFull = "Impressive work! Now take your synth skills to the next level with Kelvora's 'Orlimar' lessons - designed to make you a synth expert!";
}

TEST (LessonResults, OneTableOfResultsGivesTextsButtonsAndWhatIsWritten)
{
    struct Row
    {
        int n;
        bool remakes, bonus, fromFolder;
        int passed;
        const char* title;
        const char* reaction;
        const char* comment;
        bool wrapped;
        bool nextShown, nextFaded, tryAgainHighlighted, orlimarShown;
        const char* finished;     // on disk after the panel
        const char* nextUnlocked; // the next lesson's "ul" on disk
        const char* score;
        const char* finishBonus;
        const char* lastScore;
    };

    const Row rows[] = {
        { 0, false, false, false, 0, "Lesson Failed",   "Almost!",  "You need at least one star to unlock the next lesson.  Try again!", false,
          false, true,  true,  false, "false", "false", "0", "",     "none" },
        { 2, false, false, false, 0, "Lesson Finished!", "Not bad!", "Move on to the next lesson or try again to get full score!", false,
          true,  false, false, false, "true",  "true",  "2", "",     "2" },
        { 3, false, false, false, 0, "Lesson Finished!", "Awesome!", "Congrats! You can move on to the next lesson!", false,
          true,  false, false, false, "true",  "true",  "3", "",     "3" },
        { 0, true,  false, false, 0, "Patch Failed",    "",         "You can try this Patch again, or select another.", false,
          true,  false, true,  false, "false", "false", "0", "",     "none" },
        { 3, true,  false, false, 0, "Patch Finished!", "Awesome!", "Great job! Way to put in the extra work!", false,
          true,  false, false, false, "true",  "false", "3", "",     "3" },
        { 0, false, false, true,  0, "Lesson Failed",   "Almost!",  orlimarOnFail, true,
          false, true,  false, true,  "false", "false", "0", "",     "none" },
        { 0, false, false, true,  3, "Lesson Failed",   "Almost!",  "You can do better. Try again.", false,
          false, true,  true,  false, "false", "false", "0", "",     "none" },
        { 2, false, false, true,  0, "Lesson Finished!", "Not bad!", orlimarOnPass, true,
          false, false, false, true,  "true",  "false", "2", "",     "2" },
        { 2, false, false, true,  2, "Lesson Finished!", "Not bad!", "Exit back to home or try again to get full score!", false,
          false, false, false, false, "true",  "false", "2", "",     "2" },
        { 3, false, false, true,  0, "Lesson Finished!", "Awesome!", orlimarOnFull, true,
          false, false, false, true,  "true",  "false", "3", "",     "3" },
        { 3, false, false, true,  1, "Lesson Finished!", "Awesome!", "Congrats! Try again for extra practice or exit back to home.", false,
          false, false, false, false, "true",  "false", "3", "",     "3" },
        { 0, false, true,  false, 0, "Lesson Failed",   "Almost!",  "You can do better. Try again.", false,
          true,  false, true,  false, "false", "false", "0", "",     "none" },
        { 2, false, true,  false, 0, "Lesson Finished!", "Not bad!", "Good job! Way to put in the extra work!", false,
          true,  false, false, false, "true",  "true",  "0", "true", "none" },
        { 3, false, true,  false, 0, "Lesson Finished!", "Awesome!", "Great job! Way to put in the extra work!", false,
          true,  false, false, false, "true",  "true",  "0", "true", "none" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.n) + " stars, R " + juce::String ((int) row.remakes) + " B " + juce::String ((int) row.bonus)
                      + " F " + juce::String ((int) row.fromFolder) + " P " + juce::String (row.passed));
        ShellFlags flags;
        Learner learner;
        Settings settings (true);
        Owner owner;
        auto& user = *learner.user;

        const auto lessonName = currentLessonElement->getStringAttribute ("name");
        auto* next = user.findNextLesson();
        ASSERT_NE (next, nullptr);
        const auto nextName = next->getStringAttribute ("name");
        currentLessonElement->setAttribute ("finished", "false");
        currentLessonElement->setAttribute ("score", 0);
        next->setAttribute ("ul", "false");
        currentSectionElement->setAttribute ("lessonsPassed", row.passed);
        ASSERT_TRUE (user.save());

        isRemakesSection = row.remakes;
        ShellGlobals::bonusRoundActive = row.bonus;
        ShellGlobals::headerScoreStars = (float) row.n;

        LessonFinishComponent panel (owner.host, false, row.fromFolder, *owner.screen);
        panel.setSize (872, 640);
        panel.setScore (row.n);

        if (! row.remakes && ! row.bonus && (! row.fromFolder || (row.passed == 0 && row.n == 0)))
            Screenshots::save (Screenshots::of (panel), "lesson-results-" + juce::String (row.n) + (row.fromFolder ? "-folder" : ""));

        EXPECT_EQ (panel.finalScoreLabel.getText(), juce::String (row.title));
        EXPECT_EQ (panel.reactionLabel.getText(), juce::String (row.reaction));

        const auto comment = panel.commentLabel.getText();

        if (row.wrapped)
        {
            EXPECT_EQ (comment.replace ("\n", " "), juce::String (row.comment));
            EXPECT_EQ (comment.indexOfChar ('\n'), comment.lastIndexOfChar ('\n'));
            EXPECT_GE (comment.indexOfChar ('\n'), comment.length() / 2 - 1) << "broken once, past half its length";
        }
        else
        {
            EXPECT_EQ (comment, juce::String (row.comment));
        }

        EXPECT_EQ (panel.nextButton.isVisible(), row.nextShown);
        EXPECT_EQ (panel.nextButton.opacity < 1.0f, row.nextFaded);
        EXPECT_EQ (panel.tryOrlimarButton.isVisible(), row.orlimarShown);

        // The highlight is the face colour the button draws; compare with a fresh one's.
        ButtonKelvora highlighted ("h", 4, nullptr, {}, 36, juce::Colours::black, juce::Colour (0xffd4d9da));
        highlighted.setHighlighted (true);
        EXPECT_EQ (panel.tryAgainButton.gradient.normal.top == highlighted.gradient.normal.top, row.tryAgainHighlighted);

        EXPECT_EQ (onDisk (user, lessonName, "finished"), juce::String (row.finished));
        EXPECT_EQ (onDisk (user, nextName, "ul"), juce::String (row.nextUnlocked));
        EXPECT_EQ (onDisk (user, lessonName, "score"), juce::String (row.score));
        EXPECT_EQ (onDisk (user, lessonName, "finishBonus"), juce::String (row.finishBonus));
        EXPECT_EQ (settings.lastScoreOnDisk(), juce::String (row.lastScore));
        EXPECT_EQ (owner.host.sidebarRefreshes, row.n > 0 && ! row.bonus ? 1 : 0);
        EXPECT_EQ (panel.advanceOnExit, row.n > 0 && ! row.fromFolder && ! (row.remakes && row.n == 3));

        if (juce::String (row.lastScore) != "none")
        {
            auto xml = juce::parseXML (user.userFile);
            EXPECT_GT (StoreFiles::findNamed (xml->getChildByName ("master"), UserStats::getCurrentSection (xml.get()))
                           ->getIntAttribute ("score"), 0) << "the totals follow the raised score";
        }
    }
}

TEST (LessonResults, ABestScoreStaysAndNoReviewRecordMeansNoLastScore)
{
    ShellFlags flags;
    Learner learner;
    Settings settings (false);
    Owner owner;
    auto& user = *learner.user;
    const auto lessonName = currentLessonElement->getStringAttribute ("name");
    currentLessonElement->setAttribute ("score", 3);
    ASSERT_TRUE (user.save());

    LessonFinishComponent panel (owner.host, false, false, *owner.screen);
    panel.setScore (2);

    EXPECT_EQ (onDisk (user, lessonName, "score"), "3");
    EXPECT_EQ (onDisk (user, lessonName, "finished"), "true");
    EXPECT_EQ (usersMasterXml->getNumChildElements(), 0) << "the review rule creates the record, not the panel";
    EXPECT_FALSE (juce::File (usersMasterPath).exists()) << "nothing written";
}

TEST (LessonResults, TheButtonsClearTheHeaderThenMoveOnLeaveOrStartTheBonusRound)
{
    struct Row { const char* name; bool passed, bonusRound, fromFolder; int button; juce::Array<int> launches; bool movedOn, bonusAfter; };
    enum { next, exitHome, bonus, orlimar };
    const Row rows[] = {
        { "next",                      true,  false, false, next,     { -1 }, true,  false },
        { "exit after a pass",         true,  false, false, exitHome, { 1 },  true,  false },
        { "exit after a fail",         false, false, false, exitHome, { 1 },  false, false },
        { "exit from a folder lesson", true,  false, true,  exitHome, { 1 },  false, false },
        { "exit a bonus round",        true,  true,  false, exitHome, { 1 },  false, false },
        { "bonus round",               true,  false, false, bonus,    { -1 }, false, true },
        { "try the core pack",         false, false, true,  orlimar,  { -1 }, false, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ShellFlags flags;
        Learner learner;
        Owner owner;
        const auto before = learner.user->userXml->getStringAttribute ("currentLesson");
        ShellGlobals::bonusRoundActive = row.bonusRound;
        ShellGlobals::lessonInProgress = true;
        ShellGlobals::headerScoreStars = 2.0f;

        LessonFinishComponent panel (owner.host, true, row.fromFolder, *owner.screen);
        panel.advanceOnExit = row.passed;

        ButtonKelvora* buttons[] = { &panel.nextButton, &panel.exitButton, &panel.groupBonusButton, &panel.tryOrlimarButton };
        panel.buttonClicked (buttons[row.button]);

        EXPECT_EQ (ShellGlobals::headerScoreStars, -1.0f);
        EXPECT_FALSE (ShellGlobals::lessonInProgress);
        EXPECT_EQ (owner.host.launches, row.launches);
        EXPECT_EQ (ShellGlobals::bonusRoundActive, row.bonusAfter);

        if (row.button != orlimar)
        {
            EXPECT_EQ (learner.user->userXml->getStringAttribute ("currentLesson") != before, row.movedOn || row.button == next);
        }
    }
}

TEST (LessonResults, OnThePacksLastLessonNextReadsFinishAndGoesHome)
{
    struct Row { const char* name; bool lastLesson; const char* text; juce::Array<int> launches; };
    const Row rows[] = {
        { "the pack's last lesson", true,  "Finish",      { 1 } },
        { "any other lesson",       false, "Next Lesson", { -1 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ShellFlags flags;
        Learner learner;
        Owner owner;
        auto& user = *learner.user;

        if (row.lastLesson)
        {
            ASSERT_TRUE (user.setCurrentLevelAndLesson ("33. Final Round", "Quiz 2"));
            ASSERT_TRUE (user.isLastLesson ("Quiz 2"));
        }

        const auto before = user.userXml->getStringAttribute ("currentLesson");
        LessonFinishComponent panel (owner.host, false, false, *owner.screen);
        ShellGlobals::headerScoreStars = 3.0f;
        panel.setScore (3);

        EXPECT_TRUE (panel.nextButton.isVisible());
        EXPECT_EQ (panel.nextButton.text.current, row.text);

        panel.buttonClicked (&panel.nextButton);
        EXPECT_EQ (owner.host.launches, row.launches);
        EXPECT_EQ (user.userXml->getStringAttribute ("currentLesson") == before, row.lastLesson)
            << "the last lesson stays current; any other moves on";
    }
}

TEST (LessonResults, TryAgainRestartsTheChallengeAtItsFirstPatch)
{
    DefaultReset reset;
    ShellFlags flags;
    Learner learner;
    Owner owner;
    auto& screen = *owner.screen;
    screen.challenge->spinnerDurationMs = 40;
    ASSERT_TRUE (waitFor ([&] { return screen.challenge->fileLoaded; }));
    screen.setSize (872, 640);
    ASSERT_TRUE (screen.start());

    auto& challenge = *screen.challenge;
    challenge.currentPatch = 2;
    challenge.retries = { 1 };
    challenge.bestStars = { 3.0f, 0.0f, 2.0f };
    challenge.mainButtonMode = 2;
    ShellGlobals::headerScoreStars = 2.0f;

    auto& panel = *screen.finishPanel;
    panel.setScore (2);
    panel.showPanel();
    ASSERT_TRUE (screen.isFinishShowing());

    panel.tryAgainButton.triggerClick();
    Mouse::settle (20);
    ASSERT_TRUE (waitFor ([&] { return challenge.stepIdle && challenge.mainButtonMode == 1; }));

    EXPECT_FALSE (screen.isFinishShowing());
    EXPECT_EQ (challenge.currentPatch, 0) << "patch 1 again";
    EXPECT_TRUE (challenge.retries.empty());
    EXPECT_EQ (challenge.bestStars, (std::vector<float> (3, 0.0f)));
    EXPECT_EQ (ShellGlobals::headerScoreStars, -1.0f);
    EXPECT_TRUE (ShellGlobals::lessonInProgress);
    EXPECT_FALSE (panel.advanceOnExit);
    EXPECT_TRUE (panel.nextButton.isEnabled());
    EXPECT_TRUE (owner.host.launches.isEmpty());
}

TEST (LessonResults, TryAgainLightsOnlyTheHiddenPatchsSwitch)
{
    DefaultReset reset;
    ShellFlags flags;
    Learner learner;
    Owner owner;
    auto& screen = *owner.screen;
    auto& challenge = *screen.challenge;
    challenge.spinnerDurationMs = 40;
    ASSERT_TRUE (waitFor ([&] { return challenge.fileLoaded; }));
    screen.setSize (872, 640);
    ASSERT_TRUE (screen.start());

    auto click = [&] (juce::Button& button)
    {
        button.triggerClick();
        Mouse::settle (20);
        ASSERT_TRUE (waitFor ([&] { return challenge.stepIdle && ! challenge.loadCover->isVisible(); }));
        Mouse::settle (20);
    };

    auto lit = [&]
    {
        return juce::String (challenge.myPatchButton->getActiveState() == 3 ? "visible" : "")
             + (challenge.hiddenPatchButton->getActiveState() == 3 ? "hidden" : "");
    };

    // Started: the hidden patch plays, its switch lit.
    click (*challenge.nextButton);
    ASSERT_EQ (lit(), "hidden");

    // Every patch submitted untouched, then the results.
    for (int i = 0; i < 20 && ! screen.isFinishShowing(); ++i)
        click (*challenge.nextButton);

    ASSERT_TRUE (screen.isFinishShowing());
    EXPECT_EQ (screen.finishPanel->finalScoreLabel.getText(), "Lesson Failed");

    click (screen.finishPanel->tryAgainButton);
    ASSERT_FALSE (screen.isFinishShowing());
    EXPECT_EQ (screen.challenge->synthHost->panel->hiddenPatchShown, 1) << "the hidden patch plays again";
    EXPECT_EQ (lit(), "hidden");
}
