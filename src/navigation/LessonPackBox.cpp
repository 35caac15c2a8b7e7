#include "navigation/LessonPackBox.h"
#include "controls/Fonts.h"
#include "controls/MyAlertWindow.h"
#include "platform/Folders.h"

LessonPackBox::LessonPackBox (const juce::String& componentName, ModuleOwner* ownerToKeep)
    : juce::ComboBox (componentName), owner (ownerToKeep)
{
    refreshPackList();

    // The header's dark field; the label over it shows the name.
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff2f3639));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff343c41));
    setColour (juce::ComboBox::arrowColourId, juce::Colour (0xffd4d9da));
    setColour (juce::ComboBox::textColourId, juce::Colours::transparentBlack);

    label = std::make_unique<CustomBoxLabel> ("lessonPackLabel", getItemText (0), this);
    label->setJustificationType (juce::Justification::centredLeft);
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    label->setFont (getStyleTypeface ("medium", true).withExtraKerningFactor (0.05f));
    label->setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (*label);
}

LessonPackBox::~LessonPackBox() = default;

void LessonPackBox::refreshPackList()
{
    clear (juce::dontSendNotification);

    juce::StringArray packs;
    const juce::File challenges (Folders::sharedDataFolder() + "Challenges");

    for (const auto& entry : juce::RangedDirectoryIterator (challenges, false, "*", juce::File::findDirectories))
        if (entry.getFile().getChildFile ("Index.xml").existsAsFile() || entry.getFile().getChildFile ("Master.xml").existsAsFile()
            || entry.getFile().getFileName() == "The Orlimar")
            packs.add (entry.getFile().getFileName());

    packs.sort (true);
    packs.move (packs.indexOf ("The Orlimar"), 0);   // the core course first
    packs.add ("Remakes");

    packNames = packs;

    int id = 1;
    for (const auto& pack : packs)
        addItem (juce::translate (pack), id++);

    addItem (juce::translate ("Download Lesson Packs..."), id);
}

void LessonPackBox::loadLessonPack (const juce::String& pack, bool showLoading, bool fetchRemakes)
{
    if (! packNames.contains (pack))
    {
        MyAlertWindow::show (0, pack + " " + juce::translate ("has not been downloaded yet"), juce::translate ("Close"),
                             juce::translate ("Go to Options -> Download Lesson Packs to download now"), {}, nullptr);
        return;
    }

    if (owner == nullptr)
        return;

    if (owner->launchLessonPack (pack, showLoading, fetchRemakes))
        label->setText (juce::translate (pack), juce::dontSendNotification);
    else
        owner->launchLessonPack ("The Orlimar", false, fetchRemakes);
}

void LessonPackBox::mouseDown (const juce::MouseEvent& event)
{
    juce::ComboBox::mouseDown (event);
}

void LessonPackBox::resized()
{
    juce::ComboBox::resized();

    if (label != nullptr)
        label->setBounds (getLocalBounds());
}
