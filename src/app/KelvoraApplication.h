#pragma once

#include "app/MainWindow.h"

class KelvoraApplication : public juce::JUCEApplication,
                           private juce::Timer
{
public:
    KelvoraApplication() = default;

    const juce::String getApplicationName() override    { return "Kelvora"; }
    const juce::String getApplicationVersion() override { return KELVORA_VERSION_STRING; }
    bool moreThanOneInstanceAllowed() override          { return false; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    void timerCallback() override;

    std::unique_ptr<MainWindow> mainWindow;
};
