#include "app/TopComponent.h"
#include "app/MainWindow.h"
#include "controls/Fonts.h"
#include "controls/MidiLearn.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "controls/WindowUtilities.h"
#include "navigation/LessonPackBox.h"
#include "navigation/SidebarComponent.h"
#include "platform/Folders.h"
#include "platform/ProcessMemory.h"
#include "platform/ServiceSettings.h"
#include "platform/StartupTimeline.h"
#include "users/TranslationUtility.h"

#include <juce_analytics/juce_analytics.h>

using namespace ShellGlobals;

namespace
{
    constexpr int headerHeight = 44;

    enum TimerIds
    {
        smallPauseTimer = 0,
        homeReadyTimer = 5, lessonReadyTimer = 6, synthReadyTimer = 7,
        quizReadyTimer = 8, taskReadyTimer = 9, randomizerReadyTimer = 10
    };

    juce::File startupLogFile()
    {
        return Folders::userDocuments().getChildFile ("Kelvora").getChildFile ("StartupLog.txt");
    }

    /** One entry in the link log, as each link's handling writes its own. */
    void logLinkEntry (const juce::String& line)
    {
        const auto file = Folders::userDocuments().getChildFile ("Kelvora").getChildFile ("Log.txt");
        file.getParentDirectory().createDirectory();
        juce::FileLogger (file, "processDeepLink").logMessage (line);
    }
}

//==============================================================================
TopComponent::TopComponent (MainWindow* window)
    : mainWindow (window)
{
    startupLogFile().getParentDirectory().createDirectory();
    startupLog = std::make_unique<juce::FileLogger> (startupLogFile(), "Begin Startup Log");
    log ("Version " + AppStats::getVersionString() + " (100)");
    log ("TopComponent constructor");

    setName ("top");
    audioDevices = std::make_unique<AudioDeviceOpener>();
    audioDevices->onBusy = [this] { detachAudioPlayer(); };
    audioDevices->onIdle = [this] { attachAudioPlayer(); };

    // Before the audio, synth and video threads that allocate much exist.
    ProcessMemory::configureAllocator();

    // The title bar's height, which the desktop may not tell (no window manager): 28.
    titleBarHeight = 0;
    if (mainWindow != nullptr)
        titleBarHeight = mainWindow->getPeerFrameTop();
    if (titleBarHeight <= 0)
        titleBarHeight = 28;

    uiScale = startupScale (mainDisplayHeight, titleBarHeight, getDesignWidth(), windowFillsScreen);

    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    juce::Typeface::clearTypefaceCache();   // faces found by name before now come again through ours

    // Settings and language.
    appStats = std::make_unique<AppStats>();
    const auto opened = AppStats::openUsersMaster();

    if (opened == AppStats::OpenResult::setAside)
        settingsSetAside = AppStats::setAsideFile;

    if (opened != AppStats::OpenResult::opened && mainWindow != nullptr && mainWindow->languageName != "English")
        TranslationUtility::currentLanguage = mainWindow->languageName;

    setupLanguageForApp();

    log ("buildInterface");

    sideBarHeader = std::make_unique<ButtonKelvora> ("sideBarHeader", 5, this, juce::translate ("Table Of Contents"),
                                                     juce::Justification::centredLeft,
                                                     juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da));
    addChildComponent (*sideBarHeader);
    sideBarHeader->addListener (this);
    sideBarHeader->lineThickness = 2.0f;
    sideBarHeader->setBackgroundColours (juce::Colour (0xeeffffff), juce::Colour (0xeeffffff));
    sideBarHeader->textColour.setAll (juce::Colour (0xeeffffff));

    headerFont = std::make_unique<juce::Font> (getStyleTypeface ("bold", true).withHeight (16.0f));
    sideBarHeader->font = *headerFont;
    sideBarHeader->fontHeight = 16.0f;

    lessonPackBox = std::make_unique<LessonPackBox> ("lessonPackBox", this);
    addChildComponent (*lessonPackBox);

    statusLabel = std::make_unique<ListLabel> ("statusLabel", juce::String(), juce::String());
    addAndMakeVisible (*statusLabel);
    statusLabel->setJustificationType (juce::Justification::centredLeft);
    statusFont = std::make_unique<juce::Font> (getStyleTypeface ("bold", true));
    statusLabel->backgroundColour = juce::Colours::transparentBlack;
    statusLabel->prefixColour = juce::Colours::transparentBlack;
    statusLabel->textColour = juce::Colours::white;

    spinner = std::make_unique<Spinner> ("spinner");
    addChildComponent (*spinner);

    onlineConnector = std::make_unique<OnlineConnector> (statusLabel.get(), spinner.get(), this);

    mixer = std::make_unique<juce::MixerAudioSource>();
    audioSourcePlayer.setSource (mixer.get());

    // The player joins the device manager once the opener is idle.
    activeMidiInputNames.clear();
    listMidiInputs();

    setWantsKeyboardFocus (false);

    userStats = std::make_unique<UserStats> (this);
    watchProgressSaves (*userStats);
    sideComp = nullptr;

    tocHint = std::make_unique<HintComponent> ("toc", juce::translate ("Check out the full list of lessons in the Table Of Contents"), "left", 1000);
    tocHint->comesUpAfterDelay = true;   // it comes up once its delay has passed and stays

    MidiLearn::onSaveFailed = [this] { reportSaveFailure (juce::File (usersMasterPath)); };

    linkQueue = std::make_unique<LinkQueue> (LinkQueue::Handler {
        [this] (const juce::URL& link) { processDeepLink (link, false); },
        [this] { return isHandlingLink(); },
        [this] { return mainWindow == nullptr || ! mainWindow->isQuitting(); },
        [this] (const juce::URL& link, const juce::String& why)
        {
            log ("receiveLink dropped " + link.toString (true).substring (0, (int) maxLinkBytes) + ": " + why);
            logLinkEntry ("Deeplink Dropped: " + why);
        } });

    urlPoller = std::make_unique<URLPoller> (juce::URL(), 200, 10000, 300000);
    remakesUpdater = std::make_unique<RemakesUpdater>();
    downloadRemakes();

    log ("finishAppLoad");

    if (opened == AppStats::OpenResult::opened)
    {
        setUpAudioDevices();

        if (usersMasterXml->getStringAttribute ("lastUser").isNotEmpty())
            loadLastUserPending = true;
        else
            newUserPending = true;
    }
    else
    {
        log ("triggerAsync firsttime");
        firstTime = true;
    }

    triggerAsyncUpdate();
}

TopComponent::~TopComponent()
{
    cancelPendingUpdate();

    // A device being opened is opened to the end before the device manager goes; one
    // that takes too long is left to finish, its manager with it (the job holds it).
    const bool openingOver = audioDevices->finish (AudioDeviceOpener::quitWaitMs);
    audioDevices = nullptr;

    // A running Remakes check stops at once, even mid-connect; its version file stays as it was.
    remakesUpdater = nullptr;
    urlPoller = nullptr;
    packListRequest = nullptr;

    // Its answer would reach a controller that is gone: it ends with 0 and goes.
    if (userWindow != nullptr)
    {
        userWindow->exitModalState (0);
        delete userWindow.getComponent();
    }

    MidiLearn::onSaveFailed = nullptr;

    for (int id : std::initializer_list<int> { smallPauseTimer, homeReadyTimer, lessonReadyTimer, synthReadyTimer, quizReadyTimer,
                    taskReadyTimer, randomizerReadyTimer, helpVideoRelaunchTimer })
        stopTimer (id);

    // The screen goes before the device it plays on.
    helpVideo = nullptr;
    currentModule = nullptr;
    certificateWindow = nullptr;
    audioSourcePlayer.setSource (nullptr);

    // An opening left running still works the manager: it is left alone (the player,
    // taken off while the opener was busy, is not its).
    if (openingOver)
    {
        deviceManager.removeAudioCallback (&audioSourcePlayer);
        deviceManager.closeAudioDevice();
    }

    deviceManager.removeAllChangeListeners();
    mixer = nullptr;

    if (userStats != nullptr && currentUserStats == userStats.get())
        currentUserStats = nullptr;

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void TopComponent::receiveLink (const juce::URL& link)
{
    // The newer link takes the place of an older one's question about its pack.
    if (packListRequest != nullptr)
    {
        packListRequest = nullptr;
        log ("receiveLink dropped the pack-name request of the link before");
    }

    linkQueue->add (link);
}

bool TopComponent::isHandlingLink() const
{
    return linkAnswerPending || moduleLoading || deferredPackSwitch != nullptr || packListRequest != nullptr;
}

void TopComponent::log (const juce::String& line)
{
    StartupTimeline::mark (line);

    if (startupLog != nullptr)
        startupLog->logMessage (line);
}

void TopComponent::writeStartupTimeline()
{
    const auto block = StartupTimeline::finish();

    if (startupLog != nullptr && ! block.isEmpty())
        startupLog->logMessage (block.joinIntoString (juce::newLine));
}

//==============================================================================
void TopComponent::handleAsyncUpdate()
{
    log ("handleAsyncUpdate");

    if (settingsSetAside != juce::File())
    {
        MyAlertWindow::show (0, juce::translate ("The settings file could not be read"), juce::translate ("OK"),
                             juce::translate ("It was kept as") + " " + settingsSetAside.getFullPathName()
                                 + ". " + juce::translate ("Kelvora starts as on its first run."),
                             {}, nullptr);
        settingsSetAside = juce::File();
    }

    if (firstTime)
    {
        log ("firstTime");

        // The menus stay off until the first-run flow has a learner.
        dialogOpened (Dialog::firstRun);

        auto settings = usersMasterXml != nullptr ? nullptr : StoreFiles::parseOwnXml (juce::File (usersMasterPath));
        const auto* root = usersMasterXml != nullptr ? usersMasterXml.get() : settings.get();
        const bool chosenBefore = root != nullptr && root->getStringAttribute ("firstChosenLanguage").isNotEmpty();

        if ((mainWindow != nullptr && mainWindow->languageChosen) || chosenBefore)
            showStartupMessage();
        else
            openLanguageWindow();
    }

    if (loadLastUserPending)
    {
        loadLastUserPending = false;
        loadLastUser (usersMasterXml != nullptr ? usersMasterXml->getStringAttribute ("lastUser") : juce::String());
    }

    if (newUserPending)
    {
        newUserPending = false;
        doNewAfterLoad();
    }

    if (loadUserPending)
    {
        loadUserPending = false;
        juce::Component::SafePointer<TopComponent> self (this);

        triggerLoadUser (false, [self] (bool ok)
        {
            if (self == nullptr)
                return;

            // Without a learner the question that led here comes back.
            if (! ok && ! self->hasUser() && self->failedSetupFileName.isNotEmpty())
            {
                self->showSetupFailureAlert (self->failedSetupFileName);
                return;
            }

            self->processPendingDeepLink();
        });
    }
}


void TopComponent::timerCallback (int timerId)
{
    switch (timerId)
    {
        case smallPauseTimer:
            log ("timerCallback doSmallPause");
            stopTimer (smallPauseTimer);
            setupMainWindow();
            adjustMainWindow (true);
            return;

        case helpVideoRelaunchTimer:
            relaunchHelpVideo();
            return;

        case homeReadyTimer: case lessonReadyTimer: case synthReadyTimer:
        case quizReadyTimer: case taskReadyTimer: case randomizerReadyTimer:
            break;

        default:
            return;
    }

    // A poll acts only on the screen it was started for.
    if (currentModule == nullptr || pollingScreen == nullptr || pollingScreen.getComponent() != currentModule.get())
    {
        stopTimer (timerId);
        return;
    }

    if (currentModule->isContentReady())
    {
        const auto startedLesson = pollingLesson;
        spinner->stop();
        stopReadyPolls();

        const auto s = uiScale;
        currentModule->setBounds ((int) (contentLeft * s), (int) (headerHeight * s), contentWidth,
                                  juce::jmax (0, getHeight() - (int) (headerHeight * s)));
        moduleStarting = false;
        currentModule->setVisible (true);
        log ("screen " + juce::String (currentModuleType) + " shown");
        resized();
        moduleLoading = false;
        writeStartupTimeline();

        // The screen before this one has just been deleted: what its threads left in the
        // allocator would otherwise stay with the process.
        ProcessMemory::returnFreedMemory();

        if (timerId == homeReadyTimer)
            continueHomeTour();
        else if (timerId == lessonReadyTimer || timerId == randomizerReadyTimer || timerId == taskReadyTimer)
        {
            const auto serial = screenSerial;

            // A task counts as done once its screen opens, but not when it cancelled
            // instead, nor when its start led elsewhere.
            if (currentModule->start() && timerId == taskReadyTimer && serial == screenSerial && userStats->userXml != nullptr
                && userStats->userXml->getStringAttribute ("currentLesson") == startedLesson)
            {
                userStats->finishLesson();
                userStats->updateScoreTotals();
            }
        }

        return;
    }

    if (! spinner->isRunning())
        spinner->start (-1, nullptr, -1);
}

void TopComponent::continueHomeTour()
{
    auto& stats = *userStats;

    if (stats.userXml == nullptr)
        return;

    // An open sidebar already shows the table of contents the "toc" hint points at.
    if (stats.wasHintShown ("welcome") && ! stats.wasHintShown ("toc") && sidebarWidth >= 48)
        stats.setHintShown ("toc");

    if (! stats.wasHintShown ("welcome"))
    {
        if (stats.userXml->getBoolAttribute ("upgradedV2") && ! stats.isVideoWatched ("migrationVidWatched"))
        {
            juce::Component::SafePointer<TopComponent> self (this);
            launchHelpVideo ("What's New in V2", "migrationVidWatched", [self] (int)
            {
                if (self != nullptr && self->currentModule != nullptr)
                    self->currentModule->showHint ("welcome", -1);
            });
        }
        else
        {
            currentModule->showHint ("welcome", -1);
        }
    }
    else if (! stats.wasHintShown ("toc"))
    {
        addChildComponent (*tocHint);
        stats.setHintShown ("toc");
        markHintShown (*tocHint, true);   // recorded just above, for this controller's user
        currentModule->showHint ("audioOutput", -1);
        resized();
    }
    else if (! stats.wasHintShown ("audioOutput"))
    {
        currentModule->showHint ("audioOutput", 1000);
    }
    else if (! stats.wasHintShown ("helpVid"))
    {
        currentModule->showHint ("helpVid", -1);
    }
    else
    {
        showReviewPrompt();
    }
}

void TopComponent::buttonClicked (juce::Button* button)
{
    if (button == sideBarHeader.get())
        toggleSidebar();
}

void TopComponent::spinnerFinished (int reason)
{
    // Only the pause this spinner run belongs to: a screen launched since has replaced it.
    if ((reason == 3 || reason == 4) && loadingPauseSerial == screenSerial)
    {
        loadingPauseSerial = -1;
        launchModule (1);
    }
}

void TopComponent::setStatusText (const juce::String& text, bool, bool temporary)
{
    statusLabel->setText (text, juce::dontSendNotification);

    if (! temporary)
        statusText = text;

    repaint();
}

void TopComponent::popupOpened()
{
    if (currentModule != nullptr)
        currentModule->setKeyboardWantsFocus (true);
}

void TopComponent::popupVisibilityChanged (bool visible)
{
    if (currentModule == nullptr)
        return;

    if (visible)
    {
        if (currentModule->isVisible())
        {
            hiddenForPopup = currentModule.get();
            currentModule->setVisible (false);
        }
    }
    else if (hiddenForPopup != nullptr && hiddenForPopup == currentModule.get())
    {
        hiddenForPopup = nullptr;
        currentModule->setVisible (true);
    }
}

bool TopComponent::executeCommand (int commandId)
{
    if (! executeMenuCommand (commandId))
        return false;

    repaint();
    return true;
}


void TopComponent::reportSaveFailure (const juce::File& file)
{
    // The progress store reports its own failures, once per failing streak.
    if (userStats != nullptr && file == userStats->userFile && userStats->isSaveFailureReported())
        return;

    showSaveFailure (file);
}

void TopComponent::watchProgressSaves (UserStats& store)
{
    juce::Component::SafePointer<TopComponent> self (this);
    store.onSaveFailed = [self] (const juce::File& file)
    {
        if (self != nullptr)
            self->showSaveFailure (file);
    };
}

void TopComponent::showSaveFailure (const juce::File& file)
{
    if (saveAlertShowing)
        return;

    const bool progress = userStats != nullptr && file == userStats->userFile;
    const auto message = (progress ? juce::translate ("Your progress could not be saved.") + " " : juce::String())
                       + juce::translate ("Kelvora could not write") + " " + file.getFullPathName();

    saveAlertShowing = true;
    juce::Component::SafePointer<TopComponent> self (this);
    MyAlertWindow::show (0, juce::translate ("Your changes could not be saved"), juce::translate ("OK"), message, {},
                         [self] (int) { if (self != nullptr) self->saveAlertShowing = false; });
}

//==============================================================================
void TopComponent::changeLanguage (MainWindow* window, const juce::String& language, bool storeChoice)
{
    if (analyticsAllowed)
    {
        juce::StringPairArray parameters;
        parameters.set ("language", language);
        parameters.set ("dateAndTime", juce::Time::getCurrentTime().toISO8601 (true));
        juce::Analytics::getInstance()->logEvent ("appLanguage", parameters);
    }

    auto* old = window->topComponent.get();

    if (storeChoice && old != nullptr)
    {
        auto& stats = *old->userStats;

        if (stats.userXml != nullptr)
        {
            stats.userXml->setAttribute ("currentAppLanguage", language);
            // Taken out before the save so that the file loses it too.
            stats.userXml->removeAttribute ("closedCaption");

            if (! stats.save())
                old->reportSaveFailure (stats.userFile);
        }

        if (usersMasterXml != nullptr)
        {
            usersMasterXml->setAttribute ("appLanguage", language);

            if (! AppStats::saveUsersMaster())
                old->reportSaveFailure (juce::File (usersMasterPath));
        }
    }

    TranslationUtility::currentLanguage = language;

    window->clearContentComponent();
    window->topComponent = nullptr;
    window->topComponent = std::make_unique<TopComponent> (window);
    window->createApplicationMenu();
}
