#pragma once

#include "controls/ButtonKelvora.h"
#include "controls/FixedSlider.h"
#include "controls/MyComboBox.h"
#include "video/VLCComponent.h"
#include "video/VideoBulletList.h"
#include "video/VideoHost.h"

#include <atomic>
#include <functional>
#include <memory>

/** The extension of demonstration and help video files. */
extern const juce::String videoFileExtension;

/** The "type" of the current lesson element; empty when absent. */
juce::String getCurrentLessonType();

/** "mm:ss", minutes with at least two digits: 0 -> "00:00", 7507 -> "125:07". */
juce::String formatVideoTime (int seconds);

/** libvlc's volume (0..150, 100 unity) for a gain in decibels. */
int videoVolumeFromDecibels (float decibels);

/** The demonstration player the lesson and task screens embed, and the base of the
    help-video window: the libvlc picture with its transport (play, time, volume,
    speed, subtitles and their position) and a toggle that swaps the picture for the
    bullet summary.

    Every video is pre-rolled: played silently until its first frame shows, paused and
    rewound, so the screen can report itself ready with a picture in place. libvlc's
    reports arrive on its threads as flags; one asynchronous update on the message
    thread acts on them. A video that cannot be played fails instead of hanging:
    hasVideoFailed() answers true and doShowError() runs once. */
class MyVideoComponent : public juce::Component,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener,
                         public juce::Slider::Listener,
                         public juce::AsyncUpdater,
                         public juce::MultiTimer
{
public:
    /** `player` lets a test stand in for libvlc; by default the real one. */
    MyVideoComponent (VideoHost* host, const VideoParameters& params, std::unique_ptr<VLCComponent> player = {});
    ~MyVideoComponent() override;

    void loadVideo (const juce::String& path);
    bool isVideoReady() const noexcept   { return ready; }
    bool hasVideoFailed() const noexcept { return failed; }
    void startVideo (bool play);
    void setPlaying (bool play);
    void reloadVideo (bool play, float position);
    void syncAudioOutputDevice();
    void addSpaceBarShortcut();
    void toggleClosedCaption();
    void speedChanged();
    void setVolume (bool fromUserStore, bool updateKnob, float decibels);

    /** Called at the end of the demonstration, after the status and the button are set;
        the lesson screen lets its challenge-tab hint appear from here. */
    std::function<void()> onDemonstrationEnd;

    /** No finished pre-roll this long after loading counts as a failure. */
   #if defined (__SANITIZE_THREAD__)
    static constexpr int defaultPrerollTimeoutMs = 60000;   // the thread sanitizer slows the player's start past 10 s
   #else
    static constexpr int defaultPrerollTimeoutMs = 10000;
   #endif
    int prerollTimeoutMs = defaultPrerollTimeoutMs;

    //==============================================================================
    VideoHost* host = nullptr;
    std::unique_ptr<VLCComponent> player;
    ButtonKelvora playButton;
    DBSlider volumeRotary;
    juce::Label volumeLabel;
    juce::Slider timeSlider;
    juce::Label timeCurrentLabel, timeTotalLabel;
    juce::Font labelFont;
    MyComboBox speedBox;
    std::unique_ptr<VideoBulletList> bulletList;
    ButtonKelvora bulletButton;
    ButtonKelvora captionButton;
    MyComboBox subtitlePositionBox;
    juce::Font captionFont;
    juce::Slider contrastSlider, brightnessSlider, saturationSlider;
    juce::Label contrastLabel, brightnessLabel, saturationLabel;

    int pendingAction = 3;
    int videoAreaWidth = 672;
    int videoAreaHeight = 493;
    int durationMs = -1;
    bool speedWarningShown = false;
    bool pauseOnFirstPosition = true;
    bool volumeApplied = false;
    bool firstPauseDone = false;
    bool ready = false;
    bool failed = false;
    bool reloadPending = false;
    bool playAfterReload = false;
    bool hasPlayed = false;
    bool hasSubtitleFile = false;
    float reloadPosition = 0.0f;
    juce::File videoFile;
    VideoParameters params;

    //==============================================================================
    void setVisible (bool shouldBeVisible) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void handleAsyncUpdate() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    // The player's reports, through its listener. All but vlcClicked arrive on libvlc's
    // threads: they only record and trigger the update, and touch no virtual function.
    void vlcMediaParsed();
    void vlcPlaying();
    void vlcPositionChanged (bool isPlaying, float position);
    void vlcPaused();
    void vlcStopped();
    void vlcClicked();
    void vlcFailed();
    void vlcFirstFrame();

    virtual void videoReady();
    virtual void sendVideoEvent (juce::String& eventName);
    virtual void doShowError();

    void timerCallback (int timerId) override;

protected:
    void mediaReady();
    void fail();
    void endOfDemonstration();
    void showPositionReport();
    void setPlayButtonState (int state);
    void sendVideoEvent (const char* eventName);

    static constexpr int durationTimer = 6;
    static constexpr int prerollTimer = 7;

    enum class Preroll { waiting, playing, pausing, done };
    Preroll preroll = Preroll::waiting;
    bool errorShown = false;
    bool frameSeen = false;

    // Written on libvlc's threads, read by the update.
    std::atomic<bool> parsedReport { false }, pausedReport { false }, stoppedReport { false },
                      failedReport { false }, frameReport { false }, positionReport { false };
    std::atomic<bool> reportedPlaying { false };
    std::atomic<float> reportedPosition { 0.0f };

private:
    juce::XmlElement* userRoot() const;
    void applyReportsInOrder();

    /** The player's listener. A member, not a base: a derived window's destructor runs
        before ours silences the player, and rewrites our vtable pointers meanwhile, so
        a report in flight must not dispatch through this object. The member outlives
        the player, which is released in our destructor. */
    struct Reports final : VlcListener
    {
        explicit Reports (MyVideoComponent& c) : owner (c) {}

        void vlcMediaParsed() override                       { owner.vlcMediaParsed(); }
        void vlcPlaying() override                           { owner.vlcPlaying(); }
        void vlcPositionChanged (bool playing, float p) override { owner.vlcPositionChanged (playing, p); }
        void vlcPaused() override                            { owner.vlcPaused(); }
        void vlcStopped() override                           { owner.vlcStopped(); }
        void vlcClicked() override                           { owner.vlcClicked(); }
        void vlcFailed() override                            { owner.vlcFailed(); }
        void vlcFirstFrame() override                        { owner.vlcFirstFrame(); }

        MyVideoComponent& owner;
    };

    Reports reports { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyVideoComponent)
};
