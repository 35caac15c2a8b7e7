#pragma once

#include <juce_core/juce_core.h>

/** Where a video sits and how its subtitles show, handed by value to the player. */
struct VideoParameters
{
    int vidY = 1;                  ///< top of the video area, in layout units
    float vidH = 1854.0f;          ///< the height the subtitle margin is reckoned against
    int subtitlePosition = 3;      ///< 0 none, 1 top, 2 middle, 3 bottom
    bool subtitlesOn = false;
    juce::String subtitleLanguage; ///< whose ".srt" file is attached
};

/** What the libvlc player reports. Every call but vlcClicked comes from one of libvlc's
    threads: an implementation only records what happened and hands the work to the
    message thread. */
class VlcListener
{
public:
    virtual void vlcMediaParsed() = 0;
    virtual void vlcPlaying() = 0;
    virtual void vlcPositionChanged (bool isPlaying, float position) = 0;
    virtual void vlcPaused() = 0;
    virtual void vlcStopped() = 0;
    virtual void vlcClicked() = 0;

    /** The media could not be played: a failed parse or libvlc's error report. */
    virtual void vlcFailed() = 0;

    /** The first picture of the current media has been delivered. */
    virtual void vlcFirstFrame() = 0;

protected:
    ~VlcListener() = default;
};
