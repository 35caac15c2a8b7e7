// The quiz screen's sounds: the questions' phrases and patches, auditions and the response sounds.
#include "challenge/ChallengeComponent.h"
#include "controls/MyAlertWindow.h"
#include "engine/MidiPhrase.h"
#include "engine/SynthAudioSource.h"
#include "lessons/QuizComponent.h"
#include "lessons/QuizFile.h"
#include "lessons/RewardSound.h"
#include "panel/PatchManager.h"

bool QuizComponent::loadMidiFile (const juce::String& letter)
{
    auto* source = host->getAudioSource();
    const auto file = QuizFile::midiFile (juce::File (lessonFolder), *currentQuestion, letter);

    if (source == nullptr || ! file.existsAsFile())
        return false;

    host->loadMidiFile (MidiPhrase::readInSeconds (file));
    return true;
}

bool QuizComponent::loadPreset (const juce::String& letter)
{
    presetFile = QuizFile::presetFile (juce::File (lessonFolder), *currentQuestion, letter);

    if (host->patchManager == nullptr || ! presetFile.existsAsFile())
        return false;

    return host->patchManager->loadPresetFile (presetFile);
}

void QuizComponent::skipQuestion (const juce::String& title, std::function<void()> then)
{
    // An audition may fail after the answer: its Next and the sound still playing belong
    // to the question skipped.
    leaveQuestion();

    juce::Component::SafePointer<QuizComponent> safe (this);
    MyAlertWindow::show (0, title, TRANS ("close"),
                         TRANS ("We'll have to skip to the next question. Please contact ") + ChallengeComponent::supportAddress() + ".",
                         {},
                         [safe, then] (int)
                         {
                             if (safe == nullptr)
                                 return;

                             safe->quiz.skip();
                             safe->nextQuestion (then);
                         });
}

void QuizComponent::setMetronome()
{
    auto* source = host->getAudioSource();

    if (source == nullptr)
        return;

    auto& metronome = source->getMetronome();
    const bool on = currentQuestion->getBoolAttribute ("metro", false);

    // The click's gain is an atomic the audio block reads: no lock needed.
    if (auto* voice = metronome.getClickVoice(); voice != nullptr && on)
        voice->setGain ((float) currentQuestion->getDoubleAttribute ("metroVol", 0.0));

    metronome.setEnabled (on);
}

void QuizComponent::managePlayback (ButtonKelvora& button, const juce::String& letter, bool start)
{
    auto* source = host->getAudioSource();

    if (source == nullptr || currentQuestion == nullptr)
        return;

    if (! start)
    {
        if (playingButton != nullptr)
        {
            setButtonState (*playingButton, PlayButtonHost::stopped);
            playingButton = nullptr;
        }

        stopSynth();
        return;
    }

    if (source->isPlaying() && &button == playingButton)
        return;

    if (playingButton != nullptr && playingButton != &button)
        setButtonState (*playingButton, PlayButtonHost::stopped);

    if (! loadPreset (letter))
    {
        setButtonState (button, PlayButtonHost::stopped);
        skipQuestion (TRANS ("One of the presets for question #") + juce::String (quiz.shownQuestionNumber) + TRANS (" is corrupt or missing"), {});
        return;
    }

    if (currentQuestion->getBoolAttribute ("addLetterToMidiPath", false) && ! loadMidiFile (letter))
    {
        setButtonState (button, PlayButtonHost::stopped);
        skipQuestion (TRANS ("MIDI file for question #") + juce::String (quiz.shownQuestionNumber) + TRANS (" is missing"), {});
        return;
    }

    startPlayback (button);
}

void QuizComponent::startPlayback (ButtonKelvora& button)
{
    auto* source = host->getAudioSource();

    if (source == nullptr)
        return;

    if (! source->isPlaying())
        source->togglePlayback (false);

    // From the top of the phrase, without notes left over from the last sound.
    source->requestAllNotesOff();
    playingButton = &button;
    setButtonState (button, PlayButtonHost::playing);
}

void QuizComponent::stopSynth()
{
    auto* source = host != nullptr ? host->getAudioSource() : nullptr;

    if (source == nullptr)
        return;

    if (source->isPlaying())
        source->togglePlayback (false);

    // Cut the delay and reverb tails so the next sound starts clean.
    source->getSynth().clearEffectTails();
}

void QuizComponent::setPlayButtonState (int state)
{
    if (playButton->getActiveState() != state)
        setButtonState (*playButton, state);

    if (quiz.answered)
        for (auto& button : auditionButtons)
            if (button->getActiveState() != state)
                setButtonState (*button, state);
}

void QuizComponent::setButtonState (ButtonKelvora& button, int state)
{
    button.setToggleState (state == PlayButtonHost::playing, juce::dontSendNotification);
    button.setActiveState (state);
    button.repaint();
}

//==============================================================================
void QuizComponent::playResponseSound (const juce::File& file)
{
    // A file that no format reads plays nothing.
    if (RewardSound::load (*responsePlayer, responseReader, file))
    {
        responsePlayer->setLevel ((float) RewardSound::responseVolume() * responseLevel);
        return;
    }

    // Left untranslated: this alert reaches support as it stands.
    if (! file.existsAsFile())
        MyAlertWindow::show (0, "The audio response file is missing", TRANS ("close"),
                             "Please contact " + ChallengeComponent::supportAddress() + ".", {}, {});
}

void QuizComponent::startResponse()
{
    if (responseReader == nullptr)
        return;

    responsePlayer->setPosition (0.0);
    responsePlayer->start();
}
