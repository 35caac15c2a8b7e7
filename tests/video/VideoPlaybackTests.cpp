// The player on the real libvlc, under the test run's virtual display: the demo clips
// pre-roll, play to the end with their picture and subtitles, and broken files fail.
#include "video/HelpVideoComponent.h"
#include "video/VideoTestSupport.h"
#include "controls/CurrentLearner.h"
#include "controls/LanguageScope.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"
#include "support/SourceTree.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <dirent.h>

namespace
{
    const juce::File demoLesson = SourceTree::content()
        .getChildFile ("shared/Demonstrations/The Orlimar/01 Your Basic Sound/01 Saw and Pulse Waveforms");

    /** Tests play through an output that needs no device. */
    struct QuietLibvlc
    {
        QuietLibvlc()  { VLCComponent::extraArguments = { "--aout=dummy" }; }
        ~QuietLibvlc() { VLCComponent::extraArguments.clear(); }
    };

    int openFileDescriptors()
    {
        int count = 0;

        if (auto* dir = ::opendir ("/proc/self/fd"))
        {
            while (::readdir (dir) != nullptr)
                ++count;

            ::closedir (dir);
        }

        return count;
    }

    /** Subtitle text is drawn in 0xffff9e: on the flat dark blue clip any bright yellowish
        pixel, the edges of its small letters included, is subtitle ink. */
    bool isSubtitleInk (juce::Colour c)
    {
        return c.getRed() > 120 && c.getGreen() > 120 && c.getBlue() < c.getRed();
    }

    int subtitleInk (const juce::Image& frame, float fromRow, float toRow)
    {
        int count = 0;

        for (int y = (int) (fromRow * (float) frame.getHeight()); y < (int) (toRow * (float) frame.getHeight()); ++y)
            for (int x = 0; x < frame.getWidth(); ++x)
                count += isSubtitleInk (frame.getPixelAt (x, y)) ? 1 : 0;

        return count;
    }

    struct Playback
    {
        explicit Playback (bool subtitles, int position = 3)
        {
            demoLesson.getChildFile ("Demo.mp4").copyFileTo (folder.file ("Demo.mp4"));
            demoLesson.getChildFile ("English.srt").copyFileTo (folder.file ("English.srt"));
            learner.store.userXml->setAttribute ("closedCaption", subtitles ? "true" : "false");
            learner.store.userXml->setAttribute ("videoSpeedWarning", "true");

            VideoParameters params;
            params.subtitlePosition = position;
            component = std::make_unique<MyVideoComponent> (&host, params);
            component->setSize (700, 600);
            component->addToDesktop (0);
            component->setVisible (true);
        }

        ~Playback()
        {
            component.reset();
            drainMessages();
        }

        bool loadUntilReady()
        {
            component->loadVideo (folder.file ("Demo.mp4").getFullPathName());
            return runUntil ([this] { return component->isVideoReady() || component->hasVideoFailed(); }, 15000)
                && component->isVideoReady();
        }

        QuietLibvlc quiet;
        LanguageScope language { "English" };
        CurrentLearner learner;
        TemporaryFolder folder;
        RecordingVideoHost host;
        std::unique_ptr<MyVideoComponent> component;
    };
}

TEST (VideoPlayback, ADemoClipPrerollsPlaysAndEnds)
{
    Playback run (false);
    ASSERT_TRUE (run.loadUntilReady());
    EXPECT_FALSE (run.host.statuses.contains ("Demonstration Playing")) << "the pre-roll is not playing";
    EXPECT_GT (run.component->player->getFramesDelivered(), 0);

    run.component->startVideo (true);
    ASSERT_TRUE (runUntil ([&] { return run.host.statuses.contains ("End Of Demonstration"); }, 15000));
    EXPECT_EQ (run.component->timeTotalLabel.getText(), "00:02");
    EXPECT_TRUE (run.host.events.contains ("videoEnd"));
    EXPECT_FALSE (run.component->hasVideoFailed());

    auto shot = Screenshots::of (*run.component);
    Screenshots::save (shot, "video-player-demo");
    auto picture = run.component->player->getBounds();
    EXPECT_GT (PixelProbes::inkPixels (shot, picture, juce::Colour (0xff282c2f)), picture.getWidth() * picture.getHeight() / 2)
        << "the picture fills the player";
    EXPECT_TRUE (VLCComponent::logFile().existsAsFile());
}

TEST (VideoPlayback, SubtitlesShowInTheNamedBandOnlyWhenOn)
{
#if defined (__SANITIZE_THREAD__)
    // The picture is read while a 0.8 s subtitle shows; this build's player never gets there.
    GTEST_SKIP() << "the thread sanitizer slows the player past the subtitle's time on screen";
#endif

    struct Case { bool on; int position; float bandFrom, bandTo; const char* name; };

    // Middle lands mid-frame only when the margin is reckoned on the 180-row frame, not
    // on the player's height.
    for (auto c : { Case { true, 3, 0.6f, 1.0f, "bottom" }, Case { true, 2, 0.3f, 0.7f, "middle" },
                    Case { true, 1, 0.0f, 0.4f, "top" }, Case { false, 3, 0.0f, 1.0f, "off" } })
    {
        Playback run (c.on, c.position);
        ASSERT_TRUE (generateFlatClip (run.folder.file ("Demo.mp4"), 320, 180, 15, 2.0)) << "needs ffmpeg";
        ASSERT_TRUE (run.loadUntilReady()) << c.name;

        // The first subtitle shows from 0 to 0.8 s: play a little and stop on it.
        run.component->startVideo (true);
        ASSERT_TRUE (runUntil ([&] { return run.component->player->getPosition() > 0.12f; }, MyVideoComponent::defaultPrerollTimeoutMs))
            << c.name << ": the clip did not play";
        run.component->setPlaying (false);
        drainMessages();
        juce::Thread::sleep (150);
        drainMessages();

        auto frame = run.component->player->getCurrentFrame();
        ASSERT_TRUE (frame.isValid()) << c.name;
        EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (320, 180)) << c.name << ": the picture, not the decoder's padded one";
        Screenshots::save (frame, juce::String ("video-subtitles-") + c.name);

        auto inBand = subtitleInk (frame, c.bandFrom, c.bandTo), all = subtitleInk (frame, 0.0f, 1.0f);

        if (c.on)
        {
            EXPECT_GT (inBand, 20) << c.name;
            EXPECT_GT (inBand, all * 8 / 10) << c.name;
        }
        else
        {
            EXPECT_EQ (all, 0) << c.name;
        }
    }
}

TEST (VideoPlayback, BrokenFilesFailWithinTheTimeout)
{
    QuietLibvlc quiet;
    LanguageScope language ("English");
    CurrentLearner learner ([] (juce::XmlElement& root) { root.setAttribute ("videoSpeedWarning", "true"); });
    TemporaryFolder folder;
    RecordingVideoHost host;

    juce::MemoryBlock noise (64 * 1024);
    juce::Random random (21);

    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    folder.file ("Noise.mp4").replaceWithData (noise.getData(), noise.getSize());

    for (auto name : { "Noise.mp4", "Missing.mp4" })
    {
        MyVideoComponent player (&host, {});
        player.setSize (700, 600);
        player.loadVideo (folder.file (name).getFullPathName());
        EXPECT_TRUE (runUntil ([&] { return player.hasVideoFailed(); }, player.prerollTimeoutMs + 1000)) << name;
        EXPECT_FALSE (player.isVideoReady()) << name;
    }

    drainMessages();
}

TEST (VideoPlayback, CreatingAndDestroyingPlayersLeavesNothingOpen)
{
    QuietLibvlc quiet;
    LanguageScope language ("English");
    CurrentLearner learner ([] (juce::XmlElement& root) { root.setAttribute ("videoSpeedWarning", "true"); });
    RecordingVideoHost host;
    auto clip = demoLesson.getChildFile ("Demo.mp4").getFullPathName();

    auto cycle = [&] (int i)
    {
        // Every other one is the help window: its destructor runs before the player's
        // owner silences libvlc.
        std::unique_ptr<MyVideoComponent> player;

        if (i % 2 == 0)
            player = std::make_unique<MyVideoComponent> (&host, VideoParameters());
        else
            player = std::make_unique<HelpVideoComponent> (&host, "Help Video", false);

        player->setSize (700, 600);
        player->loadVideo (clip);

        // Some die in the middle of their pre-roll, the others once playing.
        if (i % 3 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        else if (runUntil ([&] { return player->isVideoReady(); }, 15000))
            player->startVideo (true), juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
    };

    cycle (1);   // libvlc loads its plug-ins once per process
    drainMessages();
    auto before = openFileDescriptors();

    // A dozen in every run; the sanitizer runs ask for more (KELVORA_VIDEO_CYCLES=50).
    const auto cycles = juce::SystemStats::getEnvironmentVariable ("KELVORA_VIDEO_CYCLES", "12").getIntValue();

    for (int i = 0; i < cycles; ++i)
        cycle (i);

    drainMessages();
    EXPECT_EQ (openFileDescriptors(), before);
}
