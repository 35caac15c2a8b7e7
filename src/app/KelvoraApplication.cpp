#include "app/KelvoraApplication.h"
#include "app/DemoContent.h"
#include "app/QuitRequest.h"
#include "controls/MyAlertWindow.h"
#include "controls/WindowUtilities.h"
#include "online/PackRecord.h"
#include "panel/PatchManager.h"
#include "platform/Folders.h"
#include "platform/ServiceSettings.h"
#include "platform/StartupTimeline.h"

#include <juce_analytics/juce_analytics.h>

#include <csignal>

namespace
{
    // Set from the signal handler, read by the message thread's timer: the only
    // async-signal-safe way to turn SIGTERM into an orderly quit.
    volatile std::sig_atomic_t terminationRequested = 0;

    extern "C" void requestTermination (int) { terminationRequested = 1; }

    void appendToStartupLog (const juce::String& welcome)
    {
        auto file = Folders::userDocuments().getChildFile ("Kelvora").getChildFile ("StartupLog.txt");
        file.getParentDirectory().createDirectory();
        juce::FileLogger logger (file, welcome);
    }
}

void KelvoraApplication::initialise (const juce::String& commandLine)
{
    StartupTimeline::mark ("initialise");

    // Keyed and locked where the learners' files are: one program on them, always.
    singleInstance = std::make_unique<SingleInstance> (Folders::userDocuments().getChildFile ("Kelvora"));
    singleInstance->onMessage = [this] (const juce::String& line)
    {
        // A quit under way takes no link: its start waits for this instance to end and
        // opens the link as the next one.
        if (terminationRequested != 0 || mainWindow == nullptr || mainWindow->isQuitting())
            return false;

        anotherInstanceStarted (line);
        return true;
    };

    // Only a link is worth handing on; any other second start just ends, or says that the
    // program runs where it cannot reach it.
    const auto hasLink = TopComponent::linkInCommandLine (commandLine).isNotEmpty();
    const auto role = singleInstance->start (hasLink ? commandLine : juce::String());

    if (role == SingleInstance::Role::handedOver || role == SingleInstance::Role::notHandedOver)
    {
        singleInstance = nullptr;

        if (role == SingleInstance::Role::handedOver)
            quit();
        else
            sayAlreadyRunning (hasLink);

        return;
    }

    std::signal (SIGTERM, requestTermination);
    std::signal (SIGINT, requestTermination);
    startTimer (100);

    ServiceSettings::load (DemoContent::bundledFolder().getChildFile ("services.xml"));

    // Installs that were cut short (the program killed, the machine off) are finished or
    // taken back first: the bundled content must not fill a place they are putting back.
    PackRecord::recoverInterruptedInstalls();

    // Damaged copies of bundled files are replaced here, before anything reads them.
    juce::Array<juce::File> setAside;
    DemoContent::installMissing (DemoContent::bundledFolder().getChildFile ("shared"), juce::File (Folders::sharedDataFolder()), &setAside);
    DemoContent::installMissing (DemoContent::bundledFolder().getChildFile ("presets"), juce::File (PatchManager::getGlobalPresetsFolder()), &setAside);

    for (const auto& file : setAside)
        juce::Logger::writeToLog ("A damaged bundled file was replaced; the damaged copy is kept as " + file.getFullPathName());

    StartupTimeline::mark ("bundled content checked");
    mainWindow = std::make_unique<MainWindow>();
    StartupTimeline::mark ("main window built");

    appendToStartupLog ("Initialize: " + commandLine);
    handleURL (commandLine);
}

void KelvoraApplication::shutdown()
{
    // First: from here a later start finds no listener and waits to be the next instance.
    if (singleInstance != nullptr)
        singleInstance->stopListening();

    stopTimer();
    QuitRequest::cancelPendingRetry();
    mainWindow = nullptr;
    juce::Analytics::deleteInstance();

    // Last: the next instance starts once everything of this one is written.
    singleInstance = nullptr;
}

void KelvoraApplication::sayAlreadyRunning (bool hadLink)
{
    // Nothing of the data folders is read or written here: they are the running program's.
    const auto message = hadLink ? juce::translate ("The link could not be passed to the running Kelvora. Close it, then open the link again.")
                                 : juce::translate ("Switch to its window to go on.");

    MyAlertWindow::show (0, juce::translate ("Kelvora is already running"), juce::translate ("Close"), message, {},
                         [this] (int)
                         {
                             setApplicationReturnValue (1);
                             quit();
                         });
}

void KelvoraApplication::anotherInstanceStarted (const juce::String& commandLine)
{
    appendToStartupLog ("Another instance started: " + commandLine);
    handleURL (commandLine);
}

void KelvoraApplication::handleURL (const juce::String& commandLine)
{
    const auto link = TopComponent::linkInCommandLine (commandLine);

    if (link.isEmpty() || mainWindow == nullptr || mainWindow->topComponent == nullptr)
        return;

    mainWindow->topComponent->receiveLink (TopComponent::linkFromText (link));
}

void KelvoraApplication::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->requestQuit (false);
}

void KelvoraApplication::timerCallback()
{
    wakeForQueuedWindowEvents();

    if (terminationRequested != 0 && mainWindow != nullptr)
    {
        terminationRequested = 0;
        mainWindow->requestQuit (true);
    }
}
