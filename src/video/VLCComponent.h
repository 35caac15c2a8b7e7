#pragma once

#include "controls/ButtonKelvora.h"
#include "video/VideoParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

struct libvlc_instance_t;
struct libvlc_media_player_t;
struct libvlc_media_t;
struct libvlc_event_t;
struct libvlc_event_manager_t;

/** Plays one video file with libvlc. libvlc decodes into our own frame buffers (its
    video callbacks) and the newest frame is painted as an image, so every JUCE overlay
    draws above the picture and snapshots contain it. A transparent button over the
    picture reports clicks; libvlc's events go to one VlcListener.

    Operations run on the message thread. libvlc's event and video threads only touch
    atomics and the frame buffers, and never wait for the message thread.

    The operations are virtual so a test can stand in for libvlc. */
class VLCComponent : public juce::Component,
                     public juce::Button::Listener,
                     public juce::ComponentListener,
                     public juce::Timer,
                     private juce::AsyncUpdater
{
public:
    VLCComponent();
    ~VLCComponent() override;

    /** Builds or reuses the instance and player and loads the file. A new instance is
        made on the first load and when subtitles are switched or moved, the two things
        that are start-up options. */
    virtual void loadVideo (const juce::String& path, const VideoParameters& params, bool isReload);

    /** Loads the same file again with new parameters and the same output device. */
    virtual void reload (const VideoParameters& params);

    virtual void play();
    virtual void pause();
    virtual void setPosition (float position);
    virtual float getPosition() const;            ///< -1 without media
    virtual bool isPlaying() const;
    virtual void stop();                          ///< stops and reports nothing more
    virtual int getDurationMs() const;
    virtual void getVideoSize (unsigned& width, unsigned& height) const;
    virtual void setRate (float newRate);
    virtual void setVolume (int volume);          ///< 0..150, 100 is unity
    virtual void setAudioOutputDevice (const juce::String& deviceName);
    virtual void setPictureAdjustment (int option, float value);
    virtual bool hasMedia() const                 { return mediaLoaded.load(); }

    /** The newest frame as painted; null before the first. */
    juce::Image getCurrentFrame() const           { return frame; }

    /** Frames libvlc delivered and frames painted since the last load (for measurements). */
    int getFramesDelivered() const noexcept       { return framesDelivered.load(); }
    int getFramesPainted() const noexcept         { return framesPainted; }

    /** Options appended to every new instance (tests choose an output that needs no device). */
    static juce::StringArray extraArguments;

    /** "VLCLog.txt" under the documents folder's "Kelvora". */
    static juce::File logFile();

    //==============================================================================
    std::atomic<bool> mediaLoaded { false };
    std::atomic<VlcListener*> listener { nullptr };
    float videoAspect = 0.0f;
    std::atomic<float> rate { 1.0f };
    juce::String videoPath;
    juce::String audioDeviceName;
    juce::String subtitleLanguage;
    bool subtitlesOn = false;
    bool clickEnabled = true;
    std::atomic<bool> reapplyRateOnPlay { false };
    int subtitlePosition = 0;
    ButtonKelvora overlay;

    //==============================================================================
    void setVisible (bool shouldBeVisible) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void timerCallback() override;
    void componentMovedOrResized (juce::Component&, bool, bool) override   { resized(); }
    void componentVisibilityChanged (juce::Component&) override           { resized(); }

private:
    void releaseInstance();
    void detachMediaEvents();
    void handleAsyncUpdate() override;
    juce::Rectangle<int> frameLimit() const;

    static void handleVlcEvent (const libvlc_event_t* event, void* component);
    static unsigned formatCallback (void** opaque, char* chroma, unsigned* width, unsigned* height,
                                    unsigned* pitches, unsigned* lines);
    static void cleanupCallback (void* opaque);
    static void* lockCallback (void* opaque, void** planes);
    static void displayCallback (void* opaque, void* picture);

    libvlc_instance_t* instance = nullptr;
    libvlc_media_player_t* player = nullptr;
    libvlc_media_t* media = nullptr;
    libvlc_event_manager_t* mediaEvents = nullptr;
    libvlc_event_manager_t* playerEvents = nullptr;
    FILE* log = nullptr;

    // Frames: libvlc writes one buffer while the newest finished one waits in the middle
    // slot and the message thread reads a third; the slots swap through one atomic.
    static constexpr int freshBit = 4;
    std::mutex bufferMutex;                       // guards (re)allocation against the reader
    std::vector<juce::uint32> buffers[3];
    std::atomic<int> middleSlot { 1 };
    int writeSlot = 0, readSlot = 2;
    std::atomic<int> frameWidth { 0 }, frameHeight { 0 };
    std::atomic<int> limitWidth { 0 }, limitHeight { 0 };
    std::atomic<int> pictureWidth { 0 }, pictureHeight { 0 };   // as the file declares it; 0 when unknown
    std::atomic<int> framesDelivered { 0 };
    int framesPainted = 0;
    juce::Image frame;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VLCComponent)
};
