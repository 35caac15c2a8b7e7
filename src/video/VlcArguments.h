#pragma once

#include "video/VideoParameters.h"

#include <juce_graphics/juce_graphics.h>

/** The start-up options of a libvlc instance and the subtitle address, kept apart from
    the player so they can be checked as tables. */
namespace VlcArguments
{
    /** What differs between desktops: where the plug-ins come from. Debian's plug-ins
        keep their own cache, so Linux neither points libvlc at a folder nor rebuilds it. */
    struct PlatformRules
    {
        bool setsPluginPath = false;          ///< VLC_PLUGIN_PATH at our bundled folder
        bool resetsMissingPluginCache = false;///< "--reset-plugins-cache" when "plugins.dat" is missing

        static PlatformRules current();
    };

    /** Rows above the frame's bottom edge for a subtitle position (0 none, 1 top,
        2 middle, 3 bottom), reckoned on a frame `h` rows high. */
    int subtitleMargin (double h, int subtitlePosition);

    /** The height the margin is reckoned on: the lesson's height scaled to the frame
        libvlc draws into, so the named positions land where they say. */
    double marginHeight (float vidH, int frameHeight);

    /** The frame libvlc is asked to draw a source picture into: never larger than the
        player's pixels (libvlc scales down, which is cheaper than painting big), never
        scaled up, aspect kept, at least 2 x 2. A limit below 2 leaves the source size. */
    juce::Rectangle<int> frameSize (int sourceWidth, int sourceHeight, int limitWidth, int limitHeight);

    /** The options in order. `pluginCacheMissing` only matters where the platform resets it. */
    juce::StringArray build (const VideoParameters& params, int frameHeight, bool pluginCacheMissing,
                             PlatformRules rules = PlatformRules::current());

    /** "file:///" + the video's folder + language + ".srt", each path segment
        percent-encoded: libvlc silently attaches nothing for a raw "#" or "%". */
    juce::String subtitleUri (const juce::String& videoPath, const juce::String& language);

    /** The folder of our bundled plug-ins and the cache file whose absence rebuilds it. */
    juce::File bundledPluginFolder();
}
