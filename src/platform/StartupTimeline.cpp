#include "platform/StartupTimeline.h"

#include <fstream>
#include <iterator>
#include <string>

#include <time.h>
#include <unistd.h>

namespace StartupTimeline
{
    namespace
    {
        constexpr int maxSteps = 1000;

        double nowSinceBootMs()
        {
            timespec now {};
            clock_gettime (CLOCK_BOOTTIME, &now);
            return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
        }

        /** The process's start in milliseconds since boot, from /proc (field 22 of
            "stat", in clock ticks); 0 when it cannot be read. */
        double processStartSinceBootMs()
        {
            // Read to its end: /proc files report a size of 0, which the framework's
            // file streams take for empty.
            std::ifstream in ("/proc/self/stat");
            std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
            const auto stat = juce::String (text);

            // The command name in parentheses may hold blanks: count after its end.
            const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", {});

            // After the name the state is field 3, so the start time (field 22) is the 20th.
            if (fields.size() < 20)
                return 0.0;

            const auto ticks = fields[19].getLargeIntValue();
            const auto perSecond = sysconf (_SC_CLK_TCK);
            return ticks > 0 && perSecond > 0 ? (double) ticks * 1000.0 / (double) perSecond : 0.0;
        }

        struct Recorder
        {
            double launchSinceBootMs = 0.0;
            bool recording = true;
            juce::Array<std::pair<double, juce::String>> steps;

            Recorder()
            {
                launchSinceBootMs = processStartSinceBootMs();

                if (launchSinceBootMs <= 0.0 || launchSinceBootMs > nowSinceBootMs())
                    launchSinceBootMs = nowSinceBootMs();
            }
        };

        Recorder& recorder()
        {
            static Recorder instance;
            return instance;
        }
    }

    double millisecondsSinceLaunch()
    {
        return nowSinceBootMs() - recorder().launchSinceBootMs;
    }

    void mark (const juce::String& step)
    {
        auto& r = recorder();

        // A start-up that never reaches a screen keeps only its first steps.
        if (r.recording && r.steps.size() < maxSteps)
            r.steps.add ({ millisecondsSinceLaunch(), step });
    }

    bool isRecording()
    {
        return recorder().recording;
    }

    juce::StringArray finish()
    {
        auto& r = recorder();

        if (! r.recording)
            return {};

        r.recording = false;
        auto block = format (r.steps);
        r.steps.clear();
        return block;
    }

    void restart()
    {
        auto& r = recorder();
        r.steps.clear();
        r.recording = true;
    }

    juce::StringArray format (const juce::Array<std::pair<double, juce::String>>& steps)
    {
        juce::StringArray lines;
        lines.add ("Start-up timeline (ms since launch, ms for the step)");

        double before = 0.0;

        for (const auto& [at, step] : steps)
        {
            lines.add (juce::String ((int) std::lround (at)).paddedLeft (' ', 8)
                       + juce::String ((int) std::lround (at - before)).paddedLeft (' ', 8) + "  " + step);
            before = at;
        }

        return lines;
    }
}
