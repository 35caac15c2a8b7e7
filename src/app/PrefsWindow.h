#pragma once

#include "engine/SoundPlayer.h"

#include "controls/ButtonKelvora.h"
#include "controls/MySlider.h"

#include <juce_audio_utils/juce_audio_utils.h>

class TopComponent;

/** The Preferences panel: four per-user toggles, the response volume with a test
    sound, and the installation's usage-information consent. Every change reaches its
    file at once. The test sound plays through the controller's mixer while the panel
    lives. */
class PrefComponent : public juce::Component,
                      public juce::Slider::Listener,
                      public juce::Button::Listener
{
public:
    explicit PrefComponent (TopComponent* controller);
    ~PrefComponent() override;

    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    std::unique_ptr<ButtonKelvora> makeToggle (const juce::String& componentName, int style, juce::Button::Listener* listener,
                                               int textJustification);

    /** "stars3.wav" in the shared audio folder. */
    static juce::File testSoundFile();

    TopComponent* controller = nullptr;
    std::unique_ptr<SoundPlayer> transport;
    std::unique_ptr<juce::AudioFormatReaderSource> testSound;

    std::unique_ptr<juce::Label> analyticsLabel, hideVisualizerLabel, challengeTooltipsLabel, standaloneTooltipsLabel,
                                 v1ClappingLabel, responseLabel;
    std::unique_ptr<ButtonKelvora> analyticsButton, hideVisualizerButton, challengeTooltipsButton, standaloneTooltipsButton,
                                   v1ClappingButton, testButton, closeButton;
    std::unique_ptr<MySlider> responseSlider;

private:
    /** Null once the controller has gone: its mixer went with it. */
    juce::Component::SafePointer<juce::Component> controllerAlive;

    std::unique_ptr<juce::Label> makeLabel (const juce::String& componentName, const juce::String& text);
    void switchAnalytics (bool on);
    void saveUser();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrefComponent)
};

/** The Preferences window: no title bar, a fixed size of 500 x 400 layout units
    centred over the main window (a resize puts it back). Closing ends it with 1. */
class PrefsWindow : public juce::DialogWindow
{
public:
    explicit PrefsWindow (TopComponent* controller);
    ~PrefsWindow() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void closeButtonPressed() override;

    PrefComponent& getPanel() noexcept   { return *panel; }

    std::unique_ptr<PrefComponent> panel;
    TopComponent* controller = nullptr;
    int windowWidth = 0, windowHeight = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrefsWindow)
};
