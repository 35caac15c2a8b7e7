// What a session of lessons costs in memory: the real window and controller start for a
// returning learner of the demo course, then open a lesson (its demonstration plays),
// go back home, twenty times (KELVORA_LESSON_CYCLES) over the course's challenge lessons.
// Reports the resident memory on the home screen before the first lesson and after 1, 5
// and 20 of them, and beside it the heap memory in use (KELVORA_LESSON_TRACE=1 prints
// both after every lesson, with the threads, open files and windows): what the
// allocator keeps shows as the difference.
// Needs a display (or Xvfb) and an audio output device, as a lesson does.
#include "ReturningLearner.h"

#include "app/MainWindow.h"
#include "controls/ShellGlobals.h"
#include "platform/Folders.h"
#include "platform/ServiceSettings.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace
{
    bool runUntil (const std::function<bool()>& done, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! done() && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        return done();
    }

    void settle (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    bool screenShown (TopComponent& top, int type)
    {
        return top.currentModuleType == type && top.currentModule != nullptr && top.currentModule->isVisible()
            && ! ShellGlobals::moduleLoading;
    }

    void BM_TwentyLessonsOpenedAndClosed (benchmark::State& state)
    {
        ReturningLearner::Display display;

        if (! display.available)
        {
            state.SkipWithError ("no display and no Xvfb");
            return;
        }

        // The demo course's challenge lessons with a demonstration, taken in turn.
        const std::pair<const char*, const char*> lessons[] = {
            { "1. Your Basic Sound", "Saw and Pulse Waveforms" }, { "12. Shaping the Attack", "Attack and Release" },
            { "22. Wide and Detuned", "Unison Width" },           { "22. Wide and Detuned", "Detune and Chorus" },
            { "23. Echo Space", "Delay Time" },                    { "33. Final Round", "Last Patch" } };

        for (auto _ : state)
        {
            ReturningLearner::Folders folders;

            if (! ReturningLearner::seed (folders))
            {
                state.SkipWithError ("the demo content is missing");
                return;
            }

            const juce::ScopedJuceInitialiser_GUI gui;
            const auto bundled = DemoContent::bundledFolder();
            ServiceSettings::load (bundled.getChildFile ("services.xml"));
            DemoContent::installMissing (bundled.getChildFile ("shared"), juce::File (Folders::sharedDataFolder()));

            auto window = std::make_unique<MainWindow>();
            auto& top = *window->topComponent;

            if (! runUntil ([&] { return screenShown (top, 1); }, 30000))
            {
                state.SkipWithError ("the home screen did not show");
                return;
            }

            if (top.deviceManager.getCurrentAudioDevice() == nullptr
                && ! runUntil ([&] { return top.deviceManager.getCurrentAudioDevice() != nullptr; }, 10000))
            {
                state.SkipWithError ("no audio output device: a lesson needs one");
                return;
            }

            settle (500);
            state.counters["rss_home_mb"] = ReturningLearner::residentMegabytes();
            state.counters["heap_home_mb"] = ReturningLearner::heapInUseMegabytes();

            const int cycles = juce::jmax (1, juce::SystemStats::getEnvironmentVariable ("KELVORA_LESSON_CYCLES", "20").getIntValue());

            for (int cycle = 1; cycle <= cycles; ++cycle)
            {
                const auto& [level, lesson] = lessons[(size_t) (cycle - 1) % std::size (lessons)];

                if (! top.userStats->setCurrentLevelAndLesson (level, lesson))
                {
                    state.SkipWithError ("a lesson of the demo course is missing");
                    return;
                }

                top.launchModule (2);

                if (! runUntil ([&] { return screenShown (top, 2); }, 30000))
                {
                    state.SkipWithError ("a lesson did not open");
                    return;
                }

                settle (300);   // the demonstration plays a little
                top.launchModule (1);

                if (! runUntil ([&] { return screenShown (top, 1); }, 30000))
                {
                    state.SkipWithError ("the home screen did not come back");
                    return;
                }

                settle (300);

                if (juce::SystemStats::getEnvironmentVariable ("KELVORA_LESSON_TRACE", {}).isNotEmpty())
                    std::fprintf (stderr, "lesson %d: resident %.1f MB, heap %.1f MB, %d threads, %d files open, %d windows\n", cycle,
                                  ReturningLearner::residentMegabytes(), ReturningLearner::heapInUseMegabytes(),
                                  ReturningLearner::countEntries ("task"), ReturningLearner::countEntries ("fd"),
                                  juce::Desktop::getInstance().getNumComponents());

                if (cycle == 1 || cycle == 5 || cycle == cycles)
                {
                    const auto after = "_after_" + std::to_string (cycle) + "_mb";
                    state.counters["rss" + after] = ReturningLearner::residentMegabytes();
                    state.counters["heap" + after] = ReturningLearner::heapInUseMegabytes();
                }
            }

            window = nullptr;
            settle (100);
        }
    }
}

BENCHMARK (BM_TwentyLessonsOpenedAndClosed)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
