// Which learner runs the program: the first run, loading a user file, creating a
// user and setting the loaded user up. Every step that waits for the learner hands
// the next step on as a callback; a callback first checks that this controller
// still exists (a language change rebuilds it).
#include "app/TopComponent.h"
#include "app/MainWindow.h"
#include "controls/FileChoosers.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "controls/TextUtilities.h"
#include "controls/WindowUtilities.h"
#include "navigation/LessonPackBox.h"
#include "navigation/SidebarComponent.h"
#include "platform/Folders.h"
#include "platform/ServiceSettings.h"
#include "users/TranslationUtility.h"

using namespace ShellGlobals;

namespace
{
    const juce::String corePack ("The Orlimar");

    // Settings hold full paths; anything else names no file.
    juce::File fileFromSetting (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    juce::String setting (const char* name)
    {
        return usersMasterXml != nullptr ? usersMasterXml->getStringAttribute (name) : juce::String();
    }

    bool namesSomething (const juce::String& path)
    {
        return path.isNotEmpty() && fileFromSetting (path).exists();
    }

    juce::String wrappedAtHalf (const juce::String& message)
    {
        return wrapTextToLength (message, message.length() / 2);
    }
}

bool TopComponent::hasUser() const
{
    return currentUserStats == userStats.get() && userStats->userXml != nullptr;
}

bool TopComponent::isStartingUp() const
{
    return ! hasUser() || userSetupInProgress;
}

void TopComponent::quitWithoutUser()
{
    // Never a running program without a learner and without a window.
    log ("quit: no user");

    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->quit();
}

//==============================================================================
// The first run

void TopComponent::openLanguageWindow()
{
    juce::StringArray names;

    if (mainWindow != nullptr)
        for (const auto& language : mainWindow->languages)
            names.add (language.name);

    juce::Component::SafePointer<TopComponent> self (this);
    dialogOpened (Dialog::userWindow);

    userWindow = UserWindow::openLanguagePage (names, [self] (int)
    {
        if (self == nullptr)
            return;

        self->dialogClosed (Dialog::userWindow);

        if (self->mainWindow == nullptr)
            return;

        auto* window = self->mainWindow;
        window->languageChosen = true;

        if (getCurrentLanguage() == "English")
        {
            self->showStartupMessage();
            return;
        }

        self->dialogClosed (Dialog::firstRun);
        window->languageName = TranslationUtility::currentLanguage;

        // Rebuilt once the language window has gone: it still paints with this controller's look.
        juce::Component::SafePointer<MainWindow> safeWindow (window);
        juce::MessageManager::callAsync ([safeWindow]
        {
            if (safeWindow != nullptr)
                TopComponent::changeLanguage (safeWindow.getComponent(), safeWindow->languageName, false);
        });
    });
}

void TopComponent::showStartupMessage()
{
    if (! AppStats::loadUsersMaster())
        reportSaveFailure (juce::File (usersMasterPath));

    doFirstTime();
}

void TopComponent::doFirstTime()
{
    log ("doFirstTime");
    firstTime = false;

    juce::Component::SafePointer<TopComponent> self (this);

    auto newFirstUser = [self]
    {
        self->log ("makeNewUser");
        self->triggerNewUser (false, false, true, [self]
        {
            if (self == nullptr)
                return;

            self->log ("triggerNewUser callback");
            self->initializeAudio ([self]
            {
                if (self == nullptr)
                    return;

                self->log ("initializeAudio callback");
                self->newUserReady();
            });
        });
    };

    const auto lastUser = setting ("lastUser");

    if (lastUser.isEmpty())
    {
        newFirstUser();
        return;
    }

    log ("last user found");
    processLoadedUserFile (fileFromSetting (lastUser), [self, newFirstUser] (bool ok)
    {
        if (self == nullptr)
            return;

        self->log ("processLoadedUserFile callback");

        if (! ok)
        {
            newFirstUser();
            return;
        }

        self->dialogClosed (Dialog::firstRun);
        self->processPendingDeepLink();
    });
}

//==============================================================================
// Loading

void TopComponent::loadLastUser (const juce::String& path)
{
    juce::Component::SafePointer<TopComponent> self (this);

    userStats->setUserFile (fileFromSetting (path), [self, path] (bool exists)
    {
        if (! exists)
        {
            self->showMissingUserAlert (path);
            return;
        }

        self->setupUser (false, false, [self] (bool)
        {
            if (self == nullptr)
                return;

            self->launchUpdater (false);
            self->processPendingDeepLink();
        });
    });
}

void TopComponent::showMissingUserAlert (const juce::String& path)
{
    const auto name = path.fromLastOccurrenceOf ("/", false, false).upToLastOccurrenceOf (".", false, false);
    juce::Component::SafePointer<TopComponent> self (this);

    MyAlertWindow::show (1, name + " " + juce::translate ("is missing"), juce::translate ("load"),
                         juce::translate ("Would you like to load an existing user or make a new user?"),
                         juce::translate ("new"), [self, path] (int result)
    {
        if (self == nullptr)
            return;

        if (result != 1)
        {
            self->doNewAfterLoad();
            return;
        }

        self->triggerLoadUser (false, [self, path] (bool ok)
        {
            if (self == nullptr)
                return;

            // A cancelled chooser asks again: without a user there is nothing to go back to.
            if (! ok && ! self->hasUser())
            {
                self->showMissingUserAlert (path);
                return;
            }

            self->launchUpdater (false);
            self->processPendingDeepLink();
        });
    });
}

void TopComponent::triggerLoadUser (bool fromMenu, std::function<void (bool)> done)
{
    loadFromMenu = fromMenu;

    auto start = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    if (namesSomething (setting ("lastLoadDirectory")))
        start = fileFromSetting (setting ("lastLoadDirectory"));
    else if (namesSomething (AppStats::getLastSavedDirectory()))
        start = fileFromSetting (AppStats::getLastSavedDirectory());

    FileChoosers::Request request;
    request.kind = FileChoosers::Request::Kind::openFile;
    request.title = juce::translate ("Choose a User to load");
    request.start = start;
    request.patterns = "*.syn";

    juce::Component::SafePointer<TopComponent> self (this);

    FileChoosers::choose (request, [self, done = std::move (done)] (const juce::File& chosen)
    {
        if (self == nullptr)
            return;

        if (chosen.getFullPathName().isNotEmpty())
            self->processLoadedUserFile (chosen, done);
        else if (done)
            done (false);
    });
}

void TopComponent::processLoadedUserFile (juce::File file, std::function<void (bool)> done)
{
    log ("processLoadedUserFile");

    // Hidden while the file is checked, whichever section it shows.
    if (currentModule != nullptr)
        currentModule->setVisible (false);

    // The chosen file may not be ours: it is only read here, never moved or changed.
    auto parsed = StoreFiles::parseOwnXml (file);

    if (parsed == nullptr || parsed->getTagName() != "props")
    {
        juce::Component::SafePointer<TopComponent> self (this);

        MyAlertWindow::show (0, juce::translate ("Incorrect file type"), juce::translate ("Close"),
                             wrappedAtHalf (juce::translate ("The file you chose is either not a Kelvora user file, or is corrupt")),
                             {}, [self, done] (int)
        {
            if (self == nullptr)
                return;

            if (! self->loadFromMenu)
                self->triggerLoadUser (false, done);
            else if (self->currentModule != nullptr)
                self->currentModule->setVisible (true);
        });
        return;
    }

    userStats->logShutdown (userStats->analyticsSessionActive);

    const auto previousFile = userStats->userFile;
    juce::Component::SafePointer<TopComponent> self (this);

    userStats->setUserFile (file, [self, file, previousFile, done] (bool exists)
    {
        if (! exists)
        {
            self->userStats->userFile = previousFile;

            if (done)
                done (false);

            return;
        }

        self->setupUser (false, self->loadFromMenu, [self, file, done] (bool ok)
        {
            if (self == nullptr)
                return;

            // Recorded only once the file has become the running user.
            if (ok && usersMasterXml != nullptr)
            {
                usersMasterXml->setAttribute ("lastLoadDirectory", file.getParentDirectory().getFullPathName());

                if (! AppStats::setLastUserAndSave (file.getFullPathName()))
                    self->reportSaveFailure (juce::File (usersMasterPath));
            }

            if (done)
                done (ok);
        });
    });
}

void TopComponent::doNewAfterLoad()
{
    juce::Component::SafePointer<TopComponent> self (this);

    triggerNewUser (true, false, false, [self]
    {
        if (self != nullptr)
            self->initializeAudio ([self] { if (self != nullptr) self->newUserReady(); });
    });
}

//==============================================================================
// Setting up

bool TopComponent::isColorBlindFeedbackOn (const juce::XmlElement* root)
{
    return root != nullptr && root->getStringAttribute ("colorBlindFeedback") == "true";
}

void TopComponent::askAnalyticsConsent (std::function<void (bool)> answer)
{
    juce::Component::SafePointer<TopComponent> self (this);

    MyAlertWindow::show (1, juce::translate ("Can we collect usage information?"), juce::translate ("Yes"),
                         juce::translate ("We'd like to keep track of how you use Kelvora in order to make the best possible experience for our users"),
                         juce::translate ("No"), [self, answer = std::move (answer)] (int result)
    {
        if (self != nullptr && answer)
            answer (result == 1);
    });
}

void TopComponent::setupUser (bool newUser, bool fromMenu, std::function<void (bool)> done)
{
    log ("TopComponent::setupUser, about to call userStats->setupUser");
    userSetupInProgress = true;

    juce::Component::SafePointer<TopComponent> self (this);
    userStats->askConsent = [self] (std::function<void (bool)> answer)
    {
        if (self != nullptr)
            self->askAnalyticsConsent (std::move (answer));
    };

    const auto fileName = userStats->userFile.getFileName();

    userStats->setupUser (appStats.get(), newUser, [self, fromMenu, fileName, done = std::move (done)] (bool ok)
    {
        if (self == nullptr)
            return;

        auto& top = *self;

        if (! ok)
        {
            top.log ("userStats->setupUser callback fail");

            // The running learner stays: so does its screen.
            if (top.hasUser() && top.currentModule != nullptr)
                top.currentModule->setVisible (true);

            top.showSetupFailureAlert (fileName);
        }
        else
        {
            top.log ("userStats->setupUser callback succes");
            auto& stats = *top.userStats;
            currentUserStats = &stats;

            top.log ("!userStats->shouldSidebarBeVisible()");
            const bool visible = stats.shouldSidebarBeVisible();
            sidebarClosed = ! visible;
            sidebarWidth = visible ? 328 : 47;

            top.log ("prevWidth = userStats->getCurrentScreenWidth();");
            int width = stats.getCurrentScreenWidth(), height = stats.getCurrentScreenHeight();

            if (height == 0)
            {
                const auto standard = defaultWindowBounds (mainDisplayWidth, mainDisplayHeight, titleBarHeight);
                width = standard.getWidth();
                height = standard.getHeight();
            }

            const int x = juce::jmax (0, (int) ((mainDisplayWidth - width) * 0.5));
            const int y = juce::jmax (0, (int) ((mainDisplayHeight - height) * 0.5));

            top.log ("TranslationUtility::currentLanguage = userStats->getCurrentAppLanguage();");
            TranslationUtility::currentLanguage = stats.getCurrentAppLanguage();
            top.log ("setupLanguageForApp()");
            setupLanguageForApp();

            top.log ("appStats->setupDeviceManager(deviceManager);");
            top.setUpAudioDevices();

            top.setupMainWindow();

            top.log ("lessonPackBox->loadLessonPack");
            // The selector's own path: its label, the section, the sidebar and home agree.
            top.lessonPackBox->loadLessonPack (UserStats::getCurrentSection (stats.userXml.get()), fromMenu, false);

            top.log ("toggleUnlockPopups");
            bool anyLocked = false;

            if (currentSectionElement != nullptr)
                for (auto* level : currentSectionElement->getChildIterator())
                    for (auto* lesson : level->getChildIterator())
                        anyLocked = anyLocked || ! lesson->getBoolAttribute ("ul", false);

            if (top.mainWindow != nullptr)
                top.mainWindow->unlockAllEnabled = anyLocked;

            top.updateMenuState();

            colorBlindFeedbackOn = isColorBlindFeedbackOn (stats.userXml.get());

            if (top.sideComp != nullptr)
                top.sideComp->setCollapsed (sidebarClosed);

            top.log ("mainWindow->setBounds");
            if (top.mainWindow != nullptr)
                top.mainWindow->setBounds (x, y, width, height);

            top.log ("updateWindowConstraints");
            top.updateScaleFactor();

            top.log ("fromMenu is " + juce::String (fromMenu ? 1 : 0));

            if (! fromMenu)
                top.adjustMainWindow (true);

            top.resized();
            top.repaint();
        }

        userSetupInProgress = false;

        if (top.sideComp != nullptr)
            top.sideComp->resized();

        // After a failure the alert's answer alone leads on.
        if (ok && done)
            done (true);
    });
}

void TopComponent::showSetupFailureAlert (const juce::String& fileName)
{
    failedSetupFileName = fileName;

    const auto support = ServiceSettings::value (ServiceSettings::supportEmail);
    const auto message = juce::translate ("Contact") + " " + support + ". "
                       + juce::translate ("In the meantime would you like to create a new user, or load an existing one?");

    juce::Component::SafePointer<TopComponent> self (this);

    MyAlertWindow::show (1, fileName + "'s " + juce::translate ("props are corrupt or missing"), juce::translate ("new"),
                         wrappedAtHalf (message), juce::translate ("load"), [self] (int result)
    {
        if (self == nullptr)
            return;

        if (result == 1)
            self->newUserPending = true;
        else
            self->loadUserPending = true;

        self->triggerAsyncUpdate();
    });
}

//==============================================================================
// Creating

juce::File TopComponent::coreMasterFile()
{
    return juce::File (Folders::sharedDataFolder() + "Challenges" + Folders::pathSeparator + corePack
                       + Folders::pathSeparator + "Master.xml");
}

std::unique_ptr<juce::XmlElement> TopComponent::readCoreMaster (const juce::File& master)
{
    auto tree = StoreFiles::parseOwnXml (master);

    if (tree == nullptr || tree->getTagName() != "master")
        return nullptr;

    auto* section = StoreFiles::findNamed (tree.get(), corePack);
    auto* level = section != nullptr ? section->getFirstChildElement() : nullptr;

    if (level == nullptr || level->getFirstChildElement() == nullptr)
        return nullptr;

    return tree;
}

std::unique_ptr<juce::XmlElement> TopComponent::makeNewUserTree (const juce::String& userName, std::unique_ptr<juce::XmlElement> master,
                                                                 bool sidebarVisible, const juce::XmlElement* previousUser)
{
    auto props = std::make_unique<juce::XmlElement> ("props");
    auto* section = StoreFiles::findNamed (master.get(), corePack);
    auto* firstLevel = section != nullptr ? section->getFirstChildElement() : nullptr;
    auto* firstLesson = firstLevel != nullptr ? firstLevel->getFirstChildElement() : nullptr;

    props->setAttribute ("username", userName);

    for (auto flag : { "autoLaunchHelpVids", "introVidWatched", "demoVidWatched", "chal1VidWatched", "chal2VidWatched",
                       "finishVidWatched", "miscVidWatched", "quizVidWatched", "standaloneVidWatched" })
        props->setAttribute (flag, "false");

    props->setAttribute ("sidebarIsVisible", sidebarVisible ? "true" : "false");
    props->setAttribute ("isLoopEnabled", "true");
    props->setAttribute ("currentAppLanguage", TranslationUtility::currentLanguage);

    if (previousUser != nullptr)
    {
        props->setAttribute ("currentScreenHeight", previousUser->getIntAttribute ("currentScreenHeight"));
        props->setAttribute ("currentScreenWidth", previousUser->getIntAttribute ("currentScreenWidth"));
    }

    props->setAttribute ("currentSection", corePack);
    props->setAttribute ("currentLevel", firstLevel != nullptr ? firstLevel->getStringAttribute ("name") : juce::String());
    props->setAttribute ("currentLesson", firstLesson != nullptr ? firstLesson->getStringAttribute ("name") : juce::String());

    if (master != nullptr)
    {
        for (auto* packSection : master->getChildWithTagNameIterator ("section"))
            for (auto* level : packSection->getChildWithTagNameIterator ("level"))
            {
                int stars = 0;

                for (auto* lesson : level->getChildIterator())
                    stars += lesson->getStringAttribute ("type") != "task" ? 3 : 0;

                level->setAttribute ("totalStars", stars);
            }

        props->prependChildElement (master.release());
    }

    return props;
}

void TopComponent::triggerNewUser (bool notFirstRun, bool fromMenu, bool firstRun, std::function<void()> done)
{
    log ("triggerNewUser");

    newUserRequest = {};
    newUserRequest.notFirstRun = notFirstRun;
    newUserRequest.fromMenu = fromMenu;

    headerStarsVisible = false;   // no score until a lesson gives one
    repaint();

    dialogOpened (Dialog::userWindow);

    // A start-up without a learner cannot be left by closing the page.
    newUserFirstRun = firstRun;

    juce::Component::SafePointer<TopComponent> self (this);
    userWindow = UserWindow::openNewUserPage (newUserRequest, [self, done = std::move (done)] (int result)
    {
        if (self != nullptr)
            self->processNewUsername (result, done);
    });
}

void TopComponent::processNewUsername (int result, std::function<void()> done)
{
    dialogClosed (Dialog::firstRun);
    dialogClosed (Dialog::userWindow);

    if (result == 0)
    {

        if (! hasUser() && ! newUserRequest.fromMenu)
            quitWithoutUser();

        return;
    }

    if (mainWindow != nullptr)
        mainWindow->unlockAllEnabled = true;

    updateMenuState();
    log ("processNewUsername");

    // Checked before anything is written: a new user is nothing without the core course.
    if (readCoreMaster (coreMasterFile()) == nullptr)
    {
        refuseUserCreation (juce::translate ("A lesson file is missing or damaged"), coreMasterFile());
        return;
    }

    const auto fileName = UserStats::fileNameForUser (newUserRequest.userName);
    const auto lastSaved = AppStats::getLastSavedDirectory();
    juce::File base;

    if (namesSomething (lastSaved))
    {
        base = fileFromSetting (lastSaved);
    }
    else
    {
        base = Folders::userDocuments().getChildFile ("Kelvora");
        const auto file = base.getChildFile (fileName);

        if (! base.isDirectory() && ! base.createDirectory())
        {
            refuseUserCreation (juce::translate ("A folder could not be created"), base);
            return;
        }

        if (! file.exists())
        {
            newUserRequest.userFilePath = file.getFullPathName();
            finishNewUser (std::move (done));
            return;
        }
    }

    askForNewUserFile (base.getChildFile (fileName), std::move (done));
}

void TopComponent::askForNewUserFile (const juce::File& start, std::function<void()> done)
{
    FileChoosers::Request request;
    request.kind = FileChoosers::Request::Kind::saveFile;
    request.title = juce::translate ("Save New User...");
    request.start = start;

    juce::Component::SafePointer<TopComponent> self (this);

    FileChoosers::choose (request, [self, done = std::move (done)] (const juce::File& chosen)
    {
        if (self == nullptr)
            return;

        auto& top = *self;

        if (chosen.getFullPathName().isEmpty())
        {
            // At start-up the name page comes back: there is no learner to return to.
            if (! top.newUserRequest.fromMenu && ! top.hasUser())
                top.triggerNewUser (top.newUserRequest.notFirstRun, false, newUserFirstRun, done);

            return;
        }

        const auto file = UserStats::withUserFileExtension (chosen);

        // The dialog warned about the name it was given, not about this one: ask again
        // on the file that would be replaced, so that the learner decides knowingly.
        if (file != chosen && file.exists())
        {
            top.askForNewUserFile (file, done);
            return;
        }

        top.newUserRequest.userFilePath = file.getFullPathName();
        top.finishNewUser (done);
    });
}

void TopComponent::refuseUserCreation (const juce::String& title, const juce::File& culprit)
{
    log ("new user refused: " + culprit.getFullPathName());
    juce::Component::SafePointer<TopComponent> self (this);

    MyAlertWindow::show (0, title, juce::translate ("Close"),
                         wrappedAtHalf (juce::translate ("Kelvora cannot create a user without") + " " + culprit.getFullPathName()),
                         {}, [self] (int)
    {
        if (self != nullptr && ! self->hasUser())
            self->quitWithoutUser();
    });
}

void TopComponent::finishNewUser (std::function<void()> done)
{
    log ("finishNewUser");

    auto& stats = *userStats;
    const juce::File file (newUserRequest.userFilePath);
    auto master = readCoreMaster (coreMasterFile());
    auto tree = makeNewUserTree (newUserRequest.userName, std::move (master),
                                 sideComp != nullptr && sideComp->isVisible(),
                                 hasUser() ? stats.userXml.get() : nullptr);

    // Written before anything changes: a file that cannot be saved leaves the learner
    // who stays exactly where they were, their session and screen included.
    if (! file.getParentDirectory().createDirectory() || ! StoreFiles::writeXml (*tree, file))
    {
        refuseUserCreation (juce::translate ("The new user could not be saved"), file);
        return;
    }

    stats.logShutdown (stats.analyticsSessionActive);

    if (currentModule != nullptr)
        currentModule->setVisible (false);

    stats.setUserFile (file);
    stats.userName = newUserRequest.userName;

    if (usersMasterXml != nullptr)
    {
        usersMasterXml->setAttribute ("lastSavedDirectory", file.getParentDirectory().getFullPathName());

        if (! AppStats::setLastUserAndSave (file.getFullPathName()))
            reportSaveFailure (juce::File (usersMasterPath));
    }

    juce::Component::SafePointer<TopComponent> self (this);

    setupUser (true, newUserRequest.fromMenu, [self, done] (bool)
    {
        if (self == nullptr)
            return;

        auto& top = *self;
        const auto& request = top.newUserRequest;

        if (request.notFirstRun && ! request.fromMenu)
            top.adjustMainWindow (true);

        if (request.fromMenu)
        {
            top.startLoadingPause (3);
        }
        else
        {
            auto& user = *top.userStats;

            if (auto* hints = StoreFiles::findChild (user.userXml.get(), "hints"))
            {
                hints->removeAllAttributes();
                user.save();
            }

            top.launchModule (1, true, juce::File());
        }

        top.lessonPackBox->label->setText (juce::translate (corePack).toUpperCase(), juce::dontSendNotification);

        if (done)
            done();
    });
}

void TopComponent::initializeAudio (std::function<void()> done)
{
    if (audioDevicesInUse())
    {
        deviceManager.initialiseWithDefaultDevices (0, 2);
    }
    else
    {
        // After the set-up's own opening; whatever needs the devices waits for both.
        audioDevices->enqueue ([held = devices]
        {
            held->initialiseWithDefaultDevices (0, 2);
            return AudioDeviceOpener::Step();
        });
    }

    if (done)
        done();
}

void TopComponent::newUserReady()
{
    log ("newUserReady");
    log ("newUserReady else");
    startTimer (0, 300);
    processPendingDeepLink();
}
