#include "navigation/OVTreeRows.h"
#include "navigation/SidebarComponent.h"
#include "controls/Fonts.h"
#include "controls/ServiceAlert.h"
#include "controls/ShellGlobals.h"
#include "panel/PresetBox.h"
#include "platform/ServiceSettings.h"
#include "platform/WebPages.h"
#include "users/TranslationUtility.h"
#include "users/UserStats.h"

using namespace ShellGlobals;

namespace
{
    float u (float units)   { return units * uiScale; }
    int ui (float units)    { return (int) (units * uiScale); }

    const juce::Colour rowBackground  { 0xff2e3337 };
    const juce::Colour rowLine        { 0xff3c4348 };
    const juce::Colour litBlue        { 0xff40b9e6 };
    const juce::Colour dimWhite       { 0x4dffffff };

    juce::Font rowFont (const juce::String& style)
    {
        return getStyleTypeface (style, true).withHeight (u (12.0f)).withExtraKerningFactor (0.05f);
    }

    //==============================================================================
    // The rows' icons, drawn once at their design sizes and kept in the image cache.

    juce::Image cachedIcon (juce::int64 hash, int width, int height, std::function<void (juce::Graphics&)> draw)
    {
        auto image = juce::ImageCache::getFromHashCode (hash);

        if (image.isNull())
        {
            image = juce::Image (juce::Image::ARGB, width, height, true);
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            draw (g);
            juce::ImageCache::addImageToCache (image, hash);
        }

        return image;
    }

    juce::Image padlockIcon()
    {
        return cachedIcon (0x5f1deba7'00000001, 48, 48, [] (juce::Graphics& g)
        {
            juce::Path shackle;
            shackle.addCentredArc (24.0f, 20.0f, 11.0f, 12.0f, 0.0f, -juce::MathConstants<float>::halfPi,
                                   juce::MathConstants<float>::halfPi, true);
            g.strokePath (shackle, juce::PathStrokeType (5.0f));
            g.fillRoundedRectangle (8.0f, 20.0f, 32.0f, 26.0f, 4.0f);
        });
    }

    juce::Image threeDotsIcon()
    {
        return cachedIcon (0x5f1deba7'00000002, 48, 48, [] (juce::Graphics& g)
        {
            for (int i = 0; i < 3; ++i)
                g.fillEllipse (18.0f, 4.0f + 15.0f * (float) i, 11.0f, 11.0f);
        });
    }

    juce::Image infoIcon()
    {
        return cachedIcon (0x5f1deba7'00000003, 32, 32, [] (juce::Graphics& g)
        {
            g.drawEllipse (1.5f, 1.5f, 29.0f, 29.0f, 3.0f);
            g.fillEllipse (14.0f, 7.0f, 4.0f, 4.0f);
            g.fillRoundedRectangle (14.0f, 13.0f, 4.0f, 12.0f, 1.5f);
        });
    }

    /** The play triangle or the replay arrow, fitted into the go button's area. */
    void drawGoIcon (juce::Graphics& g, juce::Rectangle<float> area, bool replay)
    {
        juce::Path icon;

        if (replay)
        {
            juce::Path arc;
            arc.addCentredArc (22.0f, 19.0f, 15.0f, 15.0f, 0.0f, 0.6f, juce::MathConstants<float>::twoPi - 0.3f, true);
            juce::PathStrokeType (5.0f).createStrokedPath (icon, arc);
            icon.addTriangle (18.0f, 0.0f, 30.0f, 8.0f, 18.0f, 14.0f);
            g.fillPath (icon, icon.getTransformToScaleToFit (area, true));
        }
        else
        {
            icon.addTriangle (0.0f, 0.0f, 30.0f, 17.0f, 0.0f, 34.0f);
            g.fillPath (icon, juce::RectanglePlacement (juce::RectanglePlacement::centred)
                                  .getTransformToFit ({ 0.0f, 0.0f, 30.0f, 34.0f }, area));
        }
    }

    SidebarComponent* sidebarAbove (const juce::Component& row)
    {
        return row.findParentComponentOfClass<SidebarComponent>();
    }
}

//==============================================================================
namespace SidebarText
{
    std::pair<juce::String, juce::String> levelNumberAndTitle (const juce::String& name)
    {
        const auto twoDigit = name.indexOfChar ('.') <= 1 ? "0" + name : name;
        return { twoDigit.substring (0, 2), twoDigit.substring (4) };
    }

    juce::String collapsedGroupName (const juce::String& name, int sortOrder)
    {
        switch (sortOrder)
        {
            case 2:
            {
                auto words = juce::StringArray::fromTokens (name, " \t\r\n", {});
                words.removeEmptyStrings();

                if (words.size() <= 1)
                    return name.substring (0, 3);

                juce::String initials;
                for (const auto& word : words)
                    initials << word.substring (0, 1);
                return initials;
            }

            case 4:
            {
                const int dot = name.indexOfChar ('.');

                if (dot == 1 || dot == 2)
                    return name.substring (0, dot);

                return name.substring (0, dot > 2 ? 3 : 2);
            }

            case 5:
                return name.substring (2, 5);

            default:
                return name.substring (0, 3);
        }
    }

    bool isMilestoneReached (const juce::String& name, int milestone)
    {
        return (name.startsWithIgnoreCase ("ap") && milestone > 1)
            || (name.startsWithIgnoreCase ("ar") && milestone > 2)
            || (name.startsWithIgnoreCase ("al") && milestone > 3);
    }

    Progress levelProgress (const juce::XmlElement& level, const juce::String& pack)
    {
        Progress progress;

        for (auto* lesson : level.getChildIterator())
        {
            const auto integration = lesson->getStringAttribute ("integration");

            // A "swap" lesson stands in for another only inside its own pack.
            const bool counted = integration == "swap"
                                   ? lesson->getStringAttribute ("lessonPack") == pack
                                   : lesson->getStringAttribute ("name") != "lessonSpacer";

            if (! counted)
                continue;

            ++progress.counted;

            if (lesson->getStringAttribute ("finished") == "true")
                ++progress.finished;
        }

        return progress;
    }

    int screenTypeFor (const juce::String& lessonType)
    {
        if (lessonType == "quiz")  return 3;
        if (lessonType == "task")  return 4;
        return 2;
    }

    bool isLocked (const juce::XmlElement& lesson)
    {
        return lesson.getStringAttribute ("ul") == "false";
    }

    juce::PopupMenu rowMenu (const juce::XmlElement& lesson, bool hasBonusRound)
    {
        juce::PopupMenu menu;
        menu.addItem (1, juce::translate (isLocked (lesson) ? "Unlock Lesson" : "Lock Lesson"));

        if (hasBonusRound)
        {
            const bool finished = lesson.getStringAttribute ("finished") == "true";
            juce::PopupMenu::Item bonus (juce::translate ("Launch Bonus Challenge"));
            bonus.itemID = 2;
            bonus.isEnabled = finished;

            if (! finished)
                bonus.colour = dimWhite;

            menu.addItem (std::move (bonus));
        }

        if (lesson.getStringAttribute ("type") == "chal")
            menu.addItem (3, juce::translate ("Launch Randomizer"));

        return menu;
    }

    juce::String randomizerSource (const juce::String& levelName, const juce::String& lessonName)
    {
        return levelName + ":" + lessonName;
    }

    juce::String remakePage (const juce::XmlElement& lesson)
    {
        const auto own = lesson.getStringAttribute ("webAddress");

        if (own.isNotEmpty())
            return own;

        const auto site = ServiceSettings::address (ServiceSettings::makerSite);

        if (site.isEmpty())
            return {};

        return localiseWebAddress (makeCampaignUrl (site + "/preset-recipes", "Remakes_In_App", "Remake_TOC_Info"));
    }

    juce::Rectangle<int> rowMenuArea (juce::Rectangle<int> row, int numItems, int windowBottom)
    {
        juce::Rectangle<int> area (row.getX() + row.getWidth() - ui (200), row.getY(), row.getWidth(), row.getHeight());

        // Near the window's bottom the menu opens above the row.
        if (row.getBottom() + numItems * row.getHeight() >= windowBottom)
            area.setY ((int) (row.getY() - numItems * row.getHeight() - 1.5 * row.getHeight()));

        return area;
    }
}

//==============================================================================
SidebarLabel::SidebarLabel (const juce::String& componentName, const juce::String& text, const juce::String& prefix,
                            OVTreeLevelComp& rowToTell)
    : ListLabel (componentName, text, prefix), row (rowToTell)
{
    backgroundColour = juce::Colours::transparentBlack;
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
}

void SidebarLabel::mouseDown (const juce::MouseEvent& event)
{
    row.mouseDown (event.getEventRelativeTo (&row));
}

//==============================================================================
OVTreeLevelComp::OVTreeLevelComp (juce::XmlElement* elementToShow, OVTreeViewItem* ownItem)
    : item (ownItem), element (elementToShow), isMilestone (elementToShow->hasTagName ("milestone"))
{
    setName ("level");
    const auto name = juce::translate (element->getStringAttribute ("name"));

    if (isMilestone)
    {
        labelText = name.toUpperCase();
        label = std::make_unique<SidebarLabel> ("milestone", labelText, " ", *this);
        label->setJustificationType (juce::Justification::centred);
    }
    else if (isRemakesSection)
    {
        label = std::make_unique<SidebarLabel> ("section", name, "  ", *this);
        label->setJustificationType (juce::Justification::centredLeft);
    }
    else
    {
        const auto [number, title] = SidebarText::levelNumberAndTitle (name);
        label = std::make_unique<SidebarLabel> ("section", title, number, *this);
        label->setJustificationType (juce::Justification::centredLeft);
    }

    addAndMakeVisible (*label);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

OVTreeLevelComp::~OVTreeLevelComp() = default;

bool OVTreeLevelComp::isReached() const
{
    return isMilestone && SidebarText::isMilestoneReached (labelText, currentMilestoneNumber);
}

void OVTreeLevelComp::updateMargins()
{
    const bool firstLevel = element->hasTagName ("level")
                         && element->getStringAttribute ("name").contains ("1. Your Basic Sound");
    topMargin = firstLevel ? 0.0f : u (12.0f);
    contentHeight = (float) getHeight() - topMargin;
}

void OVTreeLevelComp::resized()
{
    updateMargins();

    const auto w = (float) getWidth();
    const bool collapsed = sidebarTreeCollapsed;
    label->font = rowFont (isReached() ? "bold" : "roman");

    if (isMilestone)
    {
        label->setText (collapsed ? labelText.substring (0, 2) : labelText, juce::dontSendNotification);
        label->setBounds (juce::Rectangle<float> (0.0f, topMargin, w - u (collapsed ? 9.0f : 15.0f), contentHeight).toNearestInt());
        return;
    }

    if (isRemakesSection)
    {
        const auto name = juce::translate (element->getStringAttribute ("name"));
        label->setText (collapsed ? SidebarText::collapsedGroupName (name, currentRemakesSortOrder) : name,
                        juce::dontSendNotification);
    }

    const float x = collapsed ? u (isRemakesSection ? 1.0f : 12.0f) : u (25.0f);
    const float height = collapsed ? contentHeight - u (7.0f) : contentHeight;
    label->prefixGap = ! collapsed ? ui (6.0f) : ui (isRemakesSection ? 1.0f : 20.0f);
    label->setBounds (juce::Rectangle<float> (x, topMargin, u (278.0f), height).toNearestInt());
}

void OVTreeLevelComp::paint (juce::Graphics& g)
{
    updateMargins();

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto t = topMargin, c = contentHeight;
    const bool collapsed = sidebarTreeCollapsed;
    const bool open = item != nullptr && item->isOpen();

    if (isMilestone)
    {
        if (isReached())
        {
            g.setGradientFill ({ juce::Colour (0xfff5b774), 0.0f, t, juce::Colour (0xffd69f65), 0.0f, t + c, false });
            g.fillRoundedRectangle (0.0f, t, w, c, u (2.0f));
            label->textColour = juce::Colours::white;
            label->prefixColour = juce::Colour (0xff87b8d3);
        }
        else
        {
            g.setColour (juce::Colour (0x33ffffff));
            g.fillRoundedRectangle (0.0f, t, w, c, u (2.0f));
            g.setColour (rowLine);
            g.fillRoundedRectangle (u (1.0f), t + u (1.0f), w - u (2.0f), c - u (2.0f), u (1.0f));
            label->textColour = juce::Colour (0x33ffffff);
            label->prefixColour = juce::Colour (0xff41758a);
        }
    }
    else
    {
        label->textColour = label->prefixColour = juce::Colours::white;
        g.setColour (rowBackground);
        g.fillRoundedRectangle (0.0f, t, w, open ? c : c - u (2.0f), u (2.0f));

        const float m = t + c / 2.0f;

        if (! collapsed)
        {
            juce::Path arrow;

            if (open)
            {
                const float y0 = m - u (1.5f) - 1.0f;
                arrow.startNewSubPath (u (10.0f), y0);
                arrow.lineTo (u (13.0f), y0 + u (3.0f));
                arrow.lineTo (u (16.0f), y0);
            }
            else
            {
                const float y0 = m - u (3.0f) - 1.0f;
                arrow.startNewSubPath (u (12.0f), y0);
                arrow.lineTo (u (15.0f), y0 + u (3.0f));
                arrow.lineTo (u (12.0f), y0 + u (6.0f));
            }

            g.setColour (juce::Colours::white);
            g.strokePath (arrow, juce::PathStrokeType (u (1.0f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        const auto progress = SidebarText::levelProgress (*element, currentLessonPack);
        const juce::Rectangle<float> track (w - u (27.9f), m - u (2.0f) + (collapsed ? u (5.0f) : 0.0f), u (18.0f), u (4.0f));
        g.setColour (juce::Colour (0x44ffffff));
        g.fillRoundedRectangle (track, u (1.0f));

        if (progress.finished > 0 && progress.counted > 0)
        {
            g.setGradientFill ({ juce::Colour (0xff49c2ef), 0.0f, track.getY(), juce::Colour (0xff38b1de), 0.0f, track.getBottom(), false });
            g.fillRoundedRectangle (track.withWidth (u (18.0f) * (float) progress.finished / (float) progress.counted), u (1.0f));
        }
    }

    if (open)
    {
        g.setColour (rowLine);
        g.fillRect (0.0f, h - u (1.0f), w, u (1.0f));
    }
}

void OVTreeLevelComp::mouseDown (const juce::MouseEvent&)
{
    auto* sidebar = sidebarAbove (*this);

    if (sidebarTreeCollapsed)
    {
        if (sidebar != nullptr && sidebar->owner != nullptr)
            sidebar->owner->toggleSidebar();
        return;
    }

    if (isMilestone || item == nullptr)
        return;

    const bool nowOpen = ! item->isOpen();
    item->setOpen (nowOpen);   // the tree calls itemOpennessChanged, which makes the rows

    if (nowOpen)
        item->scrollSubItemsIntoView();

    repaint();
}

//==============================================================================
LessonLabel::LessonLabel (const juce::String& componentName, const juce::String& text, OVTreeLessonComp& rowToTell)
    : juce::Label (componentName, text), row (rowToTell)
{
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
}

void LessonLabel::mouseDown (const juce::MouseEvent& e)  { row.mouseDown (e.getEventRelativeTo (&row)); }
void LessonLabel::mouseDrag (const juce::MouseEvent& e)  { row.mouseDrag (e.getEventRelativeTo (&row)); }
void LessonLabel::mouseUp (const juce::MouseEvent& e)    { row.mouseUp (e.getEventRelativeTo (&row)); }

//==============================================================================
OVTreeLessonComp::OVTreeLessonComp (juce::XmlElement* elementToShow, OVTreeViewItem* ownItem, OVTreeViewItem* levelItem)
    : element (elementToShow),
      font (getStyleTypeface ("roman", true).withExtraKerningFactor (0.05f)),
      item (ownItem),
      parentItem (levelItem),
      rowHeight (ownItem != nullptr ? ownItem->rowHeight : 28)
{
    setName ("lesson");
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    label = std::make_unique<LessonLabel> ("nameLabel", translateLessonTitle (element->getStringAttribute ("name")), *this);
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::textColourId, juce::Colours::white);

    if (isRemakesSection)
        label->setMinimumHorizontalScale (1.0f);

    addAndMakeVisible (*label);

    auto makeButton = [this] (const juce::String& buttonName)
    {
        auto button = std::make_unique<ButtonKelvora> (buttonName, 5, this, juce::String(), 33,
                                                       juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da));
        button->setTriggeredOnMouseDown (true);
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);
        button->addListener (this);
        addAndMakeVisible (*button);
        return button;
    };

    goButton = makeButton ("goButton");
    goButton->setIconMargins (10, 10, 6, 6);

    menuButton = makeButton ("menuButton");

    if (isRemakesSection)
    {
        menuButton->setImages (infoIcon(), infoIcon(), juce::Justification::centred);
        menuButton->setIconMargins (11, 11, 0, 0);
    }
    else
    {
        menuButton->setImages (threeDotsIcon(), threeDotsIcon(), juce::Justification::centred);
        menuButton->setIconMargins (12, 12, 6, 0);
    }

    goButton->setVisible (! SidebarText::isLocked (*element));
}

OVTreeLessonComp::~OVTreeLessonComp()
{
    rowMenu.setLookAndFeel (nullptr);
}

bool OVTreeLessonComp::isFinished() const
{
    return element->getStringAttribute ("finished") == "true";
}

SidebarComponent* OVTreeLessonComp::findSidebar() const
{
    return sidebarAbove (*this);
}

bool OVTreeLessonComp::isCurrentLesson() const
{
    return lessonInProgress && currentLessonElement != nullptr && currentLevelElement != nullptr && parentItem != nullptr
        && element->getStringAttribute ("name") == currentLessonElement->getStringAttribute ("name")
        && parentItem->element->getStringAttribute ("name") == currentLevelElement->getStringAttribute ("name");
}

void OVTreeLessonComp::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    label->setBounds (ui (26), 0, ui (isRemakesSection ? 202.0f : 192.0f), ui (28));
    label->setFont (font.withHeight (u (12.0f)));

    if (isRemakesSection)
        menuButton->setBounds (juce::Rectangle<float> (w - u (16.0f), (h - u (11.0f)) / 2.0f, u (11.0f), u (11.0f)).toNearestInt());
    else
        menuButton->setBounds (juce::Rectangle<float> (w - u (23.0f), u (8.0f), u (28.0f), u (12.0f)).toNearestInt());

    goButton->setBounds (ui (isFinished() ? 8.0f : 9.0f), ui (8), ui (12), ui (12));
    goButton->setVisible (! SidebarText::isLocked (*element));
}

void OVTreeLessonComp::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const bool locked = SidebarText::isLocked (*element);
    const bool current = isCurrentLesson();

    g.setColour (current ? juce::Colour (0xff345d6d) : launchPending ? juce::Colour (0x55345d6d) : rowBackground);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h - u (1.0f), u (2.0f));

    const auto go = goButton->getBounds().toFloat();

    // A dot marks a lesson another pack placed here.
    if (element->hasAttribute ("lessonPack") && currentSectionElement != nullptr
        && element->getStringAttribute ("lessonPack") != currentSectionElement->getStringAttribute ("name"))
    {
        g.setColour (locked ? dimWhite : juce::Colours::white);
        g.fillEllipse (juce::Rectangle<float> (u (3.0f), u (3.0f)).withCentre ({ go.getX() - u (5.0f), go.getCentreY() - u (1.0f) }));
    }

    if (! locked)
    {
        g.setColour (juce::Colours::white);
        drawGoIcon (g, go.reduced (u (1.5f)), isFinished());
    }

    if (element->getStringAttribute ("type") != "task")
    {
        const float shift = isRemakesSection ? 12.0f : 0.0f;
        const int score = element->getIntAttribute ("score", 0);
        const auto unearned = juce::Colour (current ? 0xff476d7c : 0xff65696c);

        for (int i = 0; i < 3; ++i)
        {
            juce::Path star;
            star.addStar ({ u (225.0f + shift + 18.0f * (float) i), u (14.0f) }, 5, u (3.0f), u (6.0f));
            g.setColour (i < score ? litBlue : unearned);
            g.fillPath (star);
        }

        auto* sidebar = findSidebar();

        if (sidebar != nullptr && sidebar->owner != nullptr && sidebar->owner->hasBonusRound (element->getStringAttribute ("name")))
        {
            const float x0 = u (273.0f + shift);
            g.setColour (element->getStringAttribute ("finishBonus") == "true" ? litBlue : unearned);
            g.fillRoundedRectangle (x0, u (12.5f), u (9.0f), u (2.0f), u (1.0f));
            g.fillRoundedRectangle (x0 + u (3.5f), u (9.0f), u (2.0f), u (9.0f), u (1.0f));
        }
    }

    if (element->getChildByName ("progress") != nullptr && ! locked)
    {
        g.setColour (juce::Colour (0x44ffffff));
        g.fillRoundedRectangle (u (6.0f), h - u (6.0f), u (16.0f), u (2.0f), u (1.0f));
        g.setColour (juce::Colours::white);
        g.fillRoundedRectangle (u (6.0f), h - u (6.0f), u (8.0f), u (2.0f), u (1.0f));
    }

    label->setColour (juce::Label::textColourId, locked ? dimWhite : juce::Colours::white);

    if (locked)
        g.drawImage (padlockIcon(), { u (9.0f), u (9.0f), u (11.0f), u (11.0f) },
                     juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);

    g.setColour (rowLine);
    g.fillRect (0.0f, h - u (1.0f), w, u (1.0f));
}

void OVTreeLessonComp::mouseDown (const juce::MouseEvent&)
{
    if (goButton != nullptr && goButton->isVisible())
        buttonClicked (goButton.get());
}

void OVTreeLessonComp::buttonClicked (juce::Button* button)
{
    if (button == goButton.get())
        launchLesson ([] (bool) {});
    else if (button == menuButton.get())
        isRemakesSection ? openRemakePage() : showRowMenu();
}

void OVTreeLessonComp::launchLesson (std::function<void (bool)> done)
{
    if (moduleLoading || isCurrentLesson())
        return;

    auto* sidebar = findSidebar();

    if (sidebar == nullptr || sidebar->owner == nullptr)
        return;

    launchPending = true;
    rowMenu.clear();
    repaint();

    // The answer may come after a rebuild deleted this row: it keeps what it needs.
    auto* host = sidebar->owner;
    const juce::Component::SafePointer<OVTreeLessonComp> safeRow (this);
    const juce::Component::SafePointer<SidebarComponent> safeSidebar (sidebar);
    const auto levelName = parentItem != nullptr ? parentItem->name : juce::String();
    const auto lessonName = element->getStringAttribute ("name");
    const int screenType = SidebarText::screenTypeFor (element->getStringAttribute ("type"));

    host->exitModule (juce::translate ("Are you sure you want to launch this lesson?"),
                      [host, safeRow, safeSidebar, levelName, lessonName, screenType, done] (bool yes)
    {
        if (auto* row = safeRow.getComponent())
        {
            row->launchPending = false;
            row->repaint();
        }

        if (headerScoreStars >= 0.0f)
            host->resetScoreDisplay();

        if (yes)
        {
            auto* store = safeSidebar != nullptr ? safeSidebar->userStats : currentUserStats;

            if (store != nullptr)
                store->setCurrentLevelAndLesson (levelName, lessonName);

            if (safeSidebar != nullptr)
                if (auto* root = safeSidebar->tree->getRootItem())
                    root->treeHasChanged();

            lessonLaunchedFromSidebar = true;
            host->launchModule (screenType, true, {});
        }
        else if (auto* row = safeRow.getComponent())
        {
            row->goButton->setEnabled (true);
            row->goButton->setActiveState (0);
        }

        if (done)
            done (yes);
    },
                      false, true);
}

void OVTreeLessonComp::showRowMenu()
{
    if (rowMenu.getNumItems() > 0)
        return;   // already showing

    auto* sidebar = findSidebar();
    const bool bonus = sidebar != nullptr && sidebar->owner != nullptr
                    && sidebar->owner->hasBonusRound (element->getStringAttribute ("name"));

    rowMenu = SidebarText::rowMenu (*element, bonus);
    rowMenu.setLookAndFeel (&getLookAndFeel());

    const auto windowBottom = getTopLevelComponent()->getScreenBounds().getBottom();
    const auto area = SidebarText::rowMenuArea (getScreenBounds(), rowMenu.getNumItems(), windowBottom);

    rowMenu.showMenuAsync (juce::PopupMenu::Options()
                               .withTargetScreenArea (area)
                               .withMinimumWidth (ui (200))
                               .withStandardItemHeight (getHeight()),
                           [safeRow = juce::Component::SafePointer<OVTreeLessonComp> (this)] (int result)
                           {
                               menuItemChosen (result, safeRow.getComponent());
                           });
}

void OVTreeLessonComp::menuItemChosen (int result, OVTreeLessonComp* row)
{
    if (row == nullptr)
        return;

    row->rowMenu.clear();

    auto* sidebar = row->findSidebar();

    if (sidebar == nullptr || result < 1 || result > 3)
        return;

    // Rebuilding the rows deletes this one: everything needed is taken first.
    auto* host = sidebar->owner;
    auto* store = sidebar->userStats;
    auto* lesson = row->element;
    const auto levelName = row->parentItem != nullptr ? row->parentItem->name : juce::String();
    const auto lessonName = lesson->getStringAttribute ("name");

    if (result == 1)
    {
        lesson->setAttribute ("ul", SidebarText::isLocked (*lesson) ? "true" : "false");
        sidebar->refreshItems();

        if (store != nullptr)
            store->save();
        return;
    }

    if (store != nullptr)
        store->setCurrentLevelAndLesson (levelName, lessonName);

    sidebar->openCurrentLevel();
    lessonInProgress = true;

    if (result == 2)
    {
        bonusRoundActive = true;

        if (host != nullptr)
            host->launchModule (2, false, {});
    }
    else
    {
        if (store != nullptr)
        {
            store->randomizerLessonFilter = SidebarText::randomizerSource (levelName, lessonName);
            store->randomizerFromSidebar = true;
        }

        headerScoreStars = -1.0f;

        if (host != nullptr)
            host->launchModule (6, true, {});
    }
}

void OVTreeLessonComp::openRemakePage()
{
    const auto page = SidebarText::remakePage (*element);

    if (page.isEmpty())
    {
        ServiceAlert::show (ServiceSettings::makerSite);
        return;
    }

    // The address comes from a downloaded pack: only web pages are opened.
    if (! WebPages::isOpenable (page) || ! WebPages::open (page))
        juce::Logger::writeToLog ("Remake page not opened: " + page.substring (0, 200).quoted());
}
