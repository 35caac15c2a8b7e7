#include "panel/PatchManager.h"
#include "controls/MyAlertWindow.h"
#include "panel/SynthComponent.h"
#include "patch/ParamIndex.h"
#include "patch/PatchFile.h"
#include "patch/PresetFolders.h"
#include "platform/Folders.h"

namespace P = ParamIndex;

namespace
{
    const char* const supportLine = "Please contact support@kelvora.com so we can help.";

    void showAlert (const juce::String& title, const juce::String& message, std::function<void (int)> onResult = {})
    {
        // "stay" is the unseen second button's text: never translated.
        MyAlertWindow::show (0, TRANS (title), TRANS ("close"), message, "stay", std::move (onResult));
    }

    bool isRadioGroupButton (int index)
    {
        return index == P::lfoMono || index == P::lfoPoly || index == P::mono || index == P::legato || index == P::poly;
    }
}

PatchManager::PatchManager (SynthComponent& synthPanel, SynthOwner& synthOwner)
    : panel (&synthPanel),
      owner (&synthOwner),
      userPresetFolder (PresetFolders::userPresets()),
      lastFolder (userPresetFolder),
      resetFile (Folders::sharedDataFolder() + "Challenges" + Folders::pathSeparator + "Reset")
{
}

PatchManager::~PatchManager()
{
    *alive = false;
}

juce::String PatchManager::getGlobalPresetsFolder()    { return PresetFolders::global(); }
juce::String PatchManager::getLocalPresetsFolder()     { return PresetFolders::local(); }

//==============================================================================
void PatchManager::applyValues (const PatchValues& unchecked)
{
    auto& p = *panel;
    const auto values = SynthParams::sanitisePatch (unchecked);
    auto valueFor = [&] (int index, int lockState)
    {
        return lockState == 2 ? SynthParams::sanitise (index, p.hiddenValues[(size_t) index]) : values[(size_t) index];
    };

    const SynthComponent::BulkLoad bulk (p);
    owner->releaseAllVoicesFast();

    for (auto* slider : p.sliders)
    {
        const auto v = valueFor (slider->paramIndex, slider->lockState);
        slider->setValue (v, juce::dontSendNotification);
        p.sliderParameterChanged (slider->paramIndex, v);
    }

    for (auto* box : p.comboBoxes)
    {
        if (box->paramIndex == P::voiceCount)
            continue;

        const auto v = valueFor (box->paramIndex, box->lockState);
        box->setSelectedId ((int) v, juce::dontSendNotification);
        p.comboParameterChanged (box->paramIndex, v);
    }

    for (auto* button : p.buttons)
    {
        const auto v = valueFor (button->paramIndex, button->lockState);

        // Radio-group buttons are only ever switched on; switching one on turns its group off.
        if (isRadioGroupButton (button->paramIndex))
        {
            if (v > 0.0f)
            {
                button->setToggleState (true, juce::dontSendNotification);
                button->repaint();
                p.applyRadioGroups (button);
            }
        }
        else
        {
            button->setToggleState (v > 0.0f, juce::dontSendNotification);
            button->repaint();
        }

        p.buttonParameterChanged (button->paramIndex, juce::dontSendNotification, v > 0.0f ? 1.0f : 0.0f);
    }

    auto* voiceCount = p.getComboBox (P::voiceCount);
    const auto voices = (int) valueFor (P::voiceCount, voiceCount->lockState);
    voiceCount->setSelectedId (voices, juce::dontSendNotification);

    if (p.getButton (P::poly)->getToggleState() && p.hiddenPatchShown == 0)
        p.polyVoiceCount = voices;

    for (auto* slider : p.sliders)
        p.updateSliderMark (*slider, slider->paramIndex, false, (float) slider->getValue());

    for (auto* button : p.buttons)
        if (! isRadioGroupButton (button->paramIndex) || button->getToggleState())
            p.updateButtonMark (*button, button->paramIndex, false, button->getToggleState() ? 1.0f : 0.0f);

    for (auto* box : p.comboBoxes)
        p.updateComboMark (*box, box->paramIndex, false, (float) box->getSelectedId());

    owner->restartAudioDevice();

    // The engine plays the values given, also where a hidden control shows the hidden patch.
    owner->setAllParameters (values.data());
}

void PatchManager::readPresetXml (juce::XmlElement& element, PatchValues& values)
{
    PatchFile::read (element, values);
    values = SynthParams::sanitisePatch (values);
    applyValues (values);
}

juce::String PatchManager::refusalMessage (const juce::File& file, PatchFile::ReadResult result)
{
    return "\"" + file.getFileName() + "\"\n" + PatchFile::describe (result);
}

PatchFile::ReadResult PatchManager::loadPresetFileQuietly (const juce::File& file)
{
    auto loaded = PatchFile::load (file);

    if (loaded.element != nullptr)
    {
        PatchValues values {};
        readPresetXml (*loaded.element, values);
    }

    return loaded.result;
}

bool PatchManager::loadPresetFile (const juce::File& file)
{
    const auto result = loadPresetFileQuietly (file);

    if (result != PatchFile::ReadResult::ok && result != PatchFile::ReadResult::noFile)
        showAlert ("Invalid File Choice", refusalMessage (file, result));

    return result == PatchFile::ReadResult::ok;
}

void PatchManager::showLoadedFileAlert (const juce::File& file, PatchFile::ReadResult result)
{
    showAlert ("Invalid File Choice", refusalMessage (file, result) + "\n" + TRANS (supportLine));
}

void PatchManager::loadHiddenPatchFile (const juce::File& file)
{
    applyLoadedFile (file, panel->hiddenValues);
}

void PatchManager::applyLoadedFile (const juce::File& file, PatchValues& keptAs)
{
    auto loaded = PatchFile::load (file);

    if (loaded.element == nullptr)
    {
        showLoadedFileAlert (file, loaded.result);
        return;
    }

    PatchValues values {};
    readPresetXml (*loaded.element, values);
    keptAs = values;
}

void PatchManager::loadResetPreset (bool askFirst, std::function<void (bool)> done)
{
    auto finish = [done] (bool ok) { if (done) done (ok); };

    if (askFirst)
    {
        MyAlertWindow::show (1, TRANS ("Are you sure you'd like to reset?"), TRANS ("Reset"), {}, TRANS ("Go back"),
                             [this, alive = alive, done] (int answer)
                             {
                                 if (! *alive)
                                     return;

                                 if (answer == 1)
                                     loadResetPreset (false, done);
                                 else if (done)
                                     done (false);
                             });
        return;
    }

    if (resetFile.getFullPathName().isEmpty() || ! resetFile.existsAsFile())
    {
        showAlert ("Uh Oh! The reset file is missing", TRANS (supportLine), [finish] (int) { finish (false); });
        return;
    }

    auto loaded = PatchFile::load (resetFile);

    if (loaded.element == nullptr)
    {
        showAlert ("Cannot reset synth. Reset file is corrupt.", TRANS (supportLine), [finish] (int) { finish (false); });
        return;
    }

    PatchValues values {};
    readPresetXml (*loaded.element, values);
    panel->visibleValues = values;
    panel->polyVoiceCount = 2;
    finish (true);
}

PatchValues PatchManager::currentPanelValues() const
{
    auto values = SynthParams::defaultPatch();

    for (int index = 0; index < SynthParams::numParams; ++index)
        if (panel->getControl (index) != nullptr)
            values[(size_t) index] = panel->getParameterValue (index);

    return values;
}

//==============================================================================
void PatchManager::launchChooser (bool save, const juce::File& start, std::function<void (const juce::File&)> onResult)
{
    chooser = std::make_unique<juce::FileChooser> (TRANS (save ? "Save..." : "Open..."), start, juce::String());

    const auto flags = save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                            : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    chooser->launchAsync (flags, [alive = alive, onResult = std::move (onResult)] (const juce::FileChooser& fc)
    {
        if (*alive)
            onResult (fc.getResult());
    });
}

void PatchManager::savePreset (std::function<void (juce::File)> onSaved)
{
    jassert (onSaved != nullptr);
    launchChooser (true, userPresetFolder, [this, onSaved] (const juce::File& file) { saveChosenFile (file, onSaved); });
}

void PatchManager::saveChosenFile (const juce::File& file, const std::function<void (juce::File)>& onSaved)
{
    if (file.getFullPathName().isEmpty())
        return;

    if (! PatchFile::writePreset (currentPanelValues(), file))
    {
        showAlert ("The preset was not saved",
                   TRANS ("The preset could not be written to") + "\n" + file.getFullPathName());
        return;
    }

    onSaved (file);
}

void PatchManager::chooseAndLoadPreset (std::function<void (juce::File)> onChosen)
{
    jassert (onChosen != nullptr);
    launchChooser (false, lastFolder, [this, onChosen] (const juce::File& file) { openChosenFile (file, onChosen); });
}

void PatchManager::openChosenFile (const juce::File& file, const std::function<void (juce::File)>& onChosen)
{
    loadPresetFile (file);
    lastFolder = file.getFullPathName().isEmpty() ? juce::File() : file.getParentDirectory();
    onChosen (file);
}

void PatchManager::chooseAndLoadPresetDebugging()
{
    launchChooser (false, lastFolder, [this] (const juce::File& file) { openChosenFileDebugging (file); });
}

void PatchManager::openChosenFileDebugging (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return;

    if (panel->hiddenPatchShown == 1)
    {
        loadHiddenPatchFile (file);
        return;
    }

    applyLoadedFile (file, panel->visibleValues);
}
