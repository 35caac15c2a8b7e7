#include "panel/SynthHostComponent.h"
#include "controls/ShellGlobals.h"
#include "engine/MidiPhrase.h"
#include "engine/SynthAudioSource.h"
#include "engine/SynthAudioSourceLoader.h"
#include "panel/PatchManager.h"
#include "panel/SynthComponent.h"
#include "patch/ParamIndex.h"
#include "randomizer/PatchRandomizer.h"

SynthHostComponent::SynthHostComponent (SynthHostShell& hostShell, bool withoutMidiInput)
    : shell (hostShell),
      deviceManager (hostShell.getAudioDeviceManager()),
      mixer (hostShell.getMixer()),
      noMidiInput (withoutMidiInput)
{
    setName ("SynthHostComponent");

    // The loader asks for the rate on its own thread: take it here, where the device lives.
    if (auto* device = deviceManager.getCurrentAudioDevice())
        deviceSampleRate.store (device->getCurrentSampleRate());

    controllerStrip = std::make_unique<ControllerComponent> (nullptr, keyboardState);
    addAndMakeVisible (*controllerStrip);

    loader = std::make_unique<SynthAudioSourceLoader> (*this);
    loader->startThread();
}

SynthHostComponent::~SynthHostComponent()
{
    // The loader goes first: it either never hands over an engine or has done so before
    // it is gone, and the thread always ends by itself.
    loader.reset();

    auto* source = getAudioSource();

    if (source != nullptr)
        mixer.removeInputSource (source);

    audioPanel.store (nullptr);

    if (source != nullptr)
        for (const auto& identifier : registeredMidiInputs)
            deviceManager.removeMidiInputDeviceCallback (identifier, &source->getMidiCollector());

    controllerStrip->synth = nullptr;
    deleteAudioSource();

    patchManager.reset();
    controllerStrip.reset();
    wideRandomizer.reset();
    tameRandomizer.reset();
    panel.reset();
}

//==============================================================================
void SynthHostComponent::createSynth()
{
    auto* source = getAudioSource();

    if (source == nullptr || panel != nullptr)
        return;

    panel = std::make_unique<SynthComponent> (*source);
    panel->getScoringContext().sampleRateSource = [this]
    {
        auto* device = deviceManager.getCurrentAudioDevice();
        return device != nullptr ? device->getCurrentSampleRate() : 0.0;
    };
    addAndMakeVisible (*panel);
    audioPanel.store (panel.get());

    tameRandomizer = std::make_unique<PatchRandomizer> (panel->getRandomizerPanel(), true);
    wideRandomizer = std::make_unique<PatchRandomizer> (panel->getRandomizerPanel(), false);

    patchManager = std::make_unique<PatchManager> (*panel, *source);
    controllerStrip->synth = &source->getSynth();

    mixer.addInputSource (source, false);

    if (! noMidiInput)
        connectMidiInputs();

    grabFocusIfWanted (controllerStrip->keyboard);
    source->setSynthEnabled (true);

    layoutPending = false;
    setVisible (true);
    resized();
}

void SynthHostComponent::registerMidiInput (const juce::String& identifier)
{
    deviceManager.addMidiInputDeviceCallback (identifier, &getAudioSource()->getMidiCollector());
    registeredMidiInputs.addIfNotAlreadyThere (identifier);
}

void SynthHostComponent::connectMidiInputs()
{
    if (! noMidiInput && getAudioSource() != nullptr)
    {
        const auto available = juce::MidiInput::getAvailableDevices();

        for (const auto& name : ShellGlobals::activeMidiInputNames)
        {
            if (name.isEmpty())
            {
                registerMidiInput ({});
                continue;
            }

            for (const auto& device : available)
            {
                if (device.name == name)
                {
                    registerMidiInput (device.identifier);
                    break;
                }
            }
        }
    }

    restartAudioDevice();
}

void SynthHostComponent::restartAudioDevice()
{
    deviceManager.setAudioDeviceSetup (deviceManager.getAudioDeviceSetup(), true);
}

void SynthHostComponent::resetAudio()
{
    if (auto* source = getAudioSource())
        source->getSynth().markAllParametersChanged();

    connectMidiInputs();
    restartAudioDevice();
}

void SynthHostComponent::resetSynth (std::function<void (bool)> done)
{
    auto* source = getAudioSource();

    if (source == nullptr || patchManager == nullptr)
    {
        if (done)
            done (false);
        return;
    }

    auto& keyboard = controllerStrip->keyboard;
    keyboard.setWantsKeyboardFocus (false);

    if (source->isPlaying())
        source->togglePlayback (true);

    source->releaseAllVoicesFast();

    patchManager->loadResetPreset (false, [safeKeyboard = juce::Component::SafePointer<juce::Component> (&keyboard), done] (bool ok)
    {
        if (safeKeyboard != nullptr)
        {
            safeKeyboard->setWantsKeyboardFocus (true);
            grabFocusIfWanted (*safeKeyboard);
        }

        if (done)
            done (ok);
    });
}

void SynthHostComponent::loadMidiFile (const juce::MidiFile& fileInSeconds)
{
    auto* source = getAudioSource();

    if (source == nullptr)
        return;

    // Tempo-synced values go out again at the tempo the source has now.
    if (panel != nullptr)
    {
        const SynthComponent::BulkLoad bulk (*panel);
        panel->sliderValueChanged (panel->getSlider (ParamIndex::lfoRate));
        panel->sliderValueChanged (panel->getSlider (ParamIndex::delayTime));
    }

    source->getSynth().clearEffectTails();

    if (source->isPlaying())
        source->togglePlayback (true);

    source->setPhrase (MidiPhrase::fromFile (fileInSeconds));
}

void SynthHostComponent::refreshStatusText()
{
    shell.restoreStatusText();
}

//==============================================================================
double SynthHostComponent::getDeviceSampleRate()
{
    return deviceSampleRate.load();
}

void SynthHostComponent::setWheelValue (const juce::String& wheelName, int value)
{
    if (wheelName == "pbSlider")
        controllerStrip->pitchWheel.setPendingWheelValue (value);
    else if (wheelName == "mwSlider")
        controllerStrip->modWheel.setPendingWheelValue (value);
}

void SynthHostComponent::handleMidiController (int controller, int value)
{
    if (auto* p = audioPanel.load())
        p->handleMidiController (controller, value);
}

void SynthHostComponent::setOutputLevels (float leftDecibels, float rightDecibels)
{
    if (auto* p = audioPanel.load())
        p->meter->setLevels (leftDecibels, rightDecibels);
}

void SynthHostComponent::setKeyboardVelocityColours (bool on)
{
    controllerStrip->keyboard.setVelocityColours (on);
}

//==============================================================================
void SynthHostComponent::paint (juce::Graphics&)
{
    grabFocusIfWanted (controllerStrip->keyboard);
}

void SynthHostComponent::resized()
{
    if (layoutPending)
        return;

    const auto s = ShellGlobals::uiScale;
    const auto width = (int) (s * (float) ShellGlobals::moduleAreaWidth);
    const auto strip = (int) ((float) stripHeight * s);

    panel->setBounds (0, 0, width, getHeight() - strip);
    controllerStrip->setBounds (0, getHeight() - strip, width, strip);
}
