#pragma once

// The quiz screen on a real synth host, with a recorder standing in for the controller whose
// mixer plays on the test run's output (the null sink) through a tap that records it, over a
// small quiz written into a temporary folder.

#include "LessonRig.h"
#include "engine/SynthAudioSource.h"
#include "lessons/QuizComponent.h"
#include "lessons/QuizFile.h"
#include "lessons/QuizFinishComponent.h"

namespace QuizRig
{
    using ChallengeRig::waitFor;

    struct Host : LessonRig::Host
    {
        Host()    { player.setSource (&tap); }

        ~Host() override
        {
            deviceManager.removeAudioCallback (&player);
            player.setSource (nullptr);
        }

        /** Opens the default output (the null sink under scripts/test.sh); false without one. */
        bool openDevice()
        {
            deviceManager.initialise (0, 2, nullptr, true);

            if (deviceManager.getCurrentAudioDevice() == nullptr)
                return false;

            deviceManager.addAudioCallback (&player);
            return true;
        }

        double sampleRate()
        {
            auto* device = deviceManager.getCurrentAudioDevice();
            return device != nullptr ? device->getCurrentSampleRate() : 0.0;
        }

        ChallengeRig::Recorder::Tap tap { mixer };
        juce::AudioSourcePlayer player;
    };

    /** One note held for `seconds` at 120 beats per minute. */
    inline void writeNote (const juce::File& file, int note, double seconds)
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
        track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0.0);
        track.addEvent (juce::MidiMessage::noteOff (1, note), seconds * 2.0 * 960.0);
        track.updateMatchedPairs();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (960);
        midi.addTrack (track);
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        midi.writeTo (out);
    }

    /** Phrases by letter: A plays 220 Hz, B 261.6 Hz, C 329.6 Hz (no two an octave apart). */
    constexpr int notes[] = { 57, 60, 64, 67 };

    inline double frequencyOf (int note)   { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

    /** The lowest strong period of a recording by autocorrelation, in Hz; 0 for silence. */
    inline double pitchOf (const std::vector<float>& samples, double rate)
    {
        const auto n = (int) samples.size();
        const auto minLag = (int) (rate / 1000.0), maxLag = (int) (rate / 80.0);

        if (n < maxLag * 3)
            return 0.0;

        std::vector<double> scores ((size_t) maxLag + 1, 0.0);
        double best = 0.0;

        for (int lag = minLag; lag <= maxLag; ++lag)
        {
            double sum = 0.0, energy = 0.0;

            for (int i = 0; i + lag < n; ++i)
            {
                sum += (double) samples[(size_t) i] * samples[(size_t) (i + lag)];
                energy += (double) samples[(size_t) i] * samples[(size_t) i];
            }

            scores[(size_t) lag] = energy > 1.0e-6 ? sum / energy : 0.0;
            best = std::max (best, scores[(size_t) lag]);
        }

        if (best < 0.3)
            return 0.0;

        for (int lag = minLag + 1; lag < maxLag; ++lag)
            if (scores[(size_t) lag] >= 0.9 * best && scores[(size_t) lag] >= scores[(size_t) lag - 1] && scores[(size_t) lag] >= scores[(size_t) lag + 1])
                return rate / lag;

        return 0.0;
    }

    /** A quiz lesson: "Index.xml", one preset per answer text used and phrases per letter. */
    struct Quiz
    {
        static constexpr const char* standardIndex =
            "<quiz>"
            "  <question question='Which tone?' type='audio' answer='b' addLetterToMidiPath='true'"
            "            a='Tone A' b='Tone B' c='Tone C'/>"
            "  <question question='Pick D' answer='d' a='No' b='Nope' c='' d='Yes'/>"
            "  <question question='Pick A' answer='a' a='Yes' b='No'/>"
            "</quiz>";

        explicit Quiz (const juce::String& indexText = standardIndex)
        {
            namespace P = ParamIndex;
            const auto patch = ChallengeRig::patchWith ({ { P::sAmpEnv, 1.0f }, { P::rAmpEnv, 5.0f } });

            for (auto* name : { "Tone A", "Tone B", "Tone C", "Tone D" })
                EXPECT_TRUE (PatchFile::writePreset (patch, folder().getChildFile ("Presets").getChildFile (name)));

            for (int i = 0; i < 4; ++i)
                writeNote (folder().getChildFile ("Midi/Midi " + juce::String (QuizFile::letters[i]) + ".mid"), notes[i], 0.6);

            writeNote (folder().getChildFile ("Midi/Midi.mid"), notes[0], 0.6);
            writeIndex (indexText);
        }

        void writeIndex (const juce::String& text)  { folder().getChildFile ("Index.xml").replaceWithText (text); }
        juce::File folder() const                   { return temporary.file ("Quiz"); }

        TemporaryFolder temporary;
    };

    /** The quiz screen, sized as the shell shows it, its engine loaded. */
    struct Screen
    {
        explicit Screen (const Quiz& quiz, bool withDevice = false, bool consent = true)
        {
            host.indexFile = quiz.folder().getChildFile ("Index.xml").getFullPathName();
            host.analyticsAllowed = consent;
            hasDevice = withDevice && host.openDevice();
            screen = std::make_unique<QuizComponent> (host);
            screen->setSize (872, 640);
        }

        /** Waits for the first question (or a cancel); alerts on the way are left up. */
        bool waitUntilReady()
        {
            return waitFor ([this] { return screen->isContentReady() || ! host.cancelled.isEmpty(); }, 15000)
                && screen->isContentReady();
        }

        ~Screen()
        {
            ChallengeRig::dismissAlerts();
            screen.reset();
            Mouse::settle (30);
            MidiLearn::reset();
        }

        void click (juce::Button& button)
        {
            button.triggerClick();
            Mouse::settle (30);
        }

        SynthAudioSource& source()  { return *screen->host->getAudioSource(); }

        LessonRig::ShellFlags flags;
        ChallengeRig::ResponseSounds sounds;
        Host host;
        bool hasDevice = false;
        std::unique_ptr<QuizComponent> screen;
    };
}
