#include "challenge/FavoriteWindow.h"
#include "controls/Fonts.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "controls/WindowUtilities.h"
#include "panel/PatchManager.h"
#include "panel/SynthComponent.h"
#include "patch/PatchFile.h"
#include "patch/PresetFolders.h"
#include "users/AppStats.h"
#include "users/StoreFiles.h"

namespace
{
    int scaled (float units)   { return (int) (units * ShellGlobals::uiScale); }

    void showAlert (const juce::String& title, const juce::String& message)
    {
        MyAlertWindow::show (0, title, TRANS ("close"), message, "stay", {});
    }
}

FavoriteComponent::FavoriteComponent (SynthHostComponent* synthHost)
    : host (synthHost)
{
    closeButton = std::make_unique<ButtonKelvora> ("closeButton", 5, this, juce::String(), juce::Justification::centredLeft,
                                                   juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da));
    addAndMakeVisible (*closeButton);
    closeButton->shape.setAll (14);
    closeButton->iconWidth = closeButton->iconHeight = 10.0f;
    closeButton->iconJustificationX = juce::Justification::left;
    closeButton->iconJustificationY = juce::Justification::top;
    closeButton->setIconMargins (11.0f, 11.0f, 0.0f, 0.0f);
    closeButton->setBackgroundColours (juce::Colour (0xffabafb1), juce::Colours::white);
    closeButton->addListener (this);

    saveButton = std::make_unique<ButtonKelvora> ("saveButton", 4, this, TRANS ("Save"), juce::Justification::centred,
                                                  juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da));
    addAndMakeVisible (*saveButton);
    saveButton->setHighlighted (true);
    saveButton->font = getStyleTypeface ("bold", true).withHeight (13.0f);
    saveButton->fontHeight = 13.0f;
    saveButton->addListener (this);
    saveButton->setMouseClickGrabsKeyboardFocus (false);   // the name field keeps the focus

    nameFont = getStyleTypeface ("medium", true);

    nameEditor = std::make_unique<MyTextEditor> (saveButton.get(), "presetNameText", TRANS ("Name your preset"));
    addAndMakeVisible (*nameEditor);
    nameEditor->setCaretVisible (true);
}

FavoriteComponent::~FavoriteComponent()
{
    closeButton->removeListener (this);
    saveButton->removeListener (this);
}

void FavoriteComponent::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    g.setFont (getStyleTypeface ("bold", true).withHeight (24.0f * s));
    g.drawText (TRANS ("Favorite"), scaled (50.0f), scaled (25.0f), getWidth(), scaled (26.0f),
                juce::Justification::centredLeft, true);
}

void FavoriteComponent::resized()
{
    const auto s = ShellGlobals::uiScale;
    closeButton->setBounds (getWidth() - scaled (27.0f), scaled (5.0f), scaled (11.0f), scaled (11.0f));
    nameEditor->setBounds (scaled (50.0f), scaled (75.0f), getWidth() - scaled (100.0f), scaled (35.0f));
    saveButton->setBounds (scaled (50.0f), scaled (120.0f), scaled (85.0f), scaled (30.0f));

    nameFont.setHeight (12.0f * s);
    nameEditor->setIndents (scaled (17.0f), scaled (12.0f));
    nameEditor->applyFontToAllText (nameFont);
}

void FavoriteComponent::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
        close (0);
    else if (button == saveButton.get())
        save();
}

void FavoriteComponent::close (int result)
{
    if (auto* window = findParentComponentOfClass<FavoriteWindow>())
    {
        window->exitModalState (result);
        window->setVisible (false);
    }
}

juce::File FavoriteComponent::favouritesFolder()
{
    return juce::File (PresetFolders::local() + "Favorites");
}

juce::File FavoriteComponent::fileFor (const juce::File& favourites, const juce::String& name)
{
    const auto parts = juce::StringArray::fromTokens (name, "/", {});

    auto holdsOnlyFileNameCharacters = [] (const juce::String& part)
    {
        for (auto c : part)
            if (c < 32 || c == 127 || juce::String ("\\:*?\"<>|").containsChar (c))
                return false;

        return true;
    };

    for (const auto& part : parts)
        if (part.isEmpty() || part == "." || part == ".." || ! holdsOnlyFileNameCharacters (part))
            return {};

    const auto file = favourites.getChildFile (name);
    return file.isAChildOf (favourites) ? file : juce::File();
}

std::unique_ptr<juce::XmlElement> FavoriteComponent::buildPatch() const
{
    auto patch = PatchFile::load (host->patchManager->resetFile).element;

    // Without a readable reset file the favourite starts from a patch at the defaults.
    if (patch == nullptr)
    {
        patch = std::make_unique<juce::XmlElement> ("Kelvora");
        const auto defaults = SynthParams::defaultPatch();

        for (int i = 0; i < SynthParams::numParams; ++i)
            patch->setAttribute (SynthParams::ids[(size_t) i], (double) defaults[(size_t) i]);
    }

    const auto& panel = *host->panel;

    // While the hidden patch is on the controls they hold the answer: the learner's own
    // patch is the one the panel keeps aside.
    const auto hiddenOnControls = panel.hiddenPatchShown != 0;
    auto learners = [&panel] (int index)  { return panel.visibleValues[(size_t) index]; };

    for (auto* slider : panel.sliders)
        if (slider->lockState != 2)
            patch->setAttribute (slider->getName(), hiddenOnControls ? (double) learners (slider->paramIndex) : slider->getValue());

    for (auto* box : panel.comboBoxes)
        if (box->lockState != 2)
            patch->setAttribute (box->getName(), hiddenOnControls ? (int) learners (box->paramIndex) : box->getSelectedId());

    for (auto* button : panel.buttons)
        if (button->lockState != 2)
            patch->setAttribute (button->getName(), (hiddenOnControls ? learners (button->paramIndex) > 0.0f : button->getToggleState()) ? 1 : 0);

    patch->setAttribute ("version", AppStats::getMajorVersion());
    return patch;
}

void FavoriteComponent::save()
{
    const auto name = nameEditor->getText();

    if (name.isEmpty())
    {
        showAlert (TRANS ("Please enter a name"), {});
        return;
    }

    const auto favourites = favouritesFolder();
    const auto file = fileFor (favourites, name);

    if (file == juce::File())
    {
        showAlert (TRANS ("That name can't be used for a preset"), TRANS ("Please enter a different name"));
        return;
    }

    auto patch = buildPatch();

    if (file.exists())
    {
        showAlert (TRANS ("Preset with that name already exists"), TRANS ("Please enter a different name"));
        return;
    }

    if (! file.getParentDirectory().createDirectory() || ! StoreFiles::writeXml (*patch, file))
    {
        showAlert (TRANS ("The preset could not be saved"), {});
        return;
    }

    close (1);
}

//==============================================================================
FavoriteWindow::FavoriteWindow (SynthHostComponent* host)
    : juce::DialogWindow (TRANS ("Favorite"), juce::Colour (0xffd3d3d3), true, true, 1.0f)
{
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);

    width = scaled (400.0f);
    height = scaled (200.0f);

    // The window places its content itself, below a strip of its own.
    content = new FavoriteComponent (host);
    content->setSize (width, height - scaled (15.0f));
    setContentOwned (content, false);

    setTitleBarHeight (0);
    repaint();

    centreOverMainWindow (*this, (float) width, (float) height);
    setResizable (false, false);
    setVisible (true);
    setOpaque (false);
}

FavoriteWindow::~FavoriteWindow()
{
    clearContentComponent();
}

void FavoriteWindow::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff495055), 0.0f, 0.0f,
                                             juce::Colour (0xff3c4348), 0.0f, (float) getHeight(), false));
    g.fillAll();
}

void FavoriteWindow::resized()
{
    juce::DialogWindow::resized();

    if (content != nullptr)
        content->setBounds (0, scaled (15.0f), getWidth(), getHeight() - scaled (15.0f));
}
