// A full-HD clip played into a player as wide as the lesson screen's video at scale
// 1.5: how many frames libvlc delivers and the message thread paints each second, and
// what one paint costs. Needs ffmpeg (for the clip) and a display.
#include "video/VLCComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <benchmark/benchmark.h>

namespace
{
    constexpr int clipSeconds = 4, clipRate = 30;

    bool generateClip (const juce::File& target)
    {
        const juce::String length (clipSeconds);
        juce::ChildProcess ffmpeg;
        return ffmpeg.start (juce::StringArray { "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                                 "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=" + juce::String (clipRate)
                                                                          + ":duration=" + length,
                                                 "-f", "lavfi", "-i", "sine=frequency=440:duration=" + length,
                                                 "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                                 "-c:a", "aac", "-shortest", target.getFullPathName() })
            && ffmpeg.waitForProcessToFinish (120000) && ffmpeg.getExitCode() == 0 && target.existsAsFile();
    }

    void BM_PlayFullHdIntoA1008PixelPlayer (benchmark::State& state)
    {
        const juce::ScopedJuceInitialiser_GUI gui;

        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        {
            state.SkipWithError ("no display");
            return;
        }

        const auto clip = juce::File::createTempFile (".mp4");

        if (! generateClip (clip))
        {
            state.SkipWithError ("ffmpeg could not write the clip");
            return;
        }

        VLCComponent::extraArguments = { "--aout=dummy" };
        double deliveredPerSecond = 0, paintedPerSecond = 0, msPerPaint = 0;
        int dropped = 0;

        for (auto _ : state)
        {
            // Painted the way the window's repaint paints it, as soon as the message thread
            // has taken a new frame in (no window: a bare display lacks what a peer needs).
            VLCComponent player;
            player.setBounds (0, 0, 1008, 567);
            juce::Image target (juce::Image::ARGB, player.getWidth(), player.getHeight(), true);
            player.loadVideo (clip.getFullPathName(), {}, false);
            player.play();

            const auto start = juce::Time::getMillisecondCounterHiRes();
            const auto end = start + clipSeconds * 1000.0 + 2000.0;
            double paintMs = 0;
            int seen = 0;

            while (player.getFramesDelivered() < clipSeconds * clipRate && juce::Time::getMillisecondCounterHiRes() < end)
            {
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

                if (player.getFramesDelivered() == seen || ! player.getCurrentFrame().isValid())
                    continue;

                seen = player.getFramesDelivered();
                const auto paintStart = juce::Time::getMillisecondCounterHiRes();
                juce::Graphics g (target);
                player.paintEntireComponent (g, false);
                paintMs += juce::Time::getMillisecondCounterHiRes() - paintStart;
            }

            const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
            deliveredPerSecond = player.getFramesDelivered() / seconds;
            paintedPerSecond = player.getFramesPainted() / seconds;
            dropped = player.getFramesDelivered() - player.getFramesPainted();
            msPerPaint = player.getFramesPainted() > 0 ? paintMs / player.getFramesPainted() : 0.0;
            player.stop();
        }

        state.counters["delivered_fps"] = deliveredPerSecond;
        state.counters["painted_fps"] = paintedPerSecond;
        state.counters["dropped"] = dropped;
        state.counters["ms_per_paint"] = msPerPaint;
        VLCComponent::extraArguments.clear();
        clip.deleteFile();
    }
}

BENCHMARK (BM_PlayFullHdIntoA1008PixelPlayer)->Iterations (1)->Unit (benchmark::kSecond);
