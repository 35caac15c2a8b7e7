#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

class PlayButtonHost;
class SynthAudioSource;

/** What the engine needs of the synth host that owns it: the device's sample rate and
    the on-screen keyboard for the loader, a place for the finished engine, and the parts
    of the interface the engine reports to. The synth host implements it.

    The loader stores the source, then raises `loaded` (release); the screen's poll reads
    `isLoaded` (acquire) before it asks for the source. The host owns the source. Its
    destructor first destroys the loader (which waits for the thread), then, after taking
    the source out of the mixer, calls deleteAudioSource: the source talks to the keyboard
    state and the host as it goes, so it must go before they do. */
class SynthAudioSourceHost
{
public:
    SynthAudioSourceHost();
    virtual ~SynthAudioSourceHost();

    //==============================================================================
    // Read by the loader thread.

    /** The audio device's current sample rate; 0 without a device. */
    virtual double getDeviceSampleRate() = 0;

    /** The on-screen keyboard's state, or null. */
    virtual juce::MidiKeyboardState* getKeyboardState()                  { return nullptr; }

    //==============================================================================
    // What the engine reports (the thread each is called on is noted).

    /** Message thread. The screen's play button, or null (the standalone synth). */
    virtual PlayButtonHost* getPlayButtonHost()                          { return nullptr; }

    /** Audio thread: "pbSlider" or "mwSlider" moves (hand the move to the message thread). */
    virtual void setWheelValue (const juce::String& /*wheelName*/, int /*value*/) {}

    /** Audio thread (MIDI) or message thread (on-screen mod wheel): for the panel. */
    virtual void handleMidiController (int /*controller*/, int /*value*/) {}

    /** Audio thread: output peaks in decibels, every 1470 samples. */
    virtual void setOutputLevels (float /*leftDecibels*/, float /*rightDecibels*/) {}

    /** Message thread. */
    virtual void setKeyboardVelocityColours (bool /*on*/) {}
    virtual void restartAudioDevice() {}

    //==============================================================================
    /** The loader's hand-over: the source first, then the flag. */
    void storeAudioSource (std::unique_ptr<SynthAudioSource> source) noexcept;

    bool isLoaded() const noexcept                      { return loaded.load (std::memory_order_acquire); }
    SynthAudioSource* getAudioSource() const noexcept   { return isLoaded() ? audioSource.get() : nullptr; }

protected:
    /** For the host's destructor (message thread), before its own members go. */
    void deleteAudioSource() noexcept;

private:
    std::unique_ptr<SynthAudioSource> audioSource;
    std::atomic<bool> loaded { false };

    JUCE_DECLARE_NON_COPYABLE (SynthAudioSourceHost)
};
