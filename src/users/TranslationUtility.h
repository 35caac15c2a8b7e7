#pragma once

#include <juce_core/juce_core.h>

/** The current interface language and the services that depend on it. Interface
    texts go through juce::translate; the language file installs the mappings. */
struct TranslationUtility
{
    /** English name of the current language ("German", "Japanese" …); empty means English. */
    static juce::String currentLanguage;

    /** The maker's web domain, where web addresses get their language code inserted:
        the domain of the maker's site in the service settings, empty when none is set. */
    static juce::String makerWebDomain();

    /** "<shared data>/Languages/": one "<Language>.txt" per language. */
    static juce::File languagesFolder();

    /** Whether a language name read from a user or settings file can only name a file in
        a folder: not empty, no separator, no leading "." and no control character. The
        name becomes part of the language file's, the subtitles' and the summaries' paths. */
    static bool isLanguageName (const juce::String& name);
};

/** Loads the current language's file into the framework's translations, or
    removes all translations (English) when there is no such file. */
void setupLanguageForApp();

/** The current language, "English" when none is set. */
juce::String getCurrentLanguage();

/** Exactly "Japanese" or "Chinese": these change fonts and text sizes. */
bool isJapaneseOrChinese();

/** Two-letter code of the current language (de, fr, es, ja, zh), empty for any other. */
juce::String getLanguageCode();

/** Translates a lesson title, keeping the number after a leading "Group", "Quiz"
    or "On Your Own" as it is. */
juce::String translateLessonTitle (const juce::String& title);

/** Inserts the language code as the first path element after the maker's domain;
    English and foreign addresses pass unchanged. */
juce::String localiseWebAddress (const juce::String& address);
