#include "lessons/QuizComponent.h"
#include "controls/ShellGlobals.h"
#include "lessons/LessonComponent.h"
#include "panel/SynthComponent.h"

QuizComponent::QuizComponent()
{

    playButton = std::make_unique<ButtonKelvora> ("playButton", 4, this, juce::translate ("Play"),
                                                  juce::Justification::centred,
                                                  juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da));
    playButton->addListener (this);
    addAndMakeVisible (*playButton);
}

QuizComponent::~QuizComponent()
{
    stopTimer();

    if (mixer != nullptr && soundPlayer != nullptr)
        mixer->removeInputSource (soundPlayer.get());

    host = nullptr;
}

bool QuizComponent::isContentReady()
{
    return host != nullptr && (host->isSynthCreated() || ! isValid);
}

void QuizComponent::timerCallback()
{
    if (host == nullptr || ! host->isLoaded())
        return;

    stopTimer();

    if (isValid)
    {
        host->createSynth();
        resized();
    }
}

void QuizComponent::paint (juce::Graphics& g)
{
    drawScreenName (g, *this, juce::String ("QuizComponent") + (isValid ? juce::String() : juce::String (" (no quiz)")));
}

void QuizComponent::resized()
{
    if (host == nullptr)
        return;

    const auto s = ShellGlobals::uiScale;
    const int width = (int) (SynthComponent::designWidth * s);
    host->setBounds (juce::jmax (0, (getWidth() - width) / 2), getHeight() - (int) (SynthHostComponent::stripHeight * s),
                     width, (int) (SynthHostComponent::stripHeight * s));
}
