#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Where presets live and what the preset menu lists: the shared (global) preset folder,
    the user's (local) one with its "User Presets" and "Favorites", and a scan of a folder
    into the tree the menu is built from. */
namespace PresetFolders
{
    /** The shared application-data folder + "/Application Support/Ostrel/Presets/". */
    juce::String global();

    /** The user application-data folder (outside a sandbox container) + "/Application Support/Ostrel/Presets/". */
    juce::String local();

    /** The same for a given user application-data path. A sandbox container path
        (".../Library/Containers/<app>/Data/...") is cut before "/Containers"; any other
        path, even one that merely contains the word, is kept whole. */
    juce::String localFor (const juce::String& userApplicationData);

    /** Where the "Save..." chooser starts: the user application-data folder as the system
        gives it + "/Application Support/Ostrel/Presets/User Presets". */
    juce::File userPresets();

    struct Preset
    {
        juce::String name, path;
    };

    /** Appends the folder's presets to `node` and `presets` as the menu lists them: at the top
        level its files as "preset" elements, then its sub-folders as "dir" elements; inside a
        "dir" its sub-folders first. Names and folders are sorted by full path, ignoring case;
        hidden files, "version.txt", ".DS_Store" and damaged presets put aside as ".bad"
        are skipped, hidden folders are not. */
    void scan (const juce::File& folder, juce::XmlElement& node, std::vector<Preset>& presets);
}
