#include "video/VlcArguments.h"

#include "platform/Folders.h"

namespace VlcArguments
{
    PlatformRules PlatformRules::current()
    {
       #if JUCE_MAC || JUCE_WINDOWS
        return { true, true };
       #else
        return { false, false };
       #endif
    }

    int subtitleMargin (double h, int subtitlePosition)
    {
        switch (subtitlePosition)
        {
            case 1:  return (int) (0.81 * h);
            case 2:  return (int) (0.46 * h);
            case 3:  return (int) (0.11 * h);
            default: return 0;
        }
    }

    double marginHeight (float vidH, int frameHeight)
    {
        return (double) (int) vidH * frameHeight / 1854.0;
    }

    juce::Rectangle<int> frameSize (int sourceWidth, int sourceHeight, int limitWidth, int limitHeight)
    {
        auto w = (double) sourceWidth, h = (double) sourceHeight;

        if (w > 0 && h > 0 && limitWidth >= 2 && limitHeight >= 2)
        {
            auto scale = juce::jmin (1.0, limitWidth / w, limitHeight / h);
            w = juce::jmax (2.0, std::floor (w * scale));
            h = juce::jmax (2.0, std::floor (h * scale));
        }

        return { 0, 0, (int) w, (int) h };
    }

    juce::StringArray build (const VideoParameters& params, int frameHeight, bool pluginCacheMissing, PlatformRules rules)
    {
        juce::StringArray args { "--freetype-color=16777118",
                                 "--freetype-background-opacity=245",
                                 "--freetype-background-color=2698287",
                                 "--freetype-outline-color=2698287",
                                 "--freetype-shadow-opacity=0",
                                 "--freetype-rel-fontsize=22",
                                 "--no-video-title-show",
                                 "--no-osd",
                                 "--target-trc=6" };

        if (! params.subtitlesOn)
            args.add ("--no-spu");

        args.add ("--sub-margin=" + juce::String (subtitleMargin (marginHeight (params.vidH, frameHeight),
                                                                  params.subtitlePosition)));

        if (rules.resetsMissingPluginCache && pluginCacheMissing)
            args.add ("--reset-plugins-cache");

        return args;
    }

    static juce::String percentEncode (const juce::String& segment)
    {
        juce::String out;

        for (auto* p = segment.toRawUTF8(); *p != 0; ++p)
        {
            auto c = (unsigned char) *p;

            if (juce::CharacterFunctions::isLetterOrDigit ((char) c) && c < 0x80)
                out << (char) c;
            else if (c == '-' || c == '.' || c == '_' || c == '~')
                out << (char) c;
            else
                out << '%' << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
        }

        return out;
    }

    juce::String subtitleUri (const juce::String& videoPath, const juce::String& language)
    {
        auto folder = videoPath.upToLastOccurrenceOf ("/", true, false);
        auto segments = juce::StringArray::fromTokens (folder + language + ".srt", "/", {});

        for (auto& segment : segments)
            segment = percentEncode (segment);

        return "file:///" + segments.joinIntoString ("/");
    }

    juce::File bundledPluginFolder()
    {
        return juce::File (Folders::sharedDataFolder() + "vlc" + Folders::pathSeparator + "plugins");
    }
}
