// Damaged and hostile preset files where a learner meets them: chosen in the preset menu
// (from the shared folder and from Favorites) and as the start-up preset. Nothing may
// crash, hang or assert; the panel and the engine keep finite values in range; a refused
// file is named in the message, and no file is ever changed.
#include "PanelRig.h"
#include "controls/MyAlertWindow.h"
#include "panel/PatchManager.h"
#include "panel/PresetBox.h"
#include "patch/PatchFile.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

using namespace PanelRig;

namespace
{
    juce::String validPreset()
    {
        auto values = SynthParams::defaultPatch();
        values[P::cutoff] = 0.38f;
        values[P::osc2Wave] = 2.0f;
        return PatchFile::createPresetElement (values)->toString();
    }

    juce::String everyAttribute (const juce::String& value)
    {
        juce::String text ("<Kelvora");

        for (const auto& id : SynthParams::ids)
            text << " " << id << "=\"" << value << "\"";

        return text + " version=\"2\"/>";
    }

    juce::String deepNesting (int bytes)
    {
        const auto levels = bytes / 7;
        return "<Kelvora osc1On=\"1\">" + juce::String::repeatedString ("<a>", levels)
               + juce::String::repeatedString ("</a>", levels) + "</Kelvora>";
    }

    juce::String truncatedAt (double fraction)
    {
        const auto text = validPreset();
        return text.substring (0, (int) (text.length() * fraction));
    }

    struct HostileCase
    {
        juce::String name, text;
        bool loads;   ///< accepted, with every value made sane; otherwise refused
    };

    std::vector<HostileCase> hostileCases()
    {
        const auto valid = validPreset();
        const auto midAttribute = valid.indexOf ("cutoff=\"") + 9;

        return {
            { "deep 5 KB", deepNesting (5 * 1024), false },
            { "deep 90 KB", deepNesting (90 * 1024), false },
            { "deep 200 KB", deepNesting (200 * 1024), false },
            { "nan", everyAttribute ("nan"), true },
            { "inf", everyAttribute ("inf"), true },
            { "minus inf", everyAttribute ("-inf"), true },
            { "huge values", everyAttribute ("1e30"), true },
            { "negative", everyAttribute ("-1e30"), true },
            { "minus five", everyAttribute ("-5"), true },
            { "cut after one character", truncatedAt (0.0) + "<", false },
            { "cut at 40 percent", truncatedAt (0.4), false },
            { "cut mid-attribute", valid.substring (0, midAttribute), false },
            { "cut before the end", valid.trimEnd().dropLastCharacters (2), false },
            { "billion laughs", "<?xml version=\"1.0\"?>\n<!DOCTYPE Kelvora [\n <!ENTITY a \"aaaaaaaaaa\">\n"
                                " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
                                " <!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n]>\n<Kelvora osc1On=\"1\" author=\"&d;&d;&d;&d;\"/>", false },
            { "external entity", "<?xml version=\"1.0\"?>\n<!DOCTYPE Kelvora SYSTEM \"other.dtd\">\n<Kelvora osc1On=\"&x;\"/>", false },
            { "empty", "", false },
            { "wrong root", "<Preset osc1On=\"1\" cutoff=\"0.2\"/>", false },
            { "not XML", "a shopping list", false },
            { "no oscillators", "<Kelvora cutoff=\"0.2\" res=\"0.5\"/>", false },
            { "huge file", valid.replace ("<Kelvora", "<!--" + juce::String::repeatedString ("x", 5 * 1024 * 1024) + "-->\n<Kelvora"), false },
        };
    }

    /** The standalone synth as the preset menu sees it. */
    struct Screen : juce::Component, PresetScreen
    {
        PatchManager* getPresetPatchManager() override             { return manager; }
        void updateAuthorLabel (const juce::String&) override      {}

        PatchManager* manager = nullptr;
    };

    struct MenuRig : Rig
    {
        MenuRig()
        {
            folder.file ("global/Init.xml").getParentDirectory().createDirectory();
            folder.file ("global/Init.xml").replaceWithText (validPreset());
            screen.manager = &manager;
            screen.addAndMakeVisible (box);
        }

        /** The preset's menu item id after a rescan. */
        int itemFor (const juce::String& path)
        {
            box.rebuildPresetTrees();

            for (size_t i = 0; i < box.presets.size(); ++i)
                if (box.presets[i].second == path)
                    return (int) i + 1;

            return 0;
        }

        TemporaryFolder folder;
        PatchManager manager { panel, owner };
        Screen screen;
        PresetBox box { folder.file ("global"), folder.file ("local") };
    };

    /** Closes the alert on screen and returns its message; empty when none shows. */
    juce::String takeAlertMessage()
    {
        Mouse::settle (20);
        auto* alert = dynamic_cast<MyAlertWindow*> (juce::Component::getCurrentlyModalComponent());

        if (alert == nullptr)
            return {};

        const auto message = alert->getAlertContent().messageText.getText();
        alert->exitModalState (0);
        Mouse::settle (20);
        return message;
    }

    bool isSane (int index, float value)
    {
        const auto& range = SynthParams::ranges[(size_t) index];
        return std::isfinite (value) && value >= range.minimum && value <= range.maximum;
    }

    void expectSaneValues (MenuRig& rig, const juce::String& label)
    {
        for (int index = 0; index < SynthParams::numParams; ++index)
        {
            if (rig.panel.getControl (index) != nullptr)
            {
                EXPECT_TRUE (isSane (index, rig.panel.getParameterValue (index)))
                    << label << ": panel " << SynthParams::ids[(size_t) index] << " = " << rig.panel.getParameterValue (index);
            }

            if (rig.owner.wholePatches > 0)
            {
                EXPECT_TRUE (isSane (index, rig.owner.allParameters[(size_t) index]))
                    << label << ": engine " << SynthParams::ids[(size_t) index] << " = " << rig.owner.allParameters[(size_t) index];
            }
        }
    }

    // Not a MemoryBlock: comparing two empty ones hands memcmp null pointers.
    std::vector<char> bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        const auto* begin = static_cast<const char*> (data.getData());
        return { begin, begin + data.getSize() };
    }

    /** One way into the program for a file: returns what the learner was told. */
    struct Path
    {
        const char* name;
        const char* relativePath;
        bool startUp;
    };

    constexpr Path paths[] {
        { "menu", "global/Hostile.xml", false },
        { "favourites", "local/Favorites/Hostile.xml", false },
        { "start-up", "global/LEAD Cascading Sync.xml", true },
    };
}

TEST (HostileFiles, NeverCrashHangOrAssertAndAreNamedWhenRefused)
{
    for (const auto& c : hostileCases())
    {
        for (const auto& path : paths)
        {
            const auto label = c.name + " via " + path.name;
            MenuRig rig;
            const auto file = rig.folder.file (path.relativePath);
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (file.replaceWithText (c.text)) << label;
            const auto before = bytesOf (file);

            // Start from a good preset, so that a refusal shows which one stays.
            rig.box.menuItemChosen (rig.itemFor (rig.folder.file ("global/Init.xml").getFullPathName()));
            ASSERT_EQ (rig.box.getText(), "Init") << label;

            juce::String told;

            if (path.startUp)
            {
                told = rig.box.loadFirstOf (rig.manager, { "LEAD Cascading Sync", "Init" });
                EXPECT_EQ (takeAlertMessage(), "") << label;
                EXPECT_FALSE (told.contains ("you chose")) << label;
            }
            else
            {
                rig.box.menuItemChosen (rig.itemFor (file.getFullPathName()));
                told = takeAlertMessage();
            }

            if (c.loads)
            {
                EXPECT_EQ (told, "") << label;
                EXPECT_EQ (rig.box.currentPresetPath, file.getFullPathName()) << label;
                EXPECT_EQ (rig.box.getText(), file.getFileNameWithoutExtension()) << label;
            }
            else
            {
                EXPECT_TRUE (told.contains ("\"" + file.getFileName() + "\"")) << label << ": " << told;
                EXPECT_EQ (rig.box.getText(), "Init") << label;
            }

            expectSaneValues (rig, label);
            EXPECT_TRUE (bytesOf (file) == before) << label;
        }
    }
}

TEST (HostileFiles, EachRefusalSaysWhatIsWrong)
{
    struct Case { const char* text; const char* words; };
    const Case cases[] {
        { "<Kelvora osc1On=\"1\" cutoff=\"0.", "damaged" },
        { "<Kelvora cutoff=\"0.2\"/>", "damaged" },
        { "<!DOCTYPE x [<!ENTITY e \"e\">]><Kelvora osc1On=\"&e;\"/>", "damaged" },
        { "<Preset osc1On=\"1\"/>", "not a Kelvora preset" },
        { "", "not a Kelvora preset" },
    };

    for (const auto& c : cases)
    {
        MenuRig rig;
        const auto file = rig.folder.file ("global/Odd.xml");
        file.replaceWithText (c.text);
        rig.box.menuItemChosen (rig.itemFor (file.getFullPathName()));
        EXPECT_TRUE (takeAlertMessage().contains (c.words)) << c.text;
    }

    MenuRig rig;
    const auto large = rig.folder.file ("global/Large.xml");
    large.replaceWithText (validPreset().replace ("/>", juce::String::repeatedString (" ", 300 * 1024) + "/>"));
    rig.box.menuItemChosen (rig.itemFor (large.getFullPathName()));
    EXPECT_TRUE (takeAlertMessage().contains ("too large"));
}
