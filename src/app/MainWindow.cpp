#include "app/MainWindow.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "panel/PatchManager.h"
#include "panel/PresetBox.h"
#include "panel/SynthComponent.h"
#include "panel/SynthHostComponent.h"
#include "controls/SynthLookAndFeel.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace
{
    /** Until the screens exist: one playable synth with the preset menu, on the default
        audio device (or silent, saying so, without one). */
    class SynthScaffold : public juce::Component,
                          public SynthHostShell,
                          public PresetScreen,
                          private juce::Timer
    {
    public:
        SynthScaffold()
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
            ShellGlobals::moduleAreaWidth = SynthComponent::designWidth;
            ShellGlobals::activeMidiInputNames = { juce::String() };   // every enabled input

            deviceManager.initialiseWithDefaultDevices (0, 2);

            for (const auto& input : juce::MidiInput::getAvailableDevices())
                deviceManager.setMidiInputDeviceEnabled (input.identifier, true);

            if (auto* device = deviceManager.getCurrentAudioDevice())
            {
                player.setSource (&mixer);
                deviceManager.addAudioCallback (&player);
                status.setText ("Audio: " + device->getName(), juce::dontSendNotification);
            }
            else
            {
                status.setText ("No audio device: the synth is shown but cannot be heard", juce::dontSendNotification);
            }

            status.setColour (juce::Label::textColourId, juce::Colour (0xffd4d9da));
            status.setJustificationType (juce::Justification::centredRight);
            addAndMakeVisible (status);
            addAndMakeVisible (presetBox);

            host = std::make_unique<SynthHostComponent> (*this, false);
            addAndMakeVisible (*host);

            const auto s = ShellGlobals::uiScale;
            setSize ((int) (SynthComponent::designWidth * s),
                     headerHeight + (int) ((SynthComponent::designHeight + SynthHostComponent::stripHeight) * s));
            startTimer (60);
        }

        ~SynthScaffold() override
        {
            stopTimer();
            deviceManager.removeAudioCallback (&player);
            player.setSource (nullptr);
            host.reset();
            mixer.removeAllInputs();
            deviceManager.closeAudioDevice();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        juce::AudioDeviceManager& getAudioDeviceManager() override   { return deviceManager; }
        juce::MixerAudioSource& getMixer() override                   { return mixer; }

        PatchManager* getPresetPatchManager() override                { return host->patchManager.get(); }
        void updateAuthorLabel (const juce::String&) override         {}

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff2f3639));
        }

        void resized() override
        {
            auto header = getLocalBounds().removeFromTop (headerHeight).reduced (8, 5);
            presetBox.setBounds (header.removeFromLeft (220));
            status.setBounds (header);
            host->setBounds (getLocalBounds().withTrimmedTop (headerHeight));
        }

    private:
        void timerCallback() override
        {
            if (! host->isLoaded())
                return;

            stopTimer();
            host->createSynth();
            resized();

            loadStartPreset();
        }

        /** The standalone synth's default sound, else "Init". Nobody chose the file, so a
            refused one gets a message of its own. */
        void loadStartPreset()
        {
            const auto report = presetBox.loadFirstOf (*host->patchManager, { "LEAD Cascading Sync", "Init" });

            if (report.isNotEmpty())
                MyAlertWindow::show (0, TRANS ("A start-up preset could not be loaded"), TRANS ("close"), report, "stay", {});
        }

        static constexpr int headerHeight = 34;

        SynthLookAndFeel lookAndFeel;
        juce::AudioDeviceManager deviceManager;
        juce::MixerAudioSource mixer;
        juce::AudioSourcePlayer player;
        PresetBox presetBox;
        juce::Label status;
        std::unique_ptr<SynthHostComponent> host;
    };
}

MainWindow::MainWindow (const juce::String& name)
    : DocumentWindow (name, juce::Colours::black, DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new SynthScaffold(), true);
    setResizable (false, false);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
