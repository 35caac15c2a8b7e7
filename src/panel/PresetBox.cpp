#include "panel/PresetBox.h"
#include "panel/PatchManager.h"
#include "controls/ServiceAlert.h"
#include "users/TranslationUtility.h"
#include "platform/ServiceSettings.h"
#include "platform/WebPages.h"

namespace
{
    const char* platformWord()
    {
       #if JUCE_MAC
        return "mac";
       #elif JUCE_WINDOWS
        return "pc";
       #else
        return "linux";
       #endif
    }
}

juce::String makeCampaignUrl (const juce::String& base, const juce::String& campaign, const juce::String& content)
{
    return base + "?utm_source=" + "kelvora2_" + platformWord() + "&utm_medium=app&utm_campaign=" + campaign
           + "&utm_content=" + content;
}

//==============================================================================
PresetBox::PresetBox()
    : PresetBox (juce::File (PresetFolders::global()), juce::File (PresetFolders::local()))
{
}

PresetBox::PresetBox (const juce::File& global, const juce::File& local)
    : MyComboBox ("presetBox"),
      globalFolder (global),
      localFolder (local),
      presetTree (std::make_unique<juce::XmlElement> ("presetHeirarchy"))
{
    localFolder.getChildFile ("User Presets").createDirectory();
    localFolder.getChildFile ("Favorites").createDirectory();
    rebuildPresetTrees();
}

PresetBox::~PresetBox() = default;

void PresetBox::rebuildPresetTrees()
{
    presetTree->deleteAllChildElements();
    std::vector<PresetFolders::Preset> found;

    if (globalFolder.isDirectory())
        PresetFolders::scan (globalFolder, *presetTree->createNewChildElement ("global"), found);

    if (localFolder.isDirectory())
        PresetFolders::scan (localFolder, *presetTree->createNewChildElement ("local"), found);

    presets.clear();

    for (auto& preset : found)
        presets.emplace_back (preset.name, preset.path);
}

juce::String PresetBox::findPreset (const juce::String& name) const
{
    for (const auto& [presetName, path] : presets)
        if (presetName == name)
            return path;

    return {};
}

//==============================================================================
bool PresetBox::addPresets (juce::PopupMenu& target, const juce::XmlElement& node)
{
    bool ticked = false;

    for (auto* preset : node.getChildWithTagNameIterator ("preset"))
    {
        const bool isCurrent = preset->getStringAttribute ("path") == currentPresetPath;
        target.addItem (++itemCount, preset->getStringAttribute ("name"), true, isCurrent);
        ticked = ticked || isCurrent;
    }

    return ticked;
}

bool PresetBox::addFolders (juce::PopupMenu& target, const juce::XmlElement& node)
{
    bool ticked = false;

    for (auto* dir : node.getChildWithTagNameIterator ("dir"))
    {
        juce::PopupMenu sub;
        const bool inFolders = addFolders (sub, *dir);
        const bool inPresets = addPresets (sub, *dir);
        const bool subTicked = inFolders || inPresets;

        target.addSubMenu (TRANS (dir->getStringAttribute ("name")), sub, true, nullptr, subTicked);
        ticked = ticked || subTicked;
    }

    return ticked;
}

void PresetBox::showPopup()
{
    menu.clear();
    itemCount = 0;

    auto addSection = [this] (const juce::File& folder, const char* tag)
    {
        if (! folder.isDirectory())
            return;

        for (auto* child : presetTree->getChildIterator())
        {
            if (child->getTagName().equalsIgnoreCase (tag))
            {
                addPresets (menu, *child);
                addFolders (menu, *child);
                break;
            }
        }
    };

    addSection (globalFolder, "global");
    addSection (localFolder, "local");
    menu.addItem (libraryItemId, TRANS ("Velbrook Preset Library..."));
    menu.setLookAndFeel (&getLookAndFeel());

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withMinimumWidth (getWidth())
                             .withStandardItemHeight (getHeight());

    // The choice is handled once the menu window is gone, so that an alert about the
    // chosen file never shows over a menu that is still drawn.
    menu.showMenuAsync (options, [safeBox = juce::Component::SafePointer<PresetBox> (this)] (int result)
    {
        juce::MessageManager::callAsync ([safeBox, result]
        {
            if (safeBox != nullptr)
                safeBox->menuItemChosen (result);
        });
    });
}

void PresetBox::menuItemChosen (int result)
{
    if (result > 0)
    {
        const auto index = (size_t) (result - 1);
        const auto entry = index < presets.size() ? presets[index] : std::pair<juce::String, juce::String>();
        auto* screen = findParentComponentOfClass<PresetScreen>();
        auto* patchManager = screen != nullptr ? screen->getPresetPatchManager() : nullptr;

        // The box names the preset that plays: a refused file leaves the one before.
        if (patchManager != nullptr && ! patchManager->loadPresetFile (juce::File (entry.second)))
            return;

        currentPresetPath = entry.second;
        currentPresetName = entry.first;
        setText (entry.first, juce::sendNotification);

        if (screen != nullptr)
            screen->updateAuthorLabel (currentPresetPath);
    }
    else if (result == libraryItemId)
    {
        if (auto site = ServiceAlert::addressOrAlert (ServiceSettings::makerSite); site.isNotEmpty())
            WebPages::open (makeCampaignUrl (site + "/presets", "preset_menu", "velbrook"));
    }
}

juce::String PresetBox::loadFirstOf (PatchManager& patchManager, const juce::StringArray& names)
{
    juce::StringArray refused;

    for (const auto& name : names)
    {
        const auto path = findPreset (name);

        if (path.isEmpty())
            continue;

        const auto result = patchManager.loadPresetFileQuietly (juce::File (path));

        if (result == PatchFile::ReadResult::ok)
        {
            currentPresetPath = path;
            currentPresetName = name;
            setText (name, juce::dontSendNotification);
            break;
        }

        refused.add (PatchManager::refusalMessage (juce::File (path), result));
    }

    if (refused.isEmpty())
        return {};

    const auto instead = currentPresetName.isNotEmpty()
                             ? TRANS ("Kelvora started with \"PRESET\" instead.").replace ("PRESET", currentPresetName)
                             : TRANS ("Kelvora started with its default sound.");

    return refused.joinIntoString ("\n") + "\n" + instead;
}

void PresetBox::mouseDown (const juce::MouseEvent&)
{
    // The computer keys stay with the synth's keyboard.
    setWantsKeyboardFocus (false);
    beginDragAutoRepeat (300);

    if (isEnabled())
        showPopup();
    else
        itemCount = 0;

    repaint();
}
