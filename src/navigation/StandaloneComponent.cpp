#include "navigation/StandaloneComponent.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "panel/PatchManager.h"
#include "panel/SynthComponent.h"

namespace
{
    constexpr int presetRowHeight = 34;   // design units
    constexpr int hostPollTimer = 0;
}

StandaloneComponent::StandaloneComponent (ModuleOwner* ownerToKeep)
    : owner (ownerToKeep)
{
}

StandaloneComponent::~StandaloneComponent()
{
    stopTimer (hostPollTimer);
    host = nullptr;
}

void StandaloneComponent::buildScreen()
{
    ShellGlobals::moduleAreaWidth = SynthComponent::designWidth;
    addAndMakeVisible (presetBox);
}

bool StandaloneComponent::isContentReady()
{
    return host != nullptr && host->isSynthCreated();
}

void StandaloneComponent::focusKeyboard()
{
    if (host != nullptr && host->controllerStrip != nullptr)
        grabFocusIfWanted (host->controllerStrip->keyboard);
}

PatchManager* StandaloneComponent::getPresetPatchManager()
{
    return host != nullptr ? host->patchManager.get() : nullptr;
}

void StandaloneComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2f3639));
}

void StandaloneComponent::resized()
{
    if (host == nullptr)
        return;

    const auto s = ShellGlobals::uiScale;
    const int width = (int) (SynthComponent::designWidth * s);
    const int left = juce::jmax (0, (getWidth() - width) / 2);

    presetBox.setBounds (left + (int) (8 * s), (int) (5 * s), (int) (220 * s), (int) ((presetRowHeight - 10) * s));
    host->setBounds (left, (int) (presetRowHeight * s), width,
                     (int) ((SynthComponent::designHeight + SynthHostComponent::stripHeight) * s));
}

void StandaloneComponent::timerCallback (int timerId)
{
    if (timerId != hostPollTimer || host == nullptr || ! host->isLoaded())
        return;

    stopTimer (hostPollTimer);
    host->createSynth();
    resized();
    loadDefaultSound();
}

void StandaloneComponent::loadDefaultSound()
{
    // The standalone synth's default sound, else "Init". Nobody chose the file, so a
    // refused one gets a message of its own.
    const auto report = presetBox.loadFirstOf (*host->patchManager, { "LEAD Cascading Sync", "Init" });

    if (report.isNotEmpty())
        MyAlertWindow::show (0, TRANS ("A start-up preset could not be loaded"), TRANS ("close"), report, "stay", {});
}
