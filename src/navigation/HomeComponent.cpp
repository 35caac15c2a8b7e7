#include "navigation/HomeComponent.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"

namespace
{
    /** What a page shows until it is built out: its name on the screens' dark ground. */
    void drawPageName (juce::Graphics& g, const juce::Component& page)
    {
        g.setColour (juce::Colour (0xffd4d9da));
        g.setFont (getStyleTypeface ("bold", true).withHeight (19.0f * ShellGlobals::uiScale));
        g.drawText (page.getName(), page.getLocalBounds(), juce::Justification::centred);
    }

    /** The Remakes page's ground: a dark vertical gradient with a soft light at the top. */
    juce::Image remakesBackground()
    {
        juce::Image image (juce::Image::RGB, 672, 641, false);
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2f4855), 336.0f, 0.0f,
                                                 juce::Colour (0xff15191b), 336.0f, 641.0f, false));
        g.fillAll();
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x40d4d9da), 336.0f, 0.0f,
                                                 juce::Colour (0x00d4d9da), 336.0f, 240.0f, true));
        g.fillEllipse (36.0f, -240.0f, 600.0f, 480.0f);
        return image;
    }
}

HomeSubComponent::HomeSubComponent (ModuleOwner* ownerToKeep, HomeComponent* homeToKeep)
    : owner (ownerToKeep), home (homeToKeep)
{
}

//==============================================================================
HomeOrlimarComponent::HomeOrlimarComponent (ModuleOwner* ownerToKeep, HomeComponent* homeToKeep)
    : HomeSubComponent (ownerToKeep, homeToKeep)
{
    setName ("HomeOrlimarComponent");
}

void HomeOrlimarComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2f3639));
    drawPageName (g, *this);
}

//==============================================================================
HomeRemakesComponent::HomeRemakesComponent (ModuleOwner* ownerToKeep, HomeComponent* homeToKeep)
    : HomeSubComponent (ownerToKeep, homeToKeep),
      background (remakesBackground())
{
    setName ("HomeRemakesComponent");

    orlimarButton = std::make_unique<ButtonKelvora> ("orlimarButton", 4, this, juce::translate ("Launch The Orlimar"),
                                                     juce::Justification::centred,
                                                     juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da));
    orlimarButton->font = getStyleTypeface ("bold", true).withHeight (19.0f);
    orlimarButton->fontHeight = 19.0f;
    orlimarButton->addListener (this);
    orlimarButton->setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (*orlimarButton);
}

HomeRemakesComponent::~HomeRemakesComponent() = default;

void HomeRemakesComponent::buttonClicked (juce::Button* button)
{
    if (button == orlimarButton.get() && owner != nullptr)
        owner->selectLessonPack ("The Orlimar");
}

void HomeRemakesComponent::paint (juce::Graphics& g)
{
    g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
    drawPageName (g, *this);
}

void HomeRemakesComponent::resized()
{
    const auto s = ShellGlobals::uiScale;
    const int width = (int) (220 * s), height = (int) (40 * s);
    orlimarButton->setBounds ((getWidth() - width) / 2, getHeight() - (int) (90 * s), width, height);
}

//==============================================================================
HomeComponent::~HomeComponent()
{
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

void HomeComponent::showHint (const juce::String& name, int milliseconds)
{
    if (page != nullptr)
        page->showHint (name, milliseconds);
}

void HomeComponent::hideHint (const juce::String& name)
{
    if (page != nullptr)
        page->hideHint (name);
}

void HomeComponent::resized()
{
    if (page != nullptr)
        page->setBounds (getLocalBounds());
}
