#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>

/** A file player for the mix whose level may be set from the message thread while the
    audio thread plays it: the framework's transport keeps its gain in a plain float, so
    the level lives in an atomic here and reaches that gain only on the audio thread. */
class SoundPlayer : public juce::AudioTransportSource
{
public:
    void setLevel (float newLevel) noexcept    { level = newLevel; }
    float getLevel() const noexcept            { return level.load(); }

    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
    {
        juce::AudioTransportSource::setGain (level.load());
        juce::AudioTransportSource::getNextAudioBlock (info);
    }

    // Only the audio thread may write the transport's own gain.
    void setGain (float) = delete;
    float getGain() const = delete;

private:
    std::atomic<float> level { 1.0f };
};
