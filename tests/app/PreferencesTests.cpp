// The Preferences dialog on the real controller: the rows as a learner's file sets
// them, every change in its file at once, the consent switch, and the test sound
// rendered through the controller's mixer at two volumes.
#include "app/PrefsWindow.h"
#include "ControllerRig.h"
#include "controls/Screenshots.h"
#include "platform/ServiceSettings.h"
#include "users/StoreTestSupport.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

using namespace ControllerRig;

namespace
{
    struct Preferences
    {
        explicit Preferences (const juce::String& userAttributes = {}, const juce::String& settingsAttributes = {})
        {
            auto& stats = shell.user();
            stats.userFile = shell.folder.file ("learner.syn");
            stats.userXml = juce::parseXML ("<props " + userAttributes + "><master/></props>");
            EXPECT_TRUE (stats.save());
            currentUserStats = &stats;

            EXPECT_TRUE (AppStats::loadUsersMaster());
            if (auto settings = juce::parseXML ("<users " + settingsAttributes + "/>"))
                for (int i = 0; i < settings->getNumAttributes(); ++i)
                    usersMasterXml->setAttribute (settings->getAttributeName (i), settings->getAttributeValue (i));
            EXPECT_TRUE (AppStats::saveUsersMaster());
        }

        ~Preferences()
        {
            window = nullptr;
            runFor (20);
        }

        PrefComponent& open()
        {
            window = std::make_unique<PrefsWindow> (&shell.top());
            return window->getPanel();
        }

        juce::String userAttribute (const char* name)
        {
            auto saved = juce::parseXML (shell.user().userFile);
            return saved != nullptr ? saved->getStringAttribute (name) : juce::String ("(no file)");
        }

        static juce::String settingsAttribute (const char* name)
        {
            auto saved = juce::parseXML (juce::File (usersMasterPath));
            return saved != nullptr ? saved->getStringAttribute (name) : juce::String ("(no file)");
        }

        Controller shell;
        std::unique_ptr<PrefsWindow> window;
    };

    /** Clicks a toggle as the mouse would: it flips and tells the panel. */
    void click (ButtonKelvora& toggle)
    {
        toggle.setToggleState (! toggle.getToggleState(), juce::sendNotificationSync);
    }

    float rmsOfTestSound (PrefComponent& panel, juce::MixerAudioSource& mixer, double volume)
    {
        panel.responseSlider->setValue (volume, juce::sendNotificationSync);
        panel.buttonClicked (panel.testButton.get());

        juce::AudioBuffer<float> block (2, 512);
        double sum = 0.0;
        int samples = 0;

        for (int i = 0; i < 40; ++i)
        {
            block.clear();
            juce::AudioSourceChannelInfo info (&block, 0, block.getNumSamples());
            mixer.getNextAudioBlock (info);
            const auto rms = block.getRMSLevel (0, 0, block.getNumSamples());
            sum += (double) rms * rms * block.getNumSamples();
            samples += block.getNumSamples();
        }

        panel.transport->stop();
        return (float) std::sqrt (sum / samples);
    }
}

TEST (Preferences, TheRowsStartFromTheLearnersFileAndTheSettings)
{
    const struct { const char* user; const char* settings; bool hide, challenge, standalone, v1, analytics; double volume; } cases[] = {
        { "", "", true, true, true, false, false, 0.6 },
        { "autoHideVisualizerEnabled=\"false\" showV1ClappingEnabled=\"true\" responseVolume=\"0.25\"",
          "analyticsOK=\"true\"", false, true, true, true, true, 0.25 },
        { "showChallengeTooltipsEnabled=\"false\" showStandaloneTooltipsEnabled=\"no\" showV1ClappingEnabled=\"TRUE\"",
          "analyticsOK=\"yes\"", true, false, false, false, false, 0.6 },
    };

    for (const auto& c : cases)
    {
        Preferences preferences (c.user, c.settings);
        auto& panel = preferences.open();
        SCOPED_TRACE (c.user);

        EXPECT_EQ (panel.hideVisualizerButton->getToggleState(), c.hide);
        EXPECT_EQ (panel.challengeTooltipsButton->getToggleState(), c.challenge);
        EXPECT_EQ (panel.standaloneTooltipsButton->getToggleState(), c.standalone);
        EXPECT_EQ (panel.v1ClappingButton->getToggleState(), c.v1);
        EXPECT_EQ (panel.analyticsButton->getToggleState(), c.analytics);
        EXPECT_EQ (panel.analyticsButton->getActiveState(), c.analytics ? 3 : 2);
        EXPECT_DOUBLE_EQ (panel.responseSlider->getValue(), c.volume);
    }
}

TEST (Preferences, EveryToggleAndTheKnobReachTheFileAtOnce)
{
    Preferences preferences;
    auto& panel = preferences.open();

    const struct { ButtonKelvora* toggle; const char* attribute; const char* afterClick; } rows[] = {
        { panel.hideVisualizerButton.get(),     "autoHideVisualizerEnabled",     "false" },
        { panel.challengeTooltipsButton.get(),  "showChallengeTooltipsEnabled",  "false" },
        { panel.standaloneTooltipsButton.get(), "showStandaloneTooltipsEnabled", "false" },
        { panel.v1ClappingButton.get(),         "showV1ClappingEnabled",         "true" },
    };

    for (const auto& row : rows)
    {
        click (*row.toggle);
        EXPECT_EQ (preferences.userAttribute (row.attribute), row.afterClick) << row.attribute;
        click (*row.toggle);
        EXPECT_EQ (preferences.userAttribute (row.attribute), juce::String (row.afterClick) == "true" ? "false" : "true") << row.attribute;
    }

    panel.responseSlider->setValue (0.2, juce::sendNotificationSync);
    EXPECT_NEAR (preferences.userAttribute ("responseVolume").getDoubleValue(), 0.2, 1.0e-9);
    EXPECT_FLOAT_EQ (panel.transport->getLevel(), 0.2f);
}

TEST (Preferences, TheConsentSwitchIsStoredAtOnceAndAnnounced)
{
    Preferences preferences ({}, "analyticsOK=\"false\"");
    RecordedAnalytics analytics;
    auto& panel = preferences.open();
    auto& stats = preferences.shell.user();

    click (*panel.analyticsButton);
    EXPECT_EQ (Preferences::settingsAttribute ("analyticsOK"), "true");
    EXPECT_TRUE (analyticsAllowed);
    EXPECT_TRUE (stats.analyticsSessionActive);
    EXPECT_TRUE (alertTitles().isEmpty()) << "the answer is stored: no question";

    click (*panel.analyticsButton);
    EXPECT_EQ (Preferences::settingsAttribute ("analyticsOK"), "false");
    EXPECT_FALSE (analyticsAllowed);
    EXPECT_FALSE (stats.analyticsSessionActive);

    runFor (50);
    // Starting the session records "startup" first; leaving a running one records "shutdown".
    ASSERT_EQ (analytics.names(), juce::StringArray ({ "startup", "startAnalytics", "stopAnalytics", "shutdown" }));
    for (const auto& event : analytics.events)
        EXPECT_TRUE (event.parameters["dateAndTime"].containsChar ('T')) << event.name;
}

TEST (Preferences, TheTestSoundIsQuieterAtALowerVolume)
{
    Preferences preferences;
    auto& mixer = preferences.shell.top().getMixer();
    mixer.prepareToPlay (512, 44100.0);

    auto& panel = preferences.open();
    ASSERT_NE (panel.testSound, nullptr) << "stars3.wav of the installed content";

    const auto loud = rmsOfTestSound (panel, mixer, 0.6);
    const auto quiet = rmsOfTestSound (panel, mixer, 0.1);

    EXPECT_GT (loud, 0.01f);
    EXPECT_GT (quiet, 0.0f);
    EXPECT_NEAR (quiet / loud, 0.1f / 0.6f, 0.02f);

    preferences.window = nullptr;
    mixer.releaseResources();
}

TEST (Preferences, AMissingTestSoundIsReportedWithTheSupportAddress)
{
    Preferences preferences;
    ServiceSettings::set ({ { ServiceSettings::supportEmail, "help@kelvora.example" } });
    const auto sound = PrefComponent::testSoundFile();
    const auto aside = sound.getSiblingFile ("stars3.aside");
    ASSERT_TRUE (sound.moveFileTo (aside));

    auto& panel = preferences.open();
    EXPECT_EQ (panel.testSound, nullptr);
    EXPECT_EQ (alertTitles(), juce::StringArray ("The audio response file is missing"));
    ASSERT_FALSE (openAlerts().empty());
    EXPECT_TRUE (openAlerts().back()->getAlertContent().messageText.getText().contains ("help@kelvora.example"));

    // The knob still stores the volume; the button plays nothing.
    panel.responseSlider->setValue (0.3, juce::sendNotificationSync);
    panel.buttonClicked (panel.testButton.get());
    EXPECT_NEAR (preferences.userAttribute ("responseVolume").getDoubleValue(), 0.3, 1.0e-9);

    dismissAllAlerts();
    ServiceSettings::set ({});
    EXPECT_TRUE (aside.moveFileTo (sound));
}

TEST (Preferences, TheWindowKeepsItsSizeAtEachScale)
{
    for (float scale : { 1.0f, 1.5f })
    {
        Preferences preferences;
        ShellGlobals::uiScale = scale;   // after the controller, which sets it from the display
        preferences.open();
        auto& window = *preferences.window;
        const juce::Rectangle<int> expected (0, 0, (int) (500 * scale), (int) (400 * scale));

        EXPECT_EQ (window.getLocalBounds(), expected);
        window.setSize (300, 200);
        EXPECT_EQ (window.getLocalBounds(), expected);
        EXPECT_EQ (window.getPanel().getBounds(), juce::Rectangle<int> (0, (int) (15 * scale), expected.getWidth(), expected.getHeight() - (int) (15 * scale)));
        EXPECT_EQ (window.getPanel().responseSlider->getBounds(), juce::Rectangle<int> ((int) (220 * scale), (int) (219 * scale), (int) (32 * scale), (int) (32 * scale)));

        Screenshots::save (Screenshots::of (window), "preferences-scale-" + juce::String (scale));
    }

    ShellGlobals::uiScale = 1.0f;
}

//==============================================================================
namespace
{
    bool nullSinkIsThere()
    {
        juce::ChildProcess pactl;
        return pactl.start ("pactl list short sinks") && pactl.readAllProcessOutput().contains ("\tout\t");
    }

    std::vector<juce::int16> samplesOf (const juce::File& recording)
    {
        juce::MemoryBlock data;
        recording.loadFileAsData (data);
        std::vector<juce::int16> samples (data.getSize() / sizeof (juce::int16));
        data.copyTo (samples.data(), 0, samples.size() * sizeof (juce::int16));
        return samples;
    }

    /** The RMS of the test sound's first half second as the null sink played it, found in
        the recording by its level: a loaded machine starts it late, and may still be
        playing the last take when this one begins, so the button is pressed only once the
        sink has been silent for 200 ms. 0 when the sound was not heard whole. */
    float heardOnTheSink (PrefComponent& panel, const juce::File& recording, double volume)
    {
        constexpr size_t rate = 44100, silence = rate / 5, measured = rate / 2;
        const auto audible = [] (juce::int16 sample) { return std::abs ((int) sample) >= 100; };

        panel.responseSlider->setValue (volume, juce::sendNotificationSync);

        juce::ChildProcess recorder;
        const auto command = "exec parec --device=out.monitor --format=s16le --rate=44100 --channels=1 --latency-msec=20 > '"
                             + recording.getFullPathName() + "'";
        if (! recorder.start (juce::StringArray { "sh", "-c", command }, 0))
            return -1.0f;

        size_t pressedAt = 0;
        const auto silent = runUntilHolds ([&]
        {
            const auto samples = samplesOf (recording);
            pressedAt = samples.size();
            return samples.size() >= silence && std::none_of (samples.end() - (std::ptrdiff_t) silence, samples.end(), audible);
        });

        size_t onset = 0;

        if (silent)
        {
            panel.buttonClicked (panel.testButton.get());
            runUntilHolds ([&]
            {
                const auto samples = samplesOf (recording);
                const auto first = std::find_if (samples.begin() + (std::ptrdiff_t) std::min (pressedAt, samples.size()), samples.end(), audible);
                onset = (size_t) (first - samples.begin());
                return first != samples.end() && samples.size() >= onset + measured;
            });
        }

        recorder.kill();
        panel.transport->stop();

        const auto samples = samplesOf (recording);

        if (! silent || samples.size() < onset + measured)
            return 0.0f;

        double sum = 0.0;
        for (size_t i = onset; i < onset + measured; ++i)
            sum += (double) samples[i] * samples[i];

        return (float) (std::sqrt (sum / (double) measured) / 32768.0);
    }
}

TEST (HeardOnTheSink, ThePreferencesTestSoundIsQuieterAtALowerVolume)
{
    if (! nullSinkIsThere())
        GTEST_SKIP() << "no PulseAudio null sink named out";

    Preferences preferences;

    if (! preferences.shell.openOutputDevice())
        GTEST_SKIP() << "no audio output device";

    auto& panel = preferences.open();
    ASSERT_NE (panel.testSound, nullptr);

    const auto loud = heardOnTheSink (panel, preferences.shell.folder.file ("loud.raw"), 0.6);
    const auto quiet = heardOnTheSink (panel, preferences.shell.folder.file ("quiet.raw"), 0.1);

    EXPECT_GT (loud, 0.02f);
    EXPECT_GT (quiet, 0.002f);
    EXPECT_NEAR (quiet / loud, 0.1f / 0.6f, 0.05f) << "loud " << loud << ", quiet " << quiet;
    std::cout << "heard at 0.6: " << loud << ", at 0.1: " << quiet << std::endl;
}
