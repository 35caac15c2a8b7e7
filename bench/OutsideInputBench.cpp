// Outside input that once held the message thread: a lesson's randomizer weights asking for
// billions of deck entries (refused, target well under 100 ms) and an alert whose texts came
// from a 60,000-character link (cut before layout, target well under 100 ms).
#include "challenge/ChallengeFile.h"
#include "controls/MyAlertWindow.h"
#include "platform/XmlFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <benchmark/benchmark.h>

namespace
{
    void BM_RefuseOversizedRandomizerWeights (benchmark::State& state)
    {
        const juce::String text ("<challenge sameNames='1'><controls/><presets p0='a'/><randomizerWeights>"
                                 "<w name='delayTime'><v name='3' weight='2000000000/2000000000'/></w>"
                                 "</randomizerWeights></challenge>");

        for (auto _ : state)
        {
            auto parsed = XmlFiles::parseText (text);
            const auto contents = ChallengeFile::read (parsed.xml.get(), true, false);
            benchmark::DoNotOptimize (contents.problem);
        }
    }

    void BM_AlertContentFromA60000CharacterLink (benchmark::State& state)
    {
        const juce::ScopedJuceInitialiser_GUI gui;
        const auto level = juce::String::repeatedString ("L", 60000);
        MyAlertComponent fontsLoaded (false, "Lesson Not Found", "Close", "Missing lesson", {});   // not timed

        for (auto _ : state)
        {
            MyAlertComponent content (false, level, "Close", "Missing lesson: The Orlimar -> " + level + " -> Nope", {});
            content.setBounds (0, 0, 500, 165);
            benchmark::DoNotOptimize (content.messageText.getTextHeight());
        }
    }
}

BENCHMARK (BM_RefuseOversizedRandomizerWeights)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_AlertContentFromA60000CharacterLink)->Unit (benchmark::kMillisecond);
