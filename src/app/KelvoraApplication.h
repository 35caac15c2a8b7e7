#pragma once

#include "app/MainWindow.h"
#include "platform/SingleInstance.h"

class KelvoraApplication : public juce::JUCEApplication,
                           private juce::Timer
{
public:
    KelvoraApplication() = default;

    const juce::String getApplicationName() override    { return "Kelvora"; }
    const juce::String getApplicationVersion() override { return KELVORA_VERSION_STRING; }

    // JUCE's own hand-over is machine-wide and drops the command line on Linux:
    // SingleInstance keeps one instance per user and data folder instead.
    bool moreThanOneInstanceAllowed() override          { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    /** Hands a kelvora:// link on the command line to the controller. */
    void handleURL (const juce::String& commandLine);

    std::unique_ptr<MainWindow> mainWindow;

private:
    void timerCallback() override;

    /** For a start that could not reach the running program: says so, and ends the
        program (status 1) once the learner closes the message. */
    void sayAlreadyRunning (bool hadLink);

    std::unique_ptr<SingleInstance> singleInstance;
};
