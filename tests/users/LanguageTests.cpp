// Interface languages: the current language, language files, lesson titles and
// localised web addresses.
#include "users/StoreTestSupport.h"
#include "platform/ServiceSettings.h"

using namespace StoreTest;

namespace
{
    void writeLanguageFile (const juce::String& language, const juce::String& text)
    {
        auto file = TranslationUtility::languagesFolder().getChildFile (language + ".txt");
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
    }
}

TEST (Language, NameCodeAndScriptFollowTheCurrentLanguage)
{
    IsolatedStores stores;

    struct Case { const char* current; const char* name; const char* code; bool cjk; };
    const Case cases[] {
        { "", "English", "", false },
        { "English", "English", "", false },
        { "German", "German", "de", false },
        { "French", "French", "fr", false },
        { "Spanish", "Spanish", "es", false },
        { "Japanese", "Japanese", "ja", true },
        { "Chinese", "Chinese", "zh", true },
        { "japanese", "japanese", "", false },
        { "Italian", "Italian", "", false },
    };

    for (auto& c : cases)
    {
        TranslationUtility::currentLanguage = c.current;
        EXPECT_EQ (getCurrentLanguage(), c.name) << c.current;
        EXPECT_EQ (getLanguageCode(), c.code) << c.current;
        EXPECT_EQ (isJapaneseOrChinese(), c.cjk) << c.current;
    }
}

TEST (Language, ALanguageFileTranslatesAndAMissingOneMeansEnglish)
{
    IsolatedStores stores;
    writeLanguageFile ("German", "language: German\ncountries: de at ch\n\n"
                                 "\"Quiz\" = \"Quiz-DE\"\n"
                                 "\"group\" = \"Gruppe\"\n"
                                 "\"On Your Own\" = \"Allein\"\n"
                                 "\"Saw Waves\" = \"S\\\"agezahn\"\n"
                                 "\"Empty\" = \"\"\n");

    struct Case { const char* title; const char* german; const char* english; };
    const Case cases[] {
        { "Quiz 12", "Quiz-DE 12", "Quiz 12" },
        { "Group 27", "Gruppe 27", "Group 27" },              // keys match without regard to case
        { "On Your Own 33", "Allein 33", "On Your Own 33" },
        { "Saw Waves", "S\"agezahn", "Saw Waves" },
        { "Empty", "Empty", "Empty" },                        // an empty translation adds nothing
        { "Big Group Quiz", "Grupperoup Quiz", "Grouproup Quiz" },  // the first five characters go, wherever the word is
    };

    TranslationUtility::currentLanguage = "German";
    setupLanguageForApp();

    for (auto& c : cases)
        EXPECT_EQ (translateLessonTitle (c.title), c.german) << c.title;

    for (auto language : { "Spanish", "", "../Languages/German" })
    {
        TranslationUtility::currentLanguage = language;
        setupLanguageForApp();

        for (auto& c : cases)
            EXPECT_EQ (translateLessonTitle (c.title), c.english) << language << ": " << c.title;
    }
}

TEST (Language, WebAddressesOfTheMakerGetTheLanguageCode)
{
    IsolatedStores stores;
    ServiceSettings::set ({ { ServiceSettings::makerSite, "https://www.kelvora.com/" } });

    struct Case { const char* language; const char* address; const char* expected; };
    const Case cases[] {
        { "French", "https://www.kelvora.com/remakes", "https://www.kelvora.com/fr/remakes" },
        { "French", "https://www.kelvora.com/remakes/bells.html", "https://www.kelvora.com/fr/remakes/bells.html" },
        { "Japanese", "https://kelvora.com", "https://kelvora.com/ja" },
        { "German", "see https://kelvora.com/a b", "see https://kelvora.com/de/a b" },
        { "Italian", "https://www.kelvora.com/remakes", "https://www.kelvora.com//remakes" },
        { "English", "https://www.kelvora.com/remakes", "https://www.kelvora.com/remakes" },
        { "", "https://www.kelvora.com/remakes", "https://www.kelvora.com/remakes" },
        { "French", "https://example.org/remakes", "https://example.org/remakes" },
    };

    for (auto& c : cases)
    {
        TranslationUtility::currentLanguage = c.language;
        EXPECT_EQ (localiseWebAddress (c.address), c.expected) << c.language << ": " << c.address;
    }

    // Without a maker's site nothing is changed.
    ServiceSettings::set ({});
    TranslationUtility::currentLanguage = "French";
    EXPECT_EQ (localiseWebAddress ("https://www.kelvora.com/remakes"), "https://www.kelvora.com/remakes");
}

TEST (Language, ANameFromAUserOrSettingsFileThatLeavesAFolderIsNoChoice)
{
    IsolatedStores stores;
    const struct { const char* stored; bool kept; } cases[] {
        { "German", true }, { "", true }, { "Portuguese", true },
        { "../../../../x", false }, { "..", false }, { "/etc/x", false }, { "a\\b", false }, { "Ger\nman", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        UserStats user;
        user.userXml = juce::parseXML ("<props><master/></props>");
        user.userXml->setAttribute ("currentAppLanguage", c.stored);
        TranslationUtility::currentLanguage = "French";
        EXPECT_EQ (user.getCurrentAppLanguage(), c.kept ? juce::String (c.stored) : juce::String ("French"));

        // The settings file's language alike: what is refused reads as English.
        const juce::File settings (AppStats::getUsersMasterFile (AppStats::getMajorVersion(), true));
        juce::XmlElement users ("users");
        users.setAttribute ("appLanguage", c.stored);
        ASSERT_TRUE (settings.getParentDirectory().createDirectory() && users.writeTo (settings));
        ASSERT_EQ (AppStats::openUsersMaster(), AppStats::OpenResult::opened);
        EXPECT_EQ (TranslationUtility::currentLanguage, c.kept ? juce::String (c.stored) : juce::String());
    }

    UserStats user;
    user.userXml = juce::parseXML ("<props><master/></props>");
    TranslationUtility::currentLanguage = "French";
    EXPECT_EQ (user.getCurrentAppLanguage(), "French") << "no choice stored";
}
