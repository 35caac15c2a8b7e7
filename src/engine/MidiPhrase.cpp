#include "engine/MidiPhrase.h"

#include <cmath>
#include <limits>

namespace
{
    bool hasSoundingNote (const juce::MidiMessageSequence& track)
    {
        for (const auto* holder : track)
            if (holder->message.isNoteOn())   // a velocity of 0 counts as a note-off
                return true;

        return false;
    }
}

MidiPhrase MidiPhrase::fromFile (const juce::MidiFile& file)
{
    MidiPhrase phrase;
    const auto numTracks = file.getNumTracks();

    if (numTracks == 0)
        return phrase;

    phrase.hasTracks = true;

    auto earliest = std::numeric_limits<double>::infinity();

    for (int t = 0; t < numTracks; ++t)
    {
        for (const auto* holder : *file.getTrack (t))
        {
            const auto& m = holder->message;

            if (! m.isTempoMetaEvent())
                continue;

            if (m.getTimeStamp() < earliest)
            {
                earliest = m.getTimeStamp();
                const auto secondsPerQuarter = m.getTempoSecondsPerQuarterNote();
                phrase.tempo = secondsPerQuarter > 0.0 ? 60.0 / secondsPerQuarter
                                                       : std::numeric_limits<double>::infinity();
            }

            break;   // a track's events are in time order: its first tempo is its earliest
        }
    }

    int playbackTrack = 0;

    for (int t = 0; t < numTracks; ++t)
        if (hasSoundingNote (*file.getTrack (t)))
            playbackTrack = t;

    juce::MidiMessageSequence sequence (*file.getTrack (playbackTrack));
    sequence.updateMatchedPairs();

    phrase.events.reserve ((size_t) sequence.getNumEvents());
    double previousTime = 0.0;

    for (const auto* holder : sequence)
    {
        const auto& m = holder->message;
        Event e;
        e.meta = m.isMetaEvent();
        e.seconds = m.isEndOfTrackMetaEvent() ? previousTime : m.getTimeStamp();

        if (! e.meta && m.getRawDataSize() <= 3)
        {
            e.size = m.getRawDataSize();
            std::copy (m.getRawData(), m.getRawData() + e.size, e.bytes);
        }

        previousTime = m.getTimeStamp();
        phrase.events.push_back (e);
    }

    return phrase;
}

juce::MidiFile MidiPhrase::readInSeconds (const juce::File& file)
{
    juce::MidiFile midi;
    juce::FileInputStream stream (file);

    if (stream.openedOk() && midi.readFrom (stream))
        midi.convertTimestampTicksToSeconds();
    else
        midi = juce::MidiFile();

    return midi;
}
