// The menu commands on the real window and controller: web pages through the browser
// function, ids that are no command, unlocking every lesson, the randomizer's reset and
// the menus around the dialogs.
#include "app/AudioPrefsWindow.h"
#include "app/PrefsWindow.h"
#include "app/AboutWindow.h"
#include "ControllerRig.h"
#include "platform/ServiceSettings.h"
#include "platform/WebPages.h"
#include "users/StoreTestSupport.h"

using namespace ControllerRig;

namespace
{
    /** Every address handed to the browser while it lives. */
    struct RecordedBrowser
    {
        RecordedBrowser()  { WebPages::setOpener ([this] (const juce::String& address) { opened.add (address); return true; }); }
        ~RecordedBrowser() { WebPages::setOpener ({}); }
        juce::StringArray opened;
    };

    struct ConfiguredSites
    {
        ConfiguredSites()
        {
            ServiceSettings::set ({ { ServiceSettings::makerSite, "https://maker.example" },
                                    { ServiceSettings::productSite, "https://kelvora.example/" },
                                    { ServiceSettings::forum, "https://forum.maker.example" },
                                    { ServiceSettings::learningPlatform, "https://learn.maker.example" } });
        }

        ~ConfiguredSites() { ServiceSettings::set ({}); }
    };

    /** A screen that asks before it is left (a standalone synth) and records what it is told. */
    struct SynthScreen : Module
    {
        void stopPlayback() override                      { calls.add ("stop"); }
        void hideHint (const juce::String& name) override { calls.add ("hide " + name); }
        void setKeyboardWantsFocus (bool wants) override  { calls.add (wants ? "focus" : "no focus"); }
        void audioSettingsChanged() override              { calls.add ("audio changed"); }
        juce::StringArray calls;
    };
}

TEST (Commands, WebPagesOpenTheirCampaignAddressesThroughTheBrowserFunction)
{
    Controller shell;
    ConfiguredSites sites;
    RecordedBrowser browser;

    const struct { int id; const char* address; } pages[] = {
        { 8248, "https://maker.example/tessaly?utm_source=kelvora2_linux&utm_medium=app&utm_campaign=menu&utm_content=learn_beat_composition" },
        { 8249, "https://kelvora.example/keyboard-shortcuts?utm_source=kelvora2_linux&utm_medium=app&utm_campaign=menu&utm_content=keyboard_shortcuts" },
        { 8256, "https://forum.maker.example/t/kelvora-forum?utm_source=kelvora2_linux&utm_medium=app&utm_campaign=menu&utm_content=community_forums" },
        { 8257, "https://kelvora.example/more-lessons?utm_source=kelvora2_linux&utm_medium=app&utm_campaign=menu&utm_content=more_lessons" },
        // The campaign is appended behind the page's own query, second "?" and all.
        { 8261, "https://learn.maker.example/dashboard?pageAfterLogin=tools?utm_source=kelvora2_linux&utm_medium=app&utm_campaign=menu&utm_content=Get_Plugin" },
    };

    for (const auto& page : pages)
    {
        browser.opened.clear();
        EXPECT_TRUE (shell.top().executeCommand (page.id)) << page.id;
        EXPECT_EQ (browser.opened, juce::StringArray (page.address)) << page.id;
    }

    // Without a configured site the command opens nothing.
    ServiceSettings::set ({});
    browser.opened.clear();
    EXPECT_TRUE (shell.top().executeCommand (8249));
    EXPECT_TRUE (browser.opened.isEmpty());
}

TEST (Commands, AnIdThatIsNoCommandDoesNothing)
{
    Controller shell;
    RecordedBrowser browser;

    for (int id : { 9001, 9005, 0, -1, 8198, 8262 })
    {
        EXPECT_FALSE (shell.top().executeCommand (id)) << id;
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << id;
    }

    EXPECT_TRUE (browser.opened.isEmpty());
    EXPECT_TRUE (shell.window->menusEnabled);
}

TEST (Commands, UnlockAllMarksEveryLessonOfTheSectionOnlyAfterYes)
{
    for (int answer : { 1, 0 })
    {
        Controller shell;
        shell.loadDemoUser();
        ASSERT_NE (currentSectionElement, nullptr);

        auto& stats = shell.user();
        ASSERT_TRUE (stats.save());
        const auto before = StoreTest::bytesOf (stats.userFile);
        ASSERT_TRUE (before.contains ("ul=\"false\"")) << "the demo learner starts with locked lessons";

        EXPECT_TRUE (shell.top().executeCommand (8233));
        EXPECT_EQ (alertTitles(), juce::StringArray ("Are you sure you'd like to unlock all lessons?"));
        answerAlert (answer);

        if (answer == 1)
        {
            auto saved = juce::parseXML (stats.userFile);
            ASSERT_NE (saved, nullptr);
            auto* section = saved->getChildByName ("master")->getChildByAttribute ("name", "The Orlimar");
            ASSERT_NE (section, nullptr);
            int lessons = 0;

            for (auto* level : section->getChildIterator())
                for (auto* lesson : level->getChildIterator())
                {
                    EXPECT_EQ (lesson->getStringAttribute ("ul"), "true") << lesson->getStringAttribute ("name");
                    ++lessons;
                }

            EXPECT_GT (lessons, 3);
            EXPECT_FALSE (shell.window->unlockAllEnabled);
            juce::ApplicationCommandInfo info (8233);
            shell.window->getCommandInfo (8233, info);
            EXPECT_NE (info.flags & juce::ApplicationCommandInfo::isDisabled, 0);
        }
        else
        {
            EXPECT_EQ (StoreTest::bytesOf (stats.userFile), before);
            EXPECT_TRUE (shell.window->unlockAllEnabled);
        }
    }
}

TEST (Commands, TheRandomizerForgetsTheSidebarsLessonEvenWhenTheLearnerStays)
{
    Controller shell;
    shell.loadDemoUser();
    auto& top = shell.top();
    top.currentModule = std::make_unique<SynthScreen>();
    top.currentModuleType = 5;
    shell.user().randomizerLessonFilter = "01 Waves";
    shell.user().randomizerFromSidebar = true;

    EXPECT_TRUE (top.executeCommand (8232));
    EXPECT_EQ (alertTitles(), juce::StringArray ("Are you sure you want to launch the randomizer?"));
    answerAlert (0);

    EXPECT_TRUE (shell.user().randomizerLessonFilter.isEmpty());
    EXPECT_FALSE (shell.user().randomizerFromSidebar);
    EXPECT_EQ (top.currentModuleType, 5);   // cancelled: still on the synth
}

TEST (Commands, DialogsTurnTheMenusOffUntilTheyAreClosed)
{
    Controller shell;
    shell.loadDemoUser();
    auto& top = shell.top();
    auto& window = *shell.window;
    auto* screen = new SynthScreen();
    top.currentModule.reset (screen);
    ASSERT_TRUE (AppStats::loadUsersMaster());

    EXPECT_TRUE (top.executeCommand (8196));
    auto* audio = openModal<AudioPrefsWindow>();
    ASSERT_NE (audio, nullptr);
    EXPECT_FALSE (window.menusEnabled);
    EXPECT_TRUE (screen->calls.contains ("hide audioOutput"));
    audio->panel->closeButton->triggerClick();
    runFor (50);
    EXPECT_EQ (openModal<AudioPrefsWindow>(), nullptr);
    EXPECT_TRUE (window.menusEnabled);
    EXPECT_TRUE (screen->calls.contains ("audio changed"));

    EXPECT_TRUE (top.executeCommand (MainWindow::preferencesItem));
    auto* preferences = openModal<PrefsWindow>();
    ASSERT_NE (preferences, nullptr);
    EXPECT_FALSE (window.menusEnabled);
    preferences->getPanel().closeButton->triggerClick();
    runFor (50);
    EXPECT_EQ (openModal<PrefsWindow>(), nullptr);
    EXPECT_TRUE (window.menusEnabled);

    // The About box leaves the menus alone and gives the screen its keys back after.
    screen->calls.clear();
    EXPECT_TRUE (top.executeCommand (MainWindow::aboutItem));
    auto* about = openModal<AboutWindow>();
    ASSERT_NE (about, nullptr);
    EXPECT_TRUE (window.menusEnabled);
    EXPECT_TRUE (pressEscape (*about));
    runFor (50);
    EXPECT_EQ (openModal<AboutWindow>(), nullptr);
    EXPECT_EQ (screen->calls, juce::StringArray ({ "no focus", "focus", "focus" })) << "told as the box opens, and once it has gone";
}
