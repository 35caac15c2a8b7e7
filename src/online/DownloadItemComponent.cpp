#include "online/DownloadItemComponent.h"
#include "controls/Fonts.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "online/DownloadComponent.h"
#include "online/PackFolders.h"
#include "platform/WebTransfer.h"
#include "platform/WorkerStop.h"
#include "platform/Folders.h"
#include "platform/ServiceSettings.h"
#include "resources/Pictures.h"
#include "users/AppStats.h"

#include <juce_analytics/juce_analytics.h>

bool downloadWindowOpened = false;
juce::String packToOpenAfterDownload;
juce::String DownloadItemComponent::learnerEmail;

std::function<juce::int64 (const juce::File&)> DownloadItemComponent::freeBytesProbe = [] (const juce::File& folder)
{
    return folder.getBytesFreeOnVolume();
};

//==============================================================================
/** Deletes a removed pack's files off the message thread. */
class DownloadItemComponent::Remover : public juce::Thread
{
public:
    explicit Remover (PackRecord::Removal toDelete)
        : juce::Thread ("Pack Removal"), removal (std::move (toDelete)) {}

    ~Remover() override { waitForThreadToExit (-1); }

private:
    void run() override { PackRecord::deleteFiles (removal); }

    PackRecord::Removal removal;
};

/** Tells the event webhook that a download started; its answer is ignored. */
class DownloadItemComponent::WebhookSender : public juce::Thread
{
public:
    WebhookSender (juce::URL address, juce::String json)
        : juce::Thread ("Download Webhook"), url (std::move (address)), body (std::move (json)) {}

    ~WebhookSender() override
    {
        WorkerStop::stopAndWait (*this, WebTransfer::stopWaitMs);
    }

private:
    void run() override
    {
        WebTransfer post (url.withPOSTData (body), true, [this] { return threadShouldExit(); });
        post.withExtraHeaders ("Content-Type: application/json").withConnectionTimeout (10000);
        post.connect();
    }

    juce::URL url;
    juce::String body;
};

//==============================================================================
DownloadItemComponent::MyProgressBar::MyProgressBar (double& value) : juce::ProgressBar (value)
{
    setOpaque (false);
    setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xff284956));
    setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xff2a383c));
}

void DownloadItemComponent::MyProgressBar::setDisplayText (const juce::String& text)
{
    displayText = text.toUpperCase();
    setTextToDisplay (displayText);
}

void DownloadItemComponent::MyProgressBar::lookAndFeelChanged()
{
    juce::ProgressBar::lookAndFeelChanged();
    setOpaque (false);
}

//==============================================================================
DownloadItemComponent::DownloadItemComponent (RecordStore& storeToUse, const juce::XmlElement& item,
                                              const juce::XmlElement* serverSettings)
    : store (storeToUse),
      record (storeToUse, item),
      primaryButton ("primaryButton", 0, this, {}, 36, juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da)),
      trashButton ("trashButton", 0, this, {}, 36, juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da)),
      pauseButton ("pauseButton", 5, this, {}, 36, juce::Colour (0xffc9c9c9), juce::Colour (0xffc9c9c9)),
      catalogueItem (item),
      boldFont (getStyleTypeface ("bold", true)),
      mediumFont (getStyleTypeface ("medium", true))
{
    for (auto* label : { &nameLabel, &secondaryLabel })
    {
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label->setInterceptsMouseClicks (false, false);
    }

    nameLabel.setJustificationType (juce::Justification::centredLeft);
    secondaryLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (nameLabel);
    addChildComponent (secondaryLabel);

    primaryButton.font = boldFont;
    primaryButton.fontHeight = 13.0f;
    primaryButton.cornerRadius = 5.0f;
    primaryButton.addListener (this);
    addAndMakeVisible (primaryButton);

    trashButton.background.setAll (juce::Colours::transparentBlack);
    trashButton.setImages (Pictures::trashCan (false), Pictures::trashCan (true), juce::Justification::centred);
    trashButton.setIconMargins (36.0f, 36.0f, 0.0f, 0.0f);
    trashButton.addListener (this);
    addChildComponent (trashButton);

    pauseButton.setImages (Pictures::resumeIcon(), Pictures::pauseIcon(), juce::Justification::centred);
    pauseButton.setIconMargins (11.0f, 13.0f, 0.0f, 0.0f);
    pauseButton.setToggleMode (false);
    pauseButton.addListener (this);
    addChildComponent (pauseButton);

    progressLabel.setJustificationType (juce::Justification::centredLeft);
    progressLabel.setBorderSize ({});
    progressLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    progressLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (progressLabel);
    addChildComponent (progressBar);

    record.setUp();
    updateStatus (false);
    downloader = std::make_unique<Downloader> (record, serverSettings);
    downloader->freeBytesOn = [] (const juce::File& folder) { return freeBytesProbe (folder); };
    downloader->buildItemList();
}

DownloadItemComponent::~DownloadItemComponent()
{
    stopTimer (progressTimer);
    stopTimer (pauseTimer);
    stopTimer (removalTimer);
    downloader = nullptr;   // cancels the transfer and waits
    remover = nullptr;
    webhook = nullptr;
}

bool DownloadItemComponent::isBusy() const
{
    return downloader->isThreadRunning() || isTimerRunning (progressTimer) || isTimerRunning (pauseTimer)
           || isTimerRunning (removalTimer);
}

juce::String DownloadItemComponent::resolveDirToken (const juce::String& token)
{
    return PackFolders::resolveDirToken (token);
}

bool DownloadItemComponent::isKeptLessonFolder (const juce::String& name)
{
    return PackFolders::isKeptLessonFolder (name);
}

//==============================================================================
juce::String DownloadItemComponent::timeLeftText (int seconds)
{
    return "~ " + (seconds < 60 ? juce::String (seconds) + juce::translate (" Sec")
                                : juce::String (seconds / 60 + 1) + " Min");
}

juce::String DownloadItemComponent::megabytesText (double megabytes)
{
    auto text = juce::String (megabytes, 1);
    return text.containsChar ('.') ? text : text + ".0";
}

juce::String DownloadItemComponent::makeSpacer (const juce::Font& font, int labelWidth, int firstLength, int secondLength,
                                                double factor)
{
    const auto spaceWidth = juce::jmax (1, (int) std::ceil (font.getStringWidthFloat (" ")));
    const auto n = (int) ((labelWidth / spaceWidth - (firstLength + secondLength)) * factor);
    juce::String spacer (" ");

    for (int k = 1; k < n; ++k)
        spacer << (k == (int) std::floor (n * 0.5) ? "|" : " ");

    return spacer;
}

juce::String DownloadItemComponent::webhookBody (const juce::String& email, const juce::String& packName)
{
    auto* properties = new juce::DynamicObject();
    properties->setProperty ("name", packName);
    properties->setProperty ("os", "linux");

    auto* event = new juce::DynamicObject();
    event->setProperty ("email", email);
    event->setProperty ("eventName", "Kelvora Lesson Pack Downloaded");
    event->setProperty ("eventSource", "Kelvora Application");
    event->setProperty ("eventProperties", juce::JSON::toString (juce::var (properties), false));
    return juce::JSON::toString (juce::var (event), true);
}

//==============================================================================
void DownloadItemComponent::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;

    switch (status)
    {
        case installed:         g.fillAll (juce::Colour (0xff2e3337)); break;
        case partial:
        case updateAvailable:   g.fillAll (juce::Colour (0xff335d6d)); break;
        case notInstalled:      break;
    }

    struct Set { juce::uint32 background, stateA, stateB, text, accent; float opacity; };
    const auto set = status == notInstalled ? Set { 0xff4d565a, 0xff4d565a, 0xff4d565a, 0xffffffff, 0xff161616, 1.0f }
                   : status == installed    ? Set { 0xff2e3337, 0xff2e3337, 0xff2e3337, 0xffc8cacc, 0xffc8cacc, 0.5f }
                                            : Set { 0xff40b1db, 0xff293b41, 0xff40b1db, 0xffffffff, 0xff40b1db, 1.0f };
    primaryButton.background.setAll (juce::Colour (set.background));
    primaryButton.baseColour.active = juce::Colour (set.stateA);
    primaryButton.baseColour.normal = primaryButton.baseColour.current = juce::Colour (set.stateB);
    primaryButton.textColour.setAll (juce::Colour (set.text));
    primaryButton.borderColour = juce::Colour (set.accent);

    if (primaryButton.isEnabled())
        primaryButton.opacity = set.opacity;

    g.setColour (juce::Colour (0xffc3d3d9));
    g.setFont (juce::Font (14.0f * s));
    g.drawFittedText (juce::translate (catalogueItem.getStringAttribute ("description")),
                      juce::Rectangle<float> (24.0f * s, 41.0f * s, juce::jmin (600.0f * s, 0.6f * (float) getWidth()), 80.0f * s)
                          .toNearestInt(),
                      juce::Justification::topLeft, 4, 1.0f);

    if (drawSeparator)
    {
        g.setColour (juce::Colour (0xff2e3337));
        g.fillRect (0.0f, (float) getHeight() - s, (float) getWidth(), s);
    }
}

void DownloadItemComponent::resized()
{
    const auto s = ShellGlobals::uiScale;
    const auto w = (float) getWidth();
    const auto primaryX = w - 165.0f * s - 57.0f * s;

    nameLabel.setBounds ((int) (20 * s), (int) (5 * s), (int) (500 * s), (int) (40 * s));
    nameLabel.setFont (boldFont.withHeight (19.0f * s));
    primaryButton.setBounds ((int) primaryX, (int) (35 * s), (int) (165 * s), (int) (36 * s));
    progressBar.setBounds (primaryButton.getBounds());
    trashButton.setBounds ((int) (primaryX + 165 * s + 20 * s), (int) (43 * s), (int) (15 * s), (int) (19 * s));
    pauseButton.setBounds ((int) (primaryX - 33 * s), (int) (46 * s), (int) (12 * s), (int) (14 * s));
    secondaryLabel.setBounds ((int) (primaryX - 300 * s), trashButton.getY() + (int) (8 * s), (int) (300 * s), (int) (24 * s));
    secondaryLabel.setFont (boldFont.withHeight (14.0f * s));
    progressLabel.setBounds ((int) (primaryX + 2 * s), (int) (75 * s), (int) (165 * s - 4 * s), (int) (20 * s));
    progressLabel.setFont (mediumFont.withHeight (12.0f * s));
}

//==============================================================================
void DownloadItemComponent::setEnabledLook (juce::Button& button, bool enabled)
{
    button.setEnabled (enabled);
    button.setAlpha (enabled ? 1.0f : 0.5f);
}

DownloadComponent* DownloadItemComponent::findWindow() const
{
    return findParentComponentOfClass<DownloadComponent>();
}

void DownloadItemComponent::setWindowButtonsEnabled (bool enabled)
{
    if (auto* window = findWindow())
        window->setButtonsEnabled (enabled);
}

void DownloadItemComponent::logEvent (const juce::String& name, const juce::StringPairArray& parameters) const
{
    if (! analyticsAllowed)
        return;

    auto withName = parameters;
    withName.set ("name", getPackName());
    withName.set ("dateAndTime", juce::Time::getCurrentTime().toISO8601 (true));
    juce::Analytics::getInstance()->logEvent (name, withName);
}

void DownloadItemComponent::updateStatus (bool reportEnd)
{
    resized();
    status = record.computeStatus();

    progressBar.setVisible (false);
    primaryButton.setVisible (true);
    trashButton.setVisible (status != notInstalled);
    setEnabledLook (trashButton, status != notInstalled);
    pauseButton.setVisible (status == partial);
    setEnabledLook (primaryButton, status == notInstalled || status == updateAvailable);
    primaryButton.progress = 0.0f;
    primaryButton.repaint();

    const auto recorded = record.getRecordedSize();
    const auto remaining = record.getRemainingSize();

    switch (status)
    {
        case notInstalled:
            primaryButton.text.setAll (juce::translate ("Download") + " (" + juce::String ((int) remaining) + " mb" + ")");
            progress = 0.0;
            progressLabel.setText ({}, juce::dontSendNotification);
            break;

        case partial:
        {
            recordedAtStartMB = recorded;
            const auto rest = juce::jmax (1.0f, remaining);
            progress = recorded / (rest + recorded);
            const auto percent = juce::String (juce::roundToInt (progress * 100.0)) + "%";
            const auto sizes = juce::String ((int) recorded) + " / " + juce::String ((int) (rest + recorded)) + " MB";
            progressLabel.setText (percent + makeSpacer (progressLabel.getFont(), primaryButton.getWidth(), percent.length(),
                                                         sizes.length(), 0.75) + sizes,
                                   juce::dontSendNotification);
            primaryButton.progress = (float) progress;
            primaryButton.text.setAll (juce::translate ("Resume Download"));
            break;
        }

        case installed:
            primaryButton.text.setAll (juce::translate ("Installed") + " (" + juce::String ((int) recorded) + " MB)");
            progressLabel.setText ({}, juce::dontSendNotification);
            progress = 0.9999;
            break;

        case updateAvailable:
            primaryButton.text.setAll (juce::translate ("Update") + " (" + juce::String ((int) recorded) + " mb" + ")");
            progress = recorded / (recorded + juce::jmax (1.0f, remaining));
            break;
    }

    secondaryLabel.setText ({}, juce::dontSendNotification);
    secondaryLabel.setVisible (false);
    nameLabel.setText (juce::translate (catalogueItem.getStringAttribute ("displayName")), juce::dontSendNotification);

    if (reportEnd && (status == partial || status == installed))
    {
        juce::StringPairArray parameters;
        parameters.set ("status", status == installed ? "complete" : "partial");
        parameters.set ("percentComplete", juce::String (progress));
        logEvent ("endDownload", parameters);
    }

    primaryButton.repaint();
    repaint();
}

//==============================================================================
void DownloadItemComponent::buttonClicked (juce::Button* button)
{
    if (button == &primaryButton)
    {
        if (status == notInstalled || status == updateAvailable)
        {
            pauseButton.setActiveState (3);
            startDownload();
        }
    }
    else if (button == &pauseButton)
    {
        if (downloader->isThreadRunning())
        {
            downloader->cancel();
            stopTimer (progressTimer);
            setEnabledLook (primaryButton, false);
            startTimer (pauseTimer, 500);
        }
        else
        {
            startDownload();
        }
    }
    else if (button == &trashButton)
    {
        startTimer (removalTimer, 500);
    }
}

void DownloadItemComponent::startDownload()
{
    if (downloader->isThreadRunning())
        return;

    remainingAtStartMB = record.getRemainingSize();

    const juce::File destination (PackFolders::resolveDirToken (catalogueItem.getChildElement (0) != nullptr
                                      ? catalogueItem.getChildElement (0)->getStringAttribute ("dir") : "library"));
    const auto freeMB = (double) freeBytesProbe (destination.exists() ? destination : juce::File (Folders::sharedDataFolder())) / 1.0e6;
    const auto limitMB = downloadWindowOpened ? freeMB / 2.2 : 0.0;

    // What the items may take, not what they declare: an item without a size may take its bound.
    double mayTakeMB = 0.0;

    for (const auto& item : record.buildItemList())
        if (! item.installed)
            mayTakeMB += (double) Downloader::archiveCapFor (item, record.getCatalogueSize()) / 1.0e6;

    if (juce::jmax ((double) remainingAtStartMB, mayTakeMB) >= limitMB)
    {
        juce::StringPairArray parameters;
        parameters.set ("reason", "disk space");
        logEvent ("failedDownload", parameters);
        MyAlertWindow::show (0, juce::translate ("You don't have enough disk space"), juce::translate ("Close"), {}, {}, nullptr);
        return;
    }

    const auto minimum = catalogueItem.getStringAttribute ("minimumKelvoraVersion");

    if (AppStats::getVersionNumber() < AppStats::versionToNumber (minimum))
    {
        juce::StringPairArray parameters;
        parameters.set ("reason", "invalid version");
        logEvent ("failedDownload", parameters);
        MyAlertWindow::show (0, juce::translate ("Please update Kelvora"), juce::translate ("Close"),
                             juce::translate ("You must be running version ") + minimum
                                 + juce::translate (" or later to start this download"),
                             {}, nullptr);
        return;
    }

    if (const auto why = record.catalogueRefusal(); why.isNotEmpty())
    {
        juce::Logger::writeToLog ("Downloads: \"" + getPackName() + "\" is not downloaded: " + why);
        showRefusedCatalogueAlert();
        return;
    }

    if (! record.hasEntry())
        record.createRecordItem();

    startedAsUpdate = status == updateAvailable;
    downloader->buildItemList();
    downloader->start (startedAsUpdate);
    startTimeMs = juce::Time::getMillisecondCounter();
    endState = "running";
    progress = -1.0;
    setWindowButtonsEnabled (false);
    showPhase (juce::translate ("Preparing"), -1.0);
    trashButton.setVisible (true);
    pauseButton.setVisible (true);
    setEnabledLook (trashButton, false);
    setEnabledLook (primaryButton, false);
    status = partial;
    repaint();

    sendWebhook();

    juce::StringPairArray parameters;
    parameters.set ("size", juce::String (remainingAtStartMB));
    logEvent ("startDownload", parameters);

    startTimer (progressTimer, 500);
}

void DownloadItemComponent::showRefusedCatalogueAlert()
{
    const auto pack = juce::translate (catalogueItem.getStringAttribute ("displayName", getPackName()));
    MyAlertWindow::show (0, juce::translate ("There was a problem connecting online"), juce::translate ("Close"),
                         juce::translate ("The download information for \"PACK\" is not valid.").replace ("PACK", pack) + " "
                             + juce::translate ("Please try again. If it continues to fail, contact ")
                             + ServiceSettings::value (ServiceSettings::supportEmail) + ".",
                         {}, nullptr);
}

void DownloadItemComponent::showCouldNotBeInstalled()
{
    secondaryLabel.setText (juce::translate ("Could not be installed"), juce::dontSendNotification);
    secondaryLabel.setVisible (true);
}

void DownloadItemComponent::sendWebhook()
{
    const auto address = ServiceSettings::address (ServiceSettings::webhookAddress);
    const auto id = ServiceSettings::value (ServiceSettings::webhookId);

    if (! analyticsAllowed || learnerEmail.isEmpty() || address.isEmpty() || id.isEmpty() || ! id.containsOnly (
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
        return;

    webhook = nullptr;   // the previous one has long finished or is cancelled
    webhook = std::make_unique<WebhookSender> (juce::URL (address + "/api/v1/webhooks/" + id),
                                               webhookBody (learnerEmail, getPackName()));
    webhook->startThread();
}

void DownloadItemComponent::showPhase (const juce::String& text, double value)
{
    progress = value;
    progressBar.setDisplayText (text);
    progressBar.setVisible (true);
    primaryButton.setVisible (false);
}

//==============================================================================
void DownloadItemComponent::timerCallback (int timerId)
{
    switch (timerId)
    {
        case progressTimer: progressTick(); break;
        case pauseTimer:    pauseTick(); break;
        case removalTimer:  removalTick(); break;
        default: break;
    }
}

void DownloadItemComponent::progressTick()
{
    setEnabledLook (pauseButton, true);

    const auto& items = downloader->getItems();
    const auto index = downloader->currentItemIndex.load();
    const auto currentName = juce::isPositiveAndBelow (index, (int) items.size()) ? items[(size_t) index].name : juce::String();
    float remainingNow = remainingAtStartMB;

    if (downloader->downloadStarted)
    {
        auto lowest = downloader->lowestRemainingMB.load();

        if (downloader->transferOpen)
        {
            const auto total = downloader->transferTotalLength.load();
            const auto left = total >= 0 ? total - downloader->transferBytesRead.load() : -1;
            remainingNow = (float) ((double) left / 1.0e6);

            if (remainingNow == 0.0f)
            {
                remainingNow = lowest;
            }
            else
            {
                for (size_t i = (size_t) juce::jmax (0, index + 1); i < items.size(); ++i)
                    if (! items[i].installed && items[i].name != currentName)
                        remainingNow += items[i].size;

                if (remainingNow < 0.0f || (lowest > 0.0f && lowest < remainingNow))
                    remainingNow = lowest;
                else
                    downloader->lowestRemainingMB = remainingNow;
            }
        }
        else
        {
            remainingNow = lowest;
        }

        if (remainingNow <= 0.0f)
            remainingNow = remainingAtStartMB;
    }

    if (remainingNow >= 0.0f && remainingNow < remainingAtStartMB)
    {
        const auto done = (float) (int) ((remainingAtStartMB - remainingNow) * 10.0f) * 0.1f;
        const bool wasPartial = recordedAtStartMB > 0.0f;
        progressBar.setVisible (false);
        primaryButton.setVisible (true);
        primaryButton.text.setAll (juce::translate ("Downloading..."));

        const auto doneText = megabytesText (wasPartial ? (int) recordedAtStartMB + done : done);
        const auto totalText = juce::String (wasPartial ? (int) remainingAtStartMB + (int) recordedAtStartMB
                                                        : (int) remainingAtStartMB);

        if (remainingAtStartMB - done > 0.0f)
        {
            progress = (recordedAtStartMB + done) / (remainingAtStartMB + recordedAtStartMB);
            primaryButton.progress = (float) progress;

            const auto elapsed = (double) (juce::Time::getMillisecondCounter() - startTimeMs);
            const auto sizeText = doneText + " / " + totalText + " MB";

            // No estimate before data has arrived.
            juce::String timeText;

            if (done > 0.0f && elapsed > 0.0)
                timeText = timeLeftText ((int) ((int) (remainingNow / (done / elapsed)) / 1000));

            progressLabel.setText (timeText + makeSpacer (progressLabel.getFont(), progressLabel.getWidth(), timeText.length(),
                                                          sizeText.length(), 0.5) + sizeText,
                                   juce::dontSendNotification);
            primaryButton.repaint();
        }
        else
        {
            showPhase (juce::translate ("Finishing"), 1.1);
        }
    }

    if (currentItemName == "Launch" && currentName != "Launch" && getPackName() != PackRecord::corePack)
        packToOpenAfterDownload = getPackName();

    currentItemName = currentName;

    const auto end = downloader->endState.load();

    if (end == Downloader::running)
        return;

    stopTimer (progressTimer);
    endState = end == Downloader::finishedNoInternet ? "finishedNoInternet"
             : end == Downloader::finishedWithMissing ? "finishedWithMissing" : "finished";
    finishDownloadRun();

    if (endState == "finishedNoInternet")
    {
        endState = "finished";
        MyAlertWindow::show (0, juce::translate ("There appears to be a problem connecting to the internet"),
                             juce::translate ("Close"), juce::translate ("Check your internet settings, and try again"), {},
                             nullptr);
    }
    else if (endState == "finishedWithMissing")
    {
        endState = "finished";
        pauseButton.setActiveState (2);

        if (downloader->installFailed)
            showCouldNotBeInstalled();

        MyAlertWindow::show (0, juce::translate ("One or more items in the download didn't make it"), juce::translate ("Close"),
                             juce::translate ("Please press the Continue button to retry the missing items"), {}, nullptr);
    }
}

void DownloadItemComponent::pauseTick()
{
    if (downloader->isThreadRunning())
    {
        showPhase (juce::translate ("Pausing"), 1.1);
        setWindowButtonsEnabled (false);
        repaint();
        return;
    }

    // Kept while it lists anything: a small item is still the pack's, and a paused update
    // still an update.
    if (! record.recordsAnything())
    {
        record.removeEntry();
        recordedAtStartMB = 0.0f;
    }

    stopTimer (pauseTimer);
    endState = "finished";
    finishDownloadRun();
}

void DownloadItemComponent::removalTick()
{
    if (progressBar.getDisplayText() != juce::translate ("Removing").toUpperCase())
    {
        showPhase (juce::translate ("Removing"), -1.0);
        status = notInstalled;
        setWindowButtonsEnabled (false);
        repaint();
        return;
    }

    if (remover == nullptr)
    {
        juce::StringArray refused;
        remover = std::make_unique<Remover> (record.planRemoval (refused));
        remover->startThread();
        return;
    }

    if (remover->isThreadRunning())
        return;

    remover = nullptr;
    record.forgetRemoved();

    // Nothing of the pack counts any more: a new download starts from nothing.
    recordedAtStartMB = 0.0f;
    remainingAtStartMB = 0.0f;

    if (packToOpenAfterDownload == getPackName())
        packToOpenAfterDownload = {};

    stopTimer (removalTimer);
    progressBar.setDisplayText ({});
    finishDownloadRun();
}

bool DownloadItemComponent::allItemsInstalled() const
{
    for (const auto& item : record.buildItemList())
        if (! item.installed)
            return false;

    return true;
}

void DownloadItemComponent::finishDownloadRun()
{
    // A paused or failed update still offers the update, and so does one whose version
    // could not be recorded.
    const bool versionNotRecorded = startedAsUpdate && endState == "finished" && allItemsInstalled()
                                    && ! record.takeCatalogueVersion();

    startedAsUpdate = false;
    setWindowButtonsEnabled (true);
    downloadWindowOpened = true;
    updateStatus (true);

    if (versionNotRecorded)
        showCouldNotBeInstalled();

    for (auto* group : catalogueItem.getChildIterator())
    {
        const auto folder = PackFolders::groupFolder (group->getStringAttribute ("dir"), group->getStringAttribute ("path"),
                                                      getPackName());

        if (folder != juce::File() && folder.getChildFile ("__MACOSX").isDirectory())
            folder.getChildFile ("__MACOSX").deleteRecursively (false);
    }
}
