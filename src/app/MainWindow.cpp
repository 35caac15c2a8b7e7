#include "app/MainWindow.h"
#include "app/QuitRequest.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "controls/WindowUtilities.h"
#include "users/TranslationUtility.h"

namespace
{
    constexpr int menuBarPixels = 24;

    enum class Gate { always, menus, menusAndVideos, synthMenusAndVideos, unlockAll, loadPreset,
                      overviewVideo, lessonsVideo, synthVideo, whatsNewVideo };

    struct Command
    {
        int id;
        const char* name;
        const char* description;
        const char* category;
        Gate gate;
    };

    // In the order getAllCommands gives them.
    const Command commands[] = {
        { 8194, "New User",                     "Allows you to create a new user",                     "File",     Gate::menusAndVideos },
        { 8195, "Load User",                    "Allows you to load an existing user",                 "File",     Gate::menusAndVideos },
        { 8196, "MIDI and Audio Settings...",   "Shows the MIDI and Audio settings",                   "Options",  Gate::menusAndVideos },
        { 8197, "Launch Standalone Synth",      "Launches the standalone synth",                       "Options",  Gate::synthMenusAndVideos },
        { 8261, "Get Ostrel (Synth Plugin)",    "Download the synth as a plugin/app",                  "Options",  Gate::synthMenusAndVideos },
        { 8232, "Launch Randomizer Challenge",  "Launches the random challenge lesson",                "Options",  Gate::menusAndVideos },
        { 8230, "Download Lesson Packs...",     "Download Lesson Packs",                               "Options",  Gate::menusAndVideos },
        { 8247, "Open Lesson...",               "Open Lesson...",                                      "Options",  Gate::menusAndVideos },
        { 8233, "Unlock All Lessons",           "Unlock All Lessons",                                  "Options",  Gate::unlockAll },
        { 8240, "Language",                     "Language",                                            "Language", Gate::menusAndVideos },
        { 8248, "Learn Beat Composition",       "Launches Tessaly page on website",                    "Tessaly",  Gate::always },
        { 8199, "Load Preset...",               "Load's a previously saved synth preset",              "Options",  Gate::loadPreset },
        { 8200, "Send Feedback",                "Launches feedback page on website",                   "Help ",    Gate::menusAndVideos },
        { 8208, "Overview",                     "Launches the Overview help video",                    "Help ",    Gate::overviewVideo },
        { 8209, "Lessons",                      "Launches the Lessons help video",                     "Help ",    Gate::lessonsVideo },
        { 8210, "Standalone Synth and Ostrel",  "Launches the Standalone Synth and Ostrel help video", "Help ",    Gate::synthVideo },
        { 8243, "What's New in V2",             "Launches the What's New in V2 help video",            "Help ",    Gate::whatsNewVideo },
        { 8249, "Keyboard Shortcuts",           "Launches Keyboard Shortcuts page on website",         "Help ",    Gate::always },
        { 8256, "Community Forums",             "Launches community forums in browser",                "Help ",    Gate::always },
        { 8257, "More Lessons",                 "Launches More Lessons page on website",               "Help ",    Gate::always },
    };

    const Command* findCommand (int id)
    {
        for (const auto& command : commands)
            if (command.id == id)
                return &command;

        return nullptr;
    }
}

juce::String MainWindow::Language::languageName() const
{
    return name.contains ("(") ? name.fromFirstOccurrenceOf ("(", false, false).upToFirstOccurrenceOf (")", false, false)
                               : name;
}

//==============================================================================
MainWindow::MainWindow()
    : juce::DocumentWindow ("Kelvora", juce::Colours::lightgrey, juce::DocumentWindow::allButtons, false)
{
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, true);

    // On the desktop, hidden: the controller reads the title bar, the user set-up shows it.
    addToDesktop();

    updateDisplayMetrics();

    commandManager.registerAllCommandsForTarget (this);
    if (auto* application = juce::JUCEApplication::getInstance())
        commandManager.registerAllCommandsForTarget (application);
    commandManager.setFirstCommandTarget (this);
    addKeyListener (commandManager.getKeyMappings());

    topComponent = std::make_unique<TopComponent> (this);
    createApplicationMenu();
    setApplicationCommandManagerToWatch (&commandManager);
    setWantsKeyboardFocus (false);
}

MainWindow::~MainWindow()
{
    // Dialogs still open hold the controller's mixer, device manager or stores.
    QuitRequest::closeOpenDialogsNow();

    setMenuBar (nullptr);
    setApplicationCommandManagerToWatch (nullptr);
    clearContentComponent();
    topComponent = nullptr;
}

void MainWindow::createApplicationMenu()
{
    setMenuBar (nullptr);
    setMenuBar (this, menuBarPixels);
    setContentNonOwned (topComponent.get(), false);
}

int MainWindow::getMenuBarHeight() const
{
    auto* bar = getMenuBarComponent();
    return bar != nullptr ? bar->getHeight() : 0;
}

int MainWindow::getPeerFrameTop() const
{
    if (auto* peer = getPeer())
        if (auto frame = peer->getFrameSizeIfPresent())
            return frame->getTop();

    return 0;
}

void MainWindow::closeButtonPressed()
{
    requestQuit (false);
}

void MainWindow::requestQuit (bool terminate)
{
    if (exitQuestionUp && ! terminate)
        return;

    quitRequested = true;

    // A start-up prompt answered "cancel" asks the next question, so the quit would wait
    // for ever. There is nothing to leave or save yet: the prompts go unanswered (the
    // next start asks again) and the program ends.
    if (topComponent != nullptr && topComponent->isStartingUp())
    {
        topComponent->log ("quit during the start-up");
        QuitRequest::cancelPendingRetry();
        QuitRequest::closeOpenDialogsNow();

        if (auto* stats = topComponent->userStats.get())
            stats->logShutdown (stats->analyticsSessionActive);

        juce::JUCEApplicationBase::quit();
        return;
    }

    juce::Component::SafePointer<MainWindow> self (this);

    if (QuitRequest::dismissOpenDialogs ([self, terminate]
        {
            if (self != nullptr)
                self->requestQuit (terminate);
        }))
        return;

    beginExitSequence (! terminate);
}

void MainWindow::beginExitSequence (bool ask)
{
    if (topComponent == nullptr)
        return;

    juce::Component::SafePointer<MainWindow> self (this);

    const auto now = juce::Time::getMillisecondCounter();

    if (! ShellGlobals::moduleLoading)
    {
        loadWaitBegan.reset();
    }
    else
    {
        if (! loadWaitBegan.has_value())
            loadWaitBegan = now;

        // A request comes once (a signal, or a window manager's close): it waits for the
        // screen instead of being lost, but not for a screen that never comes (a device
        // that does not open): then it leaves the screen half loaded.
        if (now - *loadWaitBegan < (juce::uint32) QuitRequest::loadWaitLimitMs)
        {
            QuitRequest::askAgainLater ([self, ask]
            {
                if (self != nullptr)
                    self->requestQuit (! ask);
            });

            return;
        }

        topComponent->log ("quit: the screen still loads after " + juce::String ((int) (now - *loadWaitBegan)) + " ms");
        loadWaitBegan.reset();
    }

    auto quit = [self] (bool leave)
    {
        if (self == nullptr)
            return;

        self->exitQuestionUp = false;

        if (! leave)
        {
            self->quitRequested = false;
            return;
        }

        if (auto* top = self->topComponent.get())
            top->userStats->logShutdown (top->userStats->analyticsSessionActive);

        juce::JUCEApplicationBase::quit();
    };

    auto& top = *topComponent;

    if (ask)
    {
        exitQuestionUp = true;
        top.exitModule (juce::translate ("Are you sure you want to quit Kelvora?"), quit, true, true);
    }
    else if (top.currentModule == nullptr)
    {
        quit (true);
    }
    else
    {
        top.leaveModule (quit, top.currentModuleType, top.currentModuleType != 1, true);
    }
}

MenuState MainWindow::getMenuState() const
{
    MenuState state;
    state.menusEnabled = menusEnabled;
    state.helpVideosEnabled = helpVideosEnabled;
    state.loadPresetEnabled = loadPresetEnabled;
    state.synthCommandsEnabled = synthCommandsEnabled;

    const std::pair<int, bool> videos[] { { 8208, overviewVideoEnabled }, { 8209, lessonsVideoEnabled },
                                          { 8210, synthVideoEnabled }, { 8243, whatsNewVideoEnabled } };
    for (const auto& [id, enabled] : videos)
        if (! enabled)
            state.helpVideoCommand = id;

    return state;
}

void MainWindow::applyMenuState (const MenuState& state)
{
    menusEnabled = state.menusEnabled;
    helpVideosEnabled = state.helpVideosEnabled;
    loadPresetEnabled = state.loadPresetEnabled;
    synthCommandsEnabled = state.synthCommandsEnabled;
    setHelpVideoCommandsEnabled (state.helpVideoCommand);
    menuItemsChanged();
}

void MainWindow::setHelpVideoCommandsEnabled (int commandId)
{
    overviewVideoEnabled = commandId != 8208;
    lessonsVideoEnabled = commandId != 8209;
    synthVideoEnabled = commandId != 8210;
    whatsNewVideoEnabled = commandId != 8243;
    commandManager.commandStatusChanged();
}

juce::String MainWindow::getCommandName (int commandId) const
{
    auto* command = findCommand (commandId);
    return command != nullptr ? juce::translate (command->name) : juce::String();
}

//==============================================================================
juce::StringArray MainWindow::getMenuBarNames()
{
    juce::StringArray names;

    for (const auto& name : menuNames)
        names.add (juce::translate (name));

    return names;
}

juce::PopupMenu MainWindow::getMenuForIndex (int menuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    auto add = [this, &menu] (std::initializer_list<int> ids)
    {
        for (auto id : ids)
            menu.addCommandItem (&commandManager, id);
    };

    switch (menuIndex)
    {
        case 0:
            add ({ 8194, 8195 });
            menu.addSeparator();
            // Where Linux keeps the application menu's quit.
            menu.addCommandItem (&commandManager, juce::StandardApplicationCommandIDs::quit, juce::translate ("Quit"));
            break;

        case 1:
            add ({ 8196 });
            menu.addSeparator();
            add ({ 8197, 8261 });
            menu.addSeparator();
            add ({ 8230, 8232, 8247 });
            menu.addSeparator();
            add ({ 8233 });
            menu.addSeparator();
            menu.addItem (preferencesItem, juce::translate ("Preferences..."));
            break;

        case 2:
            for (const auto& language : languages)
                menu.addItem (language.id, language.name, true, isCurrentLanguage (language));
            break;

        case 3:
            add ({ 8248 });
            break;

        case 4:
        {
            juce::PopupMenu videos;
            for (auto id : { 8208, 8209, 8210, 8243 })
                videos.addCommandItem (&commandManager, id);

            menu.addSubMenu (juce::translate ("Help Videos"), videos);
            menu.addSeparator();
            add ({ 8200, 8256 });
            menu.addSeparator();
            add ({ 8249, 8257 });
            menu.addSeparator();
            menu.addItem (aboutItem, juce::translate ("About Kelvora"));
            menu.addItem (checkForUpdatesItem, juce::translate ("Check for Updates..."));
            break;
        }

        default:
            break;
    }

    return menu;
}

void MainWindow::menuItemSelected (int menuItemId, int)
{
    if (menuItemId == aboutItem || menuItemId == preferencesItem || menuItemId == checkForUpdatesItem)
    {
        if (topComponent != nullptr)
            topComponent->executeCommand (menuItemId);
    }
    else if (menuItemId >= 9001 && menuItemId <= 9998)
    {
        chooseLanguage (menuItemId);
    }
}

bool MainWindow::isCurrentLanguage (const Language& language) const
{
    const auto& current = TranslationUtility::currentLanguage;
    return language.languageName() == current || (current.isEmpty() && language.languageName() == "English");
}

void MainWindow::chooseLanguage (int menuItemId)
{
    const Language* chosen = nullptr;

    for (const auto& language : languages)
        if (language.id == menuItemId)
            chosen = &language;

    if (chosen == nullptr)
        return;

    if (! isCurrentLanguage (*chosen))
    {
        const auto name = chosen->languageName();
        juce::Component::SafePointer<MainWindow> window (this);

        MyAlertWindow::show (1, juce::translate ("Are you sure you want to change application language?"),
                             juce::translate ("yes"), {}, juce::translate ("cancel"),
                             [window, name] (int result)
        {
            // The alert still draws with the controller's look-and-feel while this runs:
            // the controller is rebuilt once the alert has gone.
            if (result == 1)
                juce::MessageManager::callAsync ([window, name]
                {
                    if (window != nullptr)
                        TopComponent::changeLanguage (window.getComponent(), name, true);
                });
        });
    }

    commandManager.commandStatusChanged();
}

//==============================================================================
juce::ApplicationCommandTarget* MainWindow::getNextCommandTarget()
{
    return findFirstTargetParentComponent();
}

void MainWindow::getAllCommands (juce::Array<juce::CommandID>& ids)
{
    for (const auto& command : commands)
        ids.add (command.id);
}

void MainWindow::getCommandInfo (juce::CommandID commandId, juce::ApplicationCommandInfo& result)
{
    auto* command = findCommand (commandId);

    if (command == nullptr)
        return;

    result.setInfo (juce::translate (command->name), juce::translate (command->description), command->category, 0);

    const bool videos = menusEnabled && helpVideosEnabled;
    bool enabled = true;

    switch (command->gate)
    {
        case Gate::always:              enabled = true; break;
        case Gate::menus:               enabled = menusEnabled; break;
        case Gate::menusAndVideos:      enabled = videos; break;
        case Gate::synthMenusAndVideos: enabled = synthCommandsEnabled && videos; break;
        case Gate::unlockAll:           enabled = videos && unlockAllEnabled; break;
        case Gate::loadPreset:          enabled = loadPresetEnabled; break;
        case Gate::overviewVideo:       enabled = overviewVideoEnabled && menusEnabled; break;
        case Gate::lessonsVideo:        enabled = lessonsVideoEnabled && menusEnabled; break;
        case Gate::synthVideo:          enabled = synthVideoEnabled && menusEnabled; break;
        case Gate::whatsNewVideo:       enabled = whatsNewVideoEnabled && menusEnabled; break;
    }

    result.setActive (enabled);
}

bool MainWindow::perform (const InvocationInfo& info)
{
    return topComponent != nullptr && topComponent->executeCommand (info.commandID);
}
