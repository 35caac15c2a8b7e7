#include "navigation/LessonPackBox.h"
#include "controls/Fonts.h"
#include "platform/Folders.h"

LessonPackBox::LessonPackBox (const juce::String& componentName, TopComponent* ownerToKeep)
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
    packNames.clear();

    juce::StringArray packs;
    const juce::File challenges (Folders::sharedDataFolder() + "Challenges");

    // Every pack folder: the core course, add-on packs and downloaded ones.
    for (const auto& entry : juce::RangedDirectoryIterator (challenges, false, "*", juce::File::findDirectories))
        packs.add (entry.getFile().getFileName());

    packs.sort (true);
    packs.removeString ("The Orlimar");
    packs.insert (0, "Remakes");
    packs.insert (0, "The Orlimar");

    packNames = packs;
    packNames.add ("Download Lesson Packs...");

    int id = 1;
    for (const auto& pack : packNames)
        addItem (juce::translate (pack), id++);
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
