// Which learner the program runs: start-ups from every state of the settings, the
// first run through language, name and consent, loading chosen files (good, foreign
// and hostile), creating users and where their files go, and the set-up's rules.
#include "app/DemoContent.h"
#include "app/MainWindow.h"
#include "controls/FileChoosers.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "controls/WindowUtilities.h"
#include "platform/Folders.h"
#include "platform/ServiceSettings.h"
#include "support/DemoUser.h"
#include "support/SourceTree.h"
#include "support/TemporaryFolder.h"
#include "users/TranslationUtility.h"
#include "video/VLCComponent.h"

#include <gtest/gtest.h>

using namespace ShellGlobals;

namespace
{
    void runFor (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    juce::Component* topModal()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        return modal.getNumModalComponents() > 0 ? modal.getModalComponent (0) : nullptr;
    }

    /** Runs the message loop until the top modal component is a T. */
    template <typename T>
    T* waitFor (int milliseconds = 3000)
    {
        for (int waited = 0; waited < milliseconds; waited += 10)
        {
            if (auto* found = dynamic_cast<T*> (topModal()))
                return found;

            runFor (10);
        }

        return nullptr;
    }

    /** Runs the message loop until the user window on top shows that page. */
    UserWindow* waitForPage (int page, int milliseconds = 3000)
    {
        for (int waited = 0; waited < milliseconds; waited += 10)
        {
            if (auto* window = dynamic_cast<UserWindow*> (topModal()))
                if (window->getUserComponent()->page == page)
                    return window;

            runFor (10);
        }

        return nullptr;
    }

    juce::String alertTitle (MyAlertWindow* alert)
    {
        return alert != nullptr ? alert->getAlertContent().titleLabel.getText() : juce::String ("(no alert)");
    }

    void answer (juce::Component* dialog, int result)
    {
        ASSERT_NE (dialog, nullptr);
        dialog->exitModalState (result);
        runFor (50);
    }

    juce::File documentsFolder()    { return Folders::userDocuments().getChildFile ("Kelvora"); }
    juce::File settingsFile()       { return juce::File (AppStats::getUsersMasterFile (AppStats::getMajorVersion(), true)); }
    juce::String startupLog()       { return documentsFolder().getChildFile ("StartupLog.txt").loadFileAsString(); }

    /** Lines must appear in the log in this order, after `from`. */
    ::testing::AssertionResult inOrder (const juce::String& log, std::initializer_list<const char*> lines, int from = 0)
    {
        int at = from;

        for (auto* line : lines)
        {
            const int found = log.indexOf (at, line);

            if (found < 0)
                return ::testing::AssertionFailure() << "\"" << line << "\" missing after position " << at;

            at = found + 1;
        }

        return ::testing::AssertionSuccess();
    }

    /** Answers the next file chooser with a file (an empty one cancels), recording what it asked. */
    struct ChooserAnswers
    {
        ChooserAnswers()
        {
            FileChoosers::setResponder ([this] (const FileChoosers::Request& request, FileChoosers::Answer reply)
            {
                asked.push_back (request);
                auto file = answers.empty() ? juce::File() : answers.front();
                if (! answers.empty())
                    answers.erase (answers.begin());
                juce::MessageManager::callAsync ([reply, file] { reply (file); });
            });
        }

        ~ChooserAnswers() { FileChoosers::setResponder ({}); }

        std::vector<juce::File> answers;
        std::vector<FileChoosers::Request> asked;
    };

    /** Types a name on the new-user page and presses its Enter button; false without a page. */
    bool enterNewUserName (UserWindow* page, const juce::String& name)
    {
        if (page == nullptr)
            return false;

        page->getUserComponent()->addUserComponent->nameEditor->setText (name);
        page->getUserComponent()->enterButton->triggerClick();
        return true;
    }

    /** A fresh process's state: no settings, no users, the demo course installed. */
    struct Start
    {
        Start()
        {
            for (auto folder : { documentsFolder(), settingsFile().getParentDirectory(),
                                 juce::File (Folders::sharedDataFolder()) })
                folder.deleteRecursively();

            // As the program does before its window opens: the bundled course and videos.
            DemoContent::installMissing (SourceTree::content().getChildFile ("shared"),
                                         juce::File (Folders::sharedDataFolder()));
            VLCComponent::extraArguments = { "--aout=dummy" };

            usersMasterXml = nullptr;
            usersMasterPath = {};
            analyticsAllowed = false;
            TranslationUtility::currentLanguage = {};
            sidebarWidth = 47;
            sidebarClosed = true;
            uiScale = 1.0f;
            moduleLoading = moduleStarting = false;
        }

        ~Start()
        {
            window = nullptr;

            while (auto* dialog = topModal())
            {
                dialog->exitModalState (0);
                runFor (20);
            }

            runFor (50);
            settingsFile().deleteFile();   // later tests start without settings
            if (usersMasterPath.isNotEmpty())
                juce::File (usersMasterPath).deleteFile();
            usersMasterXml = nullptr;
            usersMasterPath = {};
            analyticsAllowed = false;
            TranslationUtility::currentLanguage = {};
            uiScale = 1.0f;
            moduleLoading = moduleStarting = false;
            newUserFirstRun = false;
        }

        /** Settings as an earlier run left them. */
        static void writeSettings (const juce::String& attributes)
        {
            settingsFile().getParentDirectory().createDirectory();
            ASSERT_TRUE (settingsFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<users " + attributes + "/>\n"));
        }

        void launch()
        {
            window = std::make_unique<MainWindow>();
            runFor (50);
        }

        TopComponent& top() { return *window->topComponent; }

        /** A setting as written on disk, wherever the settings live (shared on a first run). */
        juce::String setting (const char* name)
        {
            auto xml = juce::parseXML (usersMasterPath.isNotEmpty() ? juce::File (usersMasterPath) : settingsFile());
            return xml != nullptr ? xml->getStringAttribute (name) : juce::String ("(no settings)");
        }

        /** Waits for the set-up to bring the window up with a screen, shown. */
        bool reachesAScreen (int milliseconds = 15000)
        {
            for (int waited = 0; waited < milliseconds; waited += 20)
            {
                if (window->isVisible() && top().currentModule != nullptr && top().hasUser() && ! moduleLoading)
                    return true;

                runFor (20);
            }

            return false;
        }

        std::unique_ptr<MainWindow> window;
    };

    /** A learner of the demo course who has seen the "What's New" video, so no video
        plays over the flows these tests drive. */
    juce::File makeUser (const juce::File& file, const juce::String& name = "Ada")
    {
        EXPECT_TRUE (DemoUser::writeNewUserFile (file, name));
        const auto text = file.loadFileAsString();
        EXPECT_TRUE (text.contains ("<props "));
        EXPECT_TRUE (file.replaceWithText (text.replaceFirstOccurrenceOf ("<props ", "<props migrationVidWatched=\"true\" ")));
        return file;
    }
}

//==============================================================================
TEST (UserFlow, TheFirstRunAsksLanguageNameAndConsentAndLandsOnAScreen)
{
    Start start;
    start.launch();
    const juce::URL link ("kelvora://lesson?lessonPack=The%20Orlimar&level=1&lesson=2");
    start.top().processDeepLink (link, false);

    auto* language = waitFor<UserWindow>();
    ASSERT_NE (language, nullptr) << "no settings: the language page";
    ASSERT_EQ (language->getUserComponent()->page, (int) UserComponent::languagePage);
    EXPECT_FALSE (start.window->isVisible());
    EXPECT_FALSE (start.window->menusEnabled);
    language->getUserComponent()->enterButton->triggerClick();   // first row: English

    auto* name = waitForPage (UserComponent::newUserPage);
    ASSERT_NE (name, nullptr);
    EXPECT_TRUE (newUserFirstRun) << "titled \"Create a Username\"";
    EXPECT_FALSE (name->getUserComponent()->closeButton->isVisible());
    EXPECT_EQ (start.setting ("firstChosenLanguage"), "English") << "the settings exist before the user";

    name->getUserComponent()->addUserComponent->nameEditor->setText ("Ada");
    name->getUserComponent()->addUserComponent->nameEditor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    auto* consent = waitFor<MyAlertWindow>();
    ASSERT_EQ (alertTitle (consent), "Can we collect usage information?");
    const auto userFile = documentsFolder().getChildFile ("Ada.syn");
    EXPECT_TRUE (userFile.existsAsFile()) << "written without a chooser";
    answer (consent, 1);

    ASSERT_TRUE (start.reachesAScreen());
    EXPECT_EQ (start.setting ("analyticsOK"), "true");
    EXPECT_EQ (start.setting ("lastUser"), userFile.getFullPathName());
    EXPECT_EQ (start.setting ("lastSavedDirectory"), documentsFolder().getFullPathName());
    EXPECT_TRUE (start.window->menusEnabled);
    EXPECT_EQ (juce::parseXML (userFile)->getStringAttribute ("username"), "Ada");

    runFor (400);   // the deferred window set-up (timer 0)
    EXPECT_NE (start.top().sideComp, nullptr);
    EXPECT_TRUE (inOrder (startupLog(), {
        "triggerAsync firsttime", "handleAsyncUpdate", "firstTime", "doFirstTime", "makeNewUser", "triggerNewUser",
        "processNewUsername", "finishNewUser", "TopComponent::setupUser, about to call userStats->setupUser",
        "userStats->setupUser callback succes", "!userStats->shouldSidebarBeVisible()",
        "prevWidth = userStats->getCurrentScreenWidth();",
        "TranslationUtility::currentLanguage = userStats->getCurrentAppLanguage();", "setupLanguageForApp()",
        "appStats->setupDeviceManager(deviceManager);", "setupMainWindow start", "lessonPackBox->loadLessonPack",
        "toggleUnlockPopups", "mainWindow->setBounds", "updateWindowConstraints", "fromMenu is 0",
        "adjustMainWindow", "triggerNewUser callback", "initializeAudio callback", "newUserReady", "newUserReady else",
        "timerCallback doSmallPause" }));
    EXPECT_TRUE (inOrder (startupLog(), { "newUserReady", ("processDeepLink " + link.toString (true) + " (replayed)").toRawUTF8() }))
        << "a link that came before the learner is replayed once there is one";
}

TEST (UserFlow, AnotherLanguageRebuildsTheControllerOnceAndIsNotAskedAgain)
{
    Start start;
    start.launch();
    juce::Component::SafePointer<TopComponent> before (&start.top());

    auto* language = waitFor<UserWindow>();
    ASSERT_NE (language, nullptr);
    language->getUserComponent()->languageComponent->listBox->selectRow (1);
    language->getUserComponent()->enterButton->triggerClick();

    ASSERT_NE (waitForPage (UserComponent::newUserPage), nullptr) << "the name page follows, not the language page again";
    EXPECT_EQ (before, nullptr) << "rebuilt in the chosen language";
    EXPECT_EQ (TranslationUtility::currentLanguage, "Japanese");
    EXPECT_EQ (start.setting ("firstChosenLanguage"), "Japanese");
    EXPECT_TRUE (newUserFirstRun);
    int built = 0;
    for (const auto& line : juce::StringArray::fromLines (startupLog()))
        built += line == "TopComponent constructor" ? 1 : 0;
    EXPECT_EQ (built, 2) << "rebuilt once";
}

TEST (UserFlow, FromTheMenuNewAndLoadedUsersKeepTheWindowAsItIs)
{
    TemporaryFolder folder;
    Start start;
    ChooserAnswers chooser;
    const auto first = makeUser (folder.file ("first/Current.syn"), "Current");
    Start::writeSettings ("analyticsOK=\"false\" lastUser=\"" + first.getFullPathName() + "\"");
    start.launch();
    ASSERT_TRUE (start.reachesAScreen());

    auto& top = start.top();
    start.window->setVisible (false);
    const auto previousWidth = top.userStats->getCurrentScreenWidth();
    ASSERT_GT (previousWidth, 0);

    juce::Component::SafePointer<juce::Component> previousScreen (top.currentModule.get());
    bool created = false;
    top.triggerNewUser (true, true, false, [&created] { created = true; });
    auto* page = waitForPage (UserComponent::newUserPage);
    ASSERT_NE (page, nullptr);
    EXPECT_FALSE (newUserFirstRun) << "titled \"New User\"";
    EXPECT_TRUE (page->getUserComponent()->closeButton->isVisible());
    EXPECT_FALSE (start.window->menusEnabled) << "no menus while the window is up";
    enterNewUserName (page, "Bea");
    runFor (200);

    ASSERT_TRUE (created);
    EXPECT_EQ (top.statusLabel->getText(), "Loading");
    for (int i = 0; i < 100 && previousScreen != nullptr; ++i)
        runFor (20);
    EXPECT_EQ (previousScreen, nullptr) << "the loading spinner's end launches a new screen";
    EXPECT_NE (top.currentModule, nullptr);
    EXPECT_FALSE (start.window->isVisible()) << "from the menu the window is left as it is";
    EXPECT_TRUE (start.window->menusEnabled);
    const auto bea = documentsFolder().getChildFile ("Bea.syn");
    EXPECT_EQ (top.userStats->userFile, bea);
    EXPECT_EQ (top.userStats->userXml->getIntAttribute ("currentScreenWidth"), previousWidth) << "the previous user's size carries over";
    EXPECT_TRUE (inOrder (startupLog(), { "finishNewUser", "fromMenu is 1" }));

    // And back to the first learner through the chooser.
    chooser.answers.push_back (first);
    top.triggerLoadUser (true, {});
    runFor (300);
    EXPECT_EQ (top.userStats->userFile, first);
    EXPECT_EQ (top.userStats->userXml->getStringAttribute ("username"), "Current");
    EXPECT_EQ (start.setting ("lastUser"), first.getFullPathName());
    EXPECT_EQ (start.setting ("lastLoadDirectory"), first.getParentDirectory().getFullPathName());
    ASSERT_EQ (chooser.asked.size(), 1u);
    EXPECT_EQ (chooser.asked[0].start, documentsFolder()) << "the folder a user was last saved in";
    EXPECT_FALSE (start.window->isVisible());
}

TEST (UserFlow, StartUpsFromEveryStateOfTheSettings)
{
    struct Case
    {
        const char* name;
        const char* lastUser;        // "file" = a good user file, "gone", "corrupt", "" none
        const char* expectedAlert;   // the first alert, or "" for none
        bool newUserPage;            // the flow then opens the new-user page
    };

    const Case cases[] = {
        { "last user present",   "file",    "",                                                   false },
        { "last user deleted",   "gone",    "learner is missing",                                 false },
        { "last user corrupt",   "corrupt", "learner.syn's props are corrupt or missing",         false },
        { "last user a folder",  "folder",  "learner is missing",                                 false },
        { "no last user",        "",        "",                                                   true },
    };

    const juce::String supportAddress ("help@kelvora.test");
    ServiceSettings::set ({ { ServiceSettings::supportEmail, supportAddress } });
    const juce::ScopeGuard clearSettings { [] { ServiceSettings::set ({}); } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder folder;
        Start start;
        const juce::String kind (c.lastUser);
        auto userFile = folder.file ("learner.syn");

        if (kind == "file")
            makeUser (userFile);
        if (kind == "corrupt")
        {
            ASSERT_TRUE (userFile.replaceWithText ("<props><master>cut off"));
        }
        if (kind == "folder")
        {
            userFile = folder.file ("learner");
            userFile.createDirectory();
        }
        const auto before = userFile.existsAsFile() ? userFile.loadFileAsString() : juce::String();

        Start::writeSettings ("analyticsOK=\"false\"" + (kind.isEmpty() ? juce::String()
                                                                        : " lastUser=\"" + userFile.getFullPathName() + "\""));
        start.launch();

        if (kind == "file")
        {
            ASSERT_TRUE (start.reachesAScreen()) << "straight to a screen, no dialog";
            EXPECT_EQ (topModal(), nullptr);
            EXPECT_TRUE (inOrder (startupLog(), { "finishAppLoad", "handleAsyncUpdate", "userStats->setupUser callback succes",
                                                  "fromMenu is 0", "adjustMainWindow", "launchUpdater" }));
            continue;
        }

        if (c.newUserPage)
        {
            auto* page = waitFor<UserWindow>();
            ASSERT_NE (page, nullptr);
            EXPECT_FALSE (newUserFirstRun) << "titled \"New User\"";
            EXPECT_TRUE (page->getUserComponent()->closeButton->isVisible());
            continue;
        }

        auto* alert = waitFor<MyAlertWindow>();
        EXPECT_EQ (alertTitle (alert), c.expectedAlert);

        if (kind == "corrupt" && alert != nullptr)
        {
            EXPECT_TRUE (alert->getAlertContent().messageText.getText().replace ("\n", " ").contains (supportAddress))
                << "the learner is told whom to contact";
        }
        EXPECT_FALSE (start.window->isVisible());
        EXPECT_FALSE (start.top().hasUser());
        EXPECT_EQ (userFile.existsAsFile() ? userFile.loadFileAsString() : juce::String(), before) << "left as it was";

        // "new" is the first button of the set-up failure, the second of the missing user.
        answer (alert, kind == "corrupt" ? 1 : 0);
        auto* page = waitFor<UserWindow>();
        ASSERT_NE (page, nullptr) << "the answer leads to the new-user page";

        runFor (200);
        int pages = 0;
        for (int i = 0; i < juce::ModalComponentManager::getInstance()->getNumModalComponents(); ++i)
            pages += dynamic_cast<UserWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (i)) != nullptr;
        EXPECT_EQ (pages, 1) << "one new-user page, however the failure was reached";
    }
}

TEST (UserFlow, ACancelledChooserAfterAMissingUserAsksAgain)
{
    TemporaryFolder folder;
    Start start;
    ChooserAnswers chooser;
    Start::writeSettings ("analyticsOK=\"false\" lastUser=\"" + folder.file ("gone.syn").getFullPathName() + "\"");
    start.launch();

    // "load": first a file that is no user (the chooser comes back), then cancel.
    const auto notAUser = folder.file ("words.syn");
    ASSERT_TRUE (notAUser.replaceWithText ("just words"));
    chooser.answers = { notAUser, juce::File() };
    answer (waitFor<MyAlertWindow>(), 1);

    auto* refused = waitFor<MyAlertWindow>();
    EXPECT_EQ (alertTitle (refused), "Incorrect file type");
    answer (refused, 1);

    auto* again = waitFor<MyAlertWindow>();
    EXPECT_EQ (alertTitle (again), "gone is missing");
    ASSERT_EQ (chooser.asked.size(), 2u) << "at start-up the chooser comes back after a refused file";
    EXPECT_EQ (chooser.asked[0].title, "Choose a User to load");
    EXPECT_EQ (chooser.asked[0].patterns, "*.syn");
    EXPECT_EQ (chooser.asked[0].start, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    EXPECT_EQ (notAUser.loadFileAsString(), "just words");

    // The second time a good file.
    chooser.answers.push_back (makeUser (folder.file ("chosen/Bea.syn"), "Bea"));
    answer (again, 1);
    ASSERT_TRUE (start.reachesAScreen());
    EXPECT_EQ (start.setting ("lastUser"), folder.file ("chosen/Bea.syn").getFullPathName());
    EXPECT_EQ (start.setting ("lastLoadDirectory"), folder.file ("chosen").getFullPathName());
    EXPECT_EQ (chooser.asked.back().start, juce::File::getSpecialLocation (juce::File::userHomeDirectory));

    // The next load starts where the last one was found.
    start.top().triggerLoadUser (true, {});
    runFor (100);
    EXPECT_EQ (chooser.asked.back().start, folder.file ("chosen"));
}

TEST (UserFlow, ChosenFilesThatAreNotUsersAreRefusedUnchangedAndTheUserStays)
{
    TemporaryFolder folder;
    Start start;
    ChooserAnswers chooser;
    const auto current = makeUser (folder.file ("current.syn"), "Current");
    Start::writeSettings ("analyticsOK=\"false\" lastUser=\"" + current.getFullPathName() + "\"");
    start.launch();
    ASSERT_TRUE (start.reachesAScreen());
    const auto settingsBefore = settingsFile().loadFileAsString();

    juce::String huge ("<props>");
    huge << juce::String::repeatedString ("<x/>", 17 * 1024 * 1024) << "</props>";

    const struct { const char* name; juce::String text; const char* alert; } cases[] = {
        { "not XML",        "just some words",                                           "Incorrect file type" },
        { "a DOCTYPE",      "<!DOCTYPE props [<!ENTITY e \"x\">]><props><master/></props>", "Incorrect file type" },
        { "the settings",   "<users lastUser=\"/tmp/x.syn\"/>",                          "Incorrect file type" },
        { "no master",      "<props username=\"X\"/>",                                   "odd.syn's props are corrupt or missing" },
        { "huge",           huge,                                                        "Incorrect file type" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.file ("odd.syn");
        ASSERT_TRUE (file.replaceWithText (c.text));
        chooser.answers.push_back (file);

        start.top().triggerLoadUser (true, {});
        auto* alert = waitFor<MyAlertWindow>();
        EXPECT_EQ (alertTitle (alert), c.alert);

        // From the menu the previous screen comes back and nothing else happens.
        answer (alert, alertTitle (alert) == "Incorrect file type" ? 1 : 0);
        runFor (100);
        while (auto* page = dynamic_cast<UserWindow*> (topModal()))
            answer (page, 0);
        while (auto* other = dynamic_cast<MyAlertWindow*> (topModal()))
            answer (other, 0);

        EXPECT_EQ (file.loadFileAsString(), c.text) << "the chosen file is never changed";
        EXPECT_EQ (folder.get().findChildFiles (juce::File::findFiles, false, "*.bad").size(), 0) << "nor set aside";
        EXPECT_EQ (settingsFile().loadFileAsString(), settingsBefore) << "recorded only after a successful load";
        EXPECT_EQ (start.top().userStats->userFile, current) << "the running user's saves still go to its file";
        EXPECT_EQ (start.top().userStats->userXml->getStringAttribute ("username"), "Current");
    }
}

TEST (UserFlow, ANewUsersFileIsTheDemoCourseUnderItsStartingAttributes)
{
    TemporaryFolder folder;
    TranslationUtility::currentLanguage = {};

    // The expected file is written out by hand from the file format: the starting
    // attributes in their order, the course's tree with each level's star total, in the
    // default XML text form (declaration, lines wrapped after 60 characters, CRLF).
    juce::MemoryBlock expected, made, demoLearner;
    ASSERT_TRUE (SourceTree::fixtures().getChildFile ("users/new-user-Ada.syn").loadFileAsData (expected));

    auto tree = TopComponent::makeNewUserTree ("Ada", TopComponent::readCoreMaster (DemoUser::courseMaster()), false, nullptr);
    ASSERT_TRUE (StoreFiles::writeXml (*tree, folder.file ("made.syn")));
    folder.file ("made.syn").loadFileAsData (made);
    EXPECT_TRUE (made == expected) << "byte for byte:\n" << made.toString();

    // The demo learner that other tests start from is that same file.
    ASSERT_TRUE (DemoUser::writeNewUserFile (folder.file ("demo.syn"), "Ada"));
    folder.file ("demo.syn").loadFileAsData (demoLearner);
    EXPECT_TRUE (demoLearner == expected) << "byte for byte:\n" << demoLearner.toString();

    // A level's total: three stars for every lesson but a task.
    auto master = juce::parseXML ("<master><section name=\"The Orlimar\"><level name=\"1.\">"
                                  "<lesson name=\"a\" type=\"chal\"/><lesson name=\"b\" type=\"quiz\"/><lesson name=\"c\" type=\"task\"/>"
                                  "</level></section></master>");
    auto props = TopComponent::makeNewUserTree ("B", std::move (master), true, nullptr);
    EXPECT_EQ (props->getChildByName ("master")->getChildElement (0)->getChildElement (0)->getIntAttribute ("totalStars"), 6);
    EXPECT_EQ (props->getStringAttribute ("sidebarIsVisible"), "true");
    EXPECT_EQ (props->getStringAttribute ("currentLevel"), "1.");
    EXPECT_EQ (props->getStringAttribute ("currentLesson"), "a");

    // The previous user's window size carries over.
    auto previous = juce::parseXML ("<props currentScreenWidth=\"1200\" currentScreenHeight=\"700\"/>");
    auto next = TopComponent::makeNewUserTree ("C", TopComponent::readCoreMaster (DemoUser::courseMaster()), false, previous.get());
    EXPECT_EQ (next->getIntAttribute ("currentScreenWidth"), 1200);
    EXPECT_EQ (next->getIntAttribute ("currentScreenHeight"), 700);
}

TEST (UserFlow, ANewUserThatCannotBeMadeIsReportedAndNothingIsRecorded)
{
    // What stands in the way: a core course without its first lesson (the master
    // missing, empty, of another pack, without lessons, not XML), or a file where the
    // documents folder should be (then there is no start-up log either).
    struct Case { const char* name; const char* master; bool documentsFolderIsAFile; const char* title; };
    const Case cases[] = {
        { "no master",                     nullptr,     false, nullptr },
        { "an empty master",               "<master/>", false, nullptr },
        { "another pack only",             "<master><section name=\"Other\"><level><lesson/></level></section></master>", false, nullptr },
        { "a first level without lessons", "<master><section name=\"The Orlimar\"><level name=\"1.\"/></section></master>", false, nullptr },
        { "a master that is not XML",      "<<<",       false, nullptr },
        { "the documents folder a file",   nullptr,     true,  "A folder could not be created" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Start start;

        if (c.documentsFolderIsAFile)
        {
            documentsFolder().createDirectory();
            ASSERT_TRUE (documentsFolder().deleteRecursively());
            ASSERT_TRUE (documentsFolder().replaceWithText ("a file where the folder should be"));
        }
        else
        {
            TopComponent::coreMasterFile().deleteFile();
            if (c.master != nullptr)
            {
                ASSERT_TRUE (TopComponent::coreMasterFile().replaceWithText (c.master));
            }
        }

        Start::writeSettings ("analyticsOK=\"false\"");
        const auto settingsBefore = settingsFile().loadFileAsString();
        start.launch();
        ASSERT_TRUE (enterNewUserName (waitFor<UserWindow>(), "Ada"));

        auto* alert = waitFor<MyAlertWindow>();
        if (c.title != nullptr)
        {
            EXPECT_EQ (alertTitle (alert), c.title);
        }
        const auto named = c.documentsFolderIsAFile ? documentsFolder().getFileName() : juce::String ("Master.xml");
        EXPECT_TRUE (alert != nullptr && alert->getAlertContent().messageText.getText().contains (named));
        EXPECT_FALSE (documentsFolder().getChildFile ("Ada.syn").exists());
        EXPECT_EQ (settingsFile().loadFileAsString(), settingsBefore) << "nothing recorded";

        if (! c.documentsFolderIsAFile)
        {
            EXPECT_TRUE (inOrder (startupLog(), { "processNewUsername", "new user refused" }));
        }

        answer (alert, 1);

        if (c.documentsFolderIsAFile)
            documentsFolder().deleteFile();
        else
            EXPECT_TRUE (inOrder (startupLog(), { "new user refused", "quit: no user" }));
    }
}

TEST (UserFlow, WhereANewUsersFileGoes)
{
    struct Case { const char* name; bool earlierFolder; bool nameTaken; bool chooser; };
    const Case cases[] = {
        { "first user: the documents folder, made",  false, false, false },
        { "the name taken: asked, on that file",     false, true,  true },
        { "an earlier user's folder: asked there",   true,  false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder folder;
        Start start;
        ChooserAnswers chooser;
        const auto earlier = folder.file ("earlier");
        earlier.createDirectory();

        if (c.nameTaken)
        {
            ASSERT_TRUE (documentsFolder().getChildFile ("Ada.syn").create());
        }

        chooser.answers.push_back (folder.file ("picked/Ada.syn"));
        Start::writeSettings ("analyticsOK=\"false\"" + (c.earlierFolder ? " lastSavedDirectory=\"" + earlier.getFullPathName() + "\""
                                                                         : juce::String()));
        if (! c.earlierFolder && ! c.nameTaken)
            documentsFolder().getChildFile ("StartupLog.txt").deleteFile();

        start.launch();
        ASSERT_TRUE (enterNewUserName (waitFor<UserWindow>(), "Ada"));
        ASSERT_TRUE (start.reachesAScreen());

        if (! c.chooser)
        {
            EXPECT_TRUE (chooser.asked.empty());
            EXPECT_EQ (start.setting ("lastUser"), documentsFolder().getChildFile ("Ada.syn").getFullPathName());
            continue;
        }

        ASSERT_EQ (chooser.asked.size(), 1u);
        EXPECT_EQ (chooser.asked[0].title, "Save New User...");
        EXPECT_EQ (chooser.asked[0].kind, FileChoosers::Request::Kind::saveFile);
        EXPECT_EQ (chooser.asked[0].start, (c.earlierFolder ? earlier : documentsFolder()).getChildFile ("Ada.syn"));
        EXPECT_EQ (start.setting ("lastUser"), folder.file ("picked/Ada.syn").getFullPathName());
        EXPECT_EQ (start.setting ("lastSavedDirectory"), folder.file ("picked").getFullPathName());
    }
}

TEST (UserFlow, ANewUsersFileEndsInSynWhateverTheSaveDialogWasGiven)
{
    struct Case { const char* chosen; const char* written; };
    const Case cases[] = {
        { "Ana.syn",           "Ana.syn" },
        { "Zo\xc3\xab \xe5\xb1\xb1\xe7\x94\xb0", "Zo\xc3\xab \xe5\xb1\xb1\xe7\x94\xb0.syn" },   // no extension
        { "Ana.SYN",           "Ana.SYN" },   // the dialog's pattern ignores case
        { "Dr. Who",           "Dr. Who.syn" },
    };

    for (const auto& c : cases)
    {
        const auto chosen = juce::String::fromUTF8 (c.chosen), written = juce::String::fromUTF8 (c.written);
        SCOPED_TRACE (chosen.toStdString());
        TemporaryFolder folder;
        Start start;
        ChooserAnswers chooser;
        const auto picked = folder.file ("picked");
        ASSERT_TRUE (picked.createDirectory());
        chooser.answers.push_back (picked.getChildFile (chosen));
        Start::writeSettings ("analyticsOK=\"false\" lastSavedDirectory=\"" + picked.getFullPathName() + "\"");

        start.launch();
        ASSERT_TRUE (enterNewUserName (waitFor<UserWindow>(), "Ana"));
        ASSERT_TRUE (start.reachesAScreen());
        ASSERT_EQ (chooser.asked.size(), 1u);

        const auto file = picked.getChildFile (written);
        EXPECT_EQ (start.top().userStats->userFile, file);
        EXPECT_TRUE (UserStats::isUserFile (juce::parseXML (file).get())) << "the learner's file is written there";
        EXPECT_EQ (picked.getNumberOfChildFiles (juce::File::findFiles), 1) << "and nothing else";
        EXPECT_EQ (start.setting ("lastUser"), file.getFullPathName());

        // Load User lists it.
        chooser.answers.push_back ({});
        start.top().triggerLoadUser (true, {});
        runFor (200);
        ASSERT_EQ (chooser.asked.size(), 2u);
        EXPECT_EQ (chooser.asked[1].patterns, "*.syn");
        EXPECT_TRUE (juce::WildcardFileFilter (chooser.asked[1].patterns, "*", {}).isFileSuitable (file));
    }

    // The name with ".syn" is another learner's file: the dialog, which warned only about
    // the name it was given, is asked again on that file; the other learner stays.
    TemporaryFolder folder;
    Start start;
    ChooserAnswers chooser;
    const auto picked = folder.file ("picked");
    const auto other = makeUser (picked.getChildFile ("Bea.syn"), "Bea");
    chooser.answers = { picked.getChildFile ("Bea"), picked.getChildFile ("Bea Two") };
    Start::writeSettings ("analyticsOK=\"false\" lastSavedDirectory=\"" + picked.getFullPathName() + "\"");

    start.launch();
    ASSERT_TRUE (enterNewUserName (waitFor<UserWindow>(), "Bea"));
    ASSERT_TRUE (start.reachesAScreen());
    ASSERT_EQ (chooser.asked.size(), 2u);
    EXPECT_EQ (chooser.asked[1].start, other);
    EXPECT_EQ (start.top().userStats->userFile, picked.getChildFile ("Bea Two.syn"));
    EXPECT_TRUE (juce::parseXML (other)->hasAttribute ("migrationVidWatched")) << "the other learner's file is untouched";
}

TEST (UserFlow, ACancelledSaveAtStartUpReturnsToTheNamePage)
{
    Start start;
    ChooserAnswers chooser;   // cancels
    ASSERT_TRUE (documentsFolder().getChildFile ("Ada.syn").create());
    Start::writeSettings ("analyticsOK=\"false\"");
    start.launch();

    juce::Component::SafePointer<UserWindow> page (waitFor<UserWindow>());
    ASSERT_TRUE (enterNewUserName (page, "Ada"));
    runFor (200);

    auto* again = waitFor<UserWindow>();
    EXPECT_EQ (page, nullptr) << "the answered page went";
    ASSERT_NE (again, nullptr) << "no learner to return to: the name page again";
    EXPECT_EQ (chooser.asked.size(), 1u);
    EXPECT_EQ (start.top().sideComp, nullptr) << "nothing is set up without a learner";
    EXPECT_FALSE (start.window->isVisible());

    // Closed without a learner: the program ends rather than run on without a window.
    answer (again, 0);
    EXPECT_TRUE (inOrder (startupLog(), { "processNewUsername", "quit: no user" }));
}

TEST (UserFlow, EveryTypedNameGivesAFileInsideItsFolder)
{
    const juce::String names[] = {
        "../../etc/passwd", "a/b\\c", "..", "quote\"s and 'singles'", juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9 piano"),
        juce::String::repeatedString ("x", 300), juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9"), 300),
    };

    TemporaryFolder folder;

    for (const auto& name : names)
    {
        const auto fileName = UserStats::fileNameForUser (name);

        if (fileName.isEmpty())
        {
            EXPECT_EQ (name, "..");
            continue;
        }

        const auto file = folder.get().getChildFile (fileName);
        EXPECT_EQ (file.getParentDirectory(), folder.get()) << name;
        EXPECT_TRUE (fileName.endsWith (".syn")) << name;
        EXPECT_LE (fileName.getNumBytesAsUTF8(), 255u) << name;
        EXPECT_TRUE (file.create()) << name << " could not be written";
    }
}

//==============================================================================
TEST (UserSetup, OldNumericProgressAttributesAreRenamedOnlyInOldFiles)
{
    TemporaryFolder folder;
    const struct { const char* text; const char* attribute; } cases[] = {
        { "<props><master/><progress 3=\"a\" 42=\"b\"/></props>", "p42" },
        { "<props x=\"1\"><master/><state a3=\"1\"/></props>",    "a3" },
    };

    for (const auto& c : cases)
    {
        const auto file = folder.file ("old.syn");
        ASSERT_TRUE (file.replaceWithText (c.text));

        UserStats stats;
        stats.setUserFile (file);
        bool ok = false;
        stats.setupUser (nullptr, false, [&ok] (bool result) { ok = result; });

        ASSERT_TRUE (ok) << c.text;
        auto* child = stats.userXml->getChildElement (1);
        ASSERT_NE (child, nullptr);
        EXPECT_TRUE (child->hasAttribute (c.attribute)) << c.text;

        if (juce::String (c.attribute) == "p42")
        {
            EXPECT_TRUE (child->hasAttribute ("p3"));
        }
    }
}

TEST (UserSetup, AFileThatIsNotAUserLeavesTheRunningUserAndItsFile)
{
    TemporaryFolder folder;
    auto stats = DemoUser::create (folder.file ("running.syn"), "Running");
    ASSERT_NE (stats, nullptr);
    stats->setupUser (nullptr, false, [] (bool) {});
    ASSERT_EQ (stats->setUpFile, folder.file ("running.syn"));

    ASSERT_TRUE (folder.file ("bad.syn").replaceWithText ("<props/>"));
    stats->setUserFile (folder.file ("bad.syn"));
    bool ok = true;
    stats->setupUser (nullptr, false, [&ok] (bool result) { ok = result; });

    EXPECT_FALSE (ok);
    EXPECT_EQ (stats->userXml->getStringAttribute ("username"), "Running");
    EXPECT_EQ (stats->userFile, folder.file ("running.syn"));
    EXPECT_EQ (folder.file ("bad.syn").loadFileAsString(), "<props/>");
}

TEST (UserSetup, TheDefaultWindowFollowsTheUsableDisplay)
{
    const struct { int width, height; juce::Rectangle<int> expected; } cases[] = {
        { 1600, 900,  { 147, 50, 1305, 800 } },
        { 2560, 1400, { 464, 200, 1631, 1000 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TopComponent::defaultWindowBounds (c.width, c.height, 28.0), c.expected) << c.height;
}

TEST (UserSetup, UnlockAllIsOfferedWhileALessonOfThePackIsLocked)
{
    const struct { const char* lessons; bool offered; const char* colourBlind; bool marksWithSymbols; } cases[] = {
        { "<lesson name=\"a\" ul=\"true\"/><lesson name=\"b\" ul=\"true\"/>", false, "true", true },
        { "<lesson name=\"a\" ul=\"true\"/><lesson name=\"b\"/>",             true,  "True", false },
    };

    for (const auto& c : cases)
    {
        TemporaryFolder folder;
        Start start;
        const auto file = folder.file ("u.syn");
        ASSERT_TRUE (file.replaceWithText (juce::String ("<props username=\"U\" currentSection=\"The Orlimar\" currentLevel=\"1.\" currentLesson=\"a\"")
                                           + " colorBlindFeedback=\"" + c.colourBlind + "\">"
                                           + "<master><section name=\"The Orlimar\"><level name=\"1.\">"
                                           + c.lessons + "</level></section></master></props>"));
        Start::writeSettings ("analyticsOK=\"false\" lastUser=\"" + file.getFullPathName() + "\"");
        start.launch();
        ASSERT_TRUE (start.reachesAScreen());
        EXPECT_EQ (start.window->unlockAllEnabled, c.offered) << c.lessons;
        EXPECT_EQ (colorBlindFeedbackOn, c.marksWithSymbols) << c.colourBlind;
    }
}
