#pragma once

#include <juce_core/juce_core.h>

class MyAlertWindow;

/** What a command says when the service address it needs is not set: one alert, the
    same words for every command, naming the setting and the file that holds it, so a
    learner can tell a feature that is switched off from one that is broken. */
namespace ServiceAlert
{
    juce::String title();
    juce::String message (const juce::String& settingName);

    /** Shows the alert (one button, modal without blocking, deleted when dismissed). */
    MyAlertWindow* show (const juce::String& settingName);

    /** The setting's usable address; when there is none, shows the alert and answers empty. */
    juce::String addressOrAlert (const juce::String& settingName);
}
