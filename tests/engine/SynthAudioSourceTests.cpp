#include "SynthTestRig.h"
#include "AudioMeasure.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

using SynthTestRig::SourceRig;

namespace
{
    juce::MidiMessage tempoOf (double beatsPerMinute)
    {
        return juce::MidiMessage::tempoMetaEvent ((int) std::lround (60000000.0 / beatsPerMinute));
    }

    juce::MidiMessage on (int note)     { return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100); }
    juce::MidiMessage off (int note)    { return juce::MidiMessage::noteOff (1, note); }

    /** Three notes on beats 1, 2 and 4 of a bar, in the third of three tracks. */
    MidiPhrase threeNotePhrase (double tempo = 120.0)
    {
        return MidiPhrase::fromFile (SynthTestRig::midiFile ({
            { { 0, tempoOf (tempo) } },
            { { 0, on (40) }, { 960, off (40) } },
            { { 0, on (60) }, { 480, off (60) }, { 960, on (64) }, { 1440, off (64) }, { 2880, on (67) }, { 3360, off (67) } },
        }));
    }

    int countStatus (const std::vector<SourceRig::Event>& events, int status, int data1 = -1)
    {
        return (int) std::count_if (events.begin(), events.end(), [status, data1] (const SourceRig::Event& e)
        {
            return e.status == status && (data1 < 0 || e.data1 == data1);
        });
    }
}

TEST (SynthAudioSource, DefaultPatchAtA4SoundsFourHundredForty)
{
    SourceRig rig;
    rig.source->addMidi (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100));
    const auto out = rig.render (44100);

    EXPECT_NEAR (AudioMeasure::zeroCrossingFrequency (out, 44100.0), 440.0, 0.5);
    EXPECT_GT (AudioMeasure::rms (out), 0.01);
    EXPECT_LT (AudioMeasure::peak (out), 1.0f);
}

TEST (SynthAudioSource, RendersBlocksInChunksBetweenItsEvents)
{
    struct Row { int block; int noteAt; std::vector<int> steps; };
    const Row rows[] = {
        { 100, -1,  { 0, 36, 64 } },
        { 128, -1,  { 0, 64, 64 } },
        { 512, 200, { 0, 8, 64, 64, 64, -1, 0, 56, 64, 64, 64, 64 } },
        { 512, 0,   { 0, -1, 0, 64, 64, 64, 64, 64, 64, 64, 64 } },
    };

    for (const auto& row : rows)
    {
        SourceRig rig;
        rig.render (1024);

        if (row.noteAt >= 0)
            rig.source->addMidi (on (60), row.noteAt);

        rig.render (row.block, nullptr, row.block);
        const auto& trace = rig.synth().getLastBlockTrace();
        const std::vector<int> steps (trace.steps.begin(), trace.steps.begin() + trace.count);
        EXPECT_EQ (steps, row.steps) << row.block << " / " << row.noteAt;
    }
}

TEST (SynthAudioSource, MetronomeClicksOnEveryBeatAcrossTheLoop)
{
    TemporaryFolder folder;
    const auto click = folder.file ("click.wav");
    std::vector<float> impulse (100, 0.0f);
    impulse[0] = 1.0f;
    SynthTestRig::writeWav (click, { impulse }, 44100.0);

    SourceRig rig (44100.0, click);
    rig.source->getMetronome().setEnabled (true);
    rig.source->setLoopEnabled (true);
    ASSERT_EQ (rig.source->getLoopLength(), 88200) << "an empty phrase loops every 4 beats";

    rig.source->togglePlayback (false);
    const auto out = rig.render (4 * 88200 + 100);

    std::vector<int> clicks;

    for (int i = 0; i < (int) out.size(); ++i)
        if (out[(size_t) i] > 0.2f)
            clicks.push_back (i);

    std::vector<int> beats;

    for (int i = 0; i <= 16; ++i)
        beats.push_back (i * 22050);

    EXPECT_EQ (clicks, beats) << "no gap and no double click where the loop wraps";
    EXPECT_NEAR (out[22050], 0.4f, 1e-6f) << "full velocity times the click's gain";
}

TEST (SynthAudioSource, StartAndStopSendTheirControllersOnce)
{
    SourceRig rig;
    rig.render (1024);

    rig.source->togglePlayback (true);
    auto events = rig.renderEvents (512);

    ASSERT_GE (events.size(), 2u);
    EXPECT_EQ (events[0].status, 0xb0) << "mod wheel to 0 first";
    EXPECT_EQ (events[0].data1, 1);
    EXPECT_EQ (events[1].status, 0xe0) << "then the pitch bend to its centre";
    EXPECT_EQ (events[1].data2, 0x40);
    EXPECT_EQ (rig.host.wheels.front(), std::make_pair (juce::String ("mwSlider"), 0));
    EXPECT_EQ (rig.host.wheels.back(), std::make_pair (juce::String ("pbSlider"), 8192));
    EXPECT_EQ (countStatus (rig.renderEvents (4096), 0xb0), 0) << "only the first block after the start";

    rig.source->togglePlayback (true);
    events = rig.renderEvents (512);
    EXPECT_EQ ((int) events.size(), 16);

    for (int channel = 0; channel < 16; ++channel)
        EXPECT_EQ (countStatus (events, 0xb0 + channel, 123), 1) << "channel " << channel + 1;

    EXPECT_TRUE (rig.renderEvents (4096).empty()) << "once";

    EXPECT_EQ (rig.host.playButtonStates, (std::vector<int> { 3, 2 })) << "told at once on the message thread";
}

TEST (SynthAudioSource, LoopLengthRoundsThePhraseUpToWholeBars)
{
    struct Row { const char* what; double lastEventSeconds; double tempo; double rate; int loop, perBeat; };
    const Row rows[] = {
        { "3 s at 120 bpm, 48 kHz: 8 beats",    3.0,  120.0, 48000.0, 192000, 24000 },
        { "exactly on beat 8",                  4.0,  120.0, 48000.0, 192000, 24000 },
        { "a little after beat 8: 16 beats",    4.01, 120.0, 48000.0, 384000, 24000 },
        { "33 beats keep their own length",     16.5, 120.0, 48000.0, 792000, 24000 },
        { "an empty phrase: 4 beats",           0.0,  120.0, 44100.0, 88200,  22050 },
        { "30 bpm",                             5.0,  30.0,  44100.0, 352800, 88200 },
    };

    for (const auto& row : rows)
    {
        SourceRig rig (row.rate);
        MidiPhrase phrase;
        phrase.hasTracks = true;
        phrase.tempo = row.tempo;

        if (row.lastEventSeconds > 0.0)
        {
            MidiPhrase::Event note;
            note.seconds = row.lastEventSeconds;
            phrase.events.push_back (note);
        }

        rig.source->setPhrase (phrase);
        EXPECT_EQ (rig.source->getLoopLength(), row.loop) << row.what;
        EXPECT_EQ (rig.source->getSamplesPerBeat(), row.perBeat) << row.what;
    }
}

TEST (SynthAudioSource, PlaysAMultiTrackFilesPhraseAndLoopsAtItsLength)
{
    SourceRig rig (44100.0);
    rig.source->setPhrase (threeNotePhrase());
    rig.source->setLoopEnabled (true);
    ASSERT_EQ (rig.source->getLoopLength(), 88200) << "3.5 beats loop after 4";

    rig.source->togglePlayback (false);
    const auto notes = SynthTestRig::noteOns (rig.renderEvents (3 * 88200, 500));

    std::vector<std::pair<juce::int64, int>> expected;

    for (juce::int64 pass = 0; pass < 3; ++pass)
        for (auto [at, note] : { std::make_pair (0, 60), std::make_pair (22050, 64), std::make_pair (66150, 67) })
            expected.push_back ({ pass * 88200 + at, note });

    EXPECT_EQ (notes, expected) << "the last track with notes, at its exact samples, pass after pass";
}

TEST (SynthAudioSource, APhraseWithoutLoopEndsOnceAndStartsAgainFromItsBeginning)
{
    SourceRig rig (44100.0);
    rig.source->setPhrase (threeNotePhrase());
    rig.source->togglePlayback (true);

    auto notes = SynthTestRig::noteOns (rig.renderEvents (2 * 88200));
    EXPECT_EQ (notes.size(), 3u);
    EXPECT_FALSE (rig.source->isPlaying());

    EXPECT_TRUE (SynthTestRig::dispatchUntil ([&rig] { return rig.host.playButtonStates.size() >= 2; }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (rig.host.playButtonStates, (std::vector<int> { 3, 2 })) << "the end is told once";

    rig.source->togglePlayback (false);
    notes = SynthTestRig::noteOns (rig.renderEvents (512));
    ASSERT_FALSE (notes.empty());
    EXPECT_EQ (notes.front(), std::make_pair (rig.rendered - 512, 60));
}

TEST (SynthAudioSource, AnAllNotesOffRequestRestartsARunningPhrase)
{
    SourceRig rig (44100.0);
    rig.source->setPhrase (threeNotePhrase());
    rig.source->setLoopEnabled (true);
    rig.source->togglePlayback (false);
    rig.renderEvents (30000);

    rig.source->requestAllNotesOff();
    const auto offs = rig.renderEvents (512);
    EXPECT_EQ (countStatus (offs, 0xb0, 123) + countStatus (offs, 0xbf, 123), 2);
    EXPECT_EQ ((int) offs.size(), 16);
    EXPECT_TRUE (rig.source->isPlaying());

    const auto notes = SynthTestRig::noteOns (rig.renderEvents (512));
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes.front(), std::make_pair (rig.rendered - 512, 60)) << "from the first event in the next block";
}

TEST (SynthAudioSource, AnyTempoFromAFileKeepsTheClocksRunning)
{
    for (double tempo : { 0.0, -5.0, (double) NAN, (double) INFINITY, 1.0e9, 1.0e-9, 30.0 })
    {
        SourceRig rig (44100.0);
        rig.source->setPhrase (threeNotePhrase (tempo > 0.0 && tempo < 1.0e6 ? tempo : 120.0));
        rig.source->setTempo (tempo);

        const auto bpm = rig.source->getTempo();
        EXPECT_TRUE (bpm >= 1.0 && bpm <= 1000.0) << tempo;
        EXPECT_GE (rig.source->getSamplesPerBeat(), 1) << tempo;
        EXPECT_GE (rig.source->getLoopLength(), 1) << tempo;

        rig.source->getMetronome().setEnabled (true);
        rig.source->setLoopEnabled (true);
        rig.source->togglePlayback (false);
        const auto out = rig.render (8192);
        EXPECT_TRUE (AudioMeasure::allFinite (out)) << tempo;
    }
}

TEST (SynthAudioSource, AThirtyBpmPhraseWithALongDelayPlaysClean)
{
    SourceRig rig (44100.0);
    rig.source->setPhrase (threeNotePhrase (30.0));
    EXPECT_DOUBLE_EQ (rig.source->getTempo(), 30.0);

    // Four beats at 30 bpm is 8 s, twice the delay lines, plus the widest spread.
    rig.source->setParameter (63, 0.0f);
    rig.source->setParameter (65, 100.0f);
    rig.source->setParameter (66, 0.5f);
    rig.source->setParameter (64, 0.7f);
    rig.source->setParameter (62, 0.5f);
    rig.source->getMetronome().setEnabled (true);
    rig.source->togglePlayback (false);

    std::vector<float> right;
    const auto left = rig.render (10 * 44100, &right);

    EXPECT_TRUE (AudioMeasure::allFinite (left));
    EXPECT_TRUE (AudioMeasure::allFinite (right));
    EXPECT_GT (AudioMeasure::rms (std::vector<float> (left.begin() + 4 * 44100, left.begin() + 5 * 44100)), 1e-4)
        << "the echo comes back from the end of the lines, 4 s later";
}

TEST (SynthAudioSource, TogglingWhileNotPlayableDoesNothing)
{
    SourceRig rig;
    rig.source->setPlayable (false);
    rig.source->togglePlayback (true);
    EXPECT_FALSE (rig.source->isPlaying());
    EXPECT_TRUE (rig.host.playButtonStates.empty());

    rig.source->setPlayable (true);
    rig.source->togglePlayback (true);
    EXPECT_TRUE (rig.source->isPlaying());
}

TEST (SynthAudioSource, OnlyTheTwoWheelNamesReachTheHost)
{
    SourceRig rig;

    for (auto name : { "PBSlider", "mwslider", "volumeRotary", "pbSlider", "mwSlider" })
        rig.source->setWheelValue (name, 5);

    const std::vector<std::pair<juce::String, int>> expected { { "pbSlider", 5 }, { "mwSlider", 5 } };
    EXPECT_EQ (rig.host.wheels, expected);
    EXPECT_TRUE (rig.source->isVisualizerActive());
}

TEST (SynthAudioSource, ReportsPeakLevelsEvery1470Samples)
{
    {
        SourceRig rig;
        rig.render (1470 * 2 + 1);
        ASSERT_EQ (rig.host.levels.size(), 2u);
        EXPECT_EQ (rig.host.levels[0].first, -INFINITY) << "silence";
        EXPECT_EQ (rig.host.levels[0].second, -INFINITY);
    }

    {
        SourceRig rig;
        rig.source->addMidi (on (69));
        rig.render (1470 * 4 + 1, nullptr, 512, 1);
        ASSERT_EQ (rig.host.levels.size(), 4u);
        EXPECT_GT (rig.host.levels.back().first, -30.0f);
        EXPECT_LT (rig.host.levels.back().first, 0.0f);
        EXPECT_EQ (rig.host.levels.back().second, -INFINITY) << "a mono device moves only the left level";
    }
}

TEST (SynthAudioSource, WithoutADeviceRateItBuildsFor48Kilohertz)
{
    for (double rate : { 0.0, -1.0, (double) NAN })
    {
        auto source = SynthAudioSource::create (rate, nullptr, juce::File());
        EXPECT_EQ (source->getSampleRate(), 48000.0);
        EXPECT_EQ (source->getSynth().getSampleRate(), 48000.0);

        source->prepareToPlay (512, 44100.0);
        source->prepareToPlay (512, rate);
        EXPECT_EQ (source->getSampleRate(), 48000.0);
        EXPECT_EQ (source->getLoopLength(), 96000);
    }
}

TEST (SynthAudioSource, NotesFromTheOnScreenKeyboardPlayAndInputNotesShowOnIt)
{
    SourceRig rig;
    rig.host.keyboard.noteOn (1, 69, 1.0f);
    const auto out = rig.render (22050);
    EXPECT_NEAR (AudioMeasure::zeroCrossingFrequency (out, 44100.0), 440.0, 0.5);

    juce::MidiMessage input = on (72);
    input.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
    rig.source->getMidiCollector().addMessageToQueue (input);
    rig.render (512);

    EXPECT_TRUE (SynthTestRig::dispatchUntil ([&rig] { return rig.host.keyboard.isNoteOn (1, 72); }))
        << "a device's note shows on the keyboard";
    EXPECT_EQ (SynthTestRig::noteOns (rig.renderEvents (2048)).size(), 0u) << "and does not come back as a keyboard note";
}

// Keys played while no device runs the source (it is still opening, or the source is not
// attached yet) are stale once it starts: played then, they all sound in its first block.
TEST (SynthAudioSource, KeysPlayedBeforeTheDeviceStartsAreNotHeardOnceItDoes)
{
    SourceRig rig;

    for (int note : { 60, 64, 67 })
    {
        rig.host.keyboard.noteOn (1, note, 1.0f);
        rig.host.keyboard.noteOff (1, note, 0.0f);
    }

    rig.source->prepareToPlay (512, 44100.0);
    const auto events = rig.renderEvents (22050);
    EXPECT_TRUE (SynthTestRig::noteOns (events).empty()) << "a stale key played at the start";

    rig.host.keyboard.noteOn (1, 69, 1.0f);
    EXPECT_NEAR (AudioMeasure::zeroCrossingFrequency (rig.render (22050), 44100.0), 440.0, 0.5)
        << "a key played once it runs is heard";
}
