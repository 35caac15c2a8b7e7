#include "app/MainWindow.h"
#include "app/TopComponent.h"
#include "controls/ServiceAlert.h"
#include "navigation/LessonPackBox.h"
#include "online/DownloadComponent.h"
#include "platform/ServiceSettings.h"
#include "platform/XmlFiles.h"

void TopComponent::requestLessonPackDownloadInfo (bool withPack, juce::String packName)
{
    const auto url = juce::URL (ServiceSettings::address (ServiceSettings::webService) + "/scripts/app/infoRetriever3.php")
                         .withParameter ("filePrefix", "downloadAll");
    const auto key = "launchDownload" + (withPack ? "###" + packName : juce::String());
    log ("requestLessonPackDownloadInfo " + key);

    // Said once here for every way in: the menu, a missing lesson, a link, the pack popup.
    if (ServiceAlert::addressOrAlert (ServiceSettings::webService).isEmpty())
        return;

    onlineConnector->connect (url, key, statusLabel.get(), spinner.get());
}

void TopComponent::onlineConnectionCompleted (juce::String key, juce::String result)
{
    if (key == "launchUpdater" || key == "launchUpdaterFromMenu")
        updateInfoReceived (result, key == "launchUpdaterFromMenu");
    else if (key.contains ("launchDownload"))
        openDownloadWindow (result, key.fromFirstOccurrenceOf ("###", false, false), key.contains ("###"));
}

void TopComponent::openDownloadWindow (const juce::String& reply, const juce::String& requestedPack, bool packRequested)
{
    // A reply that is not a catalogue is a failed request, not an empty window.
    auto catalogue = XmlFiles::parseText (reply).xml;

    if (catalogue == nullptr || catalogue->getNumChildElements() == 0)
    {
        log ("openDownloadWindow: the catalogue does not parse");
        OnlineConnector::showConnectionAlert();
        return;
    }

    // A window whose pack is still downloading stays, and takes the request itself.
    if (auto* open = dynamic_cast<DownloadComponent*> (downloadWindow.get()); open != nullptr && open->isAnyRowBusy())
    {
        log ("openDownloadWindow: the open window is downloading and stays");

        if (packRequested)
        {
            open->getList().requestedPack = requestedPack;
            open->getList().triggerAsyncUpdate();
        }

        open->toFront (false);
        return;
    }

    downloadWindow = nullptr;

    if (userStats != nullptr && userStats->userXml != nullptr)
        DownloadItemComponent::learnerEmail = userStats->userXml->getStringAttribute ("email");

    auto window = std::make_unique<DownloadComponent> (std::move (catalogue), requestedPack, packRequested);
    window->onClose = [this] (int result) { downloadWindowClosed (result); };
    addAndMakeVisible (*window);
    window->setBounds (getLocalBounds());
    downloadWindow = std::move (window);
    updateMenuState();
    updateScaleFactor();
}

void TopComponent::downloadWindowClosed (int)
{
    // The window's close button is on the stack: delete it once the click is over.
    juce::Component::SafePointer<TopComponent> self (this);
    juce::MessageManager::callAsync ([self]
    {
        if (self == nullptr)
            return;

        self->downloadWindow = nullptr;
        self->updateScaleFactor();
        self->updateMenuState();

        self->lessonPackBox->refreshPackList();

        const auto current = self->userStats != nullptr ? UserStats::getCurrentSection (self->userStats->userXml.get())
                                                        : juce::String();

        if (! self->lessonPackBox->packNames.contains (current))
            self->switchToInstalledPack (PackRecord::corePack, false);

        if (packToOpenAfterDownload.isNotEmpty())
        {
            const auto pack = packToOpenAfterDownload;
            packToOpenAfterDownload = {};
            self->switchToInstalledPack (pack, true);
        }
    });
}

void TopComponent::switchToInstalledPack (const juce::String& pack, bool withSpinner)
{
    lessonPackBox->loadLessonPack (pack, withSpinner, true);
}
