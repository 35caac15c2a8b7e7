#pragma once

#include "controls/ButtonKelvora.h"
#include "controls/MIDIAudioLookAndFeel.h"

#include <juce_audio_utils/juce_audio_utils.h>

class TopComponent;

/** The panel of the audio and MIDI settings window: JUCE's device selector in the
    program's dark look, a note that changes apply fully once the window closes, and
    the "Close" button. */
class AudioPrefs : public juce::Component,
                   public juce::Button::Listener
{
public:
    AudioPrefs (juce::AudioDeviceManager& deviceManager, TopComponent* controller);
    ~AudioPrefs() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    MIDIAudioLookAndFeel lookAndFeel;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> selector;
    juce::AudioDeviceManager& deviceManager;
    std::unique_ptr<ButtonKelvora> closeButton;
    TopComponent* controller = nullptr;
    std::unique_ptr<juce::Label> warningLabel;
    int panelWidth = 740, panelHeight = 485;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPrefs)
};

/** The audio and MIDI settings window, without a title bar. "Close" stores the device
    state, adds newly present MIDI inputs to the ones the synth listens to and tells the
    screen; Escape only hides it, storing nothing. The constructor shows it; the caller
    makes it modal and lets it be deleted when dismissed. */
class AudioPrefsWindow : public juce::DialogWindow
{
public:
    AudioPrefsWindow (juce::AudioDeviceManager* deviceManager, TopComponent* controller);
    ~AudioPrefsWindow() override;

    void resized() override;
    void closeButtonPressed() override;

    /** Appends the present names that `active` lacks, unless it already lists exactly them. */
    static void addPresentMidiInputs (juce::StringArray& active, const juce::StringArray& present);

    std::unique_ptr<AudioPrefs> panel;
    TopComponent* controller = nullptr;
    juce::AudioDeviceManager* deviceManager = nullptr;
    int windowWidth = 740, windowHeight = 575;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPrefsWindow)
};
