#include "online/DownloadComponent.h"
#include "controls/Fonts.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "platform/Folders.h"

DownloadDisplayComponent::DownloadDisplayComponent (std::unique_ptr<juce::XmlElement> catalogueToOwn,
                                                    const juce::String& requested)
    : catalogue (std::move (catalogueToOwn)), requestedPack (requested)
{
    record = RecordStore::open();

    const auto logFile = Folders::userDocuments().getChildFile ("Kelvora").getChildFile ("Log.txt");
    logFile.getParentDirectory().createDirectory();
    juce::FileLogger logger (logFile, "DownloadDisplay", 128 * 1024);
    logger.logMessage (record->file.loadFileAsString());

    const auto* serverSettings = catalogue->getChildElement (0);
    juce::StringArray listed;

    for (int i = 1; i < catalogue->getNumChildElements(); ++i)
    {
        const auto& item = *catalogue->getChildElement (i);
        const auto name = item.getStringAttribute ("name");

        // A pack's row owns its record entry: a second row for the same name would free
        // the entry under the first one when either removes the pack.
        if (listed.contains (name))
        {
            logger.logMessage ("the catalogue names \"" + name + "\" twice; only its first entry is listed");
            continue;
        }

        listed.add (name);
        auto* row = rows.add (new DownloadItemComponent (*record, item, serverSettings));
        addAndMakeVisible (row);
    }

    updateHeight();
}

DownloadDisplayComponent::~DownloadDisplayComponent()
{
    cancelPendingUpdate();
    rows.clear();   // each row stops its threads before the record goes
}

void DownloadDisplayComponent::updateHeight()
{
    const auto s = ShellGlobals::uiScale;
    const auto width = getParentComponent() != nullptr ? getParentComponent()->getWidth() : getWidth();
    setBounds (getX(), getY(), width, (int) (((rowHeight + 1) * rows.size() + 1) * s));
}

void DownloadDisplayComponent::resized()
{
    const auto s = ShellGlobals::uiScale;

    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setBounds ((int) s, (int) (i * (rowHeight + 1) * s), (int) (getWidth() - 4 * s), (int) (rowHeight * s));
}

void DownloadDisplayComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white.withAlpha (0.0f));

    for (int i = 0; i < rows.size(); ++i)
    {
        const bool separated = i + 1 < rows.size() && rows[i]->getStatus() == notInstalled
                               && rows[i + 1]->getStatus() == notInstalled;

        if (rows[i]->drawSeparator != separated)
        {
            rows[i]->drawSeparator = separated;
            rows[i]->repaint();
        }
    }
}

void DownloadDisplayComponent::handleAsyncUpdate()
{
    for (auto* row : rows)
        if (row->getPackName() == requestedPack)
        {
            row->startDownload();
            break;
        }
}

//==============================================================================
DownloadComponent::DownloadComponent (std::unique_ptr<juce::XmlElement> catalogue, const juce::String& requestedPack,
                                      bool packRequested)
    : closeButton ("closeButton", 4, this, juce::translate ("Close"), 36, juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da))
{
    closeButton.font = getStyleTypeface ("bold", true);
    closeButton.fontHeight = 13.0f;
    closeButton.setMouseClickGrabsKeyboardFocus (false);
    closeButton.addListener (this);
    addAndMakeVisible (closeButton);

    list = new DownloadDisplayComponent (std::move (catalogue), requestedPack);
    viewport.getVerticalScrollBar().setName ("downloadScrollbar");
    viewport.setViewedComponent (list, true);
    viewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    if (packRequested)
        list->triggerAsyncUpdate();

    downloadWindowOpened = true;
    setAlwaysOnTop (true);
}

DownloadComponent::~DownloadComponent()
{
    viewport.setViewedComponent (nullptr, true);
}

bool DownloadComponent::isAnyRowBusy() const
{
    for (auto* row : list->rows)
        if (row->isBusy())
            return true;

    return false;
}

void DownloadComponent::setButtonsEnabled (bool enabled)
{
    const auto look = [enabled] (juce::Component& c)
    {
        c.setEnabled (enabled);
        c.setAlpha (enabled ? 1.0f : 0.5f);
    };

    look (closeButton);

    for (auto* row : list->rows)
        if (! row->isDownloadThreadRunning())
            for (juce::Component* button : { static_cast<juce::Component*> (&row->primaryButton),
                                             static_cast<juce::Component*> (&row->trashButton),
                                             static_cast<juce::Component*> (&row->pauseButton) })
                look (*button);
}

void DownloadComponent::buttonClicked (juce::Button* button)
{
    if (button != &closeButton)
        return;

    if (isAnyRowBusy())
    {
        MyAlertWindow::show (0, juce::translate ("Please wait until finished downloading"), juce::translate ("Close"),
                             juce::translate ("If you need to pause the download, use the \"Pause\" button next to the "
                                              "Lesson Pack. You'll be able to resume your download later."),
                             {}, nullptr);
        return;
    }

    close (0);
}

void DownloadComponent::close (int result)
{
    setVisible (false);
    jassert (onClose != nullptr);

    if (onClose != nullptr)
        onClose (result);
}

void DownloadComponent::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto H = headerHeight * s;
    const auto L = listHeight * s;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff495156), 0.0f, 0.0f, juce::Colour (0xff3c4348), 0.0f,
                                             (headerHeight + listHeight - 20.0f) * s, false));
    g.fillRect (0.0f, 0.0f, w, (headerHeight + listHeight + 2.0f) * s);
    g.setColour (juce::Colour (0xff282c2f));
    g.fillRect (0.0f, 0.0f, w, H);
    g.setColour (juce::Colour (0xff343c41));
    g.fillRect (0.0f, H + L, w, juce::jmax (0.0f, h - H - L));

    const auto font = getStyleTypeface ("bold", true).withHeight (19.5f * s);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText (juce::translate ("Download Lesson Packs"),
                juce::Rectangle<float> (28.0f * s, 18.0f * s, w, font.getHeight()), juce::Justification::centredLeft, true);
}

void DownloadComponent::resized()
{
    const auto s = ShellGlobals::uiScale;
    const auto w = getWidth();
    const auto h = getHeight();

    closeButton.setBounds ((int) (w - 104 * s), (int) (h - 40 * s), (int) (90 * s), (int) (32 * s));
    viewport.setScrollBarThickness ((int) (8 * s));
    viewport.setBounds ((int) (5 * s), (int) (headerHeight * s), (int) (w - 8 * s), (int) (listHeight * s));
    list->updateHeight();
    list->resized();
}
