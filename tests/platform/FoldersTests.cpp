#include "platform/Folders.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>

namespace
{
    /** Sets an environment variable for one scope and puts the old value back. */
    class ScopedEnvironment
    {
    public:
        ScopedEnvironment (const char* nameToSet, const juce::String& value) : name (nameToSet)
        {
            if (auto* old = std::getenv (name))
                previous = juce::String (old);

            hadValue = std::getenv (name) != nullptr;
            ::setenv (name, value.toRawUTF8(), 1);
        }

        ~ScopedEnvironment()
        {
            if (hadValue)
                ::setenv (name, previous.toRawUTF8(), 1);
            else
                ::unsetenv (name);
        }

    private:
        const char* name;
        juce::String previous;
        bool hadValue = false;
    };
}

TEST (Folders, EnvironmentOverridesEachRoot)
{
    TemporaryFolder folder;
    ScopedEnvironment documents ("KELVORA_DOCUMENTS_DIR", folder.file ("d").getFullPathName());
    ScopedEnvironment appData ("KELVORA_APPDATA_DIR", folder.file ("a").getFullPathName());
    ScopedEnvironment shared ("KELVORA_SHARED_DIR", folder.file ("s").getFullPathName());

    EXPECT_EQ (Folders::userDocuments(), folder.file ("d"));
    EXPECT_EQ (Folders::userApplicationData(), folder.file ("a"));
    EXPECT_EQ (Folders::commonApplicationData(), folder.file ("s"));
    EXPECT_EQ (Folders::sharedDataFolder(), folder.file ("s").getFullPathName() + "/Application Support/Kelvora/");
}

TEST (Folders, XdgDefaultsWhenNotOverridden)
{
    TemporaryFolder folder;
    ScopedEnvironment noAppData ("KELVORA_APPDATA_DIR", "");
    ScopedEnvironment noShared ("KELVORA_SHARED_DIR", "relative/paths/are/ignored");
    ScopedEnvironment config ("XDG_CONFIG_HOME", folder.file ("config").getFullPathName());
    ScopedEnvironment data ("XDG_DATA_HOME", folder.file ("data").getFullPathName());

    EXPECT_EQ (Folders::userApplicationData(), folder.file ("config"));
    EXPECT_EQ (Folders::commonApplicationData(), folder.file ("data"));

    ScopedEnvironment noConfig ("XDG_CONFIG_HOME", "");
    ScopedEnvironment noData ("XDG_DATA_HOME", "");
    auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_EQ (Folders::userApplicationData(), home.getChildFile (".config"));
    EXPECT_EQ (Folders::commonApplicationData(), home.getChildFile (".local/share"));
    EXPECT_NE (Folders::commonApplicationData().getFullPathName(), "/opt");
}

TEST (Folders, SharedDataFolderEndsWithSeparator)
{
    EXPECT_TRUE (Folders::sharedDataFolder().endsWith (Folders::pathSeparator));
}

TEST (Folders, OnlyRelativePathsThatStayInsideAreJoined)
{
    TemporaryFolder folder;
    const auto base = folder.file ("Challenges").getFullPathName() + "/";
    folder.file ("Challenges/Pack/01 Level").createDirectory();

    const struct { const char* relative; bool inside; } cases[] = {
        { "Pack/Master.xml", true }, { "Pack/01 Level//Index.xml", true }, { "Pack/", true }, { "", true },
        { "a..b/c...", true }, { "..hidden", true },
        { "..", false }, { "../x", false }, { "../../x/Master.xml", false }, { "Pack/../../x", false },
        { "Pack/01 Level/../../../x", false }, { "./Pack", false }, { "Pack/./x", false },
        { "/etc/passwd", false }, { "~/secret", false }, { "Pack\\..\\x", false }, { "Pack/\n/x", false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (Folders::staysInside (c.relative), c.inside) << c.relative;

        const auto joined = Folders::joinInside (base, c.relative);
        EXPECT_EQ (joined.isNotEmpty(), c.inside) << c.relative;

        // What the file system makes of an accepted path lies below the folder.
        if (c.inside)
        {
            const auto resolved = std::filesystem::weakly_canonical (joined.toStdString()).string();
            EXPECT_TRUE (juce::String (resolved + "/").startsWith (base)) << c.relative << " -> " << resolved;
        }
    }

    EXPECT_EQ (Folders::joinInside ({}, "Pack"), juce::String());
}
