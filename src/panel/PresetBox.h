#pragma once

#include "controls/Labels.h"
#include "controls/MyComboBox.h"
#include "patch/PresetFolders.h"

#include <memory>
#include <utility>
#include <vector>

class PatchManager;

/** What the preset menu needs of the screen it sits on (the standalone synth): the synth
    host's patch manager, and a place to show a chosen preset's author. */
class PresetScreen
{
public:
    virtual ~PresetScreen() = default;

    /** The screen's synth host's patch manager; null before its synth exists. */
    virtual PatchManager* getPresetPatchManager() = 0;

    /** Shows the preset file's "author" attribute. */
    virtual void updateAuthorLabel (const juce::String& presetPath) = 0;
};

/** The standalone synth's preset chooser: a menu of every preset file under the global and
    the local preset folders, folders as sub-menus, the current preset ticked, and a last
    entry that opens the preset library web page. Choosing a preset loads it through the
    screen's patch manager. The folder tree is scanned at construction and on
    rebuildPresetTrees, not each time the menu opens. Message thread only. */
class PresetBox : public MyComboBox,
                  public CustomBox
{
public:
    /** Named "presetBox"; creates the local folder with "User Presets" and "Favorites". */
    PresetBox();

    /** The same with other folders (tests, portable installs). */
    PresetBox (const juce::File& globalFolder, const juce::File& localFolder);

    ~PresetBox() override;

    void rebuildPresetTrees();

    /** The path of the first preset with exactly this name (global ones come first); empty when none. */
    juce::String findPreset (const juce::String& name) const;

    void showPopup() override;
    void mouseDown (const juce::MouseEvent&) override;

    /** What choosing menu item `result` does (0: dismissed, -98: the library page). A file
        the patch manager refuses leaves the box naming the preset that still plays. */
    void menuItemChosen (int result);

    /** Loads the first of the named presets that loads, without any alert, and makes it the
        current one. Returns a report naming each file that was there but refused (empty
        when none was): the start-up preset, which nobody chose, is reported by its caller. */
    juce::String loadFirstOf (PatchManager& patchManager, const juce::StringArray& names);

    static constexpr int libraryItemId = -98;

    //==============================================================================
    const juce::File globalFolder, localFolder;
    std::unique_ptr<juce::XmlElement> presetTree;
    std::vector<std::pair<juce::String, juce::String>> presets;   ///< (name, path); item id k is entry k - 1
    int itemCount = 0;
    juce::String currentPresetPath, currentPresetName;

private:
    bool addPresets (juce::PopupMenu& target, const juce::XmlElement& node);
    bool addFolders (juce::PopupMenu& target, const juce::XmlElement& node);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBox)
};

/** A web link with the campaign query: base + "?utm_source=kelvora2_<os>&utm_medium=app
    &utm_campaign=<campaign>&utm_content=<content>". The base is used as it is. */
juce::String makeCampaignUrl (const juce::String& base, const juce::String& campaign, const juce::String& content);
