#pragma once

#include "controls/ButtonKelvora.h"
#include "navigation/HomeComponent.h"

#include <memory>

/** The home page while the Remakes pack is current: it points at the table of contents,
    where the remakes are listed, and leads back to the core pack. */
class HomeRemakesComponent : public HomeSubComponent
{
public:
    HomeRemakesComponent (ModuleOwner* owner, HomeHost* host, HomeComponent* home);
    ~HomeRemakesComponent() override;

    void buttonClicked (juce::Button*) override;
    void showHint (const juce::String& name, int milliseconds) override;
    void hideHint (const juce::String& name) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The two columns' left edges in pixels for a margin m at scale s: the left one
        keeps 36 units from the sidebar, the right one moves in with a narrow margin. */
    static float leftColumn (float margin, float scale);
    static float rightColumn (float margin, float scale);

    /** The core pack's name in the text's second line, bold: the span from character 67
        as long as " Kelvora's Orlimar", cut to the text. */
    static juce::AttributedString pitch (const juce::String& text, float scale);

    std::unique_ptr<ButtonKelvora> orlimarButton;
    juce::Image remakesPicture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HomeRemakesComponent)
};
