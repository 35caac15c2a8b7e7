#pragma once

// An output device that takes its time to open the first time, as a real one may (a
// sound server to reach, a device still closing): the only device type of a manager it
// is added to. Like the framework's own devices it tells its callback it is about to
// start, on the thread that starts it. A delay of 0 makes a device that opens at once.

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <memory>
#include <utility>

/** What a test can still read once the device manager, and with it the device type,
    has gone. */
struct SlowAudioDeviceRecord
{
    std::atomic<bool> opening { false };
    std::atomic<int> opensEnded { 0 };
    std::atomic<bool> deviceGoneWhileOpening { false };
    std::atomic<bool> typeGone { false };
};

struct SlowAudioDevice : public juce::AudioIODevice
{
    SlowAudioDevice (int openingMs, std::atomic<int>& opensDone, std::shared_ptr<SlowAudioDeviceRecord> r)
        : juce::AudioIODevice ("Slow Output", "Slow"), delay (openingMs), opened (opensDone), record (std::move (r)) {}

    ~SlowAudioDevice() override
    {
        if (record->opening)
            record->deviceGoneWhileOpening = true;
    }

    juce::StringArray getOutputChannelNames() override            { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override             { return {}; }
    juce::Array<double> getAvailableSampleRates() override        { return { 44100.0 }; }
    juce::Array<int> getAvailableBufferSizes() override           { return { 512 }; }
    int getDefaultBufferSize() override                           { return 512; }

    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double, int) override
    {
        record->opening = true;

        if (opened == 0)
            juce::Thread::sleep (delay);

        activeOutputs = outputs;
        isOpenNow = true;
        ++opened;
        ++record->opensEnded;
        record->opening = false;
        return {};
    }

    void close() override                                         { stop(); isOpenNow = false; }
    bool isOpen() override                                        { return isOpenNow; }

    void start (juce::AudioIODeviceCallback* callback) override
    {
        if (callback != nullptr)
            callback->audioDeviceAboutToStart (this);

        started = callback;
        playing = true;
    }

    void stop() override
    {
        if (auto* callback = std::exchange (started, nullptr))
            callback->audioDeviceStopped();

        playing = false;
    }

    bool isPlaying() override                                     { return playing; }
    juce::String getLastError() override                          { return {}; }
    int getCurrentBufferSizeSamples() override                    { return 512; }
    double getCurrentSampleRate() override                        { return 44100.0; }
    int getCurrentBitDepth() override                             { return 16; }
    juce::BigInteger getActiveOutputChannels() const override     { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override      { return {}; }
    int getOutputLatencyInSamples() override                      { return 0; }
    int getInputLatencyInSamples() override                       { return 0; }

    int delay;
    std::atomic<int>& opened;
    std::shared_ptr<SlowAudioDeviceRecord> record;
    juce::BigInteger activeOutputs;
    bool isOpenNow = false, playing = false;
    juce::AudioIODeviceCallback* started = nullptr;
};

struct SlowAudioDeviceType : public juce::AudioIODeviceType
{
    explicit SlowAudioDeviceType (int firstOpeningMs) : juce::AudioIODeviceType ("Slow"), delay (firstOpeningMs) {}

    ~SlowAudioDeviceType() override
    {
        if (record->opening)
            record->deviceGoneWhileOpening = true;

        record->typeGone = true;
    }

    void scanForDevices() override                                { }
    juce::StringArray getDeviceNames (bool wantInputNames) const override
    {
        return wantInputNames ? juce::StringArray() : juce::StringArray { "Slow Output" };
    }
    int getDefaultDeviceIndex (bool forInput) const override       { return forInput ? -1 : 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return device != nullptr && ! asInput ? 0 : -1;
    }
    bool hasSeparateInputsAndOutputs() const override              { return true; }

    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String&) override
    {
        return outputName.isEmpty() || outputName == "Slow Output" ? new SlowAudioDevice (delay, opensDone, record) : nullptr;
    }

    int delay;
    std::atomic<int> opensDone { 0 };
    std::shared_ptr<SlowAudioDeviceRecord> record = std::make_shared<SlowAudioDeviceRecord>();
};
