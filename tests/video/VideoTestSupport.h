#pragma once

#include "controls/MyAlertWindow.h"
#include "video/MyVideoComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Records what the player asks of the application. */
struct RecordingVideoHost : VideoHost
{
    void setStatusText (const juce::String& text) override       { statuses.add (text); }
    juce::String getAudioOutputDeviceName() override              { return deviceName; }
    bool isUsageAnalyticsAllowed() override                       { return analyticsAllowed; }
    void openWebPage (const juce::URL& address) override         { opened.add (address.toString (false)); }
    void stopSpinner() override                                   { ++spinnerStops; }

    void recordAnalyticsEvent (const juce::String& name, const juce::StringPairArray& parameters) override
    {
        events.add (name);
        lastParameters = parameters;
    }

    juce::StringArray statuses, events, opened;
    juce::StringPairArray lastParameters;
    juce::String deviceName;
    bool analyticsAllowed = true;
    int spinnerStops = 0;
};

/** Plays nothing: it records the calls and its owner's test sends the reports. */
struct FakePlayer : VLCComponent
{
    void loadVideo (const juce::String& path, const VideoParameters& p, bool isReload) override
    {
        videoPath = path;
        subtitlesOn = p.subtitlesOn;
        subtitlePosition = p.subtitlePosition;
        mediaLoaded = true;
        playing = false;
        calls.add (isReload ? "reload" : "load");
    }

    void reload (const VideoParameters& p) override  { loadVideo (videoPath, p, true); }
    void play() override                             { if (mediaLoaded) { playing = true; calls.add ("play@" + juce::String (volume)); } }
    void pause() override                            { if (playing) { playing = false; calls.add ("pause"); } }
    void setPosition (float p) override              { position = p; calls.add ("seek " + juce::String (p, 2)); }
    float getPosition() const override               { return mediaLoaded ? position : -1.0f; }
    bool isPlaying() const override                  { return mediaLoaded && playing; }
    void stop() override                             { listener = nullptr; mediaLoaded = false; }
    int getDurationMs() const override               { return duration; }
    void getVideoSize (unsigned& w, unsigned& h) const override { w = 320; h = 180; }
    void setRate (float r) override                  { rate = r; }
    void setVolume (int v) override                  { if (mediaLoaded) volume = v; }
    void setAudioOutputDevice (const juce::String& name) override { audioDeviceName = name; }

    juce::StringArray calls;
    int duration = 2534;
    int volume = 100;
    float position = 0.0f;
    bool playing = false;
};

/** Runs the message loop until the condition holds or the time is up. */
inline bool runUntil (const std::function<bool()>& condition, int timeoutMs)
{
    auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

inline void drainMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

/** The alert on the desktop, if one is open. */
inline MyAlertWindow* findOpenAlert()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<MyAlertWindow*> (desktop.getComponent (i)))
            return alert;

    return nullptr;
}

/** Presses the open alert's first button and lets it go. */
inline void dismissOpenAlert()
{
    if (auto* alert = findOpenAlert())
        alert->getAlertContent().yesButton.triggerClick();

    drainMessages();
}

/** Writes an H.264 + AAC clip of one flat colour and a sine through ffmpeg: a picture
    with no colour of its own for probes to mistake. False when ffmpeg is missing or fails. */
inline bool generateFlatClip (const juce::File& target, int width, int height, int framesPerSecond, double seconds,
                              const juce::String& colour = "0x203040")
{
    const auto size = juce::String (width) + "x" + juce::String (height);
    const auto length = juce::String (seconds, 2);
    juce::StringArray command { "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                "-f", "lavfi", "-i", "color=c=" + colour + ":size=" + size + ":rate=" + juce::String (framesPerSecond)
                                                         + ":duration=" + length,
                                "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + length,
                                "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                "-c:a", "aac", "-ac", "1", "-shortest", target.getFullPathName() };
    juce::ChildProcess ffmpeg;

    return ffmpeg.start (command) && ffmpeg.waitForProcessToFinish (60000) && ffmpeg.getExitCode() == 0
        && target.existsAsFile();
}
