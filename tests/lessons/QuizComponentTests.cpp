// The quiz screen on a real synth host: what an audio question plays, the answer and its
// auditions, the shortcuts' buttons, the events, the finish and starting over, and the
// files that cannot be played.
#include "QuizRig.h"
#include "controls/Screenshots.h"

using namespace QuizRig;
using ChallengeRig::Learner;

namespace
{
    // A phrase of one bar ends two seconds in; a busy machine's device can run late.
    constexpr int phraseEndWaitMs = 20000;

    juce::String marksOf (const QuizComponent& quiz)
    {
        juce::String marks;

        for (auto mark : quiz.answerMarks)
            marks << mark;

        return marks;
    }

    juce::String showing (const std::array<std::unique_ptr<ButtonKelvora>, 4>& buttons)
    {
        juce::String letters;

        for (size_t i = 0; i < 4; ++i)
            letters << (buttons[i]->isVisible() ? QuizFile::letters[i] : "-");

        return letters;
    }

    juce::String eventNames (const LessonRig::Host& host)
    {
        return host.events.joinIntoString (" ");
    }

    /** Records the next `seconds` of what the mixer played and returns its pitch. */
    double heardPitch (Screen& rig, double seconds = 0.35)
    {
        std::vector<float> samples;
        const auto rate = rig.host.sampleRate();

        if (! rig.host.tap.capture ((int) (rate * seconds), samples))
            return -1.0;

        // Skip the note's first moments: the attack is no steady period yet.
        samples.erase (samples.begin(), samples.begin() + (std::ptrdiff_t) (rate * 0.08));
        return pitchOf (samples, rate);
    }
}

TEST (QuizScreen, AnAudioQuestionPlaysTheAnswersPhraseAndAuditionsFollowTheAnswer)
{
    Learner learner;
    Quiz quiz;
    Screen rig (quiz, true);

    if (! rig.hasDevice)
        GTEST_SKIP() << "no audio output device";

    ASSERT_TRUE (rig.waitUntilReady());
    auto& screen = *rig.screen;
    EXPECT_EQ (rig.host.statuses.joinIntoString ("|"), "Question 1 / 3");
    EXPECT_EQ (eventNames (rig.host), "quizQuestion");
    EXPECT_EQ (rig.host.lastEvent.getAllKeys().joinIntoString (","),
               "pack,name,section,type,numberOfQuestions,currentQuestion,retry,dateAndTime");
    EXPECT_EQ (rig.host.lastEvent["currentQuestion"], "1");
    EXPECT_EQ (rig.host.lastEvent["retry"], "false");
    EXPECT_NEAR (rig.host.lastEvent["dateAndTime"].getLargeIntValue(), juce::Time::currentTimeMillis(), 60000) << "milliseconds since 1970";

    // The right answer is B: its phrase plays at once.
    EXPECT_TRUE (screen.playButton->isVisible());
    EXPECT_EQ (screen.playButton->getActiveState(), PlayButtonHost::playing);
    EXPECT_NEAR (heardPitch (rig), frequencyOf (notes[1]), 6.0);
    EXPECT_TRUE (waitFor ([&] { return screen.playButton->getActiveState() == PlayButtonHost::stopped; }, phraseEndWaitMs))
        << "the play button shows stopped when the phrase ends";

    // A wrong pick: the auditions replace the offered letters, marks right and wrong.
    EXPECT_EQ (showing (screen.answerButtons), "abc-");
    rig.click (*screen.answerButtons[2]);
    EXPECT_EQ (showing (screen.answerButtons), "----");
    EXPECT_EQ (showing (screen.auditionButtons), "abc-");
    EXPECT_EQ (marksOf (screen), "0120");
    EXPECT_EQ (rig.host.statuses[rig.host.statuses.size() - 1], "Incorrect");
    EXPECT_TRUE (screen.nextButton->isVisible());
    EXPECT_EQ (screen.nextButton->text.normal, "Next");
    EXPECT_EQ (screen.quiz.retryQueue, std::vector<int> { 0 });

    // A second pick changes nothing.
    const auto events = rig.host.events.size();
    rig.click (*screen.answerRows[1]);
    EXPECT_EQ (marksOf (screen), "0120");
    EXPECT_EQ (rig.host.events.size(), events);
    EXPECT_EQ (eventNames (rig.host), "quizQuestion quizScore");
    EXPECT_EQ (rig.host.lastEvent["questionScore"], "0");

    // Auditions play each answer's own phrase and come back to stopped.
    for (int letter : { 0, 2 })
    {
        auto& audition = *screen.auditionButtons[(size_t) letter];
        rig.click (audition);
        EXPECT_EQ (audition.getActiveState(), PlayButtonHost::playing) << letter;
        EXPECT_NEAR (heardPitch (rig), frequencyOf (notes[letter]), 6.0) << letter;
        EXPECT_TRUE (waitFor ([&] { return audition.getActiveState() == PlayButtonHost::stopped; }, phraseEndWaitMs)) << letter;
        EXPECT_EQ (screen.presetFile.getFileName(), "Tone " + juce::String (QuizFile::letters[letter]).toUpperCase());
    }

    // Next stops what plays and puts the text question; its empty C is not offered.
    rig.click (*screen.auditionButtons[0]);
    rig.click (*screen.nextButton);
    EXPECT_FALSE (rig.source().isPlaying());
    EXPECT_FALSE (screen.playButton->isVisible());
    EXPECT_EQ (showing (screen.answerButtons), "ab-d");
    EXPECT_EQ (showing (screen.answerRows), "ab-d");
    EXPECT_EQ (showing (screen.auditionButtons), "----");
    EXPECT_FALSE (screen.answerButtons[2]->isShowing()) << "so key c has no button to press";

    Screenshots::save (Screenshots::of (screen), "quiz-text-question");
}

TEST (QuizScreen, AMissedQuestionComesBackAndTheEndShowsTheStars)
{
    Learner learner;
    Quiz quiz;
    Screen rig (quiz);
    ASSERT_TRUE (rig.waitUntilReady());
    auto& screen = *rig.screen;

    auto pick = [&] (int letter)
    {
        rig.click (*screen.answerButtons[(size_t) letter]);
        Screenshots::save (Screenshots::of (screen), "quiz-answered-" + juce::String (screen.quiz.questionCounter));
        rig.click (*screen.nextButton);
    };

    pick (1);   // right
    pick (0);   // wrong: D is right
    rig.click (*screen.answerButtons[0]);
    EXPECT_EQ (screen.nextButton->text.normal, "Next") << "question 2 still waits";
    rig.click (*screen.nextButton);

    EXPECT_TRUE (screen.quiz.isRetrying());
    EXPECT_EQ (rig.host.statuses[rig.host.statuses.size() - 1], "Retry Question 2");
    EXPECT_EQ (screen.quiz.shownQuestionNumber, 2);
    EXPECT_EQ (rig.host.lastEvent["currentQuestion"], "2");
    EXPECT_EQ (rig.host.lastEvent["retry"], "true");

    rig.click (*screen.answerButtons[3]);
    EXPECT_EQ (screen.nextButton->text.normal, "Finish");
    EXPECT_EQ (screen.quiz.scores, (std::vector<int> { 3, 3, 3 }));
    rig.click (*screen.nextButton);

    auto& panel = *screen.finishPanel;
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.stars, 3);
    EXPECT_EQ (rig.host.getHeaderScoreStars(), 3.0f);
    EXPECT_FALSE (ShellGlobals::lessonInProgress);
    EXPECT_EQ (eventNames (rig.host), "quizQuestion quizScore quizQuestion quizScore quizQuestion quizScore "
                                      "quizQuestion quizScore quizEnd");
    EXPECT_EQ (rig.host.lastEvent["totalScore"], "9");
    EXPECT_EQ (rig.host.lastEvent["averageScore"], "3");
    EXPECT_EQ (screen.responsePlayer->getTotalLength() > 0, true) << "finish100.wav loaded";

    // Try Again: question 1 again, scores and header cleared, the lesson still finished.
    rig.click (panel.tryAgainButton);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (screen.quiz.questionCounter, 1);
    EXPECT_EQ (screen.quiz.scores, (std::vector<int> { 0, 0, 0 }));
    EXPECT_LT (rig.host.getHeaderScoreStars(), 0.0f);
    EXPECT_TRUE (ShellGlobals::lessonInProgress);
    EXPECT_FALSE (screen.nextButton->isVisible());
    EXPECT_EQ (currentLessonElement->getStringAttribute ("finished"), "true");
}

TEST (QuizScreen, NothingIsRecordedWithoutConsent)
{
    Learner learner;
    Quiz quiz;
    Screen rig (quiz, false, false);
    ASSERT_TRUE (rig.waitUntilReady());

    // A every time: only question 3 is right, twice missed questions stay missed.
    for (int put = 0; put < 5; ++put)
    {
        rig.click (*rig.screen->answerButtons[0]);
        rig.click (*rig.screen->nextButton);
    }

    EXPECT_TRUE (rig.screen->finishPanel->isVisible());
    EXPECT_EQ (rig.screen->finishPanel->stars, 1) << "one of three right";
    EXPECT_TRUE (rig.host.events.isEmpty());
}

TEST (QuizScreen, FilesThatCannotBePlayedSkipOrCancel)
{
    const struct
    {
        const char* name;
        const char* index;
        const char* alert;          // "" for none
        const char* cancelled;      // "" when the quiz goes on
        int firstAfter;             // 1-based question up once the alert is closed
    } cases[] = {
        { "missing phrase",
          "<quiz><question type='audio' answer='a' mSuffix=' None' a='Tone A'/><question answer='a' a='x'/></quiz>",
          "MIDI file for question #1 is missing", "", 2 },
        { "phrase outside the lesson",
          "<quiz><question type='audio' answer='a' mSuffix='/../../../x' a='Tone A'/><question answer='a' a='x'/></quiz>",
          "MIDI file for question #1 is missing", "", 2 },
        { "missing patch",
          "<quiz><question type='audio' answer='a' a='Tone Z'/><question answer='a' a='x'/></quiz>",
          "One of the presets for question #1 is corrupt or missing", "", 2 },
        { "no question",                 "<quiz/>", "", "The quiz file is corrupt", 0 },
        { "another root",                "<lesson><question a='x'/></lesson>", "", "The quiz file is corrupt", 0 },
        { "a question without answers",  "<quiz><question answer='a'/></quiz>", "", "The quiz file is corrupt", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Learner learner;
        Quiz quiz (c.index);
        Screen rig (quiz);

        waitFor ([&] { return juce::Component::getCurrentlyModalComponent() != nullptr || ! rig.host.cancelled.isEmpty(); }, 15000);
        EXPECT_EQ (ChallengeRig::dismissAlerts().joinIntoString ("|"), juce::String (c.alert));
        EXPECT_EQ (rig.host.cancelled.joinIntoString ("|"), juce::String (c.cancelled));

        if (c.firstAfter > 0)
        {
            EXPECT_TRUE (rig.screen->isContentReady()) << "the skipped question's readiness still arrives";
            EXPECT_EQ (rig.screen->quiz.questionCounter, c.firstAfter);
            EXPECT_EQ (rig.screen->quiz.scores[0], 3) << "the skipped question counts as right";
        }
        else
        {
            EXPECT_FALSE (rig.screen->isContentReady());
        }
    }
}

TEST (QuizScreen, AnAuditionThatFailsAfterTheAnswerTakesItsSoundAndNextAlong)
{
    Learner learner;
    Quiz quiz ("<quiz>"
               "  <question question='Which tone?' type='audio' answer='b' addLetterToMidiPath='true'"
               "            a='Tone A' b='Tone B' c='Tone C'/>"
               "  <question question='Pick D' answer='d' a='No' b='Nope' c='' d='Yes'/>"
               "</quiz>");
    ASSERT_TRUE (quiz.folder().getChildFile ("Presets/Tone C").deleteFile());

    // Without a device the phrase never ends by itself: what plays, plays until stopped.
    Screen rig (quiz);
    ASSERT_TRUE (rig.waitUntilReady());
    auto& screen = *rig.screen;

    rig.click (*screen.answerButtons[0]);
    rig.click (*screen.auditionButtons[0]);
    ASSERT_TRUE (rig.source().isPlaying());
    ASSERT_EQ (screen.auditionButtons[0]->getActiveState(), PlayButtonHost::playing);

    rig.click (*screen.auditionButtons[2]);
    EXPECT_FALSE (rig.source().isPlaying()) << "answer A sounds on while its button shows stopped";
    EXPECT_EQ (screen.auditionButtons[0]->getActiveState(), PlayButtonHost::stopped);
    EXPECT_EQ (ChallengeRig::dismissAlerts(), juce::StringArray ("One of the presets for question #1 is corrupt or missing"));

    // The text question that follows: no sound, no Next before its answer.
    ASSERT_EQ (screen.quiz.questionCounter, 2);
    EXPECT_FALSE (screen.playButton->isVisible());
    EXPECT_FALSE (rig.source().isPlaying());
    EXPECT_FALSE (screen.nextButton->isVisible());
    rig.click (*screen.answerButtons[3]);
    EXPECT_TRUE (screen.nextButton->isVisible());
}

TEST (QuizScreen, TheMetronomeClicksAtTheQuestionsVolume)
{
    const struct { const char* attributes; bool on; float gain; } cases[] = {
        { "metro='true' metroVol='0.5'", true,  0.5f },
        { "metro='yes'",                 true,  0.0f },   // no volume: a silent click
        { "metroVol='0.7'",              false, -1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        Learner learner;
        Quiz quiz ("<quiz><question type='audio' answer='a' a='Tone A' " + juce::String (c.attributes) + "/></quiz>");
        Screen rig (quiz);
        ASSERT_TRUE (rig.waitUntilReady());

        auto& metronome = rig.source().getMetronome();
        EXPECT_EQ (metronome.isEnabled(), c.on);

        if (c.on)
        {
            EXPECT_FLOAT_EQ (metronome.getClickVoice()->getGain(), c.gain);
        }
    }
}

TEST (QuizScreen, CloseLeavesAtOnceForHome)
{
    Learner learner;
    Quiz quiz;
    Screen rig (quiz);
    ASSERT_TRUE (rig.waitUntilReady());

    rig.click (*rig.screen->xButton);
    EXPECT_EQ (rig.host.exits.joinIntoString ("|"), "Are you sure you want to exit the current quiz?");
    EXPECT_TRUE (rig.screen->isFinishShowing()) << "so the shell never asks";
}
