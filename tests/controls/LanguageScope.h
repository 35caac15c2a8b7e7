#pragma once

#include "users/TranslationUtility.h"
#include "controls/ShellGlobals.h"

/** Sets the interface language and the UI scale for one test and puts both back after. */
class LanguageScope
{
public:
    explicit LanguageScope (const juce::String& language, float scale = 1.0f)
        : savedLanguage (TranslationUtility::currentLanguage), savedScale (ShellGlobals::uiScale)
    {
        TranslationUtility::currentLanguage = language;
        ShellGlobals::uiScale = scale;
    }

    ~LanguageScope()
    {
        TranslationUtility::currentLanguage = savedLanguage;
        ShellGlobals::uiScale = savedScale;
    }

private:
    juce::String savedLanguage;
    float savedScale;
};
