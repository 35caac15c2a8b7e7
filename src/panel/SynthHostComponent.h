#pragma once

#include "controls/ControllerComponent.h"
#include "engine/SynthAudioSourceHost.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

class PatchManager;
class PatchRandomizer;
class SynthAudioSourceLoader;
class SynthComponent;

/** What a synth host needs of the application shell: the one audio device manager and the
    mixer that plays on it, and the status line. The shell implements it. */
class SynthHostShell
{
public:
    virtual ~SynthHostShell() = default;

    virtual juce::AudioDeviceManager& getAudioDeviceManager() = 0;
    virtual juce::MixerAudioSource& getMixer() = 0;

    /** Shows the lasting status text again. */
    virtual void restoreStatusText() {}
};

/** The synthesizer of one screen: the panel above the keyboard strip, the engine its loader
    builds in the background, the patch manager and the two patch randomizers.

    Two stages: the constructor shows the strip and starts the loader; the screen polls
    isLoaded() (every 60 ms) and then calls createSynth once, which builds the panel, the
    randomizers and the patch manager and joins the engine to the shell's mixer and, unless
    the host was built without MIDI input, to the MIDI inputs. Message thread only, except
    the SynthAudioSourceHost reports marked as audio-thread ones. */
class SynthHostComponent : public juce::Component,
                           public SynthAudioSourceHost
{
public:
    SynthHostComponent (SynthHostShell& shell, bool noMidiInput);
    ~SynthHostComponent() override;

    /** Once the engine is loaded: builds what needs it. Later calls do nothing. */
    void createSynth();
    bool isSynthCreated() const noexcept            { return panel != nullptr; }

    /** Registers the engine's MIDI collector for the active MIDI inputs (an empty name: all
        enabled inputs), unless built without MIDI input, then restartAudioDevice. */
    void connectMidiInputs();

    /** Re-applies the device manager's current setup as the chosen one. */
    void restartAudioDevice() override;

    /** After the audio settings changed: every stored parameter reaches the engine again,
        the MIDI inputs are reconnected and the device setup re-applied. */
    void resetAudio();

    /** Stops playback and loads the reset patch; done gets whether it loaded. */
    void resetSynth (std::function<void (bool)> done);

    /** Makes a file (timestamps in seconds) the engine's phrase: its last track with notes,
        at its earliest tempo. Stops playback first. */
    void loadMidiFile (const juce::MidiFile& fileInSeconds);

    void refreshStatusText();

    /** The MIDI input identifiers the collector is registered for ("" = all enabled inputs). */
    const juce::StringArray& getRegisteredMidiInputs() const noexcept { return registeredMidiInputs; }

    //==============================================================================
    // SynthAudioSourceHost
    double getDeviceSampleRate() override;
    juce::MidiKeyboardState* getKeyboardState() override     { return &keyboardState; }
    PlayButtonHost* getPlayButtonHost() override             { return playButtonHost; }
    void setWheelValue (const juce::String& wheelName, int value) override;
    void handleMidiController (int controller, int value) override;
    void setOutputLevels (float leftDecibels, float rightDecibels) override;
    void setKeyboardVelocityColours (bool on) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    //==============================================================================
    SynthHostShell& shell;
    juce::AudioDeviceManager& deviceManager;
    juce::MixerAudioSource& mixer;
    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<ControllerComponent> controllerStrip;
    std::unique_ptr<SynthComponent> panel;
    std::unique_ptr<PatchRandomizer> tameRandomizer, wideRandomizer;
    std::unique_ptr<PatchManager> patchManager;
    std::unique_ptr<SynthAudioSourceLoader> loader;

    /** The screen's play button (challenge and quiz screens); null on the standalone synth. */
    PlayButtonHost* playButtonHost = nullptr;

    const bool noMidiInput;
    bool layoutPending = true;

    /** Height of the keyboard strip in design units. */
    static constexpr int stripHeight = 70;

private:
    void registerMidiInput (const juce::String& identifier);

    juce::StringArray registeredMidiInputs;
    std::atomic<SynthComponent*> audioPanel { nullptr };   // what the audio thread reports to
    std::atomic<double> deviceSampleRate { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthHostComponent)
};
