// The quiz screen's construction, its questions, answers and buttons.
#include "lessons/QuizComponent.h"
#include "controls/ShellGlobals.h"
#include "engine/SynthAudioSource.h"
#include "lessons/QuizFile.h"
#include "lessons/QuizFinishComponent.h"
#include "platform/Folders.h"
#include "users/UserStats.h"

namespace
{
    juce::String userAttribute (const juce::String& name)
    {
        auto* stats = currentUserStats;
        return stats != nullptr && stats->userXml != nullptr ? stats->userXml->getStringAttribute (name) : juce::String();
    }

    juce::File audioFile (const juce::String& name)
    {
        return juce::File (Folders::sharedDataFolder() + "Audio").getChildFile (name);
    }
}

QuizComponent::QuizComponent (LessonHost& lessonHost)
    : owner (lessonHost),
      responsePlayer (std::make_unique<SoundPlayer>()),
      lessonFolder (juce::File (lessonHost.getChallengesFolder()).getParentDirectory().getFullPathName() + "/"),
      quizTree (QuizFile::read (juce::File (lessonHost.getChallengesFolder()))),
      fileValid (quizTree != nullptr),
      questionCount (fileValid ? quizTree->getNumChildElements() : 0),
      quiz (questionCount),
      hint ("quiz", TRANS ("Welcome to the Quiz! It's straightforward multiple choice. Let's test that memory of yours!"), "none", 1000)
{
    buildChildren();
    setWantsKeyboardFocus (true);

    owner.getSynthHostShell().getMixer().addInputSource (responsePlayer.get(), false);

    finishPanel = std::make_unique<QuizFinishComponent> (owner, *this);
    addChildComponent (*finishPanel);

    // Never laid out: the quiz only listens to it. Its keyboard gives the letter keys up.
    host = std::make_unique<SynthHostComponent> (owner.getSynthHostShell(), true);
    addAndMakeVisible (*host);
    host->playButtonHost = this;

    if (host->controllerStrip != nullptr)
        host->controllerStrip->keyboard.setWantsKeyboardFocus (false);

    startTimer (60);
}

QuizComponent::~QuizComponent()
{
    stopTimer();

    if (responsePlayer->isPlaying())
        responsePlayer->stop();

    stopSynth();
    owner.getSynthHostShell().getMixer().removeInputSource (responsePlayer.get());
    responsePlayer->setSource (nullptr);
    responseReader.reset();

    finishPanel = nullptr;
    host = nullptr;
}

void QuizComponent::timerCallback()
{
    if (host == nullptr || ! host->isLoaded())
        return;

    stopTimer();

    if (! fileValid)
    {
        owner.cancelLesson ("The quiz file is corrupt", {});
        return;
    }

    host->createSynth();
    addShortcuts();

    juce::Component::SafePointer<QuizComponent> safe (this);
    nextQuestion ([safe] { if (safe != nullptr) safe->ready = true; });
}

void QuizComponent::addShortcuts()
{
    for (int i = 0; i < 4; ++i)
    {
        const juce::KeyPress key (QuizFile::letters[i][0]);
        answerButtons[(size_t) i]->addShortcut (key);
        auditionButtons[(size_t) i]->addShortcut (key);
    }

    nextButton->addShortcut (juce::KeyPress (juce::KeyPress::rightKey));
    playButton->addShortcut (juce::KeyPress (juce::KeyPress::spaceKey));
}

//==============================================================================
void QuizComponent::nextQuestion (std::function<void()> then)
{
    answerMarks.fill (0);

    for (size_t i = 0; i < 4; ++i)
    {
        answerButtons[i]->setVisible (true);
        auditionButtons[i]->setVisible (false);
        setButtonState (*auditionButtons[i], PlayButtonHost::stopped);
        answerButtons[i]->passive = false;
        answerRows[i]->passive = false;
    }

    const auto index = quiz.nextQuestion();

    if (index < 0)
    {
        currentQuestion = nullptr;
        endQuiz (std::move (then));
        repaint();
        return;
    }

    currentQuestion = quizTree->getChildElement (index);
    playingButton = nullptr;
    questionText.setText (currentQuestion->getStringAttribute ("question"), false);

    for (size_t i = 0; i < 4; ++i)
    {
        const auto text = currentQuestion->getStringAttribute (QuizFile::letters[i]);
        answerRows[i]->text.setAll (text);
        answerButtons[i]->setVisible (text.isNotEmpty());
        answerRows[i]->setVisible (text.isNotEmpty());
        setInk (i, juce::Colours::white);
        answerButtons[i]->opacity = 1.0f;
        answerButtons[i]->setEnabled (true);
        answerRows[i]->repaint();
    }

    if (QuizFile::isAudioQuestion (*currentQuestion))
    {
        playButton->setVisible (true);
        putAudioQuestion (std::move (then));
    }
    else
    {
        playButton->setVisible (false);
        showQuestionHeader (std::move (then));
    }

    repaint();
}

void QuizComponent::putAudioQuestion (std::function<void()> then)
{
    const auto answerLetter = currentQuestion->getStringAttribute ("answer");

    if (! loadMidiFile (answerLetter))
    {
        skipQuestion (TRANS ("MIDI file for question #") + juce::String (quiz.shownQuestionNumber) + TRANS (" is missing"), std::move (then));
        return;
    }

    if (! loadPreset (answerLetter))
    {
        skipQuestion (TRANS ("One of the presets for question #") + juce::String (quiz.shownQuestionNumber) + TRANS (" is corrupt or missing"),
                      std::move (then));
        return;
    }

    setMetronome();
    startPlayback (*playButton);
    showQuestionHeader (std::move (then));
}

void QuizComponent::showQuestionHeader (std::function<void()> then)
{
    if (quiz.isRetrying())
        owner.setStatusText (TRANS ("Retry Question ") + juce::String (quiz.shownQuestionNumber));
    else
        owner.setStatusText (TRANS ("Question") + " " + juce::String (quiz.questionCounter) + " / " + juce::String (questionCount));

    auto keys = eventKeys();
    keys.set ("numberOfQuestions", juce::String (questionCount));
    keys.set ("currentQuestion", juce::String (quiz.shownQuestionNumber));
    keys.set ("retry", quiz.isRetrying() ? "true" : "false");
    recordEvent ("quizQuestion", "quiz", keys);

    repaint();

    if (then)
        then();
}

void QuizComponent::answer (int letterIndex)
{
    for (size_t i = 0; i < 4; ++i)
        answerButtons[i]->passive = answerRows[i]->passive = true;

    if (quiz.answered || currentQuestion == nullptr)
        return;

    if (auto* source = host->getAudioSource(); source != nullptr && source->isPlaying())
        managePlayback (*playButton, {}, false);

    const bool audio = QuizFile::isAudioQuestion (*currentQuestion);

    if (audio)
        for (size_t i = 0; i < 4; ++i)
            auditionButtons[i]->setVisible (answerButtons[i]->isVisible());

    if (audio)
        for (auto& button : answerButtons)
            button->setVisible (false);

    correctAnswer = currentQuestion->getStringAttribute ("answer");
    const juce::String pick (QuizFile::letters[letterIndex]);
    const bool right = pick == correctAnswer;

    if (right)
    {
        owner.setStatusText (TRANS ("Correct!"));
        playResponseSound (audioFile ("quizCorrect.wav"));
    }
    else
    {
        wrongAnswer = pick;
        owner.setStatusText (TRANS ("Incorrect"));
        playResponseSound (audioFile ("quizIncorrect.wav"));
    }

    setMarked (QuizFile::letterIndex (correctAnswer), 1);

    if (! right)
        setMarked (letterIndex, 2);

    repaint();
    startResponse();
    nextButton->setVisible (true);

    quiz.answer (right);

    auto keys = eventKeys();
    keys.set ("questionScore", right ? "3" : "0");
    recordEvent ("quizScore", "quiz", keys);

    if (quiz.isLastAnswer())
    {
        nextButton->text.setAll (TRANS ("Finish"));
        nextButton->repaint();
    }
}

void QuizComponent::setMarked (int letterIndex, int mark)
{
    if (letterIndex < 0)
        return;

    answerMarks[(size_t) letterIndex] = mark;
    setInk ((size_t) letterIndex, juce::Colour (0xff1e1d1d));   // dark on the coloured row
}

void QuizComponent::setInk (size_t i, juce::Colour colour)
{
    for (auto* button : { answerButtons[i].get(), auditionButtons[i].get() })
    {
        button->setBackgroundColours (colour, juce::Colours::transparentBlack);
        button->textColour.setAll (colour);
    }

    answerRows[i]->textColour.setAll (colour);
    answerRows[i]->repaint();
}

void QuizComponent::endQuiz (std::function<void()> then)
{
    const auto stars = quiz.stars();

    auto keys = eventKeys();
    keys.set ("totalScore", juce::String (quiz.totalScore()));
    keys.set ("averageScore", juce::String (stars));
    recordEvent ("quizEnd", "end", keys);

    playResponseSound (audioFile ("finish" + QuizState::resultWord (stars) + ".wav"));
    startResponse();

    ShellGlobals::lessonInProgress = false;
    finishPanel->setScore (stars);
    finishPanel->showPanel();
    owner.setScoreDisplay ((float) stars);

    if (then)
        then();
}

void QuizComponent::leaveQuestion()
{
    if (responsePlayer->isPlaying())
        responsePlayer->stop();

    stopSynth();
    repaint();
    nextButton->setVisible (false);
}

void QuizComponent::restartQuiz()
{
    quiz.restart();
    currentQuestion = nullptr;

    // The panel's own click has cleared the stars already; the header still shows them.
    owner.resetScoreDisplay();

    responsePlayer->stop();
    finishPanel->setVisible (false);
    ShellGlobals::lessonInProgress = true;
    nextButton->text.setAll (TRANS ("Next"));
    nextButton->setVisible (false);
    nextQuestion ({});
}

//==============================================================================
void QuizComponent::buttonClicked (juce::Button* button)
{
    hint.hideNow();

    for (int i = 0; i < 4; ++i)
    {
        if (button == answerButtons[(size_t) i].get() || button == answerRows[(size_t) i].get())
        {
            answer (i);
            return;
        }

        if (button == auditionButtons[(size_t) i].get())
        {
            const auto start = auditionButtons[(size_t) i]->getActiveState() == PlayButtonHost::playing;
            managePlayback (*auditionButtons[(size_t) i], QuizFile::letters[i], start);
            return;
        }
    }

    if (button == nextButton.get())
    {
        if (owner.getHeaderScoreStars() >= 0.0f)
        {
            owner.resetScoreDisplay();
            finishPanel->moveOn();   // where the results panel's own button leads
            return;
        }

        if (! quiz.answered)
            return;

        leaveQuestion();
        nextQuestion ({});
    }
    else if (button == playButton.get())
    {
        if (currentQuestion == nullptr || ! QuizFile::isAudioQuestion (*currentQuestion))
            return;

        managePlayback (*playButton, currentQuestion->getStringAttribute ("answer"),
                        playButton->getActiveState() == PlayButtonHost::playing);
    }
    else if (button == xButton.get())
    {
        if (owner.getHeaderScoreStars() >= 0.0f)
            owner.resetScoreDisplay();

        owner.exitModule (TRANS ("Are you sure you want to exit the current quiz?"), {}, true, false);
    }
}

void QuizComponent::visibilityChanged()
{
    // The letter keys reach the buttons' shortcuts from here, not from the row clicked last.
    if (isShowing())
        grabKeyboardFocus();

    if (isShowing() && hint.getParentComponent() == this)
    {
        hint.setVisible (true);
        markHintShown (hint, false);
    }
}

//==============================================================================
juce::StringPairArray QuizComponent::eventKeys() const
{
    juce::StringPairArray keys;
    const auto* root = currentUserStats != nullptr ? currentUserStats->userXml.get() : nullptr;
    keys.set ("pack", root != nullptr ? UserStats::getCurrentSection (root) : juce::String());
    keys.set ("name", userAttribute ("currentLesson"));
    keys.set ("section", currentUserStats != nullptr ? currentUserStats->lessonFolderPath : juce::String());
    keys.set ("type", currentLessonElement != nullptr ? currentLessonElement->getStringAttribute ("type") : juce::String());
    return keys;
}

void QuizComponent::recordEvent (const juce::String& name, const juce::String& marker, juce::StringPairArray keys)
{
    if (! owner.isUsageAnalyticsAllowed())
        return;

    keys.set ("dateAndTime", juce::String (juce::Time::currentTimeMillis()));
    owner.bufferEvent (name, keys, marker);
}
