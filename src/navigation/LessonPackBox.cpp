#include "navigation/LessonPackBox.h"
#include "controls/Fonts.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "platform/Folders.h"
#include "platform/ServiceSettings.h"
#include "users/TranslationUtility.h"
#include "users/UserStats.h"

using namespace ShellGlobals;

namespace
{
    const juce::String corePack ("The Orlimar");
    const juce::String downloadEntry ("Download Lesson Packs...");
    constexpr int downloadCommand = 8230;
}

LessonPackBox::LessonPackBox (const juce::String& componentName, NavigationHost* ownerToUse)
    : juce::ComboBox (componentName), owner (ownerToUse)
{
    setName ("lessonPackBox");
    fontHeight = 12;
    refreshPackList();

    label = std::make_unique<CustomBoxLabel> ("lessonPackLabel", packNames[0], this);
    addAndMakeVisible (*label);

    font = getStyleTypeface ("medium", true).withExtraKerningFactor (0.05f);
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    label->setJustificationType (juce::Justification::centredLeft);
    label->setMouseClickGrabsKeyboardFocus (false);
}

LessonPackBox::~LessonPackBox()
{
    menu.setLookAndFeel (nullptr);
}

void LessonPackBox::refreshPackList()
{
    packNames.clear();
    const juce::File challenges (Folders::sharedDataFolder() + "Challenges");
    bool anyFolder = false;

    for (const auto& entry : juce::RangedDirectoryIterator (challenges, false, "*", juce::File::findDirectories))
    {
        anyFolder = true;
        packNames.add (entry.getFile().getFileName());
    }

    if (! anyFolder)
    {
        MyAlertWindow::show (0, juce::translate ("Uh Oh! The Lesson Packs are missing"), juce::translate ("Close"),
                             juce::translate ("Please contact ") + ServiceSettings::value (ServiceSettings::supportEmail) + ".",
                             {}, nullptr);
    }

    packNames.remove (packNames.indexOf (corePack));   // listed once, first
    packNames.insert (0, "Remakes");
    packNames.insert (0, corePack);
    packNames.add (downloadEntry);
}

void LessonPackBox::loadLessonPack (const juce::String& pack, bool showLoading, bool checkRemakes,
                                    std::function<void (bool)> whenDone, std::function<bool()> proceed)
{
    // Exact names only: a link's "../x" or a path can never name a folder that is not listed.
    if (! packNames.contains (pack, false))
    {
        auto* host = owner;
        MyAlertWindow::show (0, pack + " " + juce::translate ("has not been downloaded yet"), juce::translate ("Close"),
                             juce::translate ("Go to Options -> Download Lesson Packs to download now"), {},
                             [host, showLoading, whenDone] (int)
                             {
                                 if (host != nullptr)
                                     host->launchLessonPack (corePack, showLoading, true);

                                 if (whenDone)
                                     whenDone (false);
                             });
        return;
    }

    if (owner == nullptr)
        return;

    auto* host = owner;
    owner->switchLessonPack (pack, showLoading, checkRemakes,
                             [safe = juce::Component::SafePointer<LessonPackBox> (this), host, pack, whenDone] (bool switched)
    {
        if (switched)
        {
            if (safe != nullptr)
                safe->label->setText (juce::translate (pack), juce::sendNotification);
        }
        else if (safe != nullptr)
        {
            host->launchLessonPack (corePack, false, true);
        }

        if (whenDone)
            whenDone (switched);
    }, std::move (proceed));
}

void LessonPackBox::mouseDown (const juce::MouseEvent&)
{
    setWantsKeyboardFocus (false);
    juce::Desktop::getInstance().beginDragAutoRepeat (300);

    if (isEnabled())   // false too while a parent is disabled
        showPopup();

    repaint();
}

void LessonPackBox::showPopup()
{
    menu.clear();
    menu.setLookAndFeel (&getLookAndFeel());

    const int last = packNames.size() - 1;

    for (int i = 0; i <= last; ++i)
    {
        if (i == 1 || i == 2 || i == last)
            menu.addSeparator();   // the menu never draws two in a row

        const auto& name = packNames[i];
        menu.addItem (i + 1, juce::translate (name), true, name == label->getText());
    }

    const int minimumWidth = getWidth() >= 328 ? getWidth() : (int) (328.0f * uiScale);

    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withMinimumWidth (minimumWidth)
                            .withStandardItemHeight (getHeight()),
                        [safe = juce::Component::SafePointer<LessonPackBox> (this)] (int result)
                        {
                            if (safe != nullptr)
                                safe->menuItemChosen (result);
                        });
}

void LessonPackBox::menuItemChosen (int itemId)
{
    menu.clear();
    repaint();

    if (itemId <= 0 || itemId > packNames.size())
        return;

    const auto name = packNames[itemId - 1];

    if (name.toUpperCase() == label->getText())
        return;

    if (name == downloadEntry)
    {
        if (owner != nullptr)
            owner->executeCommand (downloadCommand);
        return;
    }

    if (owner == nullptr)
        return;

    owner->exitModule (juce::translate ("Are you sure you want to change Lesson Packs?"),
                       [safe = juce::Component::SafePointer<LessonPackBox> (this), name] (bool yes)
                       {
                           if (yes && safe != nullptr)
                               safe->loadLessonPack (name, true, true);
                       },
                       false, true);
}

juce::String LessonPackBox::abbreviation (const juce::String& section)
{
    const int lastSpace = section.lastIndexOfChar (' ');
    const int length = section.length();

    if (section.isEmpty() || ! (lastSpace + 1 < length - 3))
        return {};

    return section.substring (lastSpace + 1, lastSpace + 3);
}

void LessonPackBox::paint (juce::Graphics& g)
{
    const auto s = uiScale;
    const auto w = (float) getWidth(), h = (float) getHeight();

    g.setGradientFill ({ juce::Colour (0xff222527), 0.0f, 0.0f, juce::Colour (0xff161717), 0.0f, h, false });
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f * s);
    g.setGradientFill ({ juce::Colour (0xff4d565a), 0.0f, 0.0f, juce::Colour (0xff474e53), 0.0f, h, false });
    g.fillRoundedRectangle (s, s, w - 2.0f * s, h - 2.0f * s, 2.0f * s);
    g.setColour (juce::Colours::white);

    if (getWidth() >= 101)
    {
        label->setVisible (true);

        const auto px = (float) juce::roundToInt (0.925f * w), py = (float) juce::roundToInt (0.45f * h);
        const auto ch = (float) juce::roundToInt (0.15f * h), cw = 0.025f * w;
        const bool open = menu.containsAnyActiveItems();

        juce::Path chevron;
        if (open)
        {
            chevron.startNewSubPath (px, py + ch);
            chevron.lineTo (px + cw / 2.0f, py);
            chevron.lineTo (px + cw, py + ch);
        }
        else
        {
            chevron.startNewSubPath (px, py);
            chevron.lineTo (px + cw / 2.0f, py + ch);
            chevron.lineTo (px + cw, py);
        }

        g.strokePath (chevron, juce::PathStrokeType (s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        return;
    }

    label->setVisible (false);
    const auto letters = abbreviation (UserStats::getCurrentSection (currentUserStats != nullptr ? currentUserStats->userXml.get() : nullptr));

    if (letters.isNotEmpty())
    {
        g.setColour (juce::Colour (0xffc5d2d8));
        g.setFont (font);
        g.drawText (letters, juce::Rectangle<int> (0, 0, getWidth(), getHeight() + 5), juce::Justification (36), true);
    }
}

void LessonPackBox::resized()
{
    const auto s = uiScale;
    const auto left = 8.0f * s;

    if (isJapaneseOrChinese())
        font = getStyleTypeface ("bold", true);

    label->setBounds ((int) left, 0, (int) (0.975f * (float) getWidth() - 10.0f - (float) (int) left), getHeight());
    font.setHeight ((float) fontHeight * s);
    label->setFont (font);
}
