// The libvlc start-up options, the subtitle margin and the subtitle address.
#include "video/VlcArguments.h"

#include <gtest/gtest.h>

namespace
{
    VideoParameters parameters (bool subtitlesOn, int position, float vidH = 1854.0f)
    {
        return { 1, vidH, position, subtitlesOn, subtitlesOn ? "English" : "" };
    }
}

TEST (VlcArguments, MarginsOnTheReferenceHeightLandWhereNamed)
{
    struct Case { int position; int margin; };

    for (auto c : { Case { 0, 0 }, Case { 1, 1501 }, Case { 2, 852 }, Case { 3, 203 } })
    {
        auto args = VlcArguments::build (parameters (true, c.position), 1854, false);
        EXPECT_TRUE (args.contains ("--sub-margin=" + juce::String (c.margin))) << "position " << c.position;
    }
}

TEST (VlcArguments, MarginFollowsTheFrameLibvlcDrawsInto)
{
    // A 180-row frame: bottom subtitles sit 11 % above its lower edge, not 203 rows up.
    EXPECT_EQ (VlcArguments::subtitleMargin (VlcArguments::marginHeight (1854.0f, 180), 3), 19);
    EXPECT_EQ (VlcArguments::subtitleMargin (VlcArguments::marginHeight (1854.0f, 180), 1), 145);
    // A lesson that gives a smaller height scales with it.
    EXPECT_EQ (VlcArguments::subtitleMargin (VlcArguments::marginHeight (927.0f, 1854), 3), 101);
}

TEST (VlcArguments, SubtitlesOffAddsNoSpuBeforeTheMargin)
{
    auto off = VlcArguments::build (parameters (false, 3), 1854, false);
    auto on = VlcArguments::build (parameters (true, 3), 1854, false);

    ASSERT_EQ (off.size(), on.size() + 1);
    EXPECT_EQ (off[off.size() - 2], "--no-spu");
    EXPECT_EQ (off[off.size() - 1], "--sub-margin=203");
    EXPECT_FALSE (on.contains ("--no-spu"));
    EXPECT_EQ (on[0], "--freetype-color=16777118");
    EXPECT_FALSE (on.joinIntoString (" ").contains ("--vout"));
}

TEST (VlcArguments, PluginCacheIsResetOnlyWhereThePlatformBundlesPlugins)
{
    VlcArguments::PlatformRules linux { false, false }, bundled { true, true };

    EXPECT_FALSE (VlcArguments::build (parameters (true, 3), 1854, true, linux).contains ("--reset-plugins-cache"));
    EXPECT_EQ (VlcArguments::build (parameters (true, 3), 1854, true, bundled).strings.getLast(), "--reset-plugins-cache");
    EXPECT_FALSE (VlcArguments::build (parameters (true, 3), 1854, false, bundled).contains ("--reset-plugins-cache"));

   #if JUCE_LINUX
    EXPECT_FALSE (VlcArguments::PlatformRules::current().setsPluginPath);
    EXPECT_FALSE (VlcArguments::PlatformRules::current().resetsMissingPluginCache);
   #endif
}

TEST (VlcArguments, SubtitleUriEncodesEverySegment)
{
    struct Case { const char* video; const char* language; const char* uri; };

    for (auto c : { Case { "/A/B/Demo.mp4", "English", "file:////A/B/English.srt" },
                    Case { "/x/Lesson #1/Demo.mp4", "English", "file:////x/Lesson%20%231/English.srt" },
                    Case { "/x/100% Sure/Demo.mp4", "Japanese", "file:////x/100%25%20Sure/Japanese.srt" },
                    Case { "/x/What's New/Demo.mp4", "German", "file:////x/What%27s%20New/German.srt" } })
    {
        EXPECT_EQ (VlcArguments::subtitleUri (c.video, c.language), juce::String (c.uri)) << c.video;
    }

    EXPECT_EQ (VlcArguments::subtitleUri (juce::String (juce::CharPointer_UTF8 ("/x/\xc3\xa9t\xc3\xa9/Demo.mp4")), "English"),
               "file:////x/%C3%A9t%C3%A9/English.srt");
}
