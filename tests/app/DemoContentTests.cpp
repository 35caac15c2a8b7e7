#include "app/DemoContent.h"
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
