#include "app/DemoContent.h"

namespace DemoContent
{
    juce::File bundledFolder()
    {
        auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("KELVORA_CONTENT_DIR", {});

        if (fromEnvironment.isNotEmpty() && juce::File::isAbsolutePath (fromEnvironment))
            return juce::File (fromEnvironment);

        auto besideExecutable = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                    .getParentDirectory().getChildFile ("content");

        if (besideExecutable.isDirectory())
            return besideExecutable;

        return juce::File (KELVORA_SOURCE_CONTENT_DIR);
    }

    bool installMissing (const juce::File& from, const juce::File& to)
    {
        if (! from.isDirectory())
            return false;

        bool allCopied = true;

        for (const auto& entry : juce::RangedDirectoryIterator (from, true, "*", juce::File::findFiles))
        {
            auto source = entry.getFile();
            auto target = to.getChildFile (source.getRelativePathFrom (from));

            if (target.exists())
                continue;

            allCopied = target.getParentDirectory().createDirectory().wasOk()
                        && source.copyFileTo (target)
                        && allCopied;
        }

        return allCopied;
    }
}
