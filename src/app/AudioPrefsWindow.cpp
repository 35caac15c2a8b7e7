#include "app/AudioPrefsWindow.h"
#include "app/TopComponent.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"
#include "users/AppStats.h"

namespace
{
    const juce::Colour buttonBackground (0xff2f4855), buttonForeground (0xffd4d9da);
}

//==============================================================================
AudioPrefs::AudioPrefs (juce::AudioDeviceManager& manager, TopComponent* owner)
    : deviceManager (manager), controller (owner)
{
    lookAndFeel.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);

    selector = std::make_unique<juce::AudioDeviceSelectorComponent> (deviceManager, 0, 0, 2, 2, true, false, true, true);
    selector->setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (*selector);

    closeButton = std::make_unique<ButtonKelvora> ("closeButton", 4, this, juce::translate ("Close"), juce::Justification::centred,
                                                   buttonBackground, buttonForeground);
    closeButton->font = getStyleTypeface ("medium", true).withHeight (13.0f);
    closeButton->fontHeight = 13.0f;
    closeButton->scaleWithUI = false;
    closeButton->addListener (this);
    closeButton->setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (*closeButton);

    warningLabel = std::make_unique<juce::Label> ("warningLabel",
                                                  juce::translate ("NOTE: You'll have to close this window before all changes take effect"));
    warningLabel->setFont (getStyleTypeface ("medium", true).withHeight (13.0f));
    warningLabel->setJustificationType (juce::Justification::centred);
    warningLabel->setEditable (false, false, false);
    warningLabel->setColour (juce::Label::textColourId, juce::Colour (0xccffffff));
    addAndMakeVisible (*warningLabel);

    setSize (panelWidth, panelHeight);
}

AudioPrefs::~AudioPrefs()
{
    warningLabel = nullptr;
    closeButton = nullptr;

    // The selector's own children still use the look-and-feel while they go.
    selector->setLookAndFeel (nullptr);
    selector = nullptr;
}

void AudioPrefs::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff495055), 0.0f, 0.0f,
                                             juce::Colour (0xff3c4348), 0.0f, (float) getHeight(), false));
    g.fillAll();

    g.setColour (juce::Colours::white);
    g.setFont (getStyleTypeface ("bold", true).withHeight (18.0f));
    g.drawText (juce::translate ("MIDI AND AUDIO SETTING"), 0, 20, panelWidth, 20, juce::Justification::centred, true);
}

void AudioPrefs::resized()
{
    panelWidth = getWidth();
    panelHeight = getHeight();
    const int w = panelWidth, h = panelHeight;

    selector->setBounds (-60, 60, w, h - 60);
    selector->resized();
    closeButton->setBounds (w - 105, h - 45, 74, 30);
    warningLabel->setBounds (0, h - 40, 462, 24);
}

void AudioPrefs::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->closeButtonPressed();
}

//==============================================================================
AudioPrefsWindow::AudioPrefsWindow (juce::AudioDeviceManager* manager, TopComponent* owner)
    : juce::DialogWindow (juce::translate (juce::String()), juce::Colour (0xff495055), true, true, 1.0f),
      controller (owner),
      deviceManager (manager)
{
    panel = std::make_unique<AudioPrefs> (*deviceManager, controller);
    setContentNonOwned (panel.get(), false);

    centreWithSize (windowWidth, windowHeight);
    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);
    setTitleBarButtonsRequired (0, false);
    setResizable (false, false);
    setVisible (true);
    setOpaque (false);
    toFront (true);
}

AudioPrefsWindow::~AudioPrefsWindow()
{
    clearContentComponent();
    panel = nullptr;
}

void AudioPrefsWindow::resized()
{
    juce::DialogWindow::resized();

    if (panel != nullptr)
        panel->setBounds (0, 20, windowWidth, windowHeight - 20);
}

void AudioPrefsWindow::addPresentMidiInputs (juce::StringArray& active, const juce::StringArray& present)
{
    if (active == present)
        return;

    // Names of unplugged devices stay: a keyboard plugged in again is heard at once.
    for (const auto& name : present)
        active.addIfNotAlreadyThere (name);
}

void AudioPrefsWindow::closeButtonPressed()
{
    if (usersMasterXml != nullptr)
    {
        auto* stored = usersMasterXml->getChildByName ("DEVICESETUP");

        if (stored == nullptr)
            stored = usersMasterXml->createNewChildElement ("DEVICESETUP");

        auto state = deviceManager->createStateXml();

        if (state == nullptr)
        {
            deviceManager->initialiseWithDefaultDevices (0, 2);
            state = deviceManager->createStateXml();
        }

        if (state != nullptr && ! state->isEquivalentTo (stored, false))
            *stored = *state;

        if (! AppStats::saveUsersMaster() && controller != nullptr)
            controller->reportSaveFailure (juce::File (usersMasterPath));
    }

    juce::StringArray present;
    for (const auto& device : juce::MidiInput::getAvailableDevices())
        present.add (device.name);

    addPresentMidiInputs (ShellGlobals::activeMidiInputNames, present);

    if (controller != nullptr)
    {
        if (controller->currentModule != nullptr)
            controller->currentModule->audioSettingsChanged();

        if (controller->helpVideo != nullptr && controller->helpVideo->isVisible())
            controller->helpVideo->syncAudioOutputDevice();
    }

    exitModalState (1);
    setVisible (false);
}
