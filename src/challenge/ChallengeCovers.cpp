#include "challenge/ChallengeCovers.h"
#include "challenge/ChallengeIcons.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"

LoadCoverComponent::LoadCoverComponent()
{
    setName ("loadCover");
    addAndMakeVisible (spinner);
}

void LoadCoverComponent::show (int durationMs, SpinnerListener* owner, int step, const juce::String& caption)
{
    captionText = caption;
    ownerListener = owner;
    spinner.start (durationMs, this, step);
    setVisible (true);
    repaint();
}

void LoadCoverComponent::spinnerFinished (int step)
{
    setVisible (false);

    if (ownerListener != nullptr)
        ownerListener->spinnerFinished (step);
}

void LoadCoverComponent::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    const auto height = (float) getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xee3c4247), 0.0f, 0.0f,
                                             juce::Colour (0xee292c2f), 0.0f, height, false));
    g.fillAll();

    g.setColour (juce::Colour (0xff66b9d8));
    g.setFont (juce::Font (getStyleTypeface ("medium", true)).withHeight (27.0f * s));
    g.drawText (captionText, juce::Rectangle<int> (0, (int) (0.57f * height), getWidth(), (int) (27.0f * s)),
                juce::Justification::centredTop, true);
}

void LoadCoverComponent::resized()
{
    const auto s = ShellGlobals::uiScale;
    spinner.setBounds ((int) ((float) getWidth() / 2.0f - 60.0f * s), (int) (0.4f * (float) getHeight() - 60.0f * s),
                       (int) (120.0f * s), (int) (120.0f * s));
}

//==============================================================================
Stamp::Stamp()
    : stampImage (ChallengeIcons::stampImage())
{
    setName ("stamp");
    setInterceptsMouseClicks (false, false);
}

void Stamp::paint (juce::Graphics& g)
{
    const auto a = (int) (200.0f * ShellGlobals::uiScale);
    const juce::Rectangle<int> square (getWidth() / 2 - a / 2, getHeight() / 2 - a / 2, a, a);
    g.drawImage (stampImage, square.toFloat(), juce::RectanglePlacement::onlyReduceInSize);
}

//==============================================================================
HiddenPatchCoverComponent::HiddenPatchCoverComponent()
{
    setName ("hiddenPatchCover");
    addAndMakeVisible (stamp);
}

void HiddenPatchCoverComponent::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    const auto height = (float) getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4c5459), 0.0f, 0.0f,
                                             juce::Colour (0xff3e454b), 0.0f, height, false));
    g.fillRect (juce::Rectangle<float> (s, 0.0f, (float) getWidth() - s, height - s));
}

void HiddenPatchCoverComponent::resized()
{
    stamp.setBounds (getLocalBounds());
}
