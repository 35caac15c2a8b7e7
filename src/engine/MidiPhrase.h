#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** The phrase the player plays: one track of a MIDI file, timestamps in seconds, and the
    file's tempo. Plain data, built on the message thread and handed to the audio thread. */
struct MidiPhrase
{
    struct Event
    {
        double seconds = 0.0;
        juce::uint8 bytes[3] {};
        int size = 0;          // 0: a message the player passes over (longer than three bytes)
        bool meta = false;
    };

    /** False for a file without tracks: such a file changes nothing. */
    bool hasTracks = false;

    /** Beats per minute of the file's earliest tempo event; 0 when it has none. */
    double tempo = 0.0;

    std::vector<Event> events;

    /** The timestamp of the last event (0 without events). */
    double lastEventSeconds() const noexcept   { return events.empty() ? 0.0 : events.back().seconds; }

    /** The file's phrase: the earliest tempo event over all tracks (the lower track wins
        a tie), and the last track holding a note-on with a velocity above 0 (track 0 when
        none does), with note-ons paired to note-offs and every end-of-track event moved to
        the time of the event before it, so a trailing one does not lengthen the loop.
        The file's timestamps must already be in seconds. */
    static MidiPhrase fromFile (const juce::MidiFile& fileInSeconds);

    /** The MIDI file at `file` with its timestamps in seconds; an empty file when it cannot
        be read, so a damaged file plays nothing rather than stopping a lesson. */
    static juce::MidiFile readInSeconds (const juce::File& file);
};
