#include "users/TranslationUtility.h"

#include "platform/Folders.h"
#include "platform/ServiceSettings.h"
#include "platform/XmlFiles.h"

juce::String TranslationUtility::currentLanguage;

juce::String TranslationUtility::makerWebDomain()
{
    return ServiceSettings::makerDomain();
}

juce::File TranslationUtility::languagesFolder()
{
    return juce::File (Folders::sharedDataFolder() + "Languages");
}

bool TranslationUtility::isLanguageName (const juce::String& name)
{
    if (name.isEmpty() || name.containsAnyOf ("/\\") || name.startsWithChar ('.'))
        return false;

    for (auto c : name)
        if (c < 0x20 || c == 0x7f)
            return false;

    return true;
}

void setupLanguageForApp()
{
    constexpr juce::int64 maxLanguageFileBytes = 8 * 1024 * 1024;
    const auto& name = TranslationUtility::currentLanguage;

    // The name comes from files a user can hand around: it may only pick a file
    // inside the languages folder, never walk out of it.
    const bool plainName = TranslationUtility::isLanguageName (name);
    auto file = TranslationUtility::languagesFolder().getChildFile (name + ".txt");

    // A language file is text, not XML, but it is read the same guarded way.
    juce::String text;
    XmlFiles::Problem problem;

    if (plainName && XmlFiles::readText (file, maxLanguageFileBytes, text, problem))
    {
        juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings (text, true));
        return;
    }

    juce::LocalisedStrings::setCurrentMappings (nullptr);
}

juce::String getCurrentLanguage()
{
    return TranslationUtility::currentLanguage.isEmpty() ? juce::String ("English")
                                                          : TranslationUtility::currentLanguage;
}

bool isJapaneseOrChinese()
{
    return TranslationUtility::currentLanguage == "Japanese" || TranslationUtility::currentLanguage == "Chinese";
}

juce::String getLanguageCode()
{
    static const std::pair<const char*, const char*> codes[] {
        { "German", "de" }, { "French", "fr" }, { "Spanish", "es" }, { "Japanese", "ja" }, { "Chinese", "zh" }
    };

    for (auto& [language, code] : codes)
        if (TranslationUtility::currentLanguage == language)
            return code;

    return {};
}

juce::String translateLessonTitle (const juce::String& title)
{
    // The word stands at the start of such titles; its length is what is cut.
    for (auto word : { "Group", "Quiz", "On Your Own" })
    {
        juce::String prefix (word);

        if (title.contains (prefix))
            return juce::translate (prefix) + title.substring (prefix.length());
    }

    return juce::translate (title);
}

juce::String localiseWebAddress (const juce::String& address)
{
    auto language = TranslationUtility::currentLanguage;

    if (language.isEmpty() || language == "English")
        return address;

    const auto domain = TranslationUtility::makerWebDomain();
    auto start = address.indexOf (domain);

    if (domain.isEmpty() || start < 0)
        return address;

    auto end = start + domain.length();
    auto stop = end;

    if (address[end] == '/')
    {
        stop = address.indexOfChar (end, ' ');

        if (stop < 0)
            stop = address.indexOfChar (end, '.');

        if (stop < 0)
            stop = address.length();
    }

    auto tail = address.substring (end, stop);
    auto old = address.substring (start, stop);
    return address.replace (old, domain + "/" + getLanguageCode() + tail);
}
