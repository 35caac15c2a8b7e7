#pragma once

#include "controls/ButtonKelvora.h"
#include "controls/Labels.h"

#include <functional>
#include <memory>

class OVTreeViewItem;
class OVTreeLevelComp;
class OVTreeLessonComp;
class SidebarComponent;

/** How the sidebar's rows turn names and states into what they show. */
namespace SidebarText
{
    /** A level's two-digit number and its title: "1. Your Basic Sound" gives
        { "01", "Your Basic Sound" }. Short names give what they have. */
    std::pair<juce::String, juce::String> levelNumberAndTitle (const juce::String& name);

    /** A Remakes group's name in the narrow sidebar, by sort order. */
    juce::String collapsedGroupName (const juce::String& name, int sortOrder);

    /** Whether a milestone row ("Apprentice", "Artisan", "Alchemist") is lit at `milestone`. */
    bool isMilestoneReached (const juce::String& name, int milestone);

    /** The lessons a level's progress bar counts and how many of them are finished. */
    struct Progress { int counted = 0, finished = 0; };
    Progress levelProgress (const juce::XmlElement& level, const juce::String& pack);

    /** The screen a lesson's "type" opens: quiz 3, task 4, anything else 2. */
    int screenTypeFor (const juce::String& lessonType);

    /** A locked lesson: "ul" exactly "false". */
    bool isLocked (const juce::XmlElement& lesson);

    /** The row menu's items for a lesson (ids 1 lock, 2 bonus round, 3 randomizer). */
    juce::PopupMenu rowMenu (const juce::XmlElement& lesson, bool hasBonusRound);

    /** What "Launch Randomizer" takes its settings from: "<level>:<lesson>". */
    juce::String randomizerSource (const juce::String& levelName, const juce::String& lessonName);

    /** The remake's page: its "webAddress", else the maker's recipes page with the
        campaign query. Empty when neither is known. */
    juce::String remakePage (const juce::XmlElement& lesson);

    /** Where the row menu opens for a row at `row` (screen pixels): below it, or above
        when its items would reach the window's bottom. */
    juce::Rectangle<int> rowMenuArea (juce::Rectangle<int> row, int numItems, int windowBottom);
}

//==============================================================================
/** A level row's label: a press on it is a press on the row. */
class SidebarLabel : public ListLabel
{
public:
    SidebarLabel (const juce::String& componentName, const juce::String& text, const juce::String& prefix, OVTreeLevelComp& row);
    void mouseDown (const juce::MouseEvent&) override;

    OVTreeLevelComp& row;
};

/** A level, Remakes group, milestone or spacer: number and title, open/closed arrow,
    the level's progress bar; milestones light up gold once reached. */
class OVTreeLevelComp : public juce::Component
{
public:
    OVTreeLevelComp (juce::XmlElement* element, OVTreeViewItem* item);
    ~OVTreeLevelComp() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isReached() const;

    std::unique_ptr<SidebarLabel> label;
    OVTreeViewItem* const item;
    juce::XmlElement* const element;
    juce::String labelText;
    float topMargin = 0.0f, contentHeight = 0.0f;
    const bool isMilestone;

private:
    void updateMargins();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OVTreeLevelComp)
};

//==============================================================================
/** A lesson row's name: presses, drags and releases go to the row. */
class LessonLabel : public juce::Label
{
public:
    LessonLabel (const juce::String& componentName, const juce::String& text, OVTreeLessonComp& row);
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    OVTreeLessonComp& row;
};

/** One lesson: go button (play or replay), name, stars, bonus plus, saved-progress
    bar, padlock, and the row menu (in Remakes, the remake's web page). */
class OVTreeLessonComp : public juce::Component,
                         public juce::Button::Listener
{
public:
    OVTreeLessonComp (juce::XmlElement* element, OVTreeViewItem* item, OVTreeViewItem* parentItem);
    ~OVTreeLessonComp() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** The row's lesson is the running one. */
    bool isCurrentLesson() const;

    /** Leaves the running screen (asking where work would be lost) and starts this
        lesson; `done` gets the answer. */
    void launchLesson (std::function<void (bool)> done);

    /** The row menu's answer; `row` is null when a rebuild deleted the row meanwhile. */
    static void menuItemChosen (int result, OVTreeLessonComp* row);

    juce::XmlElement* const element;
    std::unique_ptr<LessonLabel> label;
    juce::Font font;
    std::unique_ptr<ButtonKelvora> menuButton, goButton;
    OVTreeViewItem* const item;
    OVTreeViewItem* const parentItem;
    bool launchPending = false;
    juce::PopupMenu rowMenu;
    const int rowHeight;

private:
    SidebarComponent* findSidebar() const;
    void showRowMenu();
    void openRemakePage();
    bool isFinished() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OVTreeLessonComp)
};
