#include "controls/MyComboBox.h"
#include "controls/MidiLearn.h"
#include "controls/ControlLooks.h"
#include "controls/ShellGlobals.h"

namespace
{
    void fillVertical (juce::Graphics& g, juce::uint32 top, juce::uint32 bottom, juce::Rectangle<float> area, float corner)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (top), 0.0f, area.getY(), juce::Colour (bottom), 0.0f, area.getBottom(), false));
        g.fillRoundedRectangle (area, corner);
    }
}

MyComboBox::MyComboBox (const juce::String& componentName)
    : juce::ComboBox (componentName)
{
    setJustificationType (juce::Justification::centredLeft);

    // The computer keys belong to the on-screen keyboard: a click here must not take them.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

MyComboBox::~MyComboBox() = default;

bool MyComboBox::hasPlainStyle() const
{
    const auto& name = getName();
    return name == "videoSpeed" || name == "subtitlePosition" || name == "presetBox"
        || name == "langSelectorBox" || name == "remakesSortSelect";
}

//==============================================================================
void MyComboBox::addItemWithState (const juce::String& text, int id)
{
    if (id != 0)
        itemRecords.push_back ({ text, id, true });

    addItem (text, id);
}

void MyComboBox::setItemEnabledState (int id, bool enabled)
{
    // Ids are parameter values, not positions: find the record by its id.
    for (auto& record : itemRecords)
        if (record.id == id)
            record.enabled = enabled;

    setItemEnabled (id, enabled);
}

void MyComboBox::clearItemsAndRecords()
{
    itemRecords.clear();
    clear (juce::dontSendNotification);
}

int MyComboBox::itemIdFromMidi (int cc) const
{
    const auto n = getNumItems();

    if (n == 0)
        return 0;

    cc = juce::jlimit (0, 127, cc);

    // The smallest band b with cc / 127 < b / n, in whole numbers.
    const auto index = cc == 127 ? n - 1 : juce::jmin (n - 1, cc * n / 127);
    return getItemId (index);
}

void MyComboBox::setRandomIds (const std::vector<int>& ids)
{
    randomDeck.setRandomIds (ids);
}

int MyComboBox::getRandomId()
{
    return randomDeck.getRandomId (enabledItemIds());
}

std::vector<int> MyComboBox::enabledItemIds() const
{
    std::vector<int> ids;

    for (int i = 0; i < getNumItems(); ++i)
    {
        const auto id = getItemId (i);

        if (isItemEnabled (id))
            ids.push_back (id);
    }

    return ids;
}

void MyComboBox::setActive (bool active)
{
    setControlActive (*this, active, lockState, activeAlpha);
}

//==============================================================================
void MyComboBox::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        MidiLearn::showMenu (*this, paramIndex, lockState);
    else
        showPopup();
}

void MyComboBox::showPopup()
{
    menu.clear();

    if (! isEnabled())
        return;

    const auto selected = getSelectedId();

    for (const auto& record : itemRecords)
        menu.addItem (record.id, record.text, record.enabled, tickSelected && record.id == selected);

    showMenu (menu);
}

void MyComboBox::showMenu (juce::PopupMenu& menuToShow)
{
    menuToShow.setLookAndFeel (&getLookAndFeel());

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withStandardItemHeight (getHeight())
                             .withMinimumWidth ((int) ((float) getWidth() * ShellGlobals::uiScale));

    menuToShow.showMenuAsync (options, [safeBox = juce::Component::SafePointer<MyComboBox> (this)] (int result)
    {
        if (safeBox != nullptr && result > 0)
            safeBox->setSelectedId (result, juce::sendNotificationAsync);
    });
}

void MyComboBox::valueChanged (juce::Value&)
{
    repaint();
}

//==============================================================================
void MyComboBox::paint (juce::Graphics& g)
{
    if (hasPlainStyle())
        paintPlainStyle (g);
    else
        paintSynthStyle (g);
}

void MyComboBox::paintPlainStyle (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    const auto w = (float) getWidth(), h = (float) getHeight();

    fillVertical (g, 0xff222527, 0xff161717, { 0.0f, 0.0f, w, h }, 3.0f * s);
    fillVertical (g, 0xff4d565a, 0xff474e53, { s, s, w - 2.0f * s, h - 2.0f * s }, 2.0f * s);

    const auto a = 0.25f * h, b = 0.15f * h;
    const auto x0 = (float) (int) (w - 2.5f * a), y0 = (float) (int) (h * 0.5f - b * 0.5f);

    juce::Path arrow;
    arrow.startNewSubPath (x0, y0);
    arrow.lineTo (x0 + a * 0.5f, y0 + b);
    arrow.lineTo (x0 + a, y0);
    g.setColour (juce::Colours::white);
    g.strokePath (arrow, juce::PathStrokeType (s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void MyComboBox::paintSynthStyle (juce::Graphics& g)
{
    static const juce::uint32 gradients[4][2] = {
        { 0xff5cc6ed, 0xff41b4de },     // no mark: blue
        { 0xff71dd36, 0xff61c929 },
        { 0xffd22e2e, 0xffcc2525 },
        { 0xffffa33f, 0xffed8d26 },
    };

    const auto s = ShellGlobals::uiScale;
    const auto w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> box (0.0f, 0.0f, w, h);

    if (ShellGlobals::colorBlindFeedbackOn && mark == 1)
    {
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.fillRoundedRectangle (box, 3.0f * s);
    }
    else if (mark >= 0 && mark <= 3)
    {
        fillVertical (g, gradients[mark][0], gradients[mark][1], box, 3.0f * s);
    }

    if (ShellGlobals::colorBlindFeedbackOn && (mark == 2 || mark == 3))
    {
        drawMarkSymbol (g, mark == 2 ? "X" : "~", 16.0f * s,
                        { (int) (w - 11.0f * s), (int) (3.0f * s), (int) (6.3f * s), (int) (12.5f * s) });
        return;
    }

    if (showArrows)
    {
        const auto x0 = w - 11.0f * s, x1 = x0 + 6.3f * s, xm = (x0 + x1) * 0.5f;
        juce::Path arrows;
        arrows.addTriangle (x0, 8.0f * s, x1, 8.0f * s, xm, 3.0f * s);
        arrows.addTriangle (x0, 10.5f * s, x1, 10.5f * s, xm, 15.5f * s);
        g.setColour (juce::Colour (0xff2e3337));
        g.fillPath (arrows);
    }
}

//==============================================================================
ComboImageBox::ComboImageBox (const juce::String& componentName)
    : MyComboBox (componentName)
{
}

void ComboImageBox::setItems (const juce::String& iconName, const juce::String& text, int id)
{
    iconItems.push_back ({ iconName, text, id, true });
    addItem (" ", id);
}

void ComboImageBox::setItemEnabledState (int id, bool enabled)
{
    for (auto& item : iconItems)
        if (item.id == id)
            item.enabled = enabled;

    MyComboBox::setItemEnabledState (id, enabled);
}

void ComboImageBox::clearItemsAndRecords()
{
    iconItems.clear();
    MyComboBox::clearItemsAndRecords();
}

juce::Path ComboImageBox::drawWaveIcon (int id, IconVariant variant) const
{
    juce::Path path;
    const IconItem* item = nullptr;

    for (const auto& candidate : iconItems)
        if (candidate.id == id)
            item = &candidate;

    if (item == nullptr || item->name.isEmpty())
        return path;

    const auto s = ShellGlobals::uiScale;
    const auto top = 4.5f * s;
    const auto h = variant == IconVariant::box ? (float) getHeight() - 9.0f * s : 12.0f * s;
    const auto bottom = top + h;
    const auto left = 6.0f * s;
    const auto w = 0.45f * (float) getWidth();
    const auto right = left + w;
    const auto& name = item->name;

    auto polyline = [&path] (std::initializer_list<juce::Point<float>> points)
    {
        auto p = points.begin();
        path.startNewSubPath (*p);

        while (++p != points.end())
            path.lineTo (*p);
    };

    if (name == "saw")
    {
        polyline ({ { left, bottom }, { left, top }, { right, bottom } });
    }
    else if (name == "pulse")
    {
        const auto p = left + pulseIconWidth * w;
        polyline ({ { left, bottom + 0.5f * s }, { left, top }, { p, top }, { p, bottom }, { right, bottom } });
    }
    else if (name == "triangle")
    {
        polyline ({ { left, bottom }, { left + w * 0.5f, top }, { right, bottom } });
    }
    else if (name == "sine")
    {
        const auto mid = top + h * 0.5f, d = 1.5f * s;
        path.startNewSubPath (left, mid + s);
        path.cubicTo (left + 0.15f * w, top - d, left + 0.35f * w, top - d, left + w * 0.5f, mid);
        path.cubicTo (left + 0.65f * w, bottom + 2.0f * d, left + 0.85f * w, bottom + 2.0f * d, right, mid - s);
    }
    else if (name == "s&h")
    {
        const auto v = w / 6.3f, x = left + v * 0.5f;
        polyline ({ { left, bottom }, { x, bottom }, { x, top + 0.6f * h }, { x + v, top + 0.6f * h }, { x + v, bottom },
                    { x + 2 * v, bottom }, { x + 2 * v, top }, { x + 3 * v, top }, { x + 3 * v, bottom }, { x + 4 * v, bottom },
                    { x + 4 * v, top + 0.3333f * h }, { x + 5 * v, top + 0.3333f * h }, { x + 5 * v, bottom }, { right, bottom } });
    }

    return path;
}

void ComboImageBox::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        MidiLearn::showMenu (*this, paramIndex, lockState);
        return;
    }

    beginDragAutoRepeat (300);

    if (isEnabled())
        showPopup();
}

void ComboImageBox::paint (juce::Graphics& g)
{
    MyComboBox::paint (g);

    const auto icon = drawWaveIcon (getSelectedId(), IconVariant::box);

    if (! icon.isEmpty())
    {
        g.setColour (juce::Colours::black);
        g.strokePath (icon, juce::PathStrokeType (1.25f * ShellGlobals::uiScale));
    }
}

void ComboImageBox::showPopup()
{
    imageMenu.clear();

    if (! isEnabled())
        return;

    const auto selected = getSelectedId();

    for (const auto& item : iconItems)
    {
        const auto icon = drawWaveIcon (item.id, IconVariant::menu);
        const auto ticked = tickSelected && item.id == selected;

        if (icon.isEmpty())
        {
            imageMenu.addItem (item.id, item.text, item.enabled, ticked);
            continue;
        }

        auto drawable = std::make_unique<juce::DrawablePath>();
        drawable->setPath (icon);
        drawable->setFill (juce::FillType (juce::Colours::transparentBlack));
        drawable->setStrokeFill (juce::FillType (juce::Colours::white));
        drawable->setStrokeType (juce::PathStrokeType (1.25f * ShellGlobals::uiScale));
        imageMenu.addItem (item.id, item.text, item.enabled, ticked, std::move (drawable));
    }

    if (iconItems.empty())
        imageMenu.addItem (1, "nuthin", false, false);

    showMenu (imageMenu);
}
