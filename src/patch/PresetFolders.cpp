#include "patch/PresetFolders.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"

namespace
{
    const char* const presetsSubfolder = "/Application Support/Ostrel/Presets/";

    juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToFind)
    {
        auto children = folder.findChildFiles (whatToFind, false, "*");

        struct ByPathIgnoringCase
        {
            static int compareElements (const juce::File& a, const juce::File& b)
            {
                return a.getFullPathName().compareIgnoreCase (b.getFullPathName());
            }
        } order;

        children.sort (order, true);
        return children;
    }

    void addPresetFiles (const juce::File& folder, juce::XmlElement& node, std::vector<PresetFolders::Preset>& presets)
    {
        // Hidden, so never listed; a save cut short left them.
        AtomicFile::removeLeftoversIn (folder);

        for (const auto& file : sortedChildren (folder, juce::File::findFiles | juce::File::ignoreHiddenFiles))
        {
            const auto fileName = file.getFileName();

            // ".bad" files are damaged presets the program has put aside, not presets.
            if (fileName == "version.txt" || fileName == ".DS_Store" || file.hasFileExtension ("bad"))
                continue;

            auto* preset = node.createNewChildElement ("preset");
            preset->setAttribute ("name", file.getFileNameWithoutExtension());
            preset->setAttribute ("path", file.getFullPathName());
            presets.push_back ({ file.getFileNameWithoutExtension(), file.getFullPathName() });
        }
    }

    void addPresetDirs (const juce::File& folder, juce::XmlElement& node, std::vector<PresetFolders::Preset>& presets)
    {
        for (const auto& dir : sortedChildren (folder, juce::File::findDirectories))
        {
            auto* element = node.createNewChildElement ("dir");
            element->setAttribute ("name", dir.getFileName());
            element->setAttribute ("path", dir.getFullPathName());

            addPresetDirs (dir, *element, presets);
            addPresetFiles (dir, *element, presets);
        }
    }
}

namespace PresetFolders
{
    juce::String global()
    {
        return Folders::commonApplicationData().getFullPathName() + presetsSubfolder;
    }

    juce::String localFor (const juce::String& userApplicationData)
    {
        // A macOS sandbox keeps the app's data under ~/Library/Containers/<app>/Data/Library;
        // presets belong in the real ~/Library beside other apps' data.
        const auto marker = userApplicationData.indexOfIgnoreCase ("/Library/Containers/");

        if (marker >= 0)
        {
            const auto rest = userApplicationData.substring (marker + (int) std::strlen ("/Library/Containers/"));
            const auto slash = rest.indexOfChar ('/');

            if (slash > 0 && rest.substring (slash).startsWithIgnoreCase ("/Data"))
                return userApplicationData.substring (0, marker + (int) std::strlen ("/Library")) + presetsSubfolder;
        }

        return userApplicationData + presetsSubfolder;
    }

    juce::String local()
    {
        return localFor (Folders::userApplicationData().getFullPathName());
    }

    juce::File userPresets()
    {
        return juce::File (Folders::userApplicationData().getFullPathName() + presetsSubfolder + "User Presets");
    }

    void scan (const juce::File& folder, juce::XmlElement& node, std::vector<Preset>& presets)
    {
        addPresetFiles (folder, node, presets);
        addPresetDirs (folder, node, presets);
    }
}
