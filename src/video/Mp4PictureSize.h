#pragma once

#include <juce_graphics/juce_graphics.h>

/** The picture size an ".mp4" file declares in its first visual track's header, read
    without libvlc: the subtitle margin is a start-up option, so the frame height it is
    reckoned on must be known before the first instance exists. Empty when the file is
    not an MP4 or holds no visual track. */
namespace Mp4PictureSize
{
    juce::Rectangle<int> read (const juce::File& file);
    juce::Rectangle<int> read (juce::InputStream& stream);
}
