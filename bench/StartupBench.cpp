// The real app started for a returning learner, as a person starts it: how long from
// launch until the window is painted and until the home screen shows, read from the
// start-up log's timeline. One warm-up start installs the demo content; the measured
// starts follow in the same folders (KELVORA_STARTUP_RUNS of them, 5 unless set).
// Needs Xvfb or a display, and an audio device for a start like a learner's.
#include "ReturningLearner.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
    const juce::String timelineHeading ("Start-up timeline (");

    juce::File findApp()
    {
        auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("KELVORA_APP", {});

        if (fromEnvironment.isNotEmpty())
            return juce::File (fromEnvironment);

        // Beside this benchmark's build folder: <build>/src/Kelvora_artefacts/<config>/Kelvora.
        auto artefacts = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                             .getParentDirectory().getSiblingFile ("src").getChildFile ("Kelvora_artefacts");

        for (const auto& entry : juce::RangedDirectoryIterator (artefacts, false, "*", juce::File::findDirectories))
            if (auto app = entry.getFile().getChildFile ("Kelvora"); app.existsAsFile())
                return app;

        return {};
    }

    struct Times
    {
        double windowMs = -1, homeMs = -1;
    };

    /** The last timeline block of the log: when the window was painted and the home screen shown. */
    Times readTimeline (const juce::File& log)
    {
        auto lines = juce::StringArray::fromLines (log.loadFileAsString());
        Times times;
        int start = -1;

        for (int i = lines.size(); --i >= 0;)
            if (lines[i].startsWith (timelineHeading))
            {
                start = i;
                break;
            }

        if (start < 0)
            return times;

        for (int i = start + 1; i < lines.size() && lines[i].startsWith (" "); ++i)
        {
            auto fields = juce::StringArray::fromTokens (lines[i], " ", {});
            fields.removeEmptyStrings();
            const auto step = lines[i].substring (18);
            const auto at = fields[0].getDoubleValue();

            if (step == "window painted" && times.windowMs < 0)
                times.windowMs = at;
            else if (step == "screen 1 shown" && times.homeMs < 0)
                times.homeMs = at;
        }

        return times;
    }

    int countTimelines (const juce::File& log)
    {
        const auto text = log.loadFileAsString();
        int count = 0;

        for (int at = text.indexOf (timelineHeading); at >= 0; at = text.indexOf (at + 1, timelineHeading))
            ++count;

        return count;
    }

    /** Starts the app, waits until its start-up log holds one more timeline, and ends it
        as the desktop asks a program to end. */
    bool startOnce (const juce::File& app, const juce::File& log)
    {
        const auto before = countTimelines (log);
        const auto path = app.getFullPathName().toStdString();
        char* const argv[] { const_cast<char*> (path.c_str()), nullptr };

        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init (&quiet);
        posix_spawn_file_actions_addopen (&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&quiet, 2, "/dev/null", O_WRONLY, 0);

        pid_t pid = 0;
        const auto spawned = posix_spawn (&pid, path.c_str(), &quiet, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy (&quiet);

        if (! spawned)
            return false;

        const auto exited = [pid]
        {
            int status = 0;
            return waitpid (pid, &status, WNOHANG) == pid;
        };

        bool done = false, gone = false;

        for (int i = 0; i < 600 && ! done && ! gone; ++i)
        {
            juce::Thread::sleep (50);
            done = countTimelines (log) > before;
            gone = exited();
        }

        if (! gone)
        {
            ::kill (pid, SIGTERM);

            for (int i = 0; i < 200 && ! gone; ++i)
            {
                juce::Thread::sleep (50);
                gone = exited();
            }

            // The next start must find no instance running.
            if (! gone)
            {
                ::kill (pid, SIGKILL);
                waitpid (pid, nullptr, 0);
            }
        }

        return done;
    }

    void BM_ReturningLearnerStartsToTheHomeScreen (benchmark::State& state)
    {
        const auto app = findApp();

        if (! app.existsAsFile())
        {
            state.SkipWithError ("the app is not built (or set KELVORA_APP)");
            return;
        }

        ReturningLearner::Display display;

        if (! display.available)
        {
            state.SkipWithError ("no display and no Xvfb");
            return;
        }

        const int runs = juce::jmax (1, juce::SystemStats::getEnvironmentVariable ("KELVORA_STARTUP_RUNS", "5").getIntValue());
        std::vector<double> window, home;

        for (auto _ : state)
        {
            ReturningLearner::Folders folders;

            if (! ReturningLearner::seed (folders) || ! startOnce (app, folders.startupLog()))
            {
                state.SkipWithError ("the warm-up start did not reach the home screen");
                return;
            }

            for (int run = 0; run < runs; ++run)
            {
                if (! startOnce (app, folders.startupLog()))
                {
                    state.SkipWithError ("a start did not reach the home screen");
                    return;
                }

                const auto times = readTimeline (folders.startupLog());
                window.push_back (times.windowMs);
                home.push_back (times.homeMs);
            }
        }

        state.counters["launch_to_window_ms"] = ReturningLearner::median (window);
        state.counters["launch_to_home_ms"] = ReturningLearner::median (home);
        state.counters["window_ms_min"] = *std::min_element (window.begin(), window.end());
        state.counters["window_ms_max"] = *std::max_element (window.begin(), window.end());
        state.counters["home_ms_min"] = *std::min_element (home.begin(), home.end());
        state.counters["home_ms_max"] = *std::max_element (home.begin(), home.end());
        state.counters["runs"] = (double) window.size();
    }
}

BENCHMARK (BM_ReturningLearnerStartsToTheHomeScreen)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
