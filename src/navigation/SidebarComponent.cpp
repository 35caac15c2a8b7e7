#include "navigation/SidebarComponent.h"
#include "navigation/OVTreeRows.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"
#include "platform/Folders.h"
#include "users/AppStats.h"
#include "users/RemakesRecord.h"
#include "users/UserStats.h"

using namespace ShellGlobals;

juce::String currentLessonPack;
int currentMilestoneNumber = 1;
int currentRemakesSortOrder = 1;

namespace
{
    int scaled (float units)    { return (int) (units * uiScale); }
}

//==============================================================================
OVTreeViewItem::OVTreeViewItem (juce::XmlElement* elementToShow)
    : element (elementToShow),
      name (elementToShow->getStringAttribute ("name")),
      tag (elementToShow->getTagName()),
      rowHeight (rowHeightFor (*elementToShow))
{
}

OVTreeViewItem::~OVTreeViewItem()
{
    stopTimer();
}

int OVTreeViewItem::rowHeightFor (const juce::XmlElement& element)
{
    if (element.hasTagName ("milestone"))
        return 40;

    if (element.hasTagName ("level"))
        return element.getStringAttribute ("name").contains ("1. Your Basic Sound") ? 28 : 40;

    return 28;
}

bool OVTreeViewItem::mightContainSubItems()
{
    return element->getFirstChildElement() != nullptr;
}

juce::String OVTreeViewItem::getUniqueName() const
{
    return tag;
}

void OVTreeViewItem::itemOpennessChanged (bool isNowOpen)
{
    if (! isNowOpen || getNumSubItems() > 0)
        return;

    for (auto* child : element->getChildIterator())
    {
        // A lesson another pack placed here shows only in that pack.
        if (child->hasAttribute ("integration") && child->getStringAttribute ("lessonPack") != currentLessonPack)
            continue;

        addSubItem (new OVTreeViewItem (child));
    }
}

int OVTreeViewItem::getItemWidth() const
{
    auto* view = getOwnerView();
    return view != nullptr ? (int) (view->getWidth() * (sidebarTreeCollapsed ? 0.875 : 0.945)) : -1;
}

int OVTreeViewItem::getItemHeight() const
{
    return (int) ((float) rowHeight * uiScale);
}

std::unique_ptr<juce::Component> OVTreeViewItem::createItemComponent()
{
    if (tag == "level" || tag == "milestone" || tag == "spacer")
        return std::make_unique<OVTreeLevelComp> (element, this);

    if (tag == "lesson" || tag == "spacerLesson")
        return std::make_unique<OVTreeLessonComp> (element, this, dynamic_cast<OVTreeViewItem*> (getParentItem()));

    return nullptr;
}

juce::var OVTreeViewItem::getDragSourceDescription()
{
    return "TreeView Items";
}

void OVTreeViewItem::scrollSubItemsIntoView()
{
    auto* view = getOwnerView();

    if (view == nullptr)
        return;

    if (getNumSubItems() > 0
        && (getSubItem (0)->getItemPosition (true).getY() == 0 || view->getViewport()->getViewHeight() <= 0))
    {
        startTimer (100);   // the rows are not laid out yet
        return;
    }

    if (isRemakesSection)
        return;

    if (auto* last = getNumSubItems() > 0 ? getSubItem (getNumSubItems() - 1) : nullptr)
        view->scrollToKeepItemVisible (last);
}

void OVTreeViewItem::timerCallback()
{
    stopTimer();
    scrollSubItemsIntoView();
}

//==============================================================================
SidebarComponent::SidebarComponent (NavigationHost* ownerToUse, UserStats* store)
    : owner (ownerToUse)
{
    auto logFile = Folders::userDocuments().getChildFile ("Kelvora").getChildFile ("StartupLog.txt");
    auto logger = std::make_unique<juce::FileLogger> (logFile, "SidebarComponent constructor make the TreeView");

    setName ("sideComp");
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    tree = std::make_unique<juce::TreeView> (juce::String());
    addAndMakeVisible (*tree);

    sortCombo = std::make_unique<MyComboBox> ("remakesSortSelect");
    // The box's own menu lists only the items it keeps a record of.
    for (int id = 1; id < (int) std::size (remakesSortNames); ++id)
        sortCombo->addItemWithState (juce::translate (remakesSortNames[id]), id);
    sortCombo->setColour (juce::ComboBox::textColourId, juce::Colours::white);
    sortCombo->setWantsKeyboardFocus (false);
    sortCombo->addListener (this);
    addAndMakeVisible (*sortCombo);

    sortLabel = std::make_unique<juce::Label> ("keyWidthLabel", juce::translate ("Sort by:"));
    sortLabel->setJustificationType (juce::Justification::centred);
    sortLabel->setEditable (false);
    sortLabel->setColour (juce::Label::textColourId, juce::Colour (0xd9ffffff));
    sortLabel->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (*sortLabel);

    logger->logMessage ("SidebarComponent::reset");
    setUserStats (store);

    logger->logMessage ("SidebarComponent::do various tree view stuff");
    tree->setRootItemVisible (false);
    tree->setOpenCloseButtonsVisible (false);
    tree->setIndentSize (0);
    tree->setAlwaysOnTop (true);
    tree->setWantsKeyboardFocus (false);
    tree->setMouseClickGrabsKeyboardFocus (false);

    auto* viewport = tree->getViewport();
    viewport->setScrollBarsShown (false, false, true, false);
    viewport->getVerticalScrollBar().setAutoHide (false);
    viewport->getVerticalScrollBar().setName ("sidebarScrollbar");
    viewport->setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    viewport->setWantsKeyboardFocus (false);

    logger->logMessage ("SidebarComponent::setBaseWidth");
    setCollapsed (true);
}

SidebarComponent::~SidebarComponent()
{
    tree->deleteRootItem();
}

void SidebarComponent::readMilestone()
{
    if (userStats == nullptr)
        return;

    if (userStats->milestone == 0)
        userStats->computeMilestone();

    currentMilestoneNumber = userStats->milestone;
}

void SidebarComponent::setUserStats (UserStats* store)
{
    userStats = store;
    readMilestone();

    if (userStats != nullptr)
    {
        userStats->insertMilestoneMarkers();
        currentLessonPack = UserStats::getCurrentSection (userStats->userXml.get());
        userStats->onCurrentLevelChanged = [safe = juce::Component::SafePointer<SidebarComponent> (this)]
        {
            if (safe != nullptr)
                safe->openCurrentLevel();
        };
    }

    tree->deleteRootItem();

    if (currentSectionElement != nullptr)
    {
        tree->setRootItem (new OVTreeViewItem (currentSectionElement));
        tree->getRootItem()->setOpen (true);
    }

    openCurrentLevel();

    if (! isRemakesSection)
    {
        sortCombo->setVisible (false);
        sortLabel->setVisible (false);
        resized();
        return;
    }

    currentRemakesSortOrder = RemakesRecord::sortOrderSetting();
    sortCombo->setSelectedId (currentRemakesSortOrder, juce::sendNotificationAsync);
    sortCombo->setVisible (true);
    sortLabel->setVisible (true);

    if (currentRemakesSortOrder == 1)
    {
        rememberedItemNames.push_back ("All");

        if (! sidebarTreeCollapsed)
            reopenRememberedItems();
    }

    resized();
}

bool SidebarComponent::isCollapsed() const noexcept
{
    return sidebarTreeCollapsed;
}

OVTreeViewItem* SidebarComponent::getLevelItem (int index) const
{
    auto* root = tree->getRootItem();
    return root != nullptr ? dynamic_cast<OVTreeViewItem*> (root->getSubItem (index)) : nullptr;
}

int SidebarComponent::getNumLevelItems() const
{
    auto* root = tree->getRootItem();
    return root != nullptr ? root->getNumSubItems() : 0;
}

void SidebarComponent::openCurrentLevel()
{
    if (isRemakesSection || currentLevelElement == nullptr)
        return;

    const auto levelName = currentLevelElement->getStringAttribute ("name");
    const bool wide = (float) getWidth() > 47.0f * uiScale;

    for (int i = 0; i < getNumLevelItems(); ++i)
    {
        auto* item = getLevelItem (i);

        if (item == nullptr || item->name != levelName)
            continue;

        if (! wide)
        {
            rememberedItemNames.push_back (item->name);
            continue;
        }

        item->setOpen (true);

        if (item->getNumSubItems() == 0)
            tree->scrollToKeepItemVisible (item);
        else
            item->scrollSubItemsIntoView();
    }
}

void SidebarComponent::setCollapsed (bool collapse)
{
    auto* viewport = tree->getViewport();

    if (collapse)
    {
        viewport->setScrollBarsShown (false, false, true, false);
        rememberedItemNames.clear();

        for (int i = 0; i < getNumLevelItems(); ++i)
        {
            if (auto* item = getLevelItem (i); item != nullptr && item->isOpen())
            {
                rememberedItemNames.push_back (item->name);
                item->setOpen (false);
            }
        }

        sidebarTreeCollapsed = true;
    }
    else
    {
        viewport->setScrollBarsShown (true, false, false, false);
        sidebarTreeCollapsed = false;
        openCurrentLevel();
        reopenRememberedItems();
    }

    resized();
}

void SidebarComponent::reopenRememberedItems()
{
    for (int i = 0; i < getNumLevelItems(); ++i)
        if (auto* item = getLevelItem (i))
            if (std::find (rememberedItemNames.begin(), rememberedItemNames.end(), item->name) != rememberedItemNames.end())
                item->setOpen (true);
}

void SidebarComponent::refreshItems()
{
    for (int i = 0; i < getNumLevelItems(); ++i)
    {
        if (auto* item = getLevelItem (i))
        {
            item->clearSubItems();
            item->itemOpennessChanged (item->isOpen());
        }
    }

    if (auto* root = tree->getRootItem())
        root->treeHasChanged();

    readMilestone();
}

void SidebarComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box != sortCombo.get())
        return;

    const int order = sortCombo->getSelectedId();
    currentRemakesSortOrder = order;

    if (order <= 0 || order == RemakesRecord::sortOrderSetting() || usersMasterXml == nullptr)
        return;

    usersMasterXml->setAttribute ("remakesSortOrder", order);
    AppStats::saveUsersMaster();

    if (owner != nullptr)
        owner->launchLessonPack ("Remakes", false, false);
}

void SidebarComponent::resized()
{
    const auto w = getWidth(), h = getHeight();

    sortLabel->setFont (getStyleTypeface ("roman", true).withHeight (14.0f * uiScale));

    const int right = scaled (sidebarTreeCollapsed ? 4.0f : 6.0f);

    // In Remakes the tree starts below the sort row.
    if (isRemakesSection)
        tree->setBounds (0, scaled (20), w - right, h - scaled (20));
    else
        tree->setBounds (0, scaled (1), w - right, h - scaled (10));

    sortLabel->setBounds (0, 0, scaled (44), scaled (20));
    sortCombo->setBounds (scaled (46), 0, w - scaled (69), scaled (20));

    if (isRemakesSection)
        sortLabel->setVisible (! sidebarTreeCollapsed);

    tree->getViewport()->setScrollBarThickness (scaled ((float) getLookAndFeel().getDefaultScrollbarWidth()));
}
