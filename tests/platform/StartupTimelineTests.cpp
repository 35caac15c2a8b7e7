#include "platform/StartupTimeline.h"

#include <gtest/gtest.h>

TEST (StartupTimeline, CountsFromTheProcessStartNotFromItsFirstUse)
{
    // Whatever ran before this test, the process is at least this old when it asks.
    juce::Thread::sleep (200);
    const auto since = StartupTimeline::millisecondsSinceLaunch();

    EXPECT_GE (since, 200.0);
    EXPECT_LT (since, 24.0 * 3600.0 * 1000.0);
}

TEST (StartupTimeline, KeepsItsStepsInOrderUntilFinishedAndThenNoMore)
{
    StartupTimeline::restart();
    StartupTimeline::mark ("first");
    juce::Thread::sleep (30);
    StartupTimeline::mark ("second");

    const auto block = StartupTimeline::finish();
    ASSERT_EQ (block.size(), 3);
    EXPECT_TRUE (block[0].startsWith ("Start-up timeline"));
    EXPECT_TRUE (block[1].endsWith ("  first"));
    EXPECT_TRUE (block[2].endsWith ("  second"));

    const auto column = [] (const juce::String& line, int index)
    {
        auto columns = juce::StringArray::fromTokens (line, " ", {});
        columns.removeEmptyStrings();
        return columns[index].getIntValue();
    };
    const auto at = [&] (const juce::String& line) { return column (line, 0); };
    const auto took = [&] (const juce::String& line) { return column (line, 1); };
    EXPECT_GE (at (block[2]) - at (block[1]), 29);
    EXPECT_NEAR (took (block[2]), at (block[2]) - at (block[1]), 1) << "each column is rounded by itself";

    EXPECT_FALSE (StartupTimeline::isRecording());
    StartupTimeline::mark ("after the first screen");
    EXPECT_TRUE (StartupTimeline::finish().isEmpty()) << "written once";
}

TEST (StartupTimeline, WritesTimeSinceLaunchAndTimeOfTheStepInColumns)
{
    juce::Array<std::pair<double, juce::String>> steps;
    steps.add ({ 12.4, "TopComponent constructor" });
    steps.add ({ 130.6, "screen 1 shown" });
    const auto block = StartupTimeline::format (steps);

    EXPECT_EQ (block.joinIntoString ("|"),
               "Start-up timeline (ms since launch, ms for the step)"
               "|      12      12  TopComponent constructor"
               "|     131     118  screen 1 shown");
}
