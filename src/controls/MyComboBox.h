#pragma once

#include "controls/ComboRandomDeck.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The synth panel's drop-down list (and the plain one of a few other screens, chosen by
    component name). It keeps its own item records with an enabled flag each, shows its own
    menu, opens the MIDI-learn menu on a right-click, paints a coloured box that carries the
    correctness mark, maps a MIDI controller value to an item, and owns the random-pick deck
    the patch randomizer deals from. A click never takes the keyboard focus. */
class MyComboBox : public juce::ComboBox
{
public:
    explicit MyComboBox (const juce::String& componentName);
    ~MyComboBox() override;

    struct ItemRecord
    {
        juce::String text;
        int id;
        bool enabled;
    };

    /** Appends a record (for id != 0) and the framework item. */
    void addItemWithState (const juce::String& text, int id);

    /** Enables or disables the item with that id, in the menu and in the framework's list. */
    virtual void setItemEnabledState (int id, bool enabled);

    /** Empties the item list and the records (a lesson refills them). */
    virtual void clearItemsAndRecords();

    /** The item a controller value 0..127 selects: the n items share the range in equal bands.
        0 when the box has no items. */
    int itemIdFromMidi (int cc) const;

    /** Appends ids to the random-pick deck. */
    void setRandomIds (const std::vector<int>& ids);

    /** An enabled id, drawn uniformly, preferring those the deck does not list; 0 when none is enabled. */
    int getRandomId();

    /** The ids of the enabled framework items, in menu order. */
    std::vector<int> enabledItemIds() const;

    /** Active: full opacity, enabled again unless a lesson locked it. Inactive: alpha 0.2, disabled. */
    void setActive (bool active);

    /** A remembered (item id, mark) pair of the last hint. */
    struct MarkMemory
    {
        int itemId;
        int mark;
    };

    //==============================================================================
    float activeAlpha = 1.0f;
    bool showArrows = false;
    bool tickSelected = true;
    int mark = 0;
    int lockState = 0;
    int paramIndex = 0;
    juce::Component* caption = nullptr;
    std::vector<MarkMemory> markMemory;
    std::vector<ItemRecord> itemRecords;
    ComboRandomDeck randomDeck;
    juce::PopupMenu menu;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void showPopup() override;
    void valueChanged (juce::Value&) override;

    /** Boxes of other screens drawn plain grey, without marks. */
    bool hasPlainStyle() const;

protected:
    /** Shows a built menu under the box; a picked item is selected asynchronously. */
    void showMenu (juce::PopupMenu& menuToShow);

private:
    void paintSynthStyle (juce::Graphics&);
    void paintPlainStyle (juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyComboBox)
};

//==============================================================================
/** The waveform selector: draws a small wave icon for the selected item (the box shows no
    text) and shows the icons in its menu. */
class ComboImageBox : public MyComboBox
{
public:
    explicit ComboImageBox (const juce::String& componentName);

    struct IconItem
    {
        juce::String name;      ///< "saw", "pulse", "triangle", "sine" or "s&h"
        juce::String text;
        int id;
        bool enabled = true;
    };

    /** Appends an icon item; the framework item's text is a single blank. */
    void setItems (const juce::String& iconName, const juce::String& text, int id);

    void setItemEnabledState (int id, bool enabled) override;
    void clearItemsAndRecords() override;

    enum class IconVariant { box, menu };

    /** The wave icon's path for an item; empty when there is none. */
    juce::Path drawWaveIcon (int id, IconVariant variant) const;

    std::vector<IconItem> iconItems;
    float pulseIconWidth = 0.5f;
    juce::PopupMenu imageMenu;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void showPopup() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboImageBox)
};
