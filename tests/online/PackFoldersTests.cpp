#include "online/OnlineRig.h"
#include "online/PackFolders.h"

using namespace OnlineRig;

TEST (PackFolders, AnItemMayWriteOnlyItsOwnPlaceBelowItsGroupsFolder)
{
    Home home (false);
    const juce::File outside (home.root().getChildFile ("outside"));
    outside.createDirectory();
    ASSERT_TRUE (home.shared ("Challenges").createDirectory());
    ASSERT_TRUE (outside.createSymbolicLink (home.shared ("Challenges/Linked"), true));

    struct Case
    {
        const char* name;
        const char* token;
        const char* path;
        const char* makeDir;
        const char* leaf;
        const char* pack;
        bool allowed;
    };

    const Case cases[] = {
        { "the pack's own folder",                  "library",   "Challenges/Night Drive", "", "Master.xml", "Night Drive", true },
        { "a lesson added to a core level",         "library",   "Challenges/The Orlimar/23 Echo Space", "", "02 Night Drive, Slow Echo",
                                                                                                             "Night Drive", true },
        { "a makeDir below the group",              "library",   "Demonstrations/Night Drive", "Extra", "Launch.mp4", "Night Drive", true },
        { "a folder of its own in documents",       "documents", "Night Drive Notes", "", "Notes", "Night Drive", true },
        { "the core course writing its own folder", "library",   "Challenges/The Orlimar", "", "Master.xml", "The Orlimar", true },
        { "a group without a path",                 "library",   "", "", "Challenges", "Night Drive", false },
        { "a group without a path, deeper name",    "library",   "", "", "Challenges/Night Drive/x", "Night Drive", false },
        { "the core course's folder itself",        "library",   "Challenges/The Orlimar", "", "Master.xml", "Night Drive", false },
        { "the lessons' container",                 "library",   "Challenges", "", "Night Drive", "Night Drive", false },
        { "the sounds",                             "library",   "Audio", "", "quizCorrect.wav", "Night Drive", false },
        { "the reset patches",                      "library",   "Challenges/Reset", "", "Init", "Night Drive", false },
        { "the video plug-ins",                     "library",   "vlc/plugins", "", "libx.so", "Night Drive", false },
        { "the Remakes pack",                       "library",   "Remakes", "", "Index.xml", "Night Drive", false },
        { "the learner's files",                    "documents", "Kelvora", "", "Ada.syn", "Night Drive", false },
        { "below the learner's files",              "documents", "Kelvora/User Backups", "", "Ada.syn", "Night Drive", false },
        { "a path climbing out",                    "library",   "Challenges/Night Drive/../../..", "", "x", "Night Drive", false },
        { "a makeDir climbing out",                 "library",   "Challenges/Night Drive", "..", "x", "Night Drive", false },
        { "a name climbing out",                    "library",   "Challenges/Night Drive", "", "../../x", "Night Drive", false },
        { "an absolute path",                       "library",   "/etc", "", "passwd", "Night Drive", false },
        { "an unknown token",                       "root",      "etc", "", "passwd", "Night Drive", false },
        { "a symbolic link on the way",             "library",   "Challenges/Linked", "", "x", "Night Drive", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto place = PackFolders::itemPlace (c.token, c.path, c.makeDir, c.leaf, c.pack);

        EXPECT_EQ (place.target != juce::File(), c.allowed) << place.refused;
        EXPECT_EQ (place.refused.isEmpty(), c.allowed);

        if (c.allowed)
        {
            EXPECT_TRUE (place.target.isAChildOf (place.folder));
            EXPECT_TRUE (place.folder.isAChildOf (juce::File (PackFolders::resolveDirToken (c.token))));
        }
    }

    // The Remakes pack passes the same rule for its own folder, and only for that.
    const juce::File shared (Folders::sharedDataFolder());
    EXPECT_NE (PackFolders::confined (shared, { "Remakes" }, "Remakes"), juce::File());
    EXPECT_EQ (PackFolders::confined (shared, { "Audio" }, "Remakes"), juce::File());
    EXPECT_EQ (PackFolders::confined (shared, {}, "Remakes"), juce::File());
}
