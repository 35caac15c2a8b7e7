#pragma once

#include "app/AudioDeviceOpener.h"
#include "app/LinkQueue.h"
#include "app/MenuState.h"
#include "app/UserWindow.h"
#include "navigation/NavigationHost.h"
#include "controls/ButtonKelvora.h"
#include "controls/HintComponent.h"
#include "controls/Labels.h"
#include "controls/PopupContent.h"
#include "controls/Spinner.h"
#include "controls/SynthLookAndFeel.h"
#include "lessons/LessonHost.h"
#include "lessons/RewardsHost.h"
#include "navigation/HomeHost.h"
#include "navigation/StandaloneShell.h"
#include "online/OnlineConnector.h"
#include "online/PackListRequest.h"
#include "online/RemakesUpdater.h"
#include "online/URLPoller.h"
#include "panel/SynthHostComponent.h"
#include "users/AppStats.h"
#include "users/UserStats.h"
#include "video/HelpVideoComponent.h"
#include "video/VideoHost.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>

class LessonPackBox;
class MainWindow;
class SidebarComponent;

/** The main window's one content component and the program's central controller: it
    owns the audio device and the mixer every screen plays through, the two stores, the
    header (sidebar button, lesson-pack selector, status line, spinner, stars), the
    sidebar and the current screen. Its constructor runs the start-up; the pending user
    actions follow from the message loop. Message thread only. */
class TopComponent : public juce::Component,
                     public juce::Button::Listener,
                     public juce::AsyncUpdater,
                     public juce::MultiTimer,
                     public OnlineConnectorListener,
                     public SpinnerListener,
                     public NavigationHost,
                     public StandaloneShell,
                     public HomeHost,
                     public RewardsHost,
                     public LessonHost,
                     public PopupListener
{
public:
    explicit TopComponent (MainWindow* window);
    ~TopComponent() override;

    //==============================================================================
    // Start-up and pending actions
    void handleAsyncUpdate() override;
    void timerCallback (int timerId) override;
    void buttonClicked (juce::Button*) override;
    void spinnerFinished (int reason) override;

    /** Shows text in the header; a text that is not temporary becomes the lasting one. */
    void setStatusText (const juce::String& text, bool flag, bool temporary) override;

    /** The answer to an online request; the online content decides what each key leads to. */
    void onlineConnectionCompleted (juce::String key, juce::String result) override;

    /** A pop-up opened: the screen may take the keys again once it shows. */
    void popupOpened() override;

    /** The screen hides while a pop-up is up (so it cannot hold the keyboard) and comes
        back when the pop-up goes, if it was the pop-up that hid it. */
    void popupVisibilityChanged (bool visible) override;

    /** Carries out a menu command; false for a command it does not know. */
    bool executeCommand (int commandId) override;

    //==============================================================================
    // Menu commands and their dialogs (TopComponentCommands.cpp)

    /** The command's action; false, doing nothing, for an id that is no command. */
    bool executeMenuCommand (int commandId);

    /** The campaign-tagged address of a web-page command; empty when its site is not configured. */
    static juce::String webPageAddress (int commandId);

    void confirmUnlockAllLessons();

    /** "ul" on every lesson of the current section, saved; the command goes grey. */
    void unlockAllLessons();

    void showAbout();
    void showPreferences();

    //==============================================================================
    // Lesson-pack downloads
    /** Asks the web service for the pack catalogue; the answer opens the download
        window, which starts the named pack at once when withPack is set. */
    void requestLessonPackDownloadInfo (bool withPack, juce::String packName);
    void openDownloadWindow (const juce::String& reply, const juce::String& requestedPack, bool packRequested);
    void downloadWindowClosed (int result);

    /** Starts the Remakes pack check against the content server in the background (or
        joins the running one); whenChecked runs on the message thread once it ends, at
        once while no server is configured. */
    void downloadRemakes (std::function<void()> whenChecked = {});

    /** Plays a video of the "Help Videos" folder and marks its flag watched. While one
        is showing, the request waits for timer 12 to replace it; the last one wins. */
    void launchHelpVideo (const juce::String& name, const juce::String& watchedFlag, std::function<void (int)> done);

    /** launchHelpVideo while the user store's auto-launch flag is set (the tablet-velocity
        video always); otherwise done gets 0 at once. */
    void launchVideoIfAllowed (const juce::String& name, const juce::String& watchedFlag, std::function<void (int)> done);

    /** The video launched whatever the auto-launch flag says. */
    static constexpr const char* tabletVelocityVideo = "TabletVelocity";

    /** The Help menu's video commands; false for any other id. */
    bool launchHelpVideoCommand (int commandId);

    //==============================================================================
    // Rewards: milestones, the certificate and the review prompt (TopComponentRewards.cpp)

    /** Opens the review question when the settings' record says it is time. */
    void showReviewPrompt();

    void finishedCertificate() override;

    /** The certificate closed; with the founder's message chosen, its video plays and
        the certificate comes back when it ends. */
    void certificateClosed (bool messageChosen);

    /** How the certificate's video message is played; launchExternalVideo when unset. */
    std::function<void (juce::String path, juce::String title, bool nextLesson, std::function<void (int)> onClose)> externalVideoLauncher;

    void setHeaderStatusVisible (bool visible) override;
    void repaintSidebar() override;
    std::unique_ptr<juce::Component> createMilestonePopup (int milestone) override;

    /** Rebuilds the controller in the window in another language. */
    static void changeLanguage (MainWindow* window, const juce::String& language, bool storeChoice);

    //==============================================================================
    // The current screen (TopComponentScreens.cpp)
    //
    // One place owns what belongs to the screen on show or still loading. Every change
    // of screen (launchModule, the "Loading" pause before home, a cancelled lesson) ends
    // the old screen's state through endScreenState(); work started for one screen
    // (a ready poll, a pause, a deferred pack switch) checks screenSerial before acting;
    // and the main window's command flags are written by updateMenuState() alone, from
    // menuStateNow(). Code that opens one of our dialogs calls dialogOpened/dialogClosed
    // and never sets a flag itself.

    /** Grows with every change of screen; work for a screen keeps the value it began with. */
    int screenSerial = 0;

    /** Ends what the screen on show (or loading) has running in the controller: its ready
        poll, a pending "Loading" pause and a deferred pack switch; clears the header's
        score, its patch stars and its submit stars; counts a new screenSerial. */
    void endScreenState();

    /** Stops the ready polls (timers 5 to 10) without showing anything. */
    void stopReadyPolls();

    /** Starts the one ready poll for the screen just created. */
    void startReadyPoll (int timerId);

    /** Hides the screen, shows "Loading" with the one-second spinner and launches home
        when it ends (reason 3 after a new user, 4 after a pack switch), unless another
        screen was launched meanwhile. */
    void startLoadingPause (int reason);

    /** The dialogs of ours that keep the menus off while they are up. */
    enum class Dialog { firstRun, userWindow, audioSettings, preferences, feedback };
    void dialogOpened (Dialog dialog);
    void dialogClosed (Dialog dialog);
    bool isDialogOpen (Dialog dialog) const;

    /** The menu rule: the flags that follow from the current screen's type, the dialogs,
        the download window, the update popup and the help video up now. */
    MenuState menuStateNow() const;

    /** Writes menuStateNow() into the main window and refreshes its menus. */
    void updateMenuState();

    /** A Help menu video asked for (its command greys at once) or showing; 0 none. */
    int helpVideoCommand = 0;

    /** A help video keeps the commands that need the screen off (from its menu command,
        or from its showing, until it closes). */
    bool helpVideoHoldsMenus = false;

    //==============================================================================
    // Screens (TopComponentScreens.cpp, TopComponentLaunch.cpp)

    /** Builds the screen of a type (stored in currentModuleType first); none outside 1 to 7. */
    std::unique_ptr<Module> createModule (ModuleType type);

    void launchModule (ModuleType type, bool helpVideoFlag = true, juce::File folder = {}) override;
    void launchNextModule() override;

    /** The current lesson's pack folder name; with `redirect`, a pack that lives inside
        another pack names its host. */
    juce::String resolveLessonPackFolder (const juce::XmlElement* userTree, bool redirect);

    /** Whether a pack name read from a file or a link names a pack installed here: exactly
        the name of a folder in the shared "Challenges" folder, or "Remakes" in any case.
        Every path function below answers an empty path (missing) for any other name. */
    static bool isInstalledPack (const juce::String& pack);

    juce::String getLessonPackMasterFile (const juce::String& pack);
    juce::String getLessonIndexFile() override;
    juce::String getDemonstrationFile (bool redirect) override;
    static juce::String getChallengeIndexFile (const juce::String& folder);
    void unlockCurrentLesson();

    /** A task shown in the help-video player has closed: 1 next lesson, 0 exit. Nothing
        happens when another screen or lesson has taken its place meanwhile. */
    void helpVideoTaskClosed (int reason);

    /** The task the help-video player shows, and the screenSerial it was launched on. */
    juce::String helpVideoTask;
    int helpVideoTaskSerial = -1;

    /** The folder of a lesson opened from a folder. */
    juce::String currentLessonFolder;

    /** The device manager, held by the opener's jobs too: a device still being opened
        when the controller goes keeps its manager until the opening is over. */
    std::shared_ptr<juce::AudioDeviceManager> devices { makeDeviceManager() };
    juce::AudioDeviceManager& deviceManager { *devices };

    /** Where a launch reads whether an output device is chosen (tests point it elsewhere). */
    juce::AudioDeviceManager* launchDevices = &deviceManager;

    //==============================================================================
    // Audio devices, opened away from the message thread (TopComponentAudio.cpp)

    /** The stored or default devices: on the opener's thread while nothing uses them,
        otherwise at once. */
    void setUpAudioDevices();

    /** While the devices are being opened or listed, keeps `retry` until they are and
        answers true; the caller returns and `retry` makes its call again. */
    bool waitsForAudioDevices (std::function<void()> retry);

    /** A screen, help video or dialog that uses the device manager is up. */
    bool audioDevicesInUse() const;

    /** Fills the list of MIDI inputs the synth listens to with every input present. */
    void listMidiInputs();

    /** The mixer's player is the device manager's only while the opener is idle, so that
        a device opened on the opener's thread starts without it: the player, and with it
        every source of the mixer, is prepared on the message thread as it is attached. */
    void attachAudioPlayer();
    void detachAudioPlayer();

    static std::shared_ptr<juce::AudioDeviceManager> makeDeviceManager();

    std::unique_ptr<AudioDeviceOpener> audioDevices;

    //==============================================================================
    // Lesson packs and the header score (TopComponentPacks.cpp)

    /** Switches now; the selector, the section, the sidebar and the screen change
        together, or none of them does. A Remakes check the switch should wait for goes
        through switchLessonPack: here it is not waited for. */
    bool launchLessonPack (const juce::String& pack, bool showLoading, bool checkRemakes) override;

    /** With a content server and checkRemakes, a switch to Remakes waits for the
        background check: "Loading" shows while the learner stays where they are, then
        the switch happens. A screen launched or another switch asked for meanwhile
        drops it. */
    void switchLessonPack (const juce::String& pack, bool showLoading, bool checkRemakes,
                           std::function<void (bool)> done, std::function<bool()> proceed = {}) override;

    /** A switch waiting for the Remakes check; null when none. */
    struct DeferredPackSwitch
    {
        juce::String pack;
        bool showLoading = false;
        int serial = 0;                     ///< screenSerial when it was asked for
        int id = 0;
        std::function<void (bool)> done;
        std::function<bool()> proceed;
    };

    std::unique_ptr<DeferredPackSwitch> deferredPackSwitch;
    int deferredPackSwitches = 0;

    void selectLessonPack (const juce::String& pack) override;
    void refreshSidebar();
    bool hasBonusRound (juce::String lessonName = {}) override;
    void cancelLesson (const juce::String& message, std::function<void()> onClosed) override;
    void setScoreDisplay (float stars) override;
    void resetScoreDisplay() override;

    //==============================================================================
    // What the lesson screens and their challenge tab need (TopComponentLessons.cpp)
    SynthHostShell& getSynthHostShell() override        { return *this; }
    void setStatusText (const juce::String& text) override;
    juce::String getChallengesFolder() override         { return getLessonIndexFile(); }
    float getHeaderScoreStars() override;
    void setSubmittedDisplay (bool shown) override;
    void showPatchResult (int stars) override;
    void clearPatchResult() override;
    bool isBonusRoundActive() override;
    bool isUsageAnalyticsAllowed() override;
    void bufferEvent (const juce::String& name, const juce::StringPairArray& parameters, const juce::String& marker) override;
    juce::String getOpenedLessonFolder() override       { return currentLessonFolder; }
    void refreshSidebarItems() override;

    /** The last submit's star count, which the header's three stars show; -1 when none. */
    int headerPatchResult = -1;

    //==============================================================================
    // Leaving screens and lesson links (TopComponentLinks.cpp)
    void exitModule (const juce::String& question, std::function<void (bool)> continuation,
                     bool returnHome, bool homeFlag) override;
    void leaveModule (std::function<void (bool)> continuation, int moduleType, bool returnHome, bool homeFlag);

    /** A link from outside (a later start, the system's link handler): handled through
        the link queue, one at a time, only the newest waiting. */
    void receiveLink (const juce::URL& link);

    /** The link handled last has not come to rest: its question is up, or the pack or the
        screen it asked for is still loading. */
    bool isHandlingLink() const;

    /** A `kelvora://` link: kept until a user is loaded, then opens the lesson it names.
        A link longer than maxLinkBytes is dropped and logged before any other use. */
    void processDeepLink (const juce::URL& link, bool replayed);

    /** The link a command line (or another start's handed-over one) holds: the whole
        text without its quotes, when that starts with `kelvora://`; empty otherwise. */
    static juce::String linkInCommandLine (const juce::String& commandLine);

    /** A link as the desktop hands it over, its values not yet decoded, so that an
        escaped NUL in one is still there for processDeepLink to refuse. */
    static juce::URL linkFromText (const juce::String& text);
    static constexpr size_t maxLinkBytes = 4096;
    void processPendingDeepLink();
    void greetUser();

    /** A lesson link's lesson, once the current screen was left (or not: `left`). */
    void openLinkedLesson (const juce::StringPairArray& parameters, bool replayed, bool left);

    /** Looks the link's lesson up in the current pack and launches it, or says why not. */
    void openLinkedLessonInPack (const juce::StringPairArray& parameters);

    /** Asks the product web site, off the message thread, whether it offers the link's
        pack; its answer brings the download offer or "Lesson Not Found". A newer link, a
        quit or the controller's end drops the question and its answer. */
    void requestPackNames (const juce::StringPairArray& parameters);
    void packNamesAnswered (const juce::String& answer, const juce::StringPairArray& parameters);
    void offerPackDownload (const juce::String& pack);

    /** "Open Lesson...": a lesson from any folder holding a "Challenge" lesson folder. */
    void launchLessonFromFile();
    void chooseLessonFolder();

    //==============================================================================
    // Provided by other parts of the shell (the video window, the audio settings dialog)

    /** Opens the help-video window for any file under a caption; onClose gets the close
        reason (0 closed, 1 Next Lesson) if the video had become ready. */
    void launchExternalVideo (juce::String videoFile, juce::String name, bool nextLessonButton, std::function<void (int)> onClose);

    /** Opens the audio and MIDI settings modally; onClosed runs once it has gone. */
    void showAudioSettings (std::function<void()> onClosed);

    /** What the video players of the screens need of the controller. */
    VideoHost* getVideoHost() override;
    std::unique_ptr<VideoHost> videoHost;

    //==============================================================================
    // Users: first run, loading, creating and setting up a learner

    /** Makes sure the settings file exists, then doFirstTime. */
    void showStartupMessage();

    /** The first run's choice between the settings' last user and a new one. */
    void doFirstTime();

    /** Lets the learner pick a user file and loads it; done gets whether a user was set up. */
    void triggerLoadUser (bool fromMenu, std::function<void (bool)> done);

    /** Checks a chosen user file, sets it up and records it as the last user. */
    void processLoadedUserFile (juce::File file, std::function<void (bool)> done);

    /** A new user when no usable user could be loaded. */
    void doNewAfterLoad();

    /** Turns the file the user store points at into the running user. Only a success
        reaches done; a failure's alert decides the next step itself. */
    void setupUser (bool newUser, bool fromMenu, std::function<void (bool)> done);

    static bool isColorBlindFeedbackOn (const juce::XmlElement* root);

    /** Opens the new-user page; done runs once the user has been created and set up. */
    void triggerNewUser (bool notFirstRun, bool fromMenu, bool newUserFirstRun, std::function<void()> done);
    void processNewUsername (int result, std::function<void()> done);

    /** "Save New User..." starting at that file; the answer gets ".syn" when it lacks it. */
    void askForNewUserFile (const juce::File& start, std::function<void()> done);
    void finishNewUser (std::function<void()> done);

    /** Opens the default audio devices in place of the stored ones, then done. */
    void initializeAudio (std::function<void()> done);
    void newUserReady();

    /** The first run's language page. */
    void openLanguageWindow();

    /** The core pack's lesson tree a new user starts from; null when it is missing or
        lacks the core section with a level and a lesson. */
    static std::unique_ptr<juce::XmlElement> readCoreMaster (const juce::File& master);
    static juce::File coreMasterFile();

    /** A new user's file as it is written before its set-up. */
    static std::unique_ptr<juce::XmlElement> makeNewUserTree (const juce::String& userName, std::unique_ptr<juce::XmlElement> master,
                                                              bool sidebarVisible, const juce::XmlElement* previousUser);

    //==============================================================================
    // Updates and feedback (TopComponentUpdates.cpp)

    /** Asks the web service for update information; its answer runs the checks. */
    void launchUpdater (bool fromMenu);
    void updateInfoReceived (const juce::String& reply, bool fromMenu);
    void checkForUpdates (bool fromMenu);
    void checkForLessonPackUpdates (bool suppressUpToDate, bool fromMenu);
    void showUpdater (const juce::String& type, bool fromMenu);
    void updaterClosed (const juce::String& type, int result, bool fromMenu);
    static juce::URL getUpdateInfoURL();

    /** The learner's e-mail address; none is known in this build. */
    static juce::String getUserEmail()   { return {}; }

    /** "Send Feedback": the form, in score mode when the screen hands over its patches. */
    void openFeedback();

    std::unique_ptr<juce::XmlElement> updateInfoXml;
    juce::String newestAppVersion;
    int newestAppVersionNumber = 0;
    juce::StringPairArray serverPackVersions { true };
    std::unique_ptr<RemakesUpdater> remakesUpdater;
    std::unique_ptr<URLPoller> urlPoller;

    NewUserRequest newUserRequest;
    bool loadFromMenu = false;

    /** Whether a user has been set up in this controller. */
    bool hasUser() const;

    /** No learner is set up yet, or one is being set up: whatever is open asks for the
        start (the language, a name, a file, consent), and answering it only leads on to
        the next question. */
    bool isStartingUp() const;

    //==============================================================================
    // Layout
    float getDesignWidth() const;
    void updateScaleFactor();
    void setupMainWindow();
    void adjustMainWindow (bool visible);
    void toggleSidebar() override;
    void updateTooltipWindow (bool challenge) override;
    void toggleTooltips (bool challenge) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The scale at start-up for a usable display height and title bar. */
    static float startupScale (int usableHeight, double titleBar, float designWidth, bool fillsScreen);

    /** The scale the layout gives a controller of width × height. */
    static float layoutScale (int width, int height, float designWidth, double aspect, bool fillsScreen, double titleBar);

    /** The window size a user without a stored size gets, and where it goes. */
    static juce::Rectangle<int> defaultWindowBounds (int usableWidth, int usableHeight, double titleBar);

    /** Shows one alert for a settings or user file that could not be written; for the
        progress file, only when its store has not reported the failing streak itself. */
    void reportSaveFailure (const juce::File& file);

    /** Makes a progress store report its failed saves through the one save alert. */
    void watchProgressSaves (UserStats& store);

    //==============================================================================
    // SynthHostShell
    juce::AudioDeviceManager& getAudioDeviceManager() override   { return deviceManager; }
    juce::MixerAudioSource& getMixer() override                   { return *mixer; }
    void restoreStatusText() override                             { setStatusText (statusText, false, true); }

    /** Writes one line into the start-up log. */
    void log (const juce::String& line);
    void writeStartupTimeline();

    //==============================================================================
    std::unique_ptr<ListLabel> statusLabel;
    std::unique_ptr<juce::Font> statusFont;
    std::unique_ptr<Spinner> spinner;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    juce::AudioSourcePlayer audioSourcePlayer;
    std::unique_ptr<juce::MixerAudioSource> mixer;
    SynthLookAndFeel lookAndFeel;
    MainWindow* mainWindow = nullptr;
    ModuleType currentModuleType = 0;
    std::unique_ptr<Module> currentModule;
    std::unique_ptr<SidebarComponent> sideComp;

    /** The overlays of the download, update and certificate windows, which their
        subsystems fill; the layout only asks whether they are up. */
    std::unique_ptr<juce::Component> downloadWindow, updateWindow;

    /** The help-video window, kept hidden after it closes until the next launch. */
    std::unique_ptr<HelpVideoComponent> helpVideo;
    std::unique_ptr<AppStats> appStats;
    std::unique_ptr<UserStats> userStats;
    std::unique_ptr<OnlineConnector> onlineConnector;   // destroyed before the stores its answers touch
    std::unique_ptr<ButtonKelvora> sideBarHeader;
    std::unique_ptr<juce::Font> headerFont;
    std::unique_ptr<LessonPackBox> lessonPackBox;
    bool finishedCreatingUser = false;
    bool firstTime = false;
    bool loadLastUserPending = false;
    bool newUserPending = false;
    bool headerStarsVisible = false;
    bool loadUserPending = false;
    bool userGreeted = false;
    bool fillsScreen = false;
    juce::String statusText;
    std::unique_ptr<juce::Component> certificateWindow;
    std::unique_ptr<HintComponent> tocHint;

    /** The status a help video gives back when it closes, and whether it is still
        pre-rolling (not yet shown). */
    juce::String helpVideoStatusBefore;
    bool helpVideoPreRolling = false;

    /** A help-video request waiting for the video on screen to close. */
    juce::String helpVideoRelaunchName, helpVideoRelaunchFlag;
    std::function<void (int)> helpVideoRelaunch;
    std::unique_ptr<juce::FileLogger> startupLog;
    bool windowPainted = false;
    juce::URL pendingDeepLink;
    bool linkAnswerPending = false;        // a link's "launch this lesson?" waits for its answer
    std::unique_ptr<PackListRequest> packListRequest;   // a link's pack looked up on the site
    std::unique_ptr<LinkQueue> linkQueue;
    juce::String finishedLessonName;

    bool headerShown = false;

    /** The settings file that did not parse, moved aside, waiting for its alert. */
    juce::File settingsSetAside;

private:
    void layOutHeader (int width, int height);
    void loadLastUser (const juce::String& path);
    void showMissingUserAlert (const juce::String& path);
    void showSetupFailureAlert (const juce::String& fileName);
    void refuseUserCreation (const juce::String& title, const juce::File& culprit);
    void quitWithoutUser();
    void askAnalyticsConsent (std::function<void (bool)> answer);

    juce::Component::SafePointer<UserWindow> userWindow;
    juce::String failedSetupFileName;
    void switchToInstalledPack (const juce::String& pack, bool withSpinner);
    void continueHomeTour();
    void helpVideoCommandsBack();
    void relaunchHelpVideo();

    /** The multi-timer's id for a help video that waits for the one on screen. */
    static constexpr int helpVideoRelaunchTimer = 12;

    juce::Component::SafePointer<Module> hiddenForPopup;
    juce::uint32 openDialogs = 0;                          // bits of Dialog
    juce::Component::SafePointer<Module> pollingScreen;    // the screen the ready poll waits for
    juce::String pollingLesson;                            // the current lesson when it started
    int loadingPauseSerial = -1;                           // screenSerial of a running "Loading" pause

    template <typename Window>
    static bool isUp (const std::unique_ptr<Window>& window)   { return window != nullptr && window->isVisible(); }
    bool saveAlertShowing = false;
    void showSaveFailure (const juce::File& file);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopComponent)
};
