#include "navigation/StandaloneComponent.h"
#include "controls/ControllerComponent.h"
#include "controls/Fonts.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "controls/FileChoosers.h"
#include "engine/MidiPhrase.h"
#include "engine/SynthAudioSource.h"
#include "navigation/StandaloneIcons.h"
#include "panel/PatchManager.h"
#include "panel/SynthComponent.h"
#include "platform/XmlFiles.h"
#include "randomizer/PatchRandomizer.h"
#include "users/TranslationUtility.h"
#include "users/UserStats.h"

namespace
{
    // Layout in design units.
    constexpr int synthAreaWidth = 672;
    constexpr float synthAreaHeightRatio = 0.7336309552f;
    constexpr int synthAreaHeight = (int) (synthAreaHeightRatio * synthAreaWidth);   // 493
    constexpr int synthAreaTop = 48;
    constexpr int buttonSize = 28;
    constexpr int buttonStep = buttonSize + 10;
    constexpr int presetBoxWidth = 173;

    const juce::Colour buttonFace { 0xff2f4855 }, buttonText { 0xffd4d9da };

    void setIcon (ButtonKelvora& button, const juce::String& normal, const juce::String& active = {})
    {
        button.setIconData (normal.toRawUTF8(), (int) normal.getNumBytesAsUTF8(),
                            active.toRawUTF8(), (int) active.getNumBytesAsUTF8());
    }

    juce::String helpHintText()
    {
        return TRANS ("For an overview on how the synth works see the ") + "\"Standalone Synth and Ostrel\""
               + TRANS (" Help Video in the ") + TRANS ("Help menu at the top of your screen.");
    }
}

StandaloneComponent::StandaloneComponent (ModuleOwner* ownerToKeep, StandaloneShell* shellToUse)
    : owner (ownerToKeep),
      shell (shellToUse),
      controlRowY (synthAreaHeight + 68)
{
}

StandaloneComponent::~StandaloneComponent()
{
    stopTimer (hostPollTimer);
    host = nullptr;
}

std::unique_ptr<ButtonKelvora> StandaloneComponent::makeButton (const juce::String& name, int justification,
                                                                  const juce::String& tooltip)
{
    auto button = std::make_unique<ButtonKelvora> (name, 4, this, juce::String(), justification, buttonFace, buttonText);
    button->addListener (this);
    button->setMouseClickGrabsKeyboardFocus (false);
    button->setWantsKeyboardFocus (false);

    if (tooltip.isNotEmpty())
        button->setTooltip (TRANS (tooltip));

    addAndMakeVisible (*button);
    return button;
}

void StandaloneComponent::buildScreen()
{
    ShellGlobals::moduleAreaWidth = SynthComponent::designWidth;

    randomSixButton = makeButton ("randomSixButton", 33,
        "Randomly generate a preset within a wider and more unpredictable range of sonic possibilities");
    setIcon (*randomSixButton, StandaloneIcons::die (6));
    randomSixButton->setIconMargins (14.0f, 14.0f, 0.0f, 0.0f);
    randomSixButton->setTriggeredOnMouseDown (true);

    randomThreeButton = makeButton ("randomThreeButton", 33,
        "Randomly generate a preset within a somewhat tamer and more playable range of sonic possibilities");
    setIcon (*randomThreeButton, StandaloneIcons::die (3));
    randomThreeButton->setIconMargins (14.0f, 14.0f, 0.0f, 0.0f);
    randomThreeButton->setTriggeredOnMouseDown (true);

    fixedButton = makeButton ("fixedButton", 1, "Enable or disable fixed values in the knobs and sliders");
    setIcon (*fixedButton, StandaloneIcons::faders (0xffffffff), StandaloneIcons::faders (0xff2e3337));
    fixedButton->setIconMargins (14.0f, 14.0f, 15.0f, 7.0f);
    fixedButton->setToggleMode (false);
    fixedButton->setTriggeredOnMouseDown (true);

    presetBox = std::make_unique<PresetBox> (juce::File (PatchManager::getGlobalPresetsFolder()),
                                             juce::File (PatchManager::getLocalPresetsFolder()));
    addAndMakeVisible (*presetBox);
    presetBox->addListener (this);
    presetBox->setJustificationType (juce::Justification::centredLeft);
    presetBox->setColour (juce::ComboBox::textColourId, juce::Colours::white);
    presetBox->setTooltip (TRANS ("Select and load a preset"));
    presetBox->setWantsKeyboardFocus (false);
    presetBox->setMouseClickGrabsKeyboardFocus (false);

    authorTypeface = getStyleTypeface ("medium", false);
    authorLabel = std::make_unique<juce::Label> ("authorLabel", juce::String());
    addChildComponent (*authorLabel);
    authorLabel->setJustificationType (juce::Justification::centredLeft);
    authorLabel->setColour (juce::Label::textColourId, juce::Colour (0xaaffffff));
    authorLabel->setInterceptsMouseClicks (false, false);

    loadButton = makeButton ("loadButton", 33, "Load a preset from anywhere on your computer");
    setIcon (*loadButton, StandaloneIcons::folder());
    loadButton->setIconMargins (14.0f, 14.0f, 0.0f, 0.0f);

    saveButton = makeButton ("saveButton", 33, "Save the current sound as a preset");
    setIcon (*saveButton, StandaloneIcons::floppyDisk());
    saveButton->setIconMargins (13.0f, 13.0f, 0.0f, 0.0f);

    eraseButton = makeButton ("eraseButton", 36, "Reset the synth to a plain saw sound");
    setIcon (*eraseButton, StandaloneIcons::eraser());
    eraseButton->setIconMargins (13.0f, 13.0f, 0.0f, 0.0f);

    auto arrowButton = [this] (const char* name, int shape, const char* tooltip)
    {
        auto button = makeButton (name, 12, tooltip);
        button->shape.setAll (shape);
        button->lineThickness = 1.25f;
        button->iconJustificationX = juce::Justification::horizontallyCentred;
        button->setBackgroundColours (juce::Colours::white, {});
        button->setIconMargins (7.0f, 4.0f, 0.0f, 0.0f);
        return button;
    };

    updownButton = arrowButton ("updownButton", 4, "Load the previous preset from the dropdown menu");
    downButton = arrowButton ("downButton", 5, "Load the next preset from the dropdown menu");

    xButton = makeButton ("xButton", 12, {});
    setIcon (*xButton, StandaloneIcons::exitArrow());
    xButton->iconJustificationX = juce::Justification::horizontallyCentred;
    xButton->setIconMargins (13.0f, 13.0f, 0.0f, 0.0f);

    helpHint = std::make_unique<HintComponent> ("synth", helpHintText(), "none", 1000);

    if (currentUserStats == nullptr || ! currentUserStats->wasHintShown ("synth"))
        addChildComponent (*helpHint);
}

//==============================================================================
void StandaloneComponent::timerCallback (int timerId)
{
    if (timerId != hostPollTimer || host == nullptr || ! host->isLoaded())
        return;

    stopTimer (hostPollTimer);
    host->createSynth();

    if (host->tameRandomizer != nullptr)
        host->tameRandomizer->buildOscModeDeck();
    if (host->wideRandomizer != nullptr)
        host->wideRandomizer->buildOscModeDeck();

    // The default preset, else the patch the synth was built with. A default preset that
    // is there but refused is reported once the screen shows.
    const auto name = TRANS (defaultPresetName);
    const auto path = presetBox->findPreset (name);
    const auto report = presetBox->loadFirstOf (*host->patchManager, { name });

    presetBox->currentPresetName = name;
    presetBox->currentPresetPath = path;
    presetBox->setText (report.isEmpty() && path.isNotEmpty() ? name : juce::String ("Init"), juce::dontSendNotification);
    updateAuthorLabel (path);

    setVisible (true);
    contentReady = true;
    resized();

    if (shell != nullptr)
        shell->setStatusText (TRANS ("Synth Loaded"), true, true);

    if (host->panel->fixedValuesEnabled)
        fixedButton->setToggleMode (true);

    if (helpHint->getParentComponent() == this)
    {
        helpHint->setVisible (true);
        markHintShown (*helpHint, false);
    }

    if (report.isNotEmpty())
        MyAlertWindow::show (0, TRANS ("A start-up preset could not be loaded"), TRANS ("close"), report, "stay", {});
}

//==============================================================================
void StandaloneComponent::setKeyboardWantsFocus (bool wants)
{
    if (host == nullptr || host->controllerStrip == nullptr)
        return;

    auto& keyboard = host->controllerStrip->keyboard;
    keyboard.setWantsKeyboardFocus (wants);
    grabFocusIfWanted (keyboard);
}

void StandaloneComponent::focusKeyboard()
{
    if (host != nullptr && host->controllerStrip != nullptr)
        grabFocusIfWanted (host->controllerStrip->keyboard);
}

void StandaloneComponent::audioSettingsChanged()
{
    if (host != nullptr)
        host->resetAudio();
}

void StandaloneComponent::openPatchFile()
{
    focusKeyboard();

    // The box and the author line keep what they showed.
    if (auto* patchManager = getPresetPatchManager())
        patchManager->chooseAndLoadPreset ([] (juce::File) {});
}

PatchManager* StandaloneComponent::getPresetPatchManager()
{
    return host != nullptr ? host->patchManager.get() : nullptr;
}

//==============================================================================
void StandaloneComponent::updateAuthorLabel (const juce::String& presetPath)
{
    juce::String author;

    if (presetPath.isNotEmpty())
        if (auto xml = XmlFiles::parse (juce::File (presetPath)))
            author = xml->getStringAttribute ("author");

    setAuthorText (author);
}

void StandaloneComponent::setAuthorText (const juce::String& author)
{
    authorLabel->setText (author.isNotEmpty() ? TRANS ("Patch by ") + author : juce::String(), juce::dontSendNotification);
    authorLabel->setVisible (author.isNotEmpty());
}

void StandaloneComponent::showPreset (const juce::String& name, const juce::String& path)
{
    presetBox->currentPresetName = name;
    presetBox->currentPresetPath = path;
    presetBox->setText (name, juce::dontSendNotification);
}

void StandaloneComponent::stepPreset (PresetStepping::Direction direction)
{
    const auto [name, path] = PresetStepping::step (presetBox->presets, presetBox->currentPresetPath,
                                                    direction, defaultPresetName);
    showPreset (name, path);

    if (auto* patchManager = getPresetPatchManager())
        patchManager->loadPresetFile (juce::File (path));

    updateAuthorLabel (path);
}

void StandaloneComponent::presetChosen (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;

    showPreset (file.getFileNameWithoutExtension(), file.getFullPathName());
    updateAuthorLabel (file.getFullPathName());
}

void StandaloneComponent::presetSaved (const juce::File& file)
{
    presetChosen (file);
    presetBox->rebuildPresetTrees();
}

void StandaloneComponent::randomize (PatchRandomizer& randomizer)
{
    if (auto* patchManager = getPresetPatchManager())
        patchManager->applyValues (randomizer.generate());

    showPreset ({}, {});
    presetBox->setText ("Random", juce::dontSendNotification);
    setAuthorText ("Kelvora");
}

void StandaloneComponent::toggleFixedValues()
{
    auto& panel = *host->panel;
    panel.fixedValuesEnabled = ! panel.fixedValuesEnabled;

    for (auto* slider : panel.sliders)
    {
        slider->fixedValuesEnabled = panel.fixedValuesEnabled;
        slider->repaint();
    }

    panel.updateDragSensitivities();
}

//==============================================================================
void StandaloneComponent::buttonClicked (juce::Button* button)
{
    auto* patchManager = getPresetPatchManager();

    if (patchManager == nullptr)
        return;

    juce::Component::SafePointer<StandaloneComponent> self (this);

    if (button == eraseButton.get())
    {
        patchManager->loadResetPreset (true, [self] (bool reset)
        {
            if (self == nullptr || ! reset)
                return;

            self->showPreset ({}, {});
            self->presetBox->setText ("Init", juce::dontSendNotification);
            self->setAuthorText ({});
        });
    }
    else if (button == loadButton.get())
    {
        patchManager->chooseAndLoadPreset ([self] (juce::File file)
        {
            if (self != nullptr)
                self->presetChosen (file);
        });
    }
    else if (button == saveButton.get())
    {
        repaint();
        patchManager->savePreset ([self] (juce::File file)
        {
            if (self != nullptr)
                self->presetSaved (file);
        });
    }
    else if (button == updownButton.get())
    {
        stepPreset (PresetStepping::Direction::previous);
    }
    else if (button == downButton.get())
    {
        stepPreset (PresetStepping::Direction::next);
    }
    else if (button == fixedButton.get())
    {
        toggleFixedValues();
    }
    else if (button == randomThreeButton.get() && host->tameRandomizer != nullptr)
    {
        randomize (*host->tameRandomizer);
    }
    else if (button == randomSixButton.get() && host->wideRandomizer != nullptr)
    {
        randomize (*host->wideRandomizer);
    }
    else if (button == xButton.get())
    {
        xButton->setActiveState (1);

        owner->exitModule ("Are you sure you want to close the synth?", [self] (bool left)
        {
            if (self != nullptr && ! left)
                self->xButton->setActiveState (0);
        }, true, true);
    }
}

//==============================================================================
bool StandaloneComponent::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey && midiFileLoaded)
    {
        if (auto* source = host->getAudioSource())
            source->togglePlayback (false);

        return true;
    }

    if (key == juce::KeyPress ('m', juce::ModifierKeys::commandModifier, 0))
    {
        chooseMidiFile();
        return true;
    }

    const auto character = key.getTextCharacter();

    if ((character == 'v' || character == 'V') && host->panel != nullptr)
    {
        host->panel->toggleVisualizer();
        return true;
    }

    if ((character == 'n' || character == 'N') && shell != nullptr)
        shell->toggleTooltips (false);   // and the key travels on

    return false;
}

void StandaloneComponent::chooseMidiFile()
{
    FileChoosers::Request request;
    request.kind = FileChoosers::Request::Kind::openFile;
    request.title = TRANS ("Select Midi File...");
    request.start = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);

    juce::Component::SafePointer<StandaloneComponent> self (this);
    FileChoosers::choose (request, [self] (const juce::File& file)
    {
        if (self != nullptr)
            self->midiFileChosen (file);
    });
}

void StandaloneComponent::midiFileChosen (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return;

    if (file.getFileExtension() != ".mid")
    {
        MyAlertWindow::show (0, TRANS ("Invalid File Choice"), TRANS ("close"),
                             TRANS ("Must be a MIDI file with extension ") + "\"" + TRANS (".mid") + "\"",
                             TRANS ("stay"), {});
        return;
    }

    host->loadMidiFile (MidiPhrase::readInSeconds (file));

    if (auto* source = host->getAudioSource())
        source->setPlayable (true);

    midiFileLoaded = true;
}

//==============================================================================
void StandaloneComponent::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    const auto left = (float) ShellGlobals::synthAreaMargin;
    const auto top = synthAreaTop * s, height = synthAreaHeight * s, bottom = top + height;
    const auto width = (float) getWidth();

    g.fillAll (juce::Colour (0xff3c4348));
    g.setColour (juce::Colour (0xff282c2f));
    g.fillRect (0.0f, bottom, width, (float) getHeight() - bottom);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff3b4248), top, juce::Colour (0xff282c2f), bottom));
    g.fillRect (0.0f, top, width, height);

    g.setColour (juce::Colour (0xff343c41));

    if (left > 0.0f)
        g.fillRect (left + synthAreaWidth * s, top - s, s, height + s);

    g.fillRect (0.0f, 0.0f, s, (float) getHeight());
    g.fillRect (0.0f, top - s, width, s);
    g.fillRect (left, bottom, synthAreaWidth * s, s);

    g.setColour (juce::Colour (0xeeffffff));
    g.setFont (getStyleTypeface ("bold", true).withHeight (16.0f * s));
    g.drawText (TRANS ("Synthesizer"), juce::Rectangle<float> (63.0f * s, 8.0f * s, 252.0f * s, 32.0f * s),
                juce::Justification::centredLeft, true);

    focusKeyboard();
}

void StandaloneComponent::resized()
{
    if (presetBox == nullptr)
        return;

    const auto s = ShellGlobals::uiScale;
    auto u = [s] (float units) { return (int) (units * s); };
    const auto left = ShellGlobals::synthAreaMargin;
    const auto row = u ((float) controlRowY);
    const auto size = u (buttonSize), step = u (buttonStep);

    if (host != nullptr)
        host->setBounds (left, u (synthAreaTop), u (synthAreaWidth), u (synthAreaHeight));

    xButton->setBounds (u (15), u (9), u (32), u (32));

    eraseButton->setBounds (juce::jmax (u (10), left), row, size, size);
    fixedButton->setBounds (eraseButton->getX() + step, row, size, size);

    updownButton->setBounds (left + u (ShellGlobals::sidebarClosed ? 161 : 191), row, size, size);
    downButton->setBounds (updownButton->getX() + step, row, size, size);

    presetBox->setBounds (downButton->getX() + step, row, u (presetBoxWidth), size);
    authorLabel->setBounds (presetBox->getX(), row - u (18), u (presetBoxWidth), u (20));
    authorLabel->setFont (authorTypeface.withHeight (11.0f * s));

    loadButton->setBounds (presetBox->getRight() + u (10), row, size, size);
    saveButton->setBounds (loadButton->getX() + step, row, size, size);

    const auto hostWidth = host != nullptr ? host->getWidth() : u (synthAreaWidth);
    const auto inset = juce::jmax (0, u (10) - left);
    randomSixButton->setBounds (left + hostWidth - size - inset, row, size, size);
    randomThreeButton->setBounds (randomSixButton->getX() - step, row, size, size);

    if (helpHint->getParentComponent() == this && host != nullptr)
        helpHint->placeAt ((float) (host->getX() + u (20)), (float) (host->getY() + u (20)), 180.0f * s, 100.0f * s);
}
