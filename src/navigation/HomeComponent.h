#pragma once

#include "navigation/HomeHost.h"
#include "panel/ModuleOwner.h"

#include <memory>
#include <vector>

class HomeComponent;

/** One page of the home screen: the core pack's page or the Remakes page. */
class HomeSubComponent : public juce::Component,
                         public juce::Button::Listener
{
public:
    HomeSubComponent (ModuleOwner* owner, HomeHost* host, HomeComponent* home);

    void buttonClicked (juce::Button*) override {}

    /** Re-reads the learner's milestone; the page is not redrawn by it. */
    virtual void updateMilestone() {}

    virtual void showHint (const juce::String& /*name*/, int /*milliseconds*/) {}
    virtual void hideHint (const juce::String& /*name*/) {}

    ModuleOwner* owner;
    HomeHost* host;
    HomeComponent* home;
};

/** The home screen: a thin host of one page. Always ready. Hint requests that arrive
    while it (or a parent) is disabled wait, in order, until the whole chain is enabled. */
class HomeComponent : public Module
{
public:
    HomeComponent();
    ~HomeComponent() override;

    bool isContentReady() override                                { return true; }
    void showHint (const juce::String& name, int milliseconds) override;
    void hideHint (const juce::String& name) override;

    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Added as a visible child; the home screen owns it. */
    void setPage (std::unique_ptr<HomeSubComponent> newPage);

    /** Where the pages draw from: 46 units in, at the top. */
    void updateContentOrigin();

    float contentX = 0.0f, contentY = 0.0f;
    std::unique_ptr<HomeSubComponent> page;

    struct PendingHint
    {
        juce::String name;
        int milliseconds;
    };

    std::vector<PendingHint> pendingHints;
};
