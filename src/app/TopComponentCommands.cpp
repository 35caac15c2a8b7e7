// The menu commands: leaving the screen after a confirmation and then starting
// something, opening a dialog while the menus are off, or opening a web page.
#include "app/AboutWindow.h"
#include "app/AudioPrefsWindow.h"
#include "app/MainWindow.h"
#include "app/PrefsWindow.h"
#include "app/TopComponent.h"
#include "controls/MyAlertWindow.h"
#include "controls/ServiceAlert.h"
#include "controls/ShellGlobals.h"
#include "navigation/LessonPackBox.h"
#include "online/FeedbackComponent.h"
#include "panel/PresetBox.h"
#include "platform/ServiceSettings.h"
#include "platform/WebPages.h"

using namespace ShellGlobals;

namespace
{
    struct WebPage
    {
        int commandId;
        const char* site;
        const char* pathAndQuery;
        const char* contentKey;
    };

    const WebPage webPages[] {
        { 8248, ServiceSettings::makerSite,        "/tessaly",                        "learn_beat_composition" },
        { 8249, ServiceSettings::productSite,      "/keyboard-shortcuts",             "keyboard_shortcuts" },
        { 8256, ServiceSettings::forum,            "/t/kelvora-forum",                "community_forums" },
        { 8257, ServiceSettings::productSite,      "/more-lessons",                   "more_lessons" },
        { 8261, ServiceSettings::learningPlatform, "/dashboard?pageAfterLogin=tools", "Get_Plugin" },
    };

    const WebPage* findWebPage (int commandId)
    {
        for (const auto& page : webPages)
            if (page.commandId == commandId)
                return &page;

        return nullptr;
    }
}

//==============================================================================
juce::String TopComponent::webPageAddress (int commandId)
{
    const auto* page = findWebPage (commandId);

    if (page == nullptr)
        return {};

    const auto site = ServiceSettings::address (page->site);

    if (site.isEmpty())
        return {};

    return makeCampaignUrl (site + page->pathAndQuery, "menu", page->contentKey);
}

bool TopComponent::executeMenuCommand (int commandId)
{
    juce::Component::SafePointer<TopComponent> self (this);

    // A confirmed command acts only on true; the controller is repainted either way.
    auto afterLeaving = [self] (std::function<void (TopComponent&)> action)
    {
        return [self, action = std::move (action)] (bool left)
        {
            if (self == nullptr)
                return;

            if (left)
                action (*self);

            if (self != nullptr)
                self->repaint();
        };
    };

    switch (commandId)
    {
        case 8194:
            exitModule ("Are you sure you want to create a New User?",
                        afterLeaving ([] (TopComponent& top) { top.triggerNewUser (true, true, false, nullptr); }), true, true);
            return true;

        case 8195:
            exitModule ("Are you sure you want to change Users?",
                        afterLeaving ([] (TopComponent& top) { top.triggerLoadUser (true, nullptr); }), true, true);
            return true;

        case 8196:
            if (currentModule != nullptr)
            {
                if (lessonInProgress)
                    currentModule->stopPlayback();

                currentModule->hideHint ("audioOutput");
            }

            showAudioSettings ([self]
            {
                if (self != nullptr)
                    self->repaint();
            });
            return true;

        case 8197:
            exitModule ("Are you sure you want to launch the synth?",
                        afterLeaving ([] (TopComponent& top) { top.launchModule (5, true, {}); }), true, false);
            return true;

        case 8232:
            // No longer the one lesson the sidebar chose, even when the learner stays.
            userStats->randomizerLessonFilter = {};
            userStats->randomizerFromSidebar = false;

            exitModule ("Are you sure you want to launch the randomizer?", afterLeaving ([] (TopComponent& top)
            {
                if (UserStats::getCurrentSection (top.userStats->userXml.get()) == "Remakes")
                    top.lessonPackBox->loadLessonPack ("The Orlimar", false, true);

                top.launchModule (6, true, {});
            }), true, true);
            return true;

        case 8230:
            // Nothing to download from: say so and leave the screen as it is.
            if (ServiceAlert::addressOrAlert (ServiceSettings::webService).isEmpty())
                return true;

            exitModule ("Are you sure you want to exit the Lesson?",
                        afterLeaving ([] (TopComponent& top) { top.requestLessonPackDownloadInfo (false, {}); }), true, true);
            return true;

        case 8247:
            launchLessonFromFile();
            return true;

        case 8233:
            confirmUnlockAllLessons();
            return true;

        case 8240:
            if (lessonInProgress && currentModule != nullptr)
                currentModule->reloadVideo();
            return true;

        case 8199:
            if (currentModule != nullptr)
                currentModule->openPatchFile();
            return true;

        case MainWindow::aboutItem:
            showAbout();
            return true;

        case MainWindow::preferencesItem:
            showPreferences();
            return true;

        case MainWindow::checkForUpdatesItem:
            launchUpdater (true);
            return true;

        case 8200:
            // A form that could never be sent is not offered.
            if (EmailSender::endpoint().isEmpty())
                ServiceAlert::show (ServiceSettings::feedbackEndpoint);
            else
                openFeedback();
            return true;

        default:
            break;
    }

    if (const auto* page = findWebPage (commandId))
    {
        const auto address = webPageAddress (commandId);

        if (address.isEmpty())
            ServiceAlert::show (page->site);
        else
            WebPages::open (address);

        return true;
    }

    return launchHelpVideoCommand (commandId);
}

//==============================================================================
void TopComponent::confirmUnlockAllLessons()
{
    juce::Component::SafePointer<TopComponent> self (this);

    MyAlertWindow::show (1, juce::translate ("Are you sure you'd like to unlock all lessons?"), juce::translate ("Yes"),
                         juce::translate ("This cannot be undone. "), juce::translate ("No"), [self] (int result)
    {
        if (self != nullptr && result == 1)
            self->unlockAllLessons();
    });
}

void TopComponent::unlockAllLessons()
{
    if (currentSectionElement != nullptr)
        for (auto* level : currentSectionElement->getChildIterator())
            for (auto* lesson : level->getChildIterator())
                lesson->setAttribute ("ul", "true");

    if (! userStats->save())
        reportSaveFailure (userStats->userFile);

    refreshSidebar();

    if (mainWindow != nullptr)
    {
        mainWindow->unlockAllEnabled = false;
        mainWindow->menuItemsChanged();
        mainWindow->commandManager.commandStatusChanged();
    }
}

void TopComponent::showAudioSettings (std::function<void()> onClosed)
{
    if (waitsForAudioDevices ([this, onClosed] { showAudioSettings (onClosed); }))
        return;

    log ("showAudioSettings");
    dialogOpened (Dialog::audioSettings);
    auto* window = new AudioPrefsWindow (&deviceManager, this);
    juce::Component::SafePointer<TopComponent> self (this);

    window->enterModalState (false, juce::ModalCallbackFunction::create ([self, onClosed = std::move (onClosed)] (int)
    {
        if (self != nullptr)
            self->dialogClosed (Dialog::audioSettings);

        if (onClosed)
            onClosed();
    }), true);
}

void TopComponent::showAbout()
{
    if (currentModule != nullptr)
        currentModule->setKeyboardWantsFocus (false);

    auto* window = new AboutWindow (this);
    juce::Component::SafePointer<TopComponent> self (this);

    window->enterModalState (false, juce::ModalCallbackFunction::create ([self] (int)
    {
        if (self == nullptr)
            return;

        if (self->currentModule != nullptr)
            self->currentModule->setKeyboardWantsFocus (true);

        self->repaint();
    }), true);
}

void TopComponent::showPreferences()
{
    if (lessonInProgress && currentModule != nullptr)
        currentModule->stopPlayback();

    dialogOpened (Dialog::preferences);

    auto* window = new PrefsWindow (this);
    juce::Component::SafePointer<TopComponent> self (this);

    window->enterModalState (false, juce::ModalCallbackFunction::create ([self] (int)
    {
        if (self == nullptr)
            return;

        self->dialogClosed (Dialog::preferences);
        self->repaint();
    }), true);
}
