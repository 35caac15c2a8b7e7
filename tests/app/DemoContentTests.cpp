#include "app/DemoContent.h"
#include "users/StoreFiles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

TEST (DemoContent, InstallsMissingFilesAndNeverOverwritesTheUsers)
{
    TemporaryFolder from, to;
    from.file ("Audio").createDirectory();
    from.file ("Challenges").createDirectory();
    from.file ("Audio/Woodblock.wav").replaceWithText ("bundled");
    from.file ("Challenges/Reset").replaceWithText ("bundled reset");

    to.file ("Challenges").createDirectory();
    to.file ("Challenges/Reset").replaceWithText ("the user's own");

    EXPECT_TRUE (DemoContent::installMissing (from.get(), to.get()));
    EXPECT_EQ (to.file ("Audio/Woodblock.wav").loadFileAsString(), "bundled");
    EXPECT_EQ (to.file ("Challenges/Reset").loadFileAsString(), "the user's own");
}

TEST (DemoContent, MissingSourceIsReported)
{
    TemporaryFolder to;
    EXPECT_FALSE (DemoContent::installMissing (to.file ("nowhere"), to.get()));
}

TEST (DemoContent, ADamagedCopyOfABundledFileIsKeptAsideAndReplaced)
{
    struct Row { const char* what; const char* present; bool replaced; };
    const Row rows[] {
        { "cut off", "<Kelvora osc1On=\"1\" cut", true },
        { "empty", "", true },
        { "another root", "<Other/>", true },
        { "hostile", "<!DOCTYPE Kelvora [<!ENTITY e \"e\">]><Kelvora osc1On=\"&e;\"/>", true },
        { "changed but sound", "<Kelvora osc1On=\"0\"/>", false },
    };

    for (const auto& row : rows)
    {
        TemporaryFolder from, to;
        const auto bundledText = juce::String ("<?xml version=\"1.0\"?>\n<Kelvora osc1On=\"1\"/>\n");
        from.file ("presets/Lead.xml").getParentDirectory().createDirectory();
        from.file ("presets/Lead.xml").replaceWithText (bundledText);
        from.file ("Audio/Woodblock.wav").getParentDirectory().createDirectory();
        from.file ("Audio/Woodblock.wav").replaceWithText ("RIFF, not XML");

        // A learner's own files: one with no bundled counterpart, one a bundled non-XML file.
        to.file ("presets/Lead.xml").getParentDirectory().createDirectory();
        to.file ("presets/Lead.xml").replaceWithText (row.present);
        to.file ("presets/Mine.xml").replaceWithText ("<Kelvora osc1On=");
        to.file ("Audio/Woodblock.wav").getParentDirectory().createDirectory();
        to.file ("Audio/Woodblock.wav").replaceWithText ("<damaged");

        juce::Array<juce::File> setAside;
        EXPECT_TRUE (DemoContent::installMissing (from.get(), to.get(), &setAside)) << row.what;

        const auto bundled = from.file ("presets/Lead.xml").loadFileAsString();
        EXPECT_EQ (to.file ("presets/Lead.xml").loadFileAsString(), row.replaced ? bundled : juce::String (row.present)) << row.what;
        ASSERT_EQ (setAside.size(), row.replaced ? 1 : 0) << row.what;

        if (row.replaced)
        {
            EXPECT_EQ (setAside[0].getFileName(), "Lead_" + StoreFiles::dateStamp() + ".bad") << row.what;
            EXPECT_EQ (setAside[0].loadFileAsString(), row.present) << row.what;
        }

        EXPECT_EQ (to.file ("presets/Mine.xml").loadFileAsString(), "<Kelvora osc1On=") << row.what;
        EXPECT_EQ (to.file ("Audio/Woodblock.wav").loadFileAsString(), "<damaged") << row.what;
    }
}
