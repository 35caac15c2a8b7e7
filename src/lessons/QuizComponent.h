#pragma once

#include "controls/ButtonKelvora.h"
#include "engine/PlayButtonHost.h"
#include "panel/ModuleOwner.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

/** The quiz screen. The controller's factory gives it its sound player (on the shared
    mixer), its folder and quiz file, and its synth host, then starts the 60 ms timer that
    polls the host; the synth is built only for a valid quiz file. Until the questions are
    built out it shows its name. */
class QuizComponent : public Module,
                      public PlayButtonHost,
                      public juce::Button::Listener,
                      public juce::Timer
{
public:
    QuizComponent();
    ~QuizComponent() override;

    /** A quiz never loses work by leaving: the shell leaves it without asking. */
    bool isFinishShowing() override     { return true; }
    bool isContentReady() override;
    void exitModule() override {}

    void timerCallback() override;
    void buttonClicked (juce::Button*) override {}
    void paint (juce::Graphics&) override;
    void resized() override;

    ModuleOwner* owner = nullptr;
    std::unique_ptr<juce::AudioTransportSource> soundPlayer;
    juce::MixerAudioSource* mixer = nullptr;   // where the sound player plays
    juce::String quizFolder;
    std::unique_ptr<juce::XmlElement> quizXml;
    bool isValid = true;
    int numQuestions = 0;
    juce::Array<int> questionResults;
    std::unique_ptr<SynthHostComponent> host;
    std::unique_ptr<ButtonKelvora> playButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuizComponent)
};
