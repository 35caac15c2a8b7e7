#include "app/AboutWindow.h"
#include "app/TopComponent.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"
#include "controls/WindowUtilities.h"
#include "navigation/LessonPackBox.h"
#include "platform/XmlFiles.h"
#include "resources/Pictures.h"
#include "users/AppStats.h"

using ShellGlobals::uiScale;

namespace
{
    const juce::Colour greyText (0xffa4a8ab);
}

//==============================================================================
AboutComponent::AboutComponent (TopComponent* owner)
    : controller (owner)
{
    logo = Pictures::emblem();
    listFont = std::make_unique<juce::Font> (getStyleTypeface ("roman", true));

    aboutTextEditor = std::make_unique<MyTextEditor> (nullptr, "aboutTextEditor", juce::String());
    addAndMakeVisible (*aboutTextEditor);
    aboutTextEditor->setReadOnly (true);
    aboutTextEditor->setMultiLine (true, true);
    aboutTextEditor->setCaretVisible (false);
    aboutTextEditor->setLineSpacing (1.3f);
    aboutTextEditor->setColour (juce::TextEditor::textColourId, juce::Colour (0x4dffffff));

    if (controller != nullptr)
        aboutTextEditor->insertTextAtCaret (installedPackList (*controller));

    closeButton = std::make_unique<ButtonKelvora> ("closeButton", 5, this, juce::String(), juce::Justification::centredLeft,
                                                   juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da));
    addAndMakeVisible (*closeButton);
    closeButton->shape.setAll (14);
    closeButton->iconJustificationX = juce::Justification::centred;
    closeButton->iconJustificationY = juce::Justification::centred;
    closeButton->setIconMargins (10.2f, 10.2f, 0.0f, 0.0f);
    closeButton->setBackgroundColours (juce::Colour (0xffabafb1), juce::Colours::white);
    closeButton->addListener (this);
    closeButton->setMouseClickGrabsKeyboardFocus (false);

    textX = 339.0f * uiScale;
    textWidth = 252.0f * uiScale;
}

AboutComponent::~AboutComponent()
{
    logo = {};
    listFont = nullptr;
    closeButton = nullptr;
    aboutTextEditor = nullptr;
}

juce::String AboutComponent::formatVersion (int version)
{
    const juce::String digits (version);
    return digits.substring (0, 1) + "." + digits.substring (1, 2) + "." + digits.substring (2);
}

juce::String AboutComponent::describePack (const juce::String& pack, const juce::File& masterFile)
{
    auto line = juce::translate (pack) + "...v";

    // A damaged master names no version, like a missing one.
    if (auto master = XmlFiles::parse (masterFile))
        line << formatVersion (master->getIntAttribute ("version", 100));

    return line;
}

juce::String AboutComponent::installedPackList (TopComponent& top)
{
    const auto& entries = top.lessonPackBox->packNames;
    juce::StringArray lines;

    for (int i = 0; i < entries.size() - 1; ++i)
        lines.add (describePack (entries[i], juce::File (top.getLessonPackMasterFile (entries[i]))));

    return lines.joinIntoString ("\n");
}

juce::String AboutComponent::rightsNotice (juce::Time now)
{
    return juce::String::fromUTF8 ("\xc2\xa9 2015\xe2\x80\x93") + juce::String (now.getYear()) + " Quendry. "
           + juce::translate ("All rights reserved.");
}

void AboutComponent::paint (juce::Graphics& g)
{
    const auto s = uiScale;
    const auto x = textX, w = textWidth;
    const auto roman = getStyleTypeface ("roman", true);
    const auto bold = getStyleTypeface ("bold", true);

    const juce::Rectangle<float> logoArea (24.0f * s, 45.6f * s, 291.6f * s, 291.6f * s);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x0f), logoArea.getCentre(),
                                             juce::Colours::white.withAlpha (0.0f), { logoArea.getCentreX(), logoArea.getY() }, true));
    g.fillEllipse (logoArea);

    if (logo.isValid())
        g.drawImage (logo, logoArea.toNearestIntEdges().toFloat(), juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);

    auto line = [&g, x, w, s] (const juce::String& text, const juce::Font& face, float height, juce::Colour colour, float y)
    {
        g.setColour (colour);
        g.setFont (face.withHeight (height * s));
        g.drawText (text, (int) x, (int) (y * s), (int) w, (int) (height * s), juce::Justification::centredLeft, true);
    };

    const float nameY = 25.2f * s, nameHeight = 59.4f * s;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff49c2ef), 0.0f, nameY + 0.33f * nameHeight,
                                             juce::Colour (0xff38b1de), 0.0f, nameY + nameHeight, false));
    g.setFont (roman.withHeight (nameHeight));
    g.drawText ("Kelvora", (int) x, (int) nameY, (int) w, (int) nameHeight, juce::Justification::centredLeft, true);

    line (juce::translate ("Version ") + AppStats::getVersionString(), roman, 13.2f, greyText, 85.8f);
    line (juce::translate ("Made by Quendry"), bold, 13.2f, juce::Colours::white, 111.0f);
    line (rightsNotice (clock()), roman, 13.2f, greyText, 132.0f);

    auto twoLines = [&g, x, w, s, &roman] (const juce::String& text, float y, float minimumScale)
    {
        g.setColour (greyText);
        g.setFont (roman.withHeight (13.2f * s));
        g.drawFittedText (text, (int) x, (int) (y * s), (int) w, (int) (2.2f * 13.2f * s), juce::Justification::centredLeft, 2, minimumScale);
    };

    twoLines (juce::translate ("Kelvora's video engine uses open source library libvlc, which is licensed under LGPL 2.1."), 153.0f, 0.7f);
    twoLines (juce::translate ("Japanese translation by\nthe Kelvora translation team"), 186.0f, 1.0f);

    g.setColour (juce::Colour (0xff2e3337));
    g.fillRoundedRectangle (x, 241.2f * s, w, 60.0f * s, 1.8f * s);

    g.setColour (juce::Colours::white);
    g.setFont (roman.withHeight (10.8f * s));
    g.drawText (juce::translate ("Installed Lesson Packs"), (int) (x + 18.0f * s), (int) (259.2f * s), (int) w, (int) (10.8f * s),
                juce::Justification::centredLeft, true);
}

void AboutComponent::resized()
{
    const auto s = uiScale;

    listFont->setHeight (9.6f * s);
    aboutTextEditor->applyFontToAllText (*listFont);
    aboutTextEditor->setBounds ((int) (339.0f * s), (int) (277.2f * s), (int) (252.0f * s), (int) (90.0f * s));
    aboutTextEditor->setIndents ((int) (18.0f * s), (int) (3.0f * s));

    const auto g = 10.8f * s;
    closeButton->setBounds ((int) ((float) getWidth() - 2.5f * g), (int) (0.9f * g), (int) g, (int) g);
}

void AboutComponent::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
        closeWindow (0);
}

void AboutComponent::closeWindow (int result)
{
    if (auto* window = findParentComponentOfClass<AboutWindow>())
    {
        window->exitModalState (result);
        window->setVisible (false);
    }
}

//==============================================================================
AboutWindow::AboutWindow (TopComponent* controller)
    : juce::DialogWindow ({}, juce::Colour (0xffd3d3d3), true, true, 1.0f)
{
    panel = std::make_unique<AboutComponent> (controller);
    setContentNonOwned (panel.get(), false);

    windowWidth = (int) (642.0f * uiScale);
    windowHeight = (int) (402.6f * uiScale);

    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);
    setTitleBarButtonsRequired (0, false);
    setMenuBar (nullptr);
    setResizable (false, false);
    popupListener = controller;
    setVisible (true);
    toFront (true);
    centreOverMainWindow (*this, (float) windowWidth, (float) windowHeight);

    if (popupListener != nullptr)
        popupListener->popupOpened();
}

AboutWindow::~AboutWindow()
{
    // Deleted while up (dismissed from outside): the screen it hid comes back all the same.
    if (isVisible() && popupListener != nullptr)
        popupListener->popupVisibilityChanged (false);

    clearContentComponent();
    panel = nullptr;
}

void AboutWindow::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff495156), 0.0f, 0.0f,
                                             juce::Colour (0xff3c4348), 0.0f, (float) getHeight(), false));
    g.fillRect (0, 0, windowWidth, windowHeight);
}

void AboutWindow::resized()
{
    juce::DialogWindow::resized();

    if (panel != nullptr)
        panel->setBounds (0, (int) (9.0f * uiScale), windowWidth, (int) ((float) windowHeight - 9.0f * uiScale));
}

void AboutWindow::closeButtonPressed()
{
    setVisible (false);
}

void AboutWindow::visibilityChanged()
{
    juce::DialogWindow::visibilityChanged();

    if (popupListener != nullptr)
        popupListener->popupVisibilityChanged (isVisible());
}
