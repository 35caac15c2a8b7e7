// The controller's side of the update checks, the Remakes pack check and the feedback form.
#include "app/MainWindow.h"
#include "app/TopComponent.h"
#include "controls/MyAlertWindow.h"
#include "controls/ServiceAlert.h"
#include "controls/ShellGlobals.h"
#include "online/DownloadComponent.h"
#include "online/FeedbackComponent.h"
#include "online/PackRecord.h"
#include "online/Updater.h"
#include "platform/Folders.h"
#include "platform/ServiceSettings.h"
#include "platform/XmlFiles.h"
#include "users/StoreFiles.h"

namespace
{
    juce::File logFile()
    {
        return Folders::userDocuments().getChildFile ("Kelvora").getChildFile ("Log.txt");
    }
}

//==============================================================================
juce::URL TopComponent::getUpdateInfoURL()
{
    return juce::URL (ServiceSettings::address (ServiceSettings::webService) + "/scripts/app/infoRetriever.php")
               .withParameter ("filePrefix", "update");
}

void TopComponent::launchUpdater (bool fromMenu)
{
    // The popup on show is the answer, and a new reply would pull its notes from under it.
    if (updateWindow != nullptr)
    {
        log ("launchUpdater: the update popup is up");
        return;
    }

    // Without a web service the start-up check stays quiet rather than alerting at every
    // start; asked for from the menu, it says why nothing happens.
    if (ServiceSettings::address (ServiceSettings::webService).isEmpty())
    {
        log ("launchUpdater: no web service is configured");

        if (fromMenu)
            ServiceAlert::show (ServiceSettings::webService);

        return;
    }

    onlineConnector->connect (getUpdateInfoURL(), fromMenu ? "launchUpdaterFromMenu" : "launchUpdater", nullptr, nullptr);
}

void TopComponent::updateInfoReceived (const juce::String& reply, bool fromMenu)
{
    // A reply that is not update information is a failed request, not "nothing new".
    auto info = XmlFiles::parseText (reply).xml;

    if (info == nullptr)
    {
        log ("launchUpdater: the update information does not parse");
        OnlineConnector::showConnectionAlert();
        return;
    }

    updateInfoXml = std::move (info);
    checkForUpdates (fromMenu);
}

void TopComponent::checkForUpdates (bool fromMenu)
{
    const auto logger = std::make_unique<juce::FileLogger> (logFile(), "Updater::checkForAppUpdate()", 128 * 1024);
    const auto skipped = usersMasterXml != nullptr
                             ? StoreFiles::leadingNumber (usersMasterXml->getStringAttribute ("lastUpdateNotificationVersion"))
                             : 0;
    const auto check = UpdateChecks::checkApp (updateInfoXml.get(), AppStats::getVersionNumber(), skipped, fromMenu,
                                               UpdateChecks::platformToken);
    newestAppVersion = check.newestVersion;
    newestAppVersionNumber = check.newestNumber;

    if (! check.productFound)
        logger->logMessage ("Update App xml item missing");
    else
        logger->logMessage (check.show ? "offering " + check.newestVersion : juce::String ("no newer version to offer"));

    if (check.show)
        showUpdater ("app", fromMenu);
    else
        checkForLessonPackUpdates (false, fromMenu);
}

void TopComponent::checkForLessonPackUpdates (bool suppressUpToDate, bool fromMenu)
{
    serverPackVersions.clear();
    UpdateChecks::PackCheck check;

    if (UpdateChecks::findPacks (updateInfoXml.get()) != nullptr)
    {
        const auto record = XmlFiles::parse (RecordStore::getLocalDownloadRecordFile());
        check = UpdateChecks::checkPacks (updateInfoXml.get(), record.get(), fromMenu);
        serverPackVersions = check.serverVersions;
    }

    if (check.notify)
        showUpdater ("packs", fromMenu);
    else if (fromMenu && ! suppressUpToDate)
        MyAlertWindow::show (0, juce::translate ("You're up-to-date!"), juce::translate ("close"), {}, {}, nullptr);
}

void TopComponent::showUpdater (const juce::String& type, bool fromMenu)
{
    updateWindow = nullptr;

    Updater::Inputs inputs;
    inputs.info = updateInfoXml.get();
    inputs.serverPackVersions = serverPackVersions;
    inputs.newestAppVersionNumber = newestAppVersionNumber;
    inputs.installerSite = ServiceSettings::address (ServiceSettings::makerSite);
    inputs.releaseHistoryAddress = ServiceSettings::address (ServiceSettings::productSite);
    inputs.email = getUserEmail();

    juce::Component::SafePointer<TopComponent> owner (this);
    inputs.openRecord = [owner]() -> RecordStore*
    {
        auto* window = owner != nullptr ? dynamic_cast<DownloadComponent*> (owner->downloadWindow.get()) : nullptr;
        return window != nullptr ? window->getList().record.get() : nullptr;
    };

    auto popup = std::make_unique<Updater> (type, fromMenu, std::move (inputs));
    juce::Component::SafePointer<TopComponent> self (this);
    popup->resultCallback = [self, type, fromMenu] (int result)
    {
        // The popup's button is still on the stack: it goes once the click is over.
        juce::MessageManager::callAsync ([self, type, fromMenu, result]
        {
            if (self != nullptr)
                self->updaterClosed (type, result, fromMenu);
        });
    };

    addAndMakeVisible (*popup);
    popup->setBounds (getLocalBounds());
    updateWindow = std::move (popup);
    updateMenuState();
    updateScaleFactor();
}

void TopComponent::updaterClosed (const juce::String& type, int result, bool fromMenu)
{
    updateWindow = nullptr;
    updateScaleFactor();
    updateMenuState();

    if (type == "app")
        checkForLessonPackUpdates (true, fromMenu);
    else if (result == 2)
        requestLessonPackDownloadInfo (false, {});
}

//==============================================================================
void TopComponent::downloadRemakes (std::function<void()> whenChecked)
{
    const auto server = ServiceSettings::address (ServiceSettings::contentServer);

    // No start waits on the network, and none is asked while no server is configured.
    if (server.isEmpty() || remakesUpdater == nullptr)
    {
        if (whenChecked)
            whenChecked();

        return;
    }

    RemakesUpdater::Settings settings;
    settings.server = server;
    settings.userAgent = ServiceSettings::value (ServiceSettings::userAgent);

    if (settings.userAgent.isEmpty())
        settings.userAgent = RemakesUpdater::defaultUserAgent();

    settings.contentRoot = juce::File (Folders::sharedDataFolder());
    settings.logFile = logFile();
    remakesUpdater->check (settings, std::move (whenChecked));
}

//==============================================================================
void TopComponent::openFeedback()
{
    if (ShellGlobals::lessonInProgress && currentModule != nullptr)
        currentModule->stopPlayback();

    if (usersMasterXml != nullptr && usersMasterXml->getChildByName ("crashReports") == nullptr)
        AppStats::addCrashReportsElement();

    auto crashReports = FeedbackComponent::findCrashReports (FeedbackComponent::crashReportFolder(), usersMasterXml.get());

    juce::String submitted, hidden, levelLesson;
    float score = -1.0f;

    if (currentModule != nullptr)
        currentModule->saveHiddenPatch (submitted, hidden, score);

    juce::StringArray patches;

    if ((submitted.isNotEmpty() && juce::File (submitted).existsAsFile())
        || (hidden.isNotEmpty() && juce::File (hidden).existsAsFile()))
    {
        patches.add (submitted);
        patches.add (hidden);
        levelLesson = userStats != nullptr ? userStats->lessonFolderPath : juce::String();

        if (currentModuleType == 6)
            levelLesson << juce::translate ("Randomizer").toUpperCase();
    }

    dialogOpened (Dialog::feedback);

    auto* window = new FeedbackWindow (std::make_unique<FeedbackComponent> (crashReports, patches, levelLesson, score));
    window->setVisible (true);
    window->toFront (true);

    juce::Component::SafePointer<TopComponent> self (this);
    window->enterModalState (true, juce::ModalCallbackFunction::create ([self] (int)
    {
        if (self == nullptr)
            return;

        self->dialogClosed (Dialog::feedback);
        self->repaint();
    }), true);
}
