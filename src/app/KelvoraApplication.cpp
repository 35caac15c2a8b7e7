#include "app/KelvoraApplication.h"
#include "app/DemoContent.h"
#include "panel/PatchManager.h"
#include "platform/Folders.h"

#include <csignal>

namespace
{
    // Set from the signal handler, read by the message thread's timer: the only
    // async-signal-safe way to turn SIGTERM into an orderly quit.
    volatile std::sig_atomic_t terminationRequested = 0;

    extern "C" void requestTermination (int) { terminationRequested = 1; }
}

void KelvoraApplication::initialise (const juce::String&)
{
    std::signal (SIGTERM, requestTermination);
    std::signal (SIGINT, requestTermination);
    startTimer (100);

    // Damaged copies of bundled files are replaced here, before anything reads them.
    juce::Array<juce::File> setAside;
    DemoContent::installMissing (DemoContent::bundledFolder().getChildFile ("shared"), juce::File (Folders::sharedDataFolder()), &setAside);
    DemoContent::installMissing (DemoContent::bundledFolder().getChildFile ("presets"), juce::File (PatchManager::getGlobalPresetsFolder()), &setAside);

    for (const auto& file : setAside)
        juce::Logger::writeToLog ("A damaged bundled file was replaced; the damaged copy is kept as " + file.getFullPathName());

    mainWindow = std::make_unique<MainWindow> (getApplicationName());
}

void KelvoraApplication::shutdown()
{
    stopTimer();
    mainWindow = nullptr;
}

void KelvoraApplication::systemRequestedQuit()
{
    quit();
}

void KelvoraApplication::timerCallback()
{
    if (terminationRequested != 0)
    {
        terminationRequested = 0;
        systemRequestedQuit();
    }
}
