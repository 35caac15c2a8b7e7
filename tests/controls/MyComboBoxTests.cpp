#include "controls/MyComboBox.h"
#include "controls/MidiLearn.h"
#include "controls/SynthLookAndFeel.h"
#include "controls/ColourBlindScope.h"
#include "controls/LanguageScope.h"
#include "controls/PeerInput.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"

#include <gtest/gtest.h>

namespace
{
    /** The filter-type box: three items whose ids are the parameter's values 1, 3 and 4. */
    std::unique_ptr<MyComboBox> filterTypeBox()
    {
        auto box = std::make_unique<MyComboBox> ("filterType");
        box->addItemWithState ("LOW PASS", 1);
        box->addItemWithState ("HIGH PASS", 3);
        box->addItemWithState ("BAND PASS", 4);
        box->setSelectedId (1, juce::dontSendNotification);
        box->setSize (80, 18);
        return box;
    }

    struct MenuItem { int id; juce::String text; bool enabled, ticked; bool hasIcon; };

    std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<MenuItem> items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            items.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.image != nullptr });
        }

        return items;
    }

}

TEST (MyComboBox, ControllerValuesShareTheRangeInEqualBands)
{
    MyComboBox box ("mwDest");

    for (int id : { 1, 2, 3, 4 })
        box.addItemWithState ("ITEM " + juce::String (id), id * 10);

    struct Band { int from, to, id; };

    for (const auto band : { Band { 0, 31, 10 }, Band { 32, 63, 20 }, Band { 64, 95, 30 }, Band { 96, 127, 40 } })
        for (int cc = band.from; cc <= band.to; ++cc)
            EXPECT_EQ (box.itemIdFromMidi (cc), band.id) << cc;

    // Three items: 0..42, 43..84, 85..127.
    auto three = filterTypeBox();
    EXPECT_EQ (three->itemIdFromMidi (42), 1);
    EXPECT_EQ (three->itemIdFromMidi (43), 3);
    EXPECT_EQ (three->itemIdFromMidi (84), 3);
    EXPECT_EQ (three->itemIdFromMidi (85), 4);
    EXPECT_EQ (three->itemIdFromMidi (127), 4);

    EXPECT_EQ (MyComboBox ("empty").itemIdFromMidi (64), 0);
}

TEST (MyComboBox, ItemsAreEnabledByTheirIdNotByTheirPosition)
{
    auto box = filterTypeBox();

    // Ids 3 and 4 are the second and third records: a lesson disabling 4 must not touch 3.
    box->setItemEnabledState (4, false);
    box->setItemEnabledState (3, true);

    EXPECT_TRUE (box->itemRecords[1].enabled);
    EXPECT_FALSE (box->itemRecords[2].enabled);
    EXPECT_FALSE (box->isItemEnabled (4));
    EXPECT_EQ (box->enabledItemIds(), (std::vector<int> { 1, 3 }));

    // An id without a record only reaches the framework's list.
    box->setItemEnabledState (99, false);
    EXPECT_EQ (box->itemRecords.size(), 3u);
}

TEST (MyComboBox, TheMenuListsTheRecordsWithTheSelectionTicked)
{
    auto box = filterTypeBox();
    PeerInput::Window window (*box, { 80, 80, 80, 18 });
    box->setItemEnabledState (4, false);
    box->setSelectedId (3, juce::dontSendNotification);

    PeerInput::mouseAt (*box, { 10, 9 }, {});
    PeerInput::mouseAt (*box, { 10, 9 }, juce::ModifierKeys::leftButtonModifier);

    const auto items = itemsOf (box->menu);
    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[0].text, "LOW PASS");
    EXPECT_TRUE (items[1].ticked);
    EXPECT_FALSE (items[0].ticked);
    EXPECT_FALSE (items[2].enabled);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    PeerInput::mouseAt (*box, { 10, 9 }, {});
    Mouse::settle (20);
    EXPECT_EQ (box->getSelectedId(), 3);      // a dismissed menu changes nothing

    // Disabled (or inside a disabled parent): no menu at all.
    box->setEnabled (false);
    box->showPopup();
    EXPECT_EQ (box->menu.getNumItems(), 0);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST (MyComboBox, RightClickOffersMidiLearnAndLeftClickTheItems)
{
    MidiLearn::reset();
    auto box = filterTypeBox();
    box->paramIndex = 18;
    PeerInput::Window window (*box, { 80, 80, 80, 18 });

    PeerInput::mouseAt (*box, { 10, 9 }, {});
    PeerInput::mouseAt (*box, { 10, 9 }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (box->menu.getNumItems(), 0);                // not the item menu
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    PeerInput::mouseAt (*box, { 10, 9 }, {});
    Mouse::settle (20);
}

TEST (MyComboBox, RandomPicksComeOnlyFromEnabledItems)
{
    auto box = filterTypeBox();
    box->setRandomIds ({ 1, 1, 1, 3, 4 });
    EXPECT_EQ (box->randomDeck.ids().size(), 5u);

    box->setItemEnabledState (1, false);
    box->setItemEnabledState (4, false);

    for (int i = 0; i < 50; ++i)
        EXPECT_EQ (box->getRandomId(), 3);

    box->setItemEnabledState (3, false);
    EXPECT_EQ (box->getRandomId(), 0);
}

TEST (MyComboBox, TheBoxCarriesTheMarkColour)
{
    LanguageScope scope ("English", 1.0f);
    SynthLookAndFeel lookAndFeel;
    auto box = filterTypeBox();
    box->setLookAndFeel (&lookAndFeel);
    box->showArrows = true;

    struct Case { int mark; bool colourBlind; juce::uint32 left; bool arrows; bool whiteSymbol; };
    const Case cases[] = {
        { 0, false, 0xff5cc6ed, true,  false },
        { 1, false, 0xff71dd36, true,  false },
        { 2, false, 0xffd22e2e, true,  false },
        { 3, false, 0xffffa33f, true,  false },
        { 4, false, 0x00000000, true,  false },     // no box at all
        { 2, true,  0xffd22e2e, false, true },      // "X" instead of the arrows
        { 3, true,  0xffffa33f, false, true },
        { 1, true,  0x80ffffff, true,  false },     // half-white instead of green
    };

    for (const auto& c : cases)
    {
        ColourBlindScope colourBlind (c.colourBlind);
        box->mark = c.mark;
        const auto shot = Screenshots::of (*box);

        // Just below the top edge, left of the text: the gradient's light end.
        EXPECT_TRUE (PixelProbes::near (shot.getPixelAt (2, 2), juce::Colour (c.left), 14))
            << c.mark << " " << shot.getPixelAt (2, 2).toDisplayString (true);

        const juce::Rectangle<int> arrowArea (69, 3, 7, 13);
        const auto arrowInk = PixelProbes::inkPixels (shot, arrowArea, shot.getPixelAt (77, 9));
        int white = 0;

        for (int y = arrowArea.getY(); y < arrowArea.getBottom(); ++y)
            for (int x = arrowArea.getX(); x < arrowArea.getRight(); ++x)
                if (shot.getPixelAt (x, y).getBrightness() > 0.95f && shot.getPixelAt (x, y).getSaturation() < 0.1f && shot.getPixelAt (x, y).getAlpha() == 255)
                    ++white;

        EXPECT_EQ (arrowInk > 8 && white == 0, c.arrows) << c.mark << c.colourBlind;
        EXPECT_EQ (white > 3, c.whiteSymbol) << c.mark << c.colourBlind;
    }

    box->setLookAndFeel (nullptr);
}

TEST (MyComboBox, PlainBoxesOfOtherScreensIgnoreMarks)
{
    LanguageScope scope ("English", 1.0f);
    MyComboBox box ("presetBox");
    box.setSize (120, 24);
    const auto unmarked = Screenshots::of (box);
    box.mark = 2;
    const auto marked = Screenshots::of (box);

    EXPECT_TRUE (PixelProbes::near (unmarked.getPixelAt (60, 4), juce::Colour (0xff4c5559), 8));
    EXPECT_EQ (marked.getPixelAt (60, 4), unmarked.getPixelAt (60, 4));
}

//==============================================================================
TEST (ComboImageBox, TheWaveIconsDrawInTheBoxAndTheMenu)
{
    LanguageScope scope ("English", 1.0f);
    SynthLookAndFeel lookAndFeel;
    ComboImageBox box ("lfoWave");
    box.setLookAndFeel (&lookAndFeel);
    box.setSize (60, 18);

    for (auto [name, id] : { std::pair { "triangle", 2 }, { "saw", 3 }, { "pulse", 5 }, { "s&h", 6 }, { "sine", 7 }, { "", 8 } })
        box.setItems (name, juce::String (name).toUpperCase(), id);

    for (int id : { 2, 3, 5, 6, 7 })
    {
        const auto path = box.drawWaveIcon (id, ComboImageBox::IconVariant::box);
        EXPECT_FALSE (path.isEmpty()) << id;
        EXPECT_LE (path.getBounds().getRight(), 6.0f + 0.45f * 60.0f + 0.01f);
    }

    EXPECT_TRUE (box.drawWaveIcon (8, ComboImageBox::IconVariant::box).isEmpty());
    EXPECT_TRUE (box.drawWaveIcon (99, ComboImageBox::IconVariant::box).isEmpty());

    // The pulse icon's high part follows the pulse width.
    box.pulseIconWidth = 0.25f;
    const auto narrow = box.drawWaveIcon (5, ComboImageBox::IconVariant::menu).getBounds();
    EXPECT_NEAR (narrow.getHeight(), 12.5f, 0.01f);     // 12 high, the rising edge starts half a pixel lower

    // The selected item's icon is stroked black over the box; the box shows no text.
    box.setSelectedId (3, juce::dontSendNotification);
    const auto shot = Screenshots::of (box);
    int dark = 0;

    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 40; ++x)
            if (shot.getPixelAt (x, y).getBrightness() < 0.35f)
                ++dark;

    EXPECT_GT (dark, 10);
    EXPECT_EQ (box.getText(), " ");

    box.setItemEnabledState (6, false);
    box.showPopup();
    const auto items = itemsOf (box.imageMenu);
    ASSERT_EQ (items.size(), 6u);
    EXPECT_TRUE (items[1].ticked);
    EXPECT_TRUE (items[0].hasIcon);
    EXPECT_FALSE (items[3].enabled);
    EXPECT_FALSE (items[5].hasIcon);         // no icon: shown by its text
    juce::PopupMenu::dismissAllActiveMenus();
    Mouse::settle (20);

    ComboImageBox empty ("osc1Wave");
    empty.setSize (60, 18);
    empty.showPopup();
    const auto nothing = itemsOf (empty.imageMenu);
    ASSERT_EQ (nothing.size(), 1u);
    EXPECT_EQ (nothing[0].text, "nuthin");
    EXPECT_FALSE (nothing[0].enabled);
    juce::PopupMenu::dismissAllActiveMenus();
    Mouse::settle (20);

    box.setLookAndFeel (nullptr);
}
