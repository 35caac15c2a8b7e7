#include "online/PackFolders.h"
#include "patch/PresetFolders.h"
#include "platform/Folders.h"

namespace PackFolders
{
    juce::String resolveDirToken (const juce::String& token)
    {
        if (token == "library")
            return Folders::sharedDataFolder();

        if (token == "documents")
            return Folders::userDocuments().getFullPathName() + Folders::pathSeparator;

        if (token == "globalPresets")
            return PresetFolders::global();

        return {};
    }

    bool isSafeRelativePath (const juce::String& path)
    {
        if (path.isEmpty())
            return true;

        if (path.startsWithChar ('/') || path.endsWithChar ('/') || path.containsChar ('\\'))
            return false;

        for (auto c : path)
            if (c < 0x20 || c == 0x7f)
                return false;

        for (const auto& segment : juce::StringArray::fromTokens (path, "/", {}))
            if (segment.isEmpty() || segment == "." || segment == "..")
                return false;

        return true;
    }

    juce::File confined (const juce::String& token, std::initializer_list<juce::String> parts, bool allowTop)
    {
        const auto root = resolveDirToken (token);

        if (root.isEmpty())
            return {};

        const juce::File top (root);
        auto result = top;

        for (const auto& part : parts)
        {
            if (! isSafeRelativePath (part))
                return {};

            if (part.isNotEmpty())
                result = result.getChildFile (part);
        }

        return result.isAChildOf (top) || (allowTop && result == top) ? result : juce::File();
    }

    bool isKeptLessonFolder (const juce::String& name)
    {
        static const juce::StringArray kept { "01 Your Basic Sound", "02 Brightness", "03 Volume, Press and Release",
                                              "04 Expanding Your Basic Sound", "Master" };
        return kept.contains (name);
    }

    bool isProgramTopLevelEntry (const juce::String& name)
    {
        static const juce::StringArray own { "Challenges", "Demonstrations", "Remakes", "Audio", "Help Videos",
                                             "Misc Videos", "Languages", "Kelvora", "Presets", "User Presets",
                                             "Favorites", "localDownloadRecord.xml", "downloadAllInfo3.xml",
                                             "RemakesVersion.txt", "UsersMaster2.xml", "Log.txt" };
        return own.contains (name);
    }

    bool passesThroughLink (const juce::File& file, const juce::File& top)
    {
        for (auto f = file; f.isAChildOf (top); f = f.getParentDirectory())
            if (f.isSymbolicLink())
                return true;

        return false;
    }
}
