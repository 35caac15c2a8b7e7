// The application shell: scale, commands, header layout, ready polls and the
// language change, on the real window under the test run's display.
#include "app/MainWindow.h"
#include "controls/MyAlertWindow.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"
#include "controls/ShellGlobals.h"
#include "navigation/LessonPackBox.h"
#include "navigation/StandaloneComponent.h"
#include "navigation/SidebarComponent.h"
#include "panel/SynthHostComponent.h"
#include "platform/Folders.h"
#include "support/TemporaryFolder.h"
#include "users/TranslationUtility.h"
#include "video/VideoTestSupport.h"

#include <juce_analytics/juce_analytics.h>

#include <gtest/gtest.h>

using namespace ShellGlobals;

namespace
{
    void runFor (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** A window with its controller, the layout globals as a fresh process has them. */
    struct Shell
    {
        Shell()
        {
            sidebarWidth = 35;
            sidebarClosed = true;
            windowFillsScreen = false;
            designAspect = 719.0 / 641.0;
            headerPatchStars = 0.0f;
            moduleLoading = moduleStarting = false;
            TranslationUtility::currentLanguage = {};

            // The program installs the core pack's folder before it opens the window.
            juce::File (Folders::sharedDataFolder() + "Challenges/The Orlimar").createDirectory();
            window = std::make_unique<MainWindow>();
        }

        ~Shell()
        {
            window = nullptr;
            runFor (20);
            usersMasterXml = nullptr;
            usersMasterPath = {};
            TranslationUtility::currentLanguage = {};
            uiScale = 1.0f;
            sidebarWidth = 35;
            sidebarClosed = true;
            moduleLoading = moduleStarting = false;
        }

        TopComponent& top() { return *window->topComponent; }

        /** Gives the controller a user whose file lives in the folder. */
        void loadUser (const TemporaryFolder& folder)
        {
            auto& stats = *top().userStats;
            stats.userFile = folder.file ("learner.syn");
            stats.userXml = juce::parseXML ("<props closedCaption=\"true\"><master/></props>");
            ASSERT_TRUE (stats.save());
        }

        std::unique_ptr<MainWindow> window;
    };

    /** A screen that becomes ready when told. */
    struct ScreenReadyLater : public Module
    {
        bool isContentReady() override { return ready; }
        bool ready = false;
    };

    bool commandActive (MainWindow& window, int id)
    {
        juce::ApplicationCommandInfo info (id);
        window.getCommandInfo (id, info);
        return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    }

    const int allCommands[] = { 8194, 8195, 8196, 8197, 8261, 8232, 8230, 8247, 8233, 8240,
                                8248, 8199, 8200, 8208, 8209, 8210, 8243, 8249, 8256, 8257 };
}

TEST (Shell, TheScaleFollowsTheDisplayAtStartAndTheWindowAfter)
{
    const struct { int usableHeight; float designWidth; float expected; } atStart[] = {
        { 1100, 719.0f, 2.26888f }, { 1400, 719.0f, 2.26888f }, { 1100, 1000.0f, 1.63132f },
        { 540, 719.0f, 1.0f }, { 541, 719.0f, 1.00057f }, { 700, 1000.0f, 1.0f },
    };

    for (const auto& c : atStart)
        EXPECT_NEAR (TopComponent::startupScale (c.usableHeight, 28.0, c.designWidth, false), c.expected, 1.0e-5)
            << c.usableHeight << " / " << c.designWidth;

    // Exactly 1 at the design size, and extra width never raises it.
    EXPECT_EQ (TopComponent::layoutScale (1000, 641, 1000.0f, 1000.0 / 641.0, false, 28.0), 1.0f);
    EXPECT_EQ (TopComponent::layoutScale (2400, 641, 1000.0f, 1000.0 / 641.0, false, 28.0), 1.0f);
    EXPECT_FLOAT_EQ (TopComponent::layoutScale (3000, 961, 719.0f, 719.0 / 641.0, false, 28.0), (float) (719.0 / 641.0 * 961 / 719.0));
}

TEST (Shell, CommandsFollowTheirFlags)
{
    Shell shell;
    auto& window = *shell.window;

    for (int id : allCommands)
        EXPECT_EQ (commandActive (window, id), id != 8199) << id;

    window.menusEnabled = false;
    for (int id : allCommands)
        EXPECT_EQ (commandActive (window, id), id == 8248 || id == 8249 || id == 8256 || id == 8257) << id;

    // The application's plain items are not commands and stay enabled in their menus.
    auto plainItemEnabled = [&window] (int menuIndex, int id)
    {
        const auto menu = window.getMenuForIndex (menuIndex, {});
        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
            if (items.getItem().itemID == id)
                return items.getItem().isEnabled;
        return false;
    };
    EXPECT_TRUE (plainItemEnabled (4, MainWindow::aboutItem));
    EXPECT_TRUE (plainItemEnabled (4, MainWindow::checkForUpdatesItem));
    EXPECT_TRUE (plainItemEnabled (1, MainWindow::preferencesItem));

    window.menusEnabled = true;
    window.setHelpVideoCommandsEnabled (8209);
    for (int id : allCommands)
        EXPECT_EQ (commandActive (window, id), id != 8199 && id != 8209) << id;

    MenuState synthScreen;
    synthScreen.loadPresetEnabled = true;
    synthScreen.synthCommandsEnabled = false;
    window.applyMenuState (synthScreen);
    EXPECT_TRUE (commandActive (window, 8199));
    EXPECT_FALSE (commandActive (window, 8197));
    EXPECT_FALSE (commandActive (window, 8261));
}

TEST (Shell, TheMenusHoldTheirItemsInOrder)
{
    Shell shell;
    auto& window = *shell.window;

    EXPECT_EQ (window.getMenuBarNames(), juce::StringArray ({ "File", "Options", "Language", "Tessaly", "Help " }));

    auto ids = [&window] (int menuIndex)
    {
        juce::Array<int> found;
        const auto menu = window.getMenuForIndex (menuIndex, {});
        for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
            if (items.getItem().itemID != 0)
                found.add (items.getItem().itemID);
        return found;
    };

    // The quit command is the application's: the real app shows it last (see the app tests).
    EXPECT_EQ (ids (0).getFirst(), 8194);
    EXPECT_EQ (ids (0)[1], 8195);
    EXPECT_EQ (ids (1), juce::Array<int> ({ 8196, 8197, 8261, 8230, 8232, 8247, 8233, 8217 }));
    EXPECT_EQ (ids (2), juce::Array<int> ({ 9001, 9005 }));
    EXPECT_EQ (ids (3), juce::Array<int> ({ 8248 }));
    EXPECT_EQ (ids (4), juce::Array<int> ({ 8208, 8209, 8210, 8243, 8200, 8256, 8249, 8257, 8215, 8244 }));

    // With no language stored, English is ticked.
    const auto languageMenu = window.getMenuForIndex (2, {});
    juce::PopupMenu::MenuItemIterator languages (languageMenu);
    ASSERT_TRUE (languages.next());
    EXPECT_TRUE (languages.getItem().isTicked);
    ASSERT_TRUE (languages.next());
    EXPECT_FALSE (languages.getItem().isTicked);
}

TEST (Shell, TheHeaderAndTheScreenAtScaleOneAndTheSidebarOpening)
{
    TemporaryFolder folder;
    Shell shell;
    auto& top = shell.top();
    shell.loadUser (folder);
    top.setupMainWindow();

    sidebarWidth = 47;
    sidebarClosed = true;
    top.updateScaleFactor();
    top.currentModule = std::make_unique<ScreenReadyLater>();
    top.addAndMakeVisible (*top.currentModule);
    top.setSize (900, 641);

    EXPECT_EQ (uiScale, 1.0f);
    EXPECT_EQ (top.sideBarHeader->getBounds(), juce::Rectangle<int> (12, 10, 27, 30));
    EXPECT_EQ (top.lessonPackBox->getBounds(), juce::Rectangle<int> (6, 44, 37, 30));
    EXPECT_EQ (top.sideComp->getBounds(), juce::Rectangle<int> (6, 82, 47, 641 - 82));
    EXPECT_EQ (top.currentModule->getBounds(), juce::Rectangle<int> (47, 44, 900 - 47, 641 - 44));
    Screenshots::save (Screenshots::of (top), "shell-header-narrowed");

    top.toggleSidebar();

    EXPECT_EQ (sidebarWidth, 328);
    EXPECT_FALSE (sidebarClosed);
    EXPECT_EQ (shell.window->getConstrainer()->getMinimumWidth(), 1000);
    EXPECT_GE (shell.window->getWidth(), 1000);
    EXPECT_EQ (juce::parseXML (folder.file ("learner.syn"))->getStringAttribute ("sidebarIsVisible"), "true");

    top.setSize (1000, 641);
    EXPECT_EQ (uiScale, 1.0f);
    EXPECT_EQ (top.lessonPackBox->getBounds(), juce::Rectangle<int> (12, 44, 304, 30));
    Screenshots::save (Screenshots::of (top), "shell-header-sidebar-open");
}

TEST (Shell, TheHeaderStarsLightByTheScoreAtEveryScale)
{
    Shell shell;
    auto& top = shell.top();
    top.headerShown = true;
    top.headerStarsVisible = true;
    headerPatchStars = 1.5f;
    sidebarWidth = 47;

    for (float scale : { 1.0f, 1.5f })
    {
        const int width = (int) (719 * scale), height = (int) (641 * scale);
        top.setSize (width, height);
        ASSERT_NEAR (uiScale, scale, 0.01f);

        auto image = Screenshots::of (top);
        Screenshots::save (image, "shell-header-stars-" + juce::String (scale, 1));

        for (int i = 0; i < 3; ++i)
        {
            const auto centre = juce::Point<int> ((int) (width - 100 * uiScale + i * 35 * uiScale), (int) (22 * uiScale));
            const auto expected = i < 2 ? juce::Colour (0xff5cc5ec) : juce::Colour (0xff65696c);
            EXPECT_TRUE (PixelProbes::near (image.getPixelAt (centre.x, centre.y), expected, 2))
                << "star " << i << " at scale " << scale << ": " << image.getPixelAt (centre.x, centre.y).toDisplayString (true);
        }
    }
}

TEST (Shell, TheHeaderStarsFollowThePatchResultUntilTheFinishOrTheNextPatch)
{
    Shell shell;
    auto& top = shell.top();
    top.headerShown = true;
    sidebarWidth = 47;
    top.setSize (719, 641);
    top.setSubmittedDisplay (true);

    const auto litStars = [&top]
    {
        auto image = Screenshots::of (top);
        int lit = 0;

        for (int i = 0; i < 3; ++i)
        {
            const auto pixel = image.getPixelAt ((int) (top.getWidth() - 100 * uiScale + i * 35 * uiScale), (int) (22 * uiScale));
            lit += PixelProbes::near (pixel, juce::Colour (0xff5cc5ec), 2) ? 1 : 0;
        }

        return lit;
    };

    const struct { const char* step; std::function<void()> act; int lit; } steps[] = {
        { "a 2-star result",        [&] { top.showPatchResult (2); },   2 },
        { "a 3-star result",        [&] { top.showPatchResult (3); },   3 },
        { "the finish's score",     [&] { top.setScoreDisplay (3.0f); }, 0 },
        { "a 1-star result",        [&] { top.showPatchResult (1); },   1 },
        { "the next patch",         [&] { top.clearPatchResult(); },    0 },
        { "an impossible count",    [&] { top.showPatchResult (7); },   3 },
    };

    for (const auto& s : steps)
    {
        s.act();
        EXPECT_EQ (litStars(), s.lit) << s.step;
    }
}

TEST (Shell, AScreenShowsOnTheFirstPollAfterItIsReadyWithTheSpinnerMeanwhile)
{
    Shell shell;
    auto& top = shell.top();
    top.cancelPendingUpdate();   // no stand-in screen: this test brings its own

    auto screen = std::make_unique<ScreenReadyLater>();
    auto* waiting = screen.get();
    top.currentModule = std::move (screen);
    top.addChildComponent (*waiting);
    moduleLoading = moduleStarting = true;
    top.startReadyPoll (7);

    // The first poll's time, later on a loaded machine.
    EXPECT_TRUE (runUntil ([&] { return top.spinner->isRunning(); }, 2000)) << "the wait shows while the screen is not ready";
    EXPECT_FALSE (waiting->isVisible());

    runFor (850);
    EXPECT_FALSE (waiting->isVisible());
    waiting->ready = true;

    EXPECT_TRUE (runUntil ([&] { return waiting->isVisible(); }, 2000));
    EXPECT_FALSE (top.spinner->isRunning());
    EXPECT_FALSE (moduleLoading);
    EXPECT_FALSE (moduleStarting);
}

TEST (Shell, ATemporaryStatusNeverReplacesTheLastingOne)
{
    Shell shell;
    auto& top = shell.top();

    top.setStatusText ("Ready", false, false);
    top.setStatusText ("Saving...", false, true);
    EXPECT_EQ (top.statusLabel->getText(), "Saving...");

    top.restoreStatusText();
    EXPECT_EQ (top.statusLabel->getText(), "Ready");
    EXPECT_EQ (top.statusText, "Ready");
}

TEST (Shell, ChangingTheLanguageAsksAndRebuildsTheController)
{
    TemporaryFolder folder;
    Shell shell;
    shell.top().cancelPendingUpdate();
    shell.loadUser (folder);

    usersMasterPath = folder.file ("UsersMaster2.xml").getFullPathName();
    usersMasterXml = std::make_unique<juce::XmlElement> ("users");
    ASSERT_TRUE (AppStats::saveUsersMaster());
    analyticsAllowed = false;

    auto answerAlert = [] (int result)
    {
        juce::Component* alert = nullptr;
        for (int i = 0; i < 50 && alert == nullptr; ++i)
        {
            runFor (10);
            alert = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        }
        ASSERT_NE (dynamic_cast<MyAlertWindow*> (alert), nullptr);
        alert->exitModalState (result);
        runFor (100);
    };

    auto* before = shell.window->topComponent.get();
    shell.window->menuItemSelected (9005, 2);
    answerAlert (0);

    EXPECT_EQ (shell.window->topComponent.get(), before) << "cancel changes nothing";
    EXPECT_TRUE (TranslationUtility::currentLanguage.isEmpty());

    shell.window->menuItemSelected (9005, 2);
    answerAlert (1);

    EXPECT_NE (shell.window->topComponent.get(), nullptr);
    EXPECT_EQ (TranslationUtility::currentLanguage, "Japanese");

    auto userFile = juce::parseXML (folder.file ("learner.syn"));
    EXPECT_EQ (userFile->getStringAttribute ("currentAppLanguage"), "Japanese");
    EXPECT_FALSE (userFile->hasAttribute ("closedCaption"));
    EXPECT_EQ (juce::parseXML (folder.file ("UsersMaster2.xml"))->getStringAttribute ("appLanguage"), "Japanese");
    EXPECT_EQ (shell.window->getContentComponent(), shell.window->topComponent.get());
}

namespace
{
    /** A home screen, ready at once, that records the hints it is asked to show. */
    struct HomeScreenRecordingHints : public Module
    {
        bool isContentReady() override { return true; }
        void showHint (const juce::String& name, int milliseconds) override { shown.add (name + " " + juce::String (milliseconds)); }
        juce::StringArray shown;
    };

    juce::StringArray hintsRecorded (const juce::File& userFile)
    {
        juce::StringArray names;
        if (auto xml = juce::parseXML (userFile))
            if (auto* hints = xml->getChildByName ("hints"))
                for (int i = 0; i < hints->getNumAttributes(); ++i)
                    names.add (hints->getAttributeName (i));
        names.sort (false);
        return names;
    }
}

TEST (Shell, TheHomeTourShowsTheNextHintOnceTheHomeScreenIsReady)
{
    const struct
    {
        const char* recordedBefore;
        int sidebar;
        bool upgraded;
        const char* shown;
        const char* recordedAfter;
        bool tocHintStarted;
    } cases[] = {
        { "",                                 47,  false, "welcome -1",       "",                               false },
        { "",                                 47,  true,  "",                 "",                               false },   // the V2 video first
        { "welcome",                          328, false, "audioOutput 1000", "toc welcome",                    false },
        { "welcome",                          47,  false, "audioOutput -1",   "toc welcome",                    true },
        { "toc welcome",                      47,  false, "audioOutput 1000", "toc welcome",                    false },
        { "audioOutput toc welcome",          47,  false, "helpVid -1",       "audioOutput toc welcome",        false },
        { "audioOutput helpVid toc welcome",  328, false, "",                 "audioOutput helpVid toc welcome", false },   // the review prompt's turn
    };

    for (const auto& c : cases)
    {
        TemporaryFolder folder;
        Shell shell;
        auto& top = shell.top();
        top.cancelPendingUpdate();   // no stand-in screen: this test brings its own
        shell.loadUser (folder);

        auto& user = *top.userStats->userXml;
        auto* hints = user.createNewChildElement ("hints");
        for (const auto& name : juce::StringArray::fromTokens (c.recordedBefore, " ", {}))
            hints->setAttribute (name, "1");
        if (c.upgraded)
            user.setAttribute ("upgradedV2", "true");
        ASSERT_TRUE (top.userStats->save());

        sidebarWidth = c.sidebar;
        sidebarClosed = c.sidebar < 48;
        auto screen = std::make_unique<HomeScreenRecordingHints>();
        auto* home = screen.get();
        top.currentModule = std::move (screen);
        top.addChildComponent (*home);
        moduleLoading = moduleStarting = true;
        top.startReadyPoll (5);

        // The screen shows and the tour goes on in the same poll, which a loaded machine runs late.
        runUntil ([&] { return home->isVisible(); }, 10000);

        const auto label = juce::String ("recorded \"") + c.recordedBefore + "\", sidebar " + juce::String (c.sidebar);
        EXPECT_TRUE (home->isVisible()) << label;
        EXPECT_EQ (home->shown.joinIntoString (", "), juce::String (c.shown)) << label;
        EXPECT_EQ (hintsRecorded (folder.file ("learner.syn")).joinIntoString (" "), juce::String (c.recordedAfter)) << label;
        EXPECT_EQ (top.tocHint->getParentComponent() == &top, c.tocHintStarted) << label;

        runFor (200);
        EXPECT_EQ (home->shown.size(), juce::String (c.shown).isEmpty() ? 0 : 1) << label << ": the tour runs once";
        EXPECT_EQ (top.helpVideo != nullptr, c.upgraded) << label;

        while (findOpenAlert() != nullptr)   // no video in this folder: "Video is missing"
            dismissOpenAlert();
    }
}

TEST (Shell, AnUnreadableSettingsFileIsKeptWithOneAlertAndTheFirstRunFollows)
{
    const juce::String damaged ("<users lastUser=\"learner\" <<< cut off");
    const juce::File settings (AppStats::getUsersMasterFile (AppStats::getMajorVersion(), true));
    settings.getParentDirectory().createDirectory();
    ASSERT_TRUE (settings.replaceWithText (damaged));

    Shell shell;
    auto& top = shell.top();
    const auto keptCopy = top.settingsSetAside;

    EXPECT_TRUE (top.firstTime);
    EXPECT_EQ (usersMasterXml, nullptr);
    EXPECT_FALSE (settings.exists());
    EXPECT_EQ (keptCopy.loadFileAsString(), damaged) << "kept as it was";

    runFor (300);

    // The alert, and behind it the first run goes on: its language page.
    auto& modal = *juce::ModalComponentManager::getInstance();
    ASSERT_EQ (modal.getNumModalComponents(), 2);
    MyAlertWindow* alert = nullptr;
    UserWindow* languagePage = nullptr;
    for (int i = 0; i < modal.getNumModalComponents(); ++i)
    {
        if (auto* found = dynamic_cast<MyAlertWindow*> (modal.getModalComponent (i))) alert = found;
        if (auto* found = dynamic_cast<UserWindow*> (modal.getModalComponent (i))) languagePage = found;
    }
    ASSERT_NE (alert, nullptr);
    ASSERT_NE (languagePage, nullptr);
    EXPECT_EQ (languagePage->getUserComponent()->page, (int) UserComponent::languagePage);
    EXPECT_EQ (alert->getAlertContent().titleLabel.getText(), "The settings file could not be read");
    // A path longer than a line is cut in its middle; the kept file's name always shows.
    EXPECT_TRUE (alert->getAlertContent().messageText.getText().contains (keptCopy.getFileName()))
        << alert->getAlertContent().messageText.getText();

    const auto log = Folders::userDocuments().getChildFile ("Kelvora/StartupLog.txt").loadFileAsString();
    EXPECT_LT (log.indexOf ("triggerAsync firsttime"), log.indexOf ("firstTime"));

    alert->exitModalState (1);
    runFor (100);
    EXPECT_EQ (modal.getNumModalComponents(), 1);
    EXPECT_EQ (top.settingsSetAside, juce::File()) << "the alert is shown once";
}

TEST (Shell, TheStandInSynthIsItsDesignWidthTimesTheScale)
{
    Shell shell;
    auto& top = shell.top();
    top.cancelPendingUpdate();
    top.headerShown = true;
    sidebarWidth = 47;

    top.setSize (1079, 962);
    ASSERT_NEAR (uiScale, 1.5f, 0.001f);

    // Only home launches without an output device.
    top.deviceManager.initialiseWithDefaultDevices (0, 2);
    if (top.deviceManager.getAudioDeviceSetup().outputDeviceName.isEmpty())
        GTEST_SKIP() << "no audio output device";

    top.launchModule (5);
    for (int i = 0; i < 200 && moduleLoading; ++i)
        runFor (50);
    ASSERT_FALSE (moduleLoading) << "the synth was never built";

    auto* synth = dynamic_cast<StandaloneComponent*> (top.currentModule.get());
    ASSERT_NE (synth, nullptr);
    EXPECT_TRUE (synth->isVisible());
    EXPECT_EQ (synth->host->getWidth(), juce::roundToInt (672 * uiScale));
    EXPECT_EQ (synth->getX(), (int) (47 * uiScale));

    Screenshots::save (Screenshots::of (top), "shell-stand-in-synth-1.5");
}

namespace
{
    struct RecordedEvents : public juce::AnalyticsDestination
    {
        explicit RecordedEvents (std::vector<AnalyticsEvent>& toFill) : events (toFill) {}
        void logEvent (const AnalyticsEvent& event) override { events.push_back (event); }
        std::vector<AnalyticsEvent>& events;
    };
}

TEST (Shell, TheLanguageChangeIsCountedOnlyWhileAnalyticsIsAllowed)
{
    std::vector<juce::AnalyticsDestination::AnalyticsEvent> events;
    juce::Analytics::getInstance()->addDestination (new RecordedEvents (events));

    for (bool allowed : { false, true })
    {
        Shell shell;
        analyticsAllowed = allowed;
        events.clear();

        TopComponent::changeLanguage (shell.window.get(), "Japanese", false);

        if (! allowed)
        {
            EXPECT_TRUE (events.empty()) << "refused: nothing is recorded";
            continue;
        }

        ASSERT_EQ (events.size(), 1u);
        EXPECT_EQ (events[0].name, "appLanguage");
        EXPECT_EQ (events[0].parameters["language"], "Japanese");
        const auto when = juce::Time::fromISO8601 (events[0].parameters["dateAndTime"]);
        EXPECT_LT (std::abs ((juce::Time::getCurrentTime() - when).inSeconds()), 5.0);
    }

    analyticsAllowed = false;
    juce::Analytics::deleteInstance();
}
