#include "navigation/HomeComponent.h"
#include "controls/ShellGlobals.h"

HomeSubComponent::HomeSubComponent (ModuleOwner* ownerToKeep, HomeHost* hostToKeep, HomeComponent* homeToKeep)
    : owner (ownerToKeep), host (hostToKeep), home (homeToKeep)
{
}

//==============================================================================
HomeComponent::HomeComponent()
{
    updateContentOrigin();
}

HomeComponent::~HomeComponent()
{
    pendingHints.clear();
    page = nullptr;
}

void HomeComponent::setPage (std::unique_ptr<HomeSubComponent> newPage)
{
    page = std::move (newPage);

    if (page != nullptr)
    {
        addAndMakeVisible (*page);
        page->setBounds (getLocalBounds());
    }
}

void HomeComponent::updateContentOrigin()
{
    contentX = 46.0f * ShellGlobals::uiScale;
    contentY = 0.0f;
}

void HomeComponent::showHint (const juce::String& name, int milliseconds)
{
    // isEnabled() is false while this screen or any parent is disabled.
    if (! isEnabled())
    {
        pendingHints.push_back ({ name, milliseconds });
        return;
    }

    if (page != nullptr)
        page->showHint (name, milliseconds);
}

void HomeComponent::hideHint (const juce::String& name)
{
    if (page != nullptr)
        page->hideHint (name);
}

void HomeComponent::enablementChanged()
{
    if (page != nullptr)
        page->enablementChanged();

    if (! isEnabled())
        return;

    auto replay = std::move (pendingHints);
    pendingHints.clear();

    for (const auto& hint : replay)
        showHint (hint.name, hint.milliseconds);
}

void HomeComponent::paint (juce::Graphics&)
{
    updateContentOrigin();
}

void HomeComponent::resized()
{
    if (page != nullptr)
        page->setBounds (getLocalBounds());
}
