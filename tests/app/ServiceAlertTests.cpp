// With the services file as shipped (every address empty), each command that needs an
// address says so in one alert naming the setting, on the real window and controller.
#include "ControllerRig.h"
#include "controls/FileChoosers.h"
#include "controls/ServiceAlert.h"
#include "online/FeedbackComponent.h"
#include "platform/ServiceSettings.h"
#include "platform/WebPages.h"

#include <cstdlib>

using namespace ControllerRig;

namespace
{
    /** The settings read from the committed services file, as a fresh clone starts. */
    struct ShippedServices
    {
        ShippedServices()
        {
            ::unsetenv ("KELVORA_SERVICES_FILE");
            ::unsetenv ("KELVORA_SERVER_URL");
            file = ServiceSettings::load (SourceTree::content().getChildFile ("services.xml"));
        }

        ~ShippedServices() { ServiceSettings::set ({}); }

        juce::File file;
    };

    struct RecordedBrowser
    {
        RecordedBrowser()  { WebPages::setOpener ([this] (const juce::String& address) { opened.add (address); return true; }); }
        ~RecordedBrowser() { WebPages::setOpener ({}); }
        juce::StringArray opened;
    };

    /** A screen that asks before it is left, so a command that leaves first shows its question. */
    struct SynthScreen : Module
    {
        void stopPlayback() override                      { calls.add ("stop"); }
        void setKeyboardWantsFocus (bool wants) override  { calls.add (wants ? "focus" : "no focus"); }
        juce::StringArray calls;
    };

    template <typename Window>
    int openWindowsOf()
    {
        int count = 0;
        auto& modal = *juce::ModalComponentManager::getInstance();

        for (int i = modal.getNumModalComponents(); --i >= 0;)
            if (dynamic_cast<Window*> (modal.getModalComponent (i)) != nullptr)
                ++count;

        return count;
    }
}

TEST (ServiceAlerts, EachCommandThatNeedsAnEmptyAddressNamesItsSettingInOneAlert)
{
    ShippedServices services;
    ASSERT_TRUE (services.file.existsAsFile());

    struct Row { const char* command; std::function<void (TopComponent&)> choose; const char* setting; };
    const Row rows[] = {
        { "Check for Updates...",          [] (TopComponent& t) { t.executeCommand (MainWindow::checkForUpdatesItem); }, ServiceSettings::webService },
        { "Download Lesson Packs...",      [] (TopComponent& t) { t.executeCommand (8230); }, ServiceSettings::webService },
        { "Send Feedback",                 [] (TopComponent& t) { t.executeCommand (8200); }, ServiceSettings::feedbackEndpoint },
        { "Learn Beat Composition",        [] (TopComponent& t) { t.executeCommand (8248); }, ServiceSettings::makerSite },
        { "Keyboard Shortcuts",            [] (TopComponent& t) { t.executeCommand (8249); }, ServiceSettings::productSite },
        { "Community Forums",              [] (TopComponent& t) { t.executeCommand (8256); }, ServiceSettings::forum },
        { "More Lessons",                  [] (TopComponent& t) { t.executeCommand (8257); }, ServiceSettings::productSite },
        { "Get Ostrel (Synth Plugin)",     [] (TopComponent& t) { t.executeCommand (8261); }, ServiceSettings::learningPlatform },
        { "Open Lesson... then See List",  [] (TopComponent& t)
                                           {
                                               t.userStats->userXml->removeAttribute ("openLessonInformed");
                                               t.executeCommand (8247);
                                               runFor (30);
                                               ASSERT_EQ (alertTitles(), juce::StringArray ("Want More Lessons?"));
                                               EXPECT_EQ (openAlerts()[0]->getAlertContent().messageText.getText(), "")
                                                   << "no address to point at";
                                               answerAlert (0);
                                           }, ServiceSettings::productSite },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.command);
        Controller shell;
        shell.loadDemoUser();
        auto* screen = new SynthScreen();
        shell.top().currentModule.reset (screen);
        shell.top().currentModuleType = 5;
        RecordedBrowser browser;
        FileChoosers::setResponder ([] (const FileChoosers::Request&, FileChoosers::Answer) { ADD_FAILURE() << "a chooser"; });

        row.choose (shell.top());
        runFor (50);

        const auto alerts = openAlerts();
        EXPECT_EQ (alerts.size(), 1u) << alertTitles().joinIntoString (" / ");

        if (alerts.size() != 1)
        {
            FileChoosers::setResponder ({});
            continue;
        }

        EXPECT_EQ (alerts[0]->getAlertContent().titleLabel.getText(), "Service not set up");
        const auto message = alerts[0]->getAlertContent().messageText.getText();
        EXPECT_TRUE (message.contains ("\"" + juce::String (row.setting) + "\"")) << message;
        EXPECT_TRUE (message.contains (services.file.getFullPathName())) << message;
        EXPECT_EQ (message, ServiceAlert::message (row.setting)) << "the same words for every command";

        // Nothing else started: no page, no feedback form, no request, and the screen stays.
        EXPECT_TRUE (browser.opened.isEmpty());
        EXPECT_EQ (openWindowsOf<FeedbackWindow>(), 0);
        EXPECT_FALSE (shell.top().onlineConnector->isBusy());
        EXPECT_EQ (shell.top().currentModule.get(), screen);

        answerAlert (1);
        EXPECT_TRUE (openAlerts().empty());
        EXPECT_TRUE (shell.window->menusEnabled);
        FileChoosers::setResponder ({});
    }
}

TEST (ServiceAlerts, TheStartUpUpdateCheckStaysSilentWithoutTheWebService)
{
    ShippedServices services;
    Controller shell;
    shell.loadDemoUser();

    shell.top().launchUpdater (false);
    runFor (50);

    EXPECT_TRUE (openAlerts().empty()) << alertTitles().joinIntoString (" / ");
    EXPECT_FALSE (shell.top().onlineConnector->isBusy());
}
