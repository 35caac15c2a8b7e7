// A learner's whole way through the demo course's first challenge, in-process: the tab
// hosted as the lesson screen hosts it, the real audio device (the test run's null sink)
// recorded and compared by spectrum, and the learner's real file on disk.
#include "ChallengeRig.h"
#include "engine/AudioMeasure.h"
#include "support/SourceTree.h"

using namespace ChallengeRig;

namespace
{
    const juce::String lessonFolder = "The Orlimar/01 Your Basic Sound/01 Saw and Pulse Waveforms";

    /** The shipped lesson, installed in the shared folder for the scope. */
    struct InstalledLesson
    {
        InstalledLesson()
        {
            const auto shipped = SourceTree::content().getChildFile ("shared/Challenges").getChildFile (lessonFolder);
            folder.getParentDirectory().createDirectory();
            EXPECT_TRUE (shipped.copyDirectoryTo (folder));
        }

        ~InstalledLesson()  { juce::File (Folders::sharedDataFolder() + "Challenges/The Orlimar").deleteRecursively(); }

        juce::File folder { juce::File (Folders::sharedDataFolder() + "Challenges").getChildFile (lessonFolder) };
    };

    /** Power in third-octave bands from 100 Hz to 12 kHz, averaged over frames and summing to 1. */
    std::vector<double> bandShares (const std::vector<float>& x, double sampleRate)
    {
        constexpr int frame = 4096;
        std::vector<double> bands;

        for (double f = 100.0; f < 12000.0; f *= std::pow (2.0, 1.0 / 3.0))
            bands.push_back (0.0);

        for (size_t start = 0; start + frame <= x.size(); start += frame)
        {
            const auto s = AudioMeasure::spectrum (x.data() + start, frame, sampleRate);
            size_t band = 0;

            for (double f = 100.0; f < 12000.0 && band < bands.size(); f *= std::pow (2.0, 1.0 / 3.0), ++band)
                for (size_t b = (size_t) (f / s.binWidth); b < s.power.size() && b * s.binWidth < f * std::pow (2.0, 1.0 / 3.0); ++b)
                    bands[band] += s.power[b];
        }

        double total = 0.0;

        for (auto p : bands)
            total += p;

        for (auto& p : bands)
            p = total > 0.0 ? p / total : 0.0;

        return bands;
    }

    double distance (const std::vector<double>& a, const std::vector<double>& b)
    {
        double d = 0.0;

        for (size_t i = 0; i < a.size(); ++i)
            d += std::abs (a[i] - b[i]);

        return d;
    }

    juce::XmlElement* savedProgress (const juce::XmlElement& userFile)
    {
        auto* master = userFile.getChildByName ("master");

        for (auto* section : master->getChildIterator())
            for (auto* level : section->getChildIterator())
                for (auto* lesson : level->getChildIterator())
                    if (lesson->getStringAttribute ("path") == "01 Saw and Pulse Waveforms")
                        return lesson->getChildByName ("progress");

        return nullptr;
    }
}

TEST (ChallengeEndToEnd, TheLearnerHearsMatchesSubmitsAndFinishesTheFirstChallenge)
{
    DefaultReset reset;
    ResponseSounds sounds;
    Learner learner;
    InstalledLesson installed;
    const juce::ScopedValueSetter<bool> inProgress (ShellGlobals::lessonInProgress, true);
    ASSERT_EQ (currentLessonElement->getStringAttribute ("name"), "Saw and Pulse Waveforms");

    Screen screen (installed.folder.getFullPathName() + "/", 2, true, true);
    ASSERT_TRUE (screen.loaded);

    if (! screen.hasDevice)
        GTEST_SKIP() << "no audio output device";

    auto& tab = *screen.tab;
    auto& panel = screen.panel();
    FinishPanel finish;
    tab.setFinishPanel (&finish);
    tab.shortcutsEnabled = true;
    const auto rate = screen.host.deviceManager.getCurrentAudioDevice()->getCurrentSampleRate();
    const auto seconds = (int) (rate * 1.5);
    std::vector<float> hidden, reset0, matched;

    // The phrase as the learner hears it.
    auto hearPhrase = [&]
    {
        tab.setPlaying (true);
        ASSERT_TRUE (waitFor ([&] { return screen.source().isPlaying(); }, 2000));
        Mouse::settle (150);
        std::vector<float> phrase;
        ASSERT_TRUE (screen.host.tap.capture (seconds, phrase));
        EXPECT_GT (AudioMeasure::rms (phrase), 0.005);
    };

    // One held note, so that two patches are compared on the same pitch.
    auto recordNote = [&] (std::vector<float>& out)
    {
        tab.setPlaying (false);
        Mouse::settle (150);
        tab.synthHost->keyboardState.noteOn (1, 57, 0.8f);
        Mouse::settle (200);
        ASSERT_TRUE (screen.host.tap.capture (seconds, out));
        tab.synthHost->keyboardState.noteOff (1, 57, 0.0f);
        Mouse::settle (100);
        EXPECT_GT (AudioMeasure::rms (out), 0.005);
    };

    // Start: the hidden patch plays by itself.
    screen.click (*tab.nextButton);
    ASSERT_EQ (panel.hiddenPatchShown, 1);
    hearPhrase();
    recordNote (hidden);

    // X: the visible patch, a plain saw, sounds different.
    EXPECT_TRUE (tab.keyPressed (juce::KeyPress ('x')));
    ASSERT_EQ (panel.hiddenPatchShown, 0);
    hearPhrase();
    recordNote (reset0);

    // The waveform the hidden patch uses: now the two sound alike.
    panel.getComboBox (P::osc1Wave)->setSelectedId (2, juce::sendNotificationSync);
    recordNote (matched);

    const auto h = bandShares (hidden, rate), r = bandShares (reset0, rate), m = bandShares (matched, rate);
    EXPECT_GT (distance (h, r), 0.1) << distance (h, r);
    EXPECT_LT (distance (h, m), distance (h, r) / 4.0) << distance (h, m) << " against " << distance (h, r);

    // Submit: three stars, the result kept in the learner's file and the patch in userPre.xml.
    screen.click (*tab.nextButton);
    EXPECT_EQ (screen.host.patchResult, 3);
    EXPECT_EQ (screen.host.statuses.strings.getLast(), "Perfect!");

    const auto onDisk = StoreFiles::parseOwnXml (learner.user->userFile);
    ASSERT_NE (onDisk, nullptr);
    auto* progress = savedProgress (*onDisk);
    ASSERT_NE (progress, nullptr);
    EXPECT_EQ (progress->getChildByName ("scores")->getStringAttribute ("p0"), "3.0");

    const auto userPatch = juce::parseXML (SynthComponent::userPatchFile());
    ASSERT_NE (userPatch, nullptr);
    EXPECT_EQ (userPatch->getIntAttribute ("osc1Wave"), 2);
    EXPECT_EQ (tab.userPatchFile, SynthComponent::userPatchFile().getFullPathName());

    // The second patch, matched by its two controls, and the finish.
    screen.click (*tab.nextButton);
    screen.click (*tab.myPatchButton);
    panel.getComboBox (P::osc1Wave)->setSelectedId (2, juce::sendNotificationSync);
    panel.getSlider (P::osc1PW)->setValue (0.12, juce::sendNotificationSync);
    screen.click (*tab.nextButton);
    EXPECT_EQ (screen.host.patchResult, 3);
    screen.click (*tab.nextButton);
    tab.setPlaying (false);

    EXPECT_EQ (finish.scores, (std::vector<int> { 3 }));
    EXPECT_EQ (screen.host.headerScoreStars, 3.0f);
    EXPECT_EQ (tab.responseFile.getFileName(), "finish100.wav");
    const auto after = StoreFiles::parseOwnXml (learner.user->userFile);
    ASSERT_NE (after, nullptr);
    EXPECT_EQ (savedProgress (*after), nullptr);
}
