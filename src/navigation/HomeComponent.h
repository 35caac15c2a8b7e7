#pragma once

#include "controls/ButtonKelvora.h"
#include "panel/ModuleOwner.h"

#include <memory>

class HomeComponent;

/** One page of the home screen: the core pack's page or the Remakes page. */
class HomeSubComponent : public juce::Component
{
public:
    HomeSubComponent (ModuleOwner* owner, HomeComponent* home);

    virtual void showHint (const juce::String& /*name*/, int /*milliseconds*/) {}
    virtual void hideHint (const juce::String& /*name*/) {}

    ModuleOwner* owner;
    HomeComponent* home;
};

/** The core pack's home page; until it is built out it shows its name. */
class HomeOrlimarComponent : public HomeSubComponent
{
public:
    HomeOrlimarComponent (ModuleOwner* owner, HomeComponent* home);

    void paint (juce::Graphics&) override;
};

/** The Remakes pack's home page, with the way back to the core pack. */
class HomeRemakesComponent : public HomeSubComponent,
                             public juce::Button::Listener
{
public:
    HomeRemakesComponent (ModuleOwner* owner, HomeComponent* home);
    ~HomeRemakesComponent() override;

    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Image background;
    std::unique_ptr<ButtonKelvora> orlimarButton;
};

/** The home screen: a thin host of one page. Always ready; hints go to the page. */
class HomeComponent : public Module
{
public:
    HomeComponent() = default;
    ~HomeComponent() override;

    bool isContentReady() override                                { return true; }
    void showHint (const juce::String& name, int milliseconds) override;
    void hideHint (const juce::String& name) override;

    void resized() override;

    /** Added as a visible child; the home screen owns it. */
    void setPage (std::unique_ptr<HomeSubComponent> newPage);

    std::unique_ptr<HomeSubComponent> page;
};
