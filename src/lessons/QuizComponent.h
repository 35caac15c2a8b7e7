#pragma once

#include "controls/ButtonKelvora.h"
#include "controls/HintComponent.h"
#include "engine/SoundPlayer.h"
#include "engine/PlayButtonHost.h"
#include "lessons/LessonHost.h"
#include "lessons/QuizState.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <functional>
#include <memory>

class QuizFinishComponent;

/** The quiz screen: multiple-choice questions, some by ear, one after another, each missed
    one put once more in a retry pass, the result in stars on its finish panel.

    Its synthesizer is a host without MIDI input that is never laid out: it plays the right
    answer's sound for an audio question and, once answered, one audition per answer. The
    letter keys pick an answer, and after an audio question start the auditions (a shortcut
    acts only on a showing button). Leaving never asks. Message thread only; the audio
    source reports the end of a phrase through setPlayButtonState on the message thread. */
class QuizComponent : public Module,
                      public PlayButtonHost,
                      public juce::Button::Listener,
                      public juce::Timer
{
public:
    explicit QuizComponent (LessonHost& owner);
    ~QuizComponent() override;

    /** A quiz never loses work by leaving: the shell leaves it without asking. */
    bool isFinishShowing() override     { return true; }
    bool isContentReady() override      { return ready; }
    void exitModule() override {}

    /** Puts the next question (or ends the quiz); `then` runs once it is up. */
    void nextQuestion (std::function<void()> then);

    /** Starts the quiz over from its first question with every score cleared. */
    void restartQuiz();

    /** Plays (start) the sound of the answer with that letter, showing it on the button,
        or stops whatever plays. */
    void managePlayback (ButtonKelvora& button, const juce::String& letter, bool start);

    void setPlayButtonState (int state) override;
    void timerCallback() override;
    void buttonClicked (juce::Button*) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    LessonHost& owner;
    std::unique_ptr<SoundPlayer> responsePlayer;
    std::unique_ptr<juce::AudioFormatReaderSource> responseReader;
    std::unique_ptr<QuizFinishComponent> finishPanel;
    std::unique_ptr<SynthHostComponent> host;

    /** The lesson folder, with a trailing separator. */
    juce::String lessonFolder;

    /** The parsed quiz file; null when it is missing or corrupt. */
    std::unique_ptr<juce::XmlElement> quizTree;
    juce::XmlElement* currentQuestion = nullptr;

    const bool fileValid;
    const int questionCount;
    QuizState quiz;

    juce::Label lessonLabel;
    juce::TextEditor questionText;
    juce::Font questionFont, titleFont, letterFont, counterFont, rowFont;
    std::array<std::unique_ptr<ButtonKelvora>, 4> answerButtons, auditionButtons, answerRows;
    std::unique_ptr<ButtonKelvora> nextButton, playButton, xButton;
    HintComponent hint;

    /** The button that shows the running sound as playing; null when none. */
    ButtonKelvora* playingButton = nullptr;
    juce::File presetFile;
    juce::String correctAnswer, wrongAnswer;

    /** Per answer: 0 none, 1 the right answer, 2 the wrong pick. */
    std::array<int, 4> answerMarks {};
    bool ready = false;

    /** The response and finish sounds' level relative to the learner's response volume. */
    static constexpr float responseLevel = 0.833333f;

private:
    void buildChildren();
    void addShortcuts();
    void putAudioQuestion (std::function<void()> then);
    void showQuestionHeader (std::function<void()> then);
    void answer (int letterIndex);

    /** Nothing of the question left behind for the next one: no sound, no Next. */
    void leaveQuestion();
    void endQuiz (std::function<void()> then);
    void setMarked (int letterIndex, int mark);
    void setInk (size_t letterIndex, juce::Colour colour);
    void setButtonState (ButtonKelvora& button, int state);

    bool loadMidiFile (const juce::String& letter);
    bool loadPreset (const juce::String& letter);
    void skipQuestion (const juce::String& title, std::function<void()> then);
    void setMetronome();
    void startPlayback (ButtonKelvora& button);
    void stopSynth();

    void playResponseSound (const juce::File& file);
    void startResponse();

    juce::StringPairArray eventKeys() const;
    void recordEvent (const juce::String& name, const juce::String& marker, juce::StringPairArray keys);

    int answerColumn() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuizComponent)
};
