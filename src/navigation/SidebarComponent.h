#pragma once

#include "controls/MyComboBox.h"
#include "navigation/NavigationHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class UserStats;

/** The pack the sidebar shows (the user's current section), compared exactly with a
    lesson's "lessonPack". */
extern juce::String currentLessonPack;

/** The user's milestone (1 to 4) as last read; decides which milestone rows are lit. */
extern int currentMilestoneNumber;

/** The Remakes sort order in effect (an index into remakesSortNames). */
extern int currentRemakesSortOrder;

//==============================================================================
/** One element of the user's progress tree in the sidebar: the section (root), a
    level, milestone or Remakes group, or a lesson. Sub-items are made when the item
    first opens. Its timer retries scrolling an opened level into view until the
    tree has laid the rows out. */
class OVTreeViewItem : public juce::TreeViewItem,
                       private juce::Timer
{
public:
    explicit OVTreeViewItem (juce::XmlElement* element);
    ~OVTreeViewItem() override;

    bool mightContainSubItems() override;
    juce::String getUniqueName() const override;
    void itemOpennessChanged (bool isNowOpen) override;
    int getItemWidth() const override;
    int getItemHeight() const override;
    std::unique_ptr<juce::Component> createItemComponent() override;
    juce::var getDragSourceDescription() override;

    /** Scrolls so the level's last lesson shows, once its rows are laid out. */
    void scrollSubItemsIntoView();

    /** Row height in layout units: 40 for levels and milestones, 28 for the first
        level ("1. Your Basic Sound") and everything else. */
    static int rowHeightFor (const juce::XmlElement& element);

    juce::XmlElement* const element;
    const juce::String name, tag;
    const int rowHeight;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OVTreeViewItem)
};

//==============================================================================
/** The table of contents down the window's left edge: the current pack's levels (in
    Remakes its groups, with a "Sort by:" box) with milestone rows between them, each
    opening to its lessons. Wide (328 units) or collapsed to the level numbers (47).
    Nothing in it takes the keyboard focus, so the computer keys keep playing notes. */
class SidebarComponent : public juce::Component,
                         public juce::ComboBox::Listener
{
public:
    SidebarComponent (NavigationHost* owner, UserStats* store);
    ~SidebarComponent() override;

    /** Rebuilds the whole tree from the store's current section. */
    void setUserStats (UserStats* store);

    /** Narrows (remembering the open levels) or widens (reopening them). */
    void setCollapsed (bool collapse);
    bool isCollapsed() const noexcept;

    /** Opens the current level and scrolls its lessons into view; while narrow it
        is only remembered. Nothing in Remakes. */
    void openCurrentLevel();

    /** Recreates every level's lesson rows from the file and re-reads the milestone. */
    void refreshItems();
    void reopenRememberedItems();

    void comboBoxChanged (juce::ComboBox*) override;
    void resized() override;

    /** The items directly under the root, in order (tests and the controller's look-ups). */
    OVTreeViewItem* getLevelItem (int index) const;
    int getNumLevelItems() const;

    NavigationHost* const owner;
    UserStats* userStats = nullptr;
    std::unique_ptr<juce::TreeView> tree;
    std::unique_ptr<MyComboBox> sortCombo;
    std::unique_ptr<juce::Label> sortLabel;
    std::vector<juce::String> rememberedItemNames;

private:
    void readMilestone();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidebarComponent)
};
