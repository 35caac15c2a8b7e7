#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>
#include <juce_core/juce_core.h>

TEST (HarnessSelfCheck, JuceAssertionFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE (jassertfalse, "JUCE Assertion failure");
}

TEST (HarnessSelfCheck, FoldersPointAtATemporaryDirectory)
{
    auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_TRUE (home.getFullPathName().contains ("kelvora-tests-")) << home.getFullPathName();
}

namespace
{
    struct LeakyObject
    {
        JUCE_LEAK_DETECTOR (LeakyObject)
    };
}

// Run only by the ctest entry that checks a leak fails the run.
TEST (HarnessSelfCheck, DISABLED_LeakOnPurpose)
{
    new LeakyObject();
}
