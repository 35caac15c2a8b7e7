// The real app started for a returning learner, as a person starts it: how long from
// launch until the window is painted and until the home screen shows, read from the
// start-up log's timeline. Beside it the same two moments as seen from outside, from
// the spawn: the X server shows the app's window mapped, and the log names the home
// screen shown (what a build without the timeline can be measured by). One warm-up
// start installs the demo content; the measured starts follow in the same folders
// (KELVORA_STARTUP_RUNS of them, 5 unless set); KELVORA_APP starts another build.
// Needs Xvfb or a display, and an audio device for a start like a learner's.
#include "ReturningLearner.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <X11/Xatom.h>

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

    /** A mapped window of that process anywhere below `window`. */
    bool hasMappedWindow (::Display* display, ::Window window, pid_t pid)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        bool ours = false;

        if (XGetWindowProperty (display, window, XInternAtom (display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                                &type, &format, &count, &remaining, &data) == Success && data != nullptr)
        {
            ours = count == 1 && *(unsigned long*) data == (unsigned long) pid;
            XFree (data);
        }

        XWindowAttributes attributes;

        if (ours && XGetWindowAttributes (display, window, &attributes) && attributes.map_state == IsViewable)
            return true;

        ::Window root, parent, *children = nullptr;
        unsigned int number = 0;

        if (! XQueryTree (display, window, &root, &parent, &children, &number))
            return false;

        bool found = false;

        for (unsigned int i = 0; i < number && ! found; ++i)
            found = hasMappedWindow (display, children[i], pid);

        if (children != nullptr)
            XFree (children);

        return found;
    }

    int countOccurrences (const juce::File& log, const juce::String& text)
    {
        const auto all = log.loadFileAsString();
        int count = 0;

        for (int at = all.indexOf (text); at >= 0; at = all.indexOf (at + 1, text))
            ++count;

        return count;
    }

    /** The last timeline block of the log as it stands, empty when there is none. */
    juce::String lastTimeline (const juce::File& log)
    {
        auto lines = juce::StringArray::fromLines (log.loadFileAsString());
        juce::StringArray block;

        for (int i = lines.size(); --i >= 0;)
            if (lines[i].startsWith (timelineHeading))
            {
                for (int j = i; j < lines.size() && (j == i || lines[j].startsWith (" ")); ++j)
                    block.add (lines[j]);
                break;
            }

        return block.joinIntoString ("\n");
    }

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

    const juce::String homeShown ("screen 1 shown");

    /** Starts the app, waits until its start-up log names the home screen shown (and
        holds one more timeline, when the build keeps one), and ends it as the desktop
        asks a program to end. `seen` gets the moments observed from outside. */
    bool startOnce (const juce::File& app, const juce::File& log, Times& seen)
    {
        const auto before = countOccurrences (log, homeShown);
        const auto timelinesBefore = countOccurrences (log, timelineHeading);
        std::unique_ptr<::Display, int (*) (::Display*)> display (XOpenDisplay (nullptr), XCloseDisplay);

        if (display == nullptr)
            return false;

        seen = {};
        const auto path = app.getFullPathName().toStdString();
        char* const argv[] { const_cast<char*> (path.c_str()), nullptr };

        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init (&quiet);
        posix_spawn_file_actions_addopen (&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&quiet, 2, "/dev/null", O_WRONLY, 0);

        pid_t pid = 0;
        const auto launched = juce::Time::getMillisecondCounterHiRes();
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
        const auto deadline = launched + 30000.0;

        // Polled often: the moments are read to a few milliseconds.
        while (! done && ! gone && juce::Time::getMillisecondCounterHiRes() < deadline)
        {
            juce::Thread::sleep (3);
            const auto at = juce::Time::getMillisecondCounterHiRes() - launched;

            if (seen.windowMs < 0 && hasMappedWindow (display.get(), DefaultRootWindow (display.get()), pid))
                seen.windowMs = at;

            if (seen.homeMs < 0 && countOccurrences (log, homeShown) > before)
                seen.homeMs = at;

            gone = exited();
            done = seen.homeMs >= 0 && seen.windowMs >= 0;
        }

        // The timeline follows the home screen's line at once, when the build writes one.
        for (int i = 0; i < 20 && done && countOccurrences (log, timelineHeading) == timelinesBefore; ++i)
            juce::Thread::sleep (50);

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
        std::vector<double> window, home, seenWindow, seenHome;
        Times seen;

        for (auto _ : state)
        {
            ReturningLearner::Folders folders;

            if (! ReturningLearner::seed (folders) || ! startOnce (app, folders.startupLog(), seen))
            {
                state.SkipWithError ("the warm-up start did not reach the home screen");
                return;
            }

            for (int run = 0; run < runs; ++run)
            {
                if (! startOnce (app, folders.startupLog(), seen))
                {
                    state.SkipWithError ("a start did not reach the home screen");
                    return;
                }

                const auto times = readTimeline (folders.startupLog());
                window.push_back (times.windowMs);
                home.push_back (times.homeMs);
                seenWindow.push_back (seen.windowMs);
                seenHome.push_back (seen.homeMs);

                if (juce::SystemStats::getEnvironmentVariable ("KELVORA_STARTUP_TRACE", {}).isNotEmpty())
                {
                    std::fprintf (stderr, "start %d: window %.0f ms, home %.0f ms (seen: window %.0f ms, home %.0f ms)\n",
                                  run + 1, times.windowMs, times.homeMs, seen.windowMs, seen.homeMs);

                    if (run == 0)
                        std::fprintf (stderr, "%s\n", lastTimeline (folders.startupLog()).toRawUTF8());
                }
            }
        }

        state.counters["launch_to_window_ms"] = ReturningLearner::median (window);
        state.counters["launch_to_home_ms"] = ReturningLearner::median (home);
        state.counters["window_ms_min"] = *std::min_element (window.begin(), window.end());
        state.counters["window_ms_max"] = *std::max_element (window.begin(), window.end());
        state.counters["home_ms_min"] = *std::min_element (home.begin(), home.end());
        state.counters["home_ms_max"] = *std::max_element (home.begin(), home.end());
        state.counters["seen_window_ms"] = ReturningLearner::median (seenWindow);
        state.counters["seen_home_ms"] = ReturningLearner::median (seenHome);
        state.counters["seen_window_ms_min"] = *std::min_element (seenWindow.begin(), seenWindow.end());
        state.counters["seen_window_ms_max"] = *std::max_element (seenWindow.begin(), seenWindow.end());
        state.counters["seen_home_ms_min"] = *std::min_element (seenHome.begin(), seenHome.end());
        state.counters["seen_home_ms_max"] = *std::max_element (seenHome.begin(), seenHome.end());
        state.counters["runs"] = (double) window.size();
    }
}

BENCHMARK (BM_ReturningLearnerStartsToTheHomeScreen)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
