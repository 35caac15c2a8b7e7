#include "app/StandInSynthModule.h"
#include "app/TopComponent.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "panel/PatchManager.h"
#include "panel/SynthComponent.h"
#include "panel/SynthHostComponent.h"

namespace
{
    constexpr int presetRowHeight = 34;   // design units
}

StandInSynthModule::StandInSynthModule (TopComponent& ownerToUse)
    : owner (ownerToUse)
{
    setName ("standInSynth");
    ShellGlobals::moduleAreaWidth = SynthComponent::designWidth;

    addAndMakeVisible (presetBox);
    host = std::make_unique<SynthHostComponent> (owner, false);
    addAndMakeVisible (*host);
    startTimer (60);
}

StandInSynthModule::~StandInSynthModule()
{
    stopTimer();
    host = nullptr;
}

bool StandInSynthModule::isContentReady()
{
    return host->isSynthCreated();
}

void StandInSynthModule::focusKeyboard()
{
    if (host->controllerStrip != nullptr)
        grabFocusIfWanted (host->controllerStrip->keyboard);
}

PatchManager* StandInSynthModule::getPresetPatchManager()
{
    return host->patchManager.get();
}

void StandInSynthModule::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2f3639));
}

void StandInSynthModule::resized()
{
    const auto s = ShellGlobals::uiScale;
    const int width = (int) (SynthComponent::designWidth * s);
    const int left = juce::jmax (0, (getWidth() - width) / 2);

    presetBox.setBounds (left + (int) (8 * s), (int) (5 * s), (int) (220 * s), (int) ((presetRowHeight - 10) * s));
    host->setBounds (left, (int) (presetRowHeight * s), width,
                     (int) ((SynthComponent::designHeight + SynthHostComponent::stripHeight) * s));
}

void StandInSynthModule::timerCallback()
{
    if (! host->isLoaded())
        return;

    stopTimer();
    host->createSynth();
    resized();
    loadDefaultSound();
}

void StandInSynthModule::loadDefaultSound()
{
    // The standalone synth's default sound, else "Init". Nobody chose the file, so a
    // refused one gets a message of its own.
    const auto report = presetBox.loadFirstOf (*host->patchManager, { "LEAD Cascading Sync", "Init" });

    if (report.isNotEmpty())
        MyAlertWindow::show (0, TRANS ("A start-up preset could not be loaded"), TRANS ("close"), report, "stay", {});
}
