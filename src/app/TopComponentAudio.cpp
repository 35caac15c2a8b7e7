// The audio devices: opened and listed on the opener's thread, so that the window and
// the home screen never wait for them, and handed to what needs them once they are.
#include "app/AudioPrefsWindow.h"
#include "app/TopComponent.h"
#include "controls/ShellGlobals.h"

void TopComponent::listMidiInputs()
{
    audioDevices->enqueue ([]
    {
        juce::StringArray names;

        for (const auto& input : juce::MidiInput::getAvailableDevices())
            names.add (input.name);

        return [names] { ShellGlobals::activeMidiInputNames = names; };
    });
}

bool TopComponent::audioDevicesInUse() const
{
    if ((currentModule != nullptr && currentModuleType != 1) || helpVideo != nullptr)
        return true;

    auto& modal = *juce::ModalComponentManager::getInstance();

    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (dynamic_cast<AudioPrefsWindow*> (modal.getModalComponent (i)) != nullptr)
            return true;

    return false;
}

void TopComponent::setUpAudioDevices()
{
    // Whatever uses the devices was made once they were idle, and waits for nothing:
    // a set-up under it (a learner loaded from the menu) runs here, as it always did.
    if (audioDevicesInUse())
    {
        AppStats::setupDeviceManager (deviceManager);
        return;
    }

    std::shared_ptr<AppStats::DeviceSetup> setup = AppStats::DeviceSetup::begin();

    audioDevices->enqueue ([setup, held = devices]
    {
        setup->open (*held);
        return [setup] { setup->finish(); };
    });
}

std::shared_ptr<juce::AudioDeviceManager> TopComponent::makeDeviceManager()
{
    return std::shared_ptr<juce::AudioDeviceManager> (new juce::AudioDeviceManager(), [] (juce::AudioDeviceManager* manager)
    {
        // The last hold can be an opening left running by a controller that has gone. A
        // manager goes on the message thread, where its change messages are delivered;
        // with the message loop over, on this one.
        std::unique_ptr<juce::AudioDeviceManager> owned (manager);

        if (! juce::MessageManager::existsAndIsCurrentThread())
            juce::MessageManager::callAsync ([held = std::shared_ptr<juce::AudioDeviceManager> (std::move (owned))] {});
    });
}

void TopComponent::attachAudioPlayer()
{
    deviceManager.addAudioCallback (&audioSourcePlayer);
}

void TopComponent::detachAudioPlayer()
{
    deviceManager.removeAudioCallback (&audioSourcePlayer);
}

bool TopComponent::waitsForAudioDevices (std::function<void()> retry)
{
    if (audioDevices == nullptr || ! audioDevices->isBusy())
        return false;

    juce::Component::SafePointer<TopComponent> self (this);
    audioDevices->whenIdle ([self, retry = std::move (retry)]
    {
        if (self != nullptr)
            retry();
    });

    return true;
}
