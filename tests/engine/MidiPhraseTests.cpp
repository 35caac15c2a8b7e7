#include "engine/MidiPhrase.h"
#include "SynthTestRig.h"

#include <gtest/gtest.h>

namespace
{
    juce::MidiMessage on (int note)     { return juce::MidiMessage::noteOn (1, note, (juce::uint8) 100); }
    juce::MidiMessage off (int note)    { return juce::MidiMessage::noteOff (1, note); }
    juce::MidiMessage tempo (int microsecondsPerQuarter) { return juce::MidiMessage::tempoMetaEvent (microsecondsPerQuarter); }

    std::vector<int> notesOf (const MidiPhrase& phrase)
    {
        std::vector<int> notes;

        for (const auto& e : phrase.events)
            if (! e.meta && (e.bytes[0] & 0xf0) == 0x90)
                notes.push_back (e.bytes[1]);

        return notes;
    }
}

TEST (MidiPhrase, TakesTheEarliestTempoAndTheLastTrackWithNotes)
{
    struct Row
    {
        const char* what;
        std::vector<std::vector<std::pair<int, juce::MidiMessage>>> tracks;
        double tempo;
        std::vector<int> notes;
    };

    const Row rows[] = {
        { "the third track holds a single note-on: it plays",
          { { { 0, tempo (500000) } }, { { 0, on (60) }, { 960, off (60) } }, { { 480, on (72) } } }, 120.0, { 72 } },
        { "several tempo events: the earliest wins",
          { { { 960, tempo (250000) } }, { { 0, tempo (1000000) }, { 0, on (60) }, { 960, off (60) } } }, 60.0, { 60 } },
        { "two at the same time: the lower track's",
          { { { 0, tempo (600000) } }, { { 0, tempo (400000) }, { 0, on (62) } } }, 100.0, { 62 } },
        { "no notes anywhere: track 0",
          { { { 0, tempo (500000) } }, { { 0, juce::MidiMessage::controllerEvent (1, 7, 100) } } }, 120.0, {} },
    };

    for (const auto& row : rows)
    {
        const auto phrase = MidiPhrase::fromFile (SynthTestRig::midiFile (row.tracks));
        EXPECT_TRUE (phrase.hasTracks) << row.what;
        EXPECT_NEAR (phrase.tempo, row.tempo, 1e-6) << row.what;
        EXPECT_EQ (notesOf (phrase), row.notes) << row.what;
    }
}

TEST (MidiPhrase, ATrailingEndOfTrackDoesNotLengthenThePhrase)
{
    juce::MidiMessageSequence track;
    track.addEvent (on (60), 0.0);
    track.addEvent (off (60), 1.0);
    track.addEvent (juce::MidiMessage::endOfTrack(), 7.5);

    juce::MidiFile file;
    file.addTrack (track);

    const auto phrase = MidiPhrase::fromFile (file);
    ASSERT_EQ (phrase.events.size(), 3u);
    EXPECT_TRUE (phrase.events.back().meta);
    EXPECT_DOUBLE_EQ (phrase.lastEventSeconds(), 1.0);
    EXPECT_EQ (phrase.tempo, 0.0) << "no tempo event: the player keeps its tempo";
}

TEST (MidiPhrase, AFileWithoutTracksChangesNothing)
{
    const auto phrase = MidiPhrase::fromFile (juce::MidiFile());
    EXPECT_FALSE (phrase.hasTracks);

    SynthTestRig::SourceRig rig;
    rig.source->setTempo (90.0);
    const auto loop = rig.source->getLoopLength();
    rig.source->setPhrase (phrase);
    EXPECT_EQ (rig.source->getTempo(), 90.0);
    EXPECT_EQ (rig.source->getLoopLength(), loop);
}

TEST (MidiPhrase, AFileIsReadInSecondsAndAnUnreadableOneGivesNothing)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());

    // 960 ticks a quarter at 120 bpm: the note-off one quarter in lands at half a second.
    juce::MidiMessageSequence track;
    track.addEvent (tempo (500000), 0);
    track.addEvent (on (60), 0);
    track.addEvent (off (60), 960);
    juce::MidiFile written;
    written.setTicksPerQuarterNote (960);
    written.addTrack (track);

    const auto good = folder.getFile().getChildFile ("phrase.mid");
    {
        juce::FileOutputStream out (good);
        ASSERT_TRUE (out.openedOk() && written.writeTo (out));
    }

    const auto garbage = folder.getFile().getChildFile ("garbage.mid");
    ASSERT_TRUE (garbage.replaceWithText ("MThd, but not really a MIDI file"));

    const auto read = MidiPhrase::readInSeconds (good);
    ASSERT_EQ (read.getNumTracks(), 1);
    EXPECT_DOUBLE_EQ (read.getLastTimestamp(), 0.5);

    for (const auto& unreadable : { garbage, folder.getFile().getChildFile ("missing.mid") })
        EXPECT_EQ (MidiPhrase::readInSeconds (unreadable).getNumTracks(), 0) << unreadable.getFileName();
}
