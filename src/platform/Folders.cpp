#include "platform/Folders.h"

namespace
{
    juce::File fromEnvironment (const char* variable)
    {
        auto value = juce::SystemStats::getEnvironmentVariable (variable, {});

        if (value.isNotEmpty() && juce::File::isAbsolutePath (value))
            return juce::File (value);

        return {};
    }

    juce::File homeSubfolder (const char* relativePath)
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (relativePath);
    }
}

namespace Folders
{
    juce::File userDocuments()
    {
        if (auto dir = fromEnvironment ("KELVORA_DOCUMENTS_DIR"); dir != juce::File())
            return dir;

        // JUCE reads XDG_DOCUMENTS_DIR from ~/.config/user-dirs.dirs and falls back to ~/Documents.
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    }

    juce::File userApplicationData()
    {
        if (auto dir = fromEnvironment ("KELVORA_APPDATA_DIR"); dir != juce::File())
            return dir;

        if (auto dir = fromEnvironment ("XDG_CONFIG_HOME"); dir != juce::File())
            return dir;

        return homeSubfolder (".config");
    }

    juce::File commonApplicationData()
    {
        if (auto dir = fromEnvironment ("KELVORA_SHARED_DIR"); dir != juce::File())
            return dir;

        if (auto dir = fromEnvironment ("XDG_DATA_HOME"); dir != juce::File())
            return dir;

        return homeSubfolder (".local/share");
    }

    juce::String sharedDataFolder()
    {
        return commonApplicationData().getFullPathName() + "/Application Support/Kelvora/";
    }

    bool staysInside (const juce::String& relativePath)
    {
        if (relativePath.startsWithChar ('/') || relativePath.startsWithChar ('~') || relativePath.containsChar ('\\'))
            return false;

        for (auto c : relativePath)
            if (c < 0x20 || c == 0x7f)
                return false;

        // Any climbing segment is refused, even one that would land back inside.
        for (const auto& segment : juce::StringArray::fromTokens (relativePath, pathSeparator, {}))
            if (segment == "." || segment == "..")
                return false;

        return true;
    }

    juce::String joinInside (const juce::String& folder, const juce::String& relativePath)
    {
        return folder.isNotEmpty() && staysInside (relativePath) ? folder + relativePath : juce::String();
    }
}
