// The preset menu: folders scanned into numbered items and sub-menus, the current preset
// ticked, names looked up, a chosen preset loaded through the screen's patch manager.
#include "PanelRig.h"
#include "controls/MyAlertWindow.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"
#include "controls/ServiceAlert.h"
#include "controls/SynthLookAndFeel.h"
#include "panel/PatchManager.h"
#include "panel/PresetBox.h"
#include "patch/PatchFile.h"
#include "platform/ServiceSettings.h"
#include "platform/WebPages.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace PanelRig;

namespace
{
    struct MenuItem
    {
        int id;
        juce::String text;
        bool ticked;
        int depth;

        bool operator== (const MenuItem& other) const
        {
            return id == other.id && text == other.text && ticked == other.ticked && depth == other.depth;
        }
    };

    std::ostream& operator<< (std::ostream& out, const MenuItem& item)
    {
        return out << "{" << item.id << " " << item.text << (item.ticked ? " ticked" : "") << " depth " << item.depth << "}";
    }

    /** The menu as a flat list, sub-menus as items with id 0 followed by their contents. */
    void flatten (const juce::PopupMenu& menu, int depth, std::vector<MenuItem>& out)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            out.push_back ({ item.itemID, item.text, item.isTicked, depth });

            if (item.subMenu != nullptr)
                flatten (*item.subMenu, depth + 1, out);
        }
    }

    struct BoxRig
    {
        BoxRig()
        {
            for (auto path : { "global/b.xml", "global/A.xml", "global/Leads/c.xml", "global/version.txt", "global/.DS_Store", "global/Lead_06132025.bad",
                               "global/.hidden.xml", "local/Favorites/fav.xml", "local/notes.txt", "local/A.xml",
                               "local/X/y.xml", "local/X/Z/w.xml" })
            {
                folder.file (path).getParentDirectory().createDirectory();
                folder.file (path).replaceWithText ("<Kelvora/>");
            }

            box.rebuildPresetTrees();
        }

        std::vector<MenuItem> menu()
        {
            box.showPopup();
            juce::PopupMenu::dismissAllActiveMenus();
            Mouse::settle (20);
            std::vector<MenuItem> items;
            flatten (box.menu, 0, items);
            return items;
        }

        TemporaryFolder folder;
        PresetBox box { folder.file ("global"), folder.file ("local") };
    };
}

TEST (PresetBox, NumbersPresetsInTreeOrderWithFoldersAsSubMenus)
{
    BoxRig rig;
    EXPECT_TRUE (rig.folder.file ("local/User Presets").isDirectory());
    EXPECT_EQ (rig.box.getName(), "presetBox");

    const std::vector<MenuItem> expected {
        { 1, "A", false, 0 }, { 2, "b", false, 0 }, { 0, "Leads", false, 0 }, { 3, "c", false, 1 },
        // Local: files first, then folders; inside a folder its folders come first.
        { 4, "A", false, 0 }, { 5, "notes", false, 0 },
        { 0, "Favorites", false, 0 }, { 6, "fav", false, 1 },
        { 0, "User Presets", false, 0 },
        { 0, "X", false, 0 }, { 0, "Z", false, 1 }, { 7, "w", false, 2 }, { 8, "y", false, 1 },
        { PresetBox::libraryItemId, "Velbrook Preset Library...", false, 0 },
    };

    EXPECT_EQ (rig.menu(), expected);

    // Item id k names entry k - 1.
    ASSERT_EQ (rig.box.presets.size(), 8u);
    EXPECT_EQ (rig.box.presets[6].first, "w");
    EXPECT_EQ (rig.box.presets[2].second, rig.folder.file ("global/Leads/c.xml").getFullPathName());
}

TEST (PresetBox, TicksTheCurrentPresetAndEveryFolderAroundIt)
{
    BoxRig rig;
    rig.box.currentPresetPath = rig.folder.file ("local/X/Z/w.xml").getFullPathName();

    int ticked = 0;

    for (const auto& item : rig.menu())
    {
        const bool shouldTick = item.text == "w" || item.text == "X" || item.text == "Z";
        EXPECT_EQ (item.ticked, shouldTick) << item;
        ticked += item.ticked ? 1 : 0;
    }

    EXPECT_EQ (ticked, 3);
}

TEST (PresetBox, FindsByExactNameGlobalFirstAndRescansOnRequest)
{
    BoxRig rig;
    EXPECT_EQ (rig.box.findPreset ("A"), rig.folder.file ("global/A.xml").getFullPathName());
    EXPECT_EQ (rig.box.findPreset ("a"), "");
    EXPECT_EQ (rig.box.findPreset ("fav"), rig.folder.file ("local/Favorites/fav.xml").getFullPathName());

    rig.folder.file ("local/User Presets/Mine.xml").replaceWithText ("<Kelvora/>");
    EXPECT_EQ (rig.box.findPreset ("Mine"), "");
    rig.box.rebuildPresetTrees();
    EXPECT_NE (rig.box.findPreset ("Mine"), "");

    auto* tree = rig.box.presetTree.get();
    EXPECT_EQ (tree->getTagName(), "presetHeirarchy");
    EXPECT_EQ (tree->getChildElement (0)->getTagName(), "global");
    EXPECT_EQ (tree->getChildElement (1)->getTagName(), "local");
}

TEST (PresetBox, AMissingGlobalFolderIsLeftOut)
{
    TemporaryFolder folder;
    PresetBox box (folder.file ("nowhere"), folder.file ("local"));
    EXPECT_EQ (box.presetTree->getNumChildElements(), 1);
    EXPECT_EQ (box.presetTree->getChildElement (0)->getTagName(), "local");
}

namespace
{
    /** The standalone synth as the preset menu sees it. */
    struct Screen : juce::Component, PresetScreen
    {
        PatchManager* getPresetPatchManager() override           { return manager; }
        void updateAuthorLabel (const juce::String& path) override { authors.add (path); }

        PatchManager* manager = nullptr;
        juce::StringArray authors;
    };
}

TEST (PresetBox, AChosenPresetLoadsThroughTheScreensPatchManager)
{
    Rig rig;
    PatchManager manager (rig.panel, rig.owner);
    TemporaryFolder folder;

    auto values = SynthParams::defaultPatch();
    values[P::cutoff] = 0.38f;
    ASSERT_TRUE (PatchFile::writePreset (values, folder.file ("global/Dark.xml")));
    folder.file ("local").createDirectory();

    Screen screen;
    screen.manager = &manager;
    PresetBox box (folder.file ("global"), folder.file ("local"));
    screen.addAndMakeVisible (box);

    box.menuItemChosen (1);
    EXPECT_EQ (box.getText(), "Dark");
    EXPECT_EQ (box.currentPresetName, "Dark");
    EXPECT_EQ (rig.owner.allParameters[P::cutoff], 0.38f);
    EXPECT_EQ (screen.authors, juce::StringArray (folder.file ("global/Dark.xml").getFullPathName()));

    // Dismissed: nothing; an id past the list: an empty choice, nothing loaded, and the box
    // goes on naming the preset that plays.
    box.menuItemChosen (0);
    box.menuItemChosen (99);
    EXPECT_EQ (box.currentPresetPath, folder.file ("global/Dark.xml").getFullPathName());
    EXPECT_EQ (box.getText(), "Dark");
    EXPECT_EQ (rig.owner.wholePatches, 1);
}

TEST (PresetBox, ChineseAndJapanesePresetNamesDrawInTheBox)
{
    if (! juce::File ("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc").existsAsFile())
        GTEST_SKIP() << "fonts-noto-cjk is not installed";

    const juce::String japanese (juce::CharPointer_UTF8 ("\xe5\x90\x8d\xe5\x89\x8d"));   // 名前
    const juce::String chinese (juce::CharPointer_UTF8 ("\xe5\xbc\xa0\xe4\xbc\x9f"));    // 张伟
    const auto boxes = juce::String::repeatedString (juce::String::charToString (0xffff), 2);   // no font has it

    Rig rig;
    PatchManager manager (rig.panel, rig.owner);
    TemporaryFolder folder;

    for (const auto& name : { japanese, chinese })
        ASSERT_TRUE (PatchFile::writePreset (SynthParams::defaultPatch(), folder.file ("global/" + name + ".xml")));

    folder.file ("local").createDirectory();

    SynthLookAndFeel look;
    Screen screen;
    screen.manager = &manager;
    PresetBox box (folder.file ("global"), folder.file ("local"));
    box.setLookAndFeel (&look);
    box.setSize (190, 30);
    screen.addAndMakeVisible (box);

    auto shotOfChoice = [&box] (const juce::String& name)
    {
        for (size_t i = 0; i < box.presets.size(); ++i)
            if (box.presets[i].first == name)
                box.menuItemChosen ((int) i + 1);

        EXPECT_EQ (box.getText(), name);
        return Screenshots::of (box);
    };

    const auto japaneseShot = shotOfChoice (japanese);
    const auto chineseShot = shotOfChoice (chinese);
    box.setText (boxes, juce::dontSendNotification);
    const auto boxedShot = Screenshots::of (box);

    // The text sits left of the arrow; each name differs from the boxes and from the other.
    const juce::Rectangle<int> text (0, 0, 120, 30);
    EXPECT_GT (PixelProbes::differingPixels (japaneseShot.getClippedImage (text), boxedShot.getClippedImage (text)), 60);
    EXPECT_GT (PixelProbes::differingPixels (chineseShot.getClippedImage (text), boxedShot.getClippedImage (text)), 60);
    EXPECT_GT (PixelProbes::differingPixels (japaneseShot.getClippedImage (text), chineseShot.getClippedImage (text)), 60);
    Screenshots::save (Screenshots::row ({ japaneseShot, chineseShot, boxedShot }), "preset-box-cjk-names");
    box.setLookAndFeel (nullptr);
}

TEST (PresetBox, CampaignLinksAppendTheQueryInOrder)
{
    EXPECT_EQ (makeCampaignUrl ("https://kelvora.com/presets", "preset_menu", "velbrook"),
               "https://kelvora.com/presets?utm_source=kelvora2_linux&utm_medium=app&utm_campaign=preset_menu&utm_content=velbrook");

    // The base is used as it is, even with a query of its own.
    EXPECT_TRUE (makeCampaignUrl ("B?x=1", "c", "d").startsWith ("B?x=1?utm_source="));
}

TEST (PresetBox, TheLibraryItemOpensTheMakersPresetPageOrNamesItsMissingAddress)
{
    const struct { const char* makerSite; const char* opened; bool alert; } cases[] = {
        { "https://maker.example", "https://maker.example/presets?utm_source=kelvora2_linux&utm_medium=app&utm_campaign=preset_menu&utm_content=velbrook", false },
        { "",                      nullptr,                                                                                                     true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.makerSite);
        ServiceSettings::set ({ { ServiceSettings::makerSite, c.makerSite } });
        juce::StringArray opened;
        WebPages::setOpener ([&opened] (const juce::String& address) { opened.add (address); return true; });
        BoxRig rig;

        rig.box.menuItemChosen (PresetBox::libraryItemId);
        Mouse::settle (20);

        EXPECT_EQ (opened, c.opened != nullptr ? juce::StringArray (c.opened) : juce::StringArray());
        auto* alert = dynamic_cast<MyAlertWindow*> (juce::Component::getCurrentlyModalComponent());
        EXPECT_EQ (alert != nullptr, c.alert);

        if (alert != nullptr)
        {
            EXPECT_EQ (alert->getAlertContent().messageText.getText(), ServiceAlert::message (ServiceSettings::makerSite));
            alert->exitModalState (0);
            Mouse::settle (20);
        }

        WebPages::setOpener ({});
        ServiceSettings::set ({});
    }
}
