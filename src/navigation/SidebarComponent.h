#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class UserStats;

/** The lesson sidebar beside the screens. The tree of lessons is the navigation's to
    build; this keeps the calls the shell makes and draws the empty column. */
class SidebarComponent : public juce::Component
{
public:
    explicit SidebarComponent (UserStats* store);

    void setUserStats (UserStats* store)    { userStats = store; }
    void setCollapsed (bool shouldBeCollapsed);
    bool isCollapsed() const noexcept       { return collapsed; }
    void refreshItems() {}
    void openCurrentLevel() {}

    void paint (juce::Graphics&) override;

private:
    UserStats* userStats = nullptr;
    bool collapsed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidebarComponent)
};
