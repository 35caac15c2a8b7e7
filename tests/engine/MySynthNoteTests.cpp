#include "SynthTestRig.h"
#include "AudioMeasure.h"

#include <gtest/gtest.h>

#include <sstream>

using SynthTestRig::SynthRig;

namespace
{
    struct VoiceState
    {
        int note;           // -1: idle
        bool keyDown = false, fading = false, released = false;
    };

    /** Plays a script: n60 note-on, f60 note-off, r2000 render, p / P sustain pedal down /
        up, a all-notes-off (controller 123), all on channel 1. */
    void play (SynthRig& rig, const std::string& script)
    {
        std::istringstream tokens (script);
        std::string token;

        while (tokens >> token)
        {
            const auto value = token.size() > 1 ? std::stoi (token.substr (1)) : 0;

            switch (token[0])
            {
                case 'n': rig.noteOn (value); break;
                case 'f': rig.noteOff (value); break;
                case 'r': rig.render (value); break;
                case 'p': rig.controller (64, 127); break;
                case 'P': rig.controller (64, 0); break;
                case 'a': rig.controller (123, 0); break;
                default:  FAIL() << "unknown step " << token;
            }
        }
    }

    SynthRig& withMode (SynthRig& rig, int modeIndex, int voices)
    {
        rig.set ({ { 43, modeIndex == 43 ? 1.0f : 0.0f }, { 44, modeIndex == 44 ? 1.0f : 0.0f },
                   { 45, modeIndex == 45 ? 1.0f : 0.0f }, { 57, (float) voices } });
        return rig;
    }
}

TEST (MySynthNotes, SequencesGiveTheVoiceStatesOfEachMode)
{
    struct Case
    {
        const char* what;
        int mode, voices;
        const char* script;
        std::vector<VoiceState> voiceStates;   // by position in the voice list
        std::vector<int> heldNotes;
        int heldKeyCount;
    };

    const Case cases[] = {
        { "mono: a second key fades the first before it sounds", 43, 1, "n60 r2000 n64",
          { { 64, true, true, true } }, { 60, 64 }, 2 },
        { "mono: the second key sounds after the fade", 43, 1, "n60 r2000 n64 r1000",
          { { 64, true, false, false } }, { 60, 64 }, 2 },
        { "mono: releasing the newest key goes back to the held one, with a fade", 43, 1, "n60 r2000 n64 r1000 f64",
          { { 60, true, true, true } }, { 60 }, 1 },
        { "mono: releasing an older key keeps the newest sounding", 43, 1, "n60 r2000 n64 r1000 f60",
          { { 64, true, false, false } }, { 64 }, 1 },
        { "mono: releasing the last key releases the voice", 43, 1, "n60 r2000 n64 r1000 f64 r1000 f60",
          { { 60, false, false, true } }, {}, 0 },
        { "mono: the released voice ends", 43, 1, "n60 r2000 f60 r5000",
          { { -1 } }, {}, 0 },
        { "legato: a second key moves the voice without a fade", 44, 1, "n60 r2000 n64",
          { { 64, true, false, false } }, { 60, 64 }, 2 },
        { "legato: releasing the newest key moves back without a fade", 44, 1, "n60 r2000 n64 r100 f64",
          { { 60, true, false, false } }, { 60 }, 1 },
        { "legato: after every key is up the next key fades the voice", 44, 1, "n60 r2000 f60 r100 n64",
          { { 64, true, true, true } }, { 64 }, 1 },
        { "poly: keys take the free voices from the last one", 45, 4, "n60 n62 n64 n65",
          { { 65, true }, { 64, true }, { 62, true }, { 60, true } }, { 60, 62, 64, 65 }, 4 },
        { "poly: a fifth key steals the oldest voice with a fade", 45, 4, "n60 n62 n64 n65 r500 n67",
          { { 65, true }, { 64, true }, { 62, true }, { 67, true, true, true } }, { 60, 62, 64, 65, 67 }, 5 },
        { "poly: releasing a key releases only its voice", 45, 4, "n60 n62 f60",
          { { -1 }, { -1 }, { 62, true }, { 60, false, false, true } }, { 62 }, 1 },
        { "poly: a released key sounds on while the pedal is down", 45, 4, "p n60 f60 r3000",
          { { -1 }, { -1 }, { -1 }, { 60, false, false, false } }, { 60 }, 0 },
        { "poly: pedal up releases it", 45, 4, "p n60 f60 r3000 P",
          { { -1 }, { -1 }, { -1 }, { 60, false, false, true } }, {}, 0 },
        { "poly: a pedal pressed again before the key-up holds the note", 45, 4, "p n60 P p f60",
          { { -1 }, { -1 }, { -1 }, { 60, false, false, false } }, { 60 }, 0 },
        { "all-notes-off releases every voice and clears the held count", 45, 4, "n60 n64 a",
          { { -1 }, { -1 }, { 64, false, false, true }, { 60, false, false, true } }, { 60, 64 }, 0 },
    };

    for (const auto& c : cases)
    {
        SynthRig rig;
        withMode (rig, c.mode, c.voices);
        play (rig, c.script);

        ASSERT_EQ (rig.synth.getNumSynthVoices(), (int) c.voiceStates.size()) << c.what;

        for (size_t v = 0; v < c.voiceStates.size(); ++v)
        {
            const auto& expected = c.voiceStates[v];
            auto& voice = rig.voice ((int) v);
            const auto released = voice.getEnvelope (SynthEnvelope::amp).getStage() == SynthEnvelope::release;

            EXPECT_EQ (voice.getCurrentNote(), expected.note) << c.what << ", voice " << v;

            if (expected.note >= 0)
            {
                EXPECT_EQ (voice.isKeyDown(), expected.keyDown) << c.what << ", voice " << v;
                EXPECT_EQ (voice.isDeferredStartPending(), expected.fading) << c.what << ", voice " << v;
                EXPECT_EQ (released, expected.released) << c.what << ", voice " << v;
                EXPECT_TRUE (voice.isPlaying()) << c.what << ", voice " << v;
            }
        }

        std::vector<int> held;

        for (int i = 0; i < rig.synth.getNumHeldNotes(); ++i)
            held.push_back (rig.synth.getHeldNote (i));

        EXPECT_EQ (held, c.heldNotes) << c.what;
        EXPECT_EQ (rig.synth.getHeldKeyCount(), c.heldKeyCount) << c.what;
    }
}

TEST (MySynthNotes, LegatoMovesKeepTheEnvelopesWhileModeRestartsThem)
{
    for (int mode : { 43, 44 })
    {
        SynthRig rig;
        withMode (rig, mode, 1);
        rig.set ({ { 28, 20.0f }, { 29, 0.5f } });   // short decay to a sustain of 0.5
        play (rig, "n57 r3000 n69 r1000");

        const auto stage = rig.voice (0).getEnvelope (SynthEnvelope::amp).getStage();
        EXPECT_EQ (stage == SynthEnvelope::sustain, mode == 44) << "only legato carries on in sustain";

        // Either way the voice ends up on the new key.
        EXPECT_NEAR (AudioMeasure::zeroCrossingFrequency (rig.render (22050), 44100.0), 440.0, 0.5);
    }
}

TEST (MySynthNotes, AStolenVoiceStartsItsNoteWhenTheSevenHundredSampleFadeEnds)
{
    struct Row { const char* what; int mode, voices; const char* before; };
    const Row rows[] = {
        { "mono restart", 43, 1, "n60 r3000 n64" },
        { "poly steal",   45, 2, "n60 n62 r3000 n64" },
    };

    for (const auto& row : rows)
    {
        SynthRig rig;
        withMode (rig, row.mode, row.voices);
        play (rig, row.before);

        auto& stolen = rig.voice (row.voices - 1);
        ASSERT_TRUE (stolen.isDeferredStartPending()) << row.what;

        int fade = 0;

        while (stolen.isDeferredStartPending() && fade < 5000)
        {
            rig.render (1, nullptr, 1);
            ++fade;
        }

        EXPECT_GE (fade, 690) << row.what;
        EXPECT_LE (fade, 710) << row.what;
        EXPECT_EQ (stolen.getCurrentNote(), 64) << row.what;
    }
}

TEST (MySynthNotes, FastReleaseOfAllVoicesEndsThemWithinSevenHundredSamples)
{
    SynthRig rig;
    withMode (rig, 45, 4);
    rig.set (30, 5000.0f);   // a 5-second release, which the fast release cuts short
    play (rig, "n60 n64 n67 r2000 f60 f64 f67 r100");
    ASSERT_EQ (rig.synth.countPlayingVoices(), 3);

    rig.synth.releaseAllVoicesFast();
    rig.synth.serveRequests();
    rig.render (760);

    EXPECT_EQ (rig.synth.countPlayingVoices(), 0);
}

TEST (MySynthNotes, DuplicateNotesFromASecondChannelAreDroppedForAHundredMilliseconds)
{
    struct Row { const char* what; bool noteOff; int secondChannel; double afterMs; bool dropped; bool filterOn = true; };
    const Row rows[] = {
        { "note-on, other channel, at once",          false, 2, 0.0,   true },
        { "note-on, other channel, within 100 ms",    false, 2, 99.0,  true },
        { "note-on, other channel, after 100 ms",     false, 2, 100.0, false },
        { "note-on, same channel, at once",           false, 1, 0.0,   false },
        { "note-off, other channel, within 100 ms",   true,  2, 50.0,  true },
        { "note-off, other channel, after 100 ms",    true,  2, 150.0, false },
        { "note-on, filter switched off",             false, 2, 0.0,   false, false },
        { "note-off, filter switched off",            true,  2, 50.0,  false, false },
    };

    for (const auto& row : rows)
    {
        SynthRig rig;
        withMode (rig, 45, 4);
        rig.synth.repeatedNoteFilterOn = row.filterOn;

        if (row.noteOff)
        {
            play (rig, "n60 n60");   // two voices on note 60
            rig.noteOff (60, 1);
            rig.nowMs += row.afterMs;
            rig.noteOff (60, row.secondChannel);
            EXPECT_EQ (rig.synth.getHeldKeyCount(), row.dropped ? 1 : 0) << row.what;
        }
        else
        {
            rig.noteOn (60, 100, 1);
            rig.nowMs += row.afterMs;
            rig.noteOn (60, 100, row.secondChannel);
            EXPECT_EQ (rig.synth.countPlayingVoices(), row.dropped ? 1 : 2) << row.what;
            EXPECT_EQ (rig.synth.getHeldKeyCount(), row.dropped ? 1 : 2) << row.what;
        }
    }
}

TEST (MySynthNotes, WheelsAndControllersReachEveryVoiceAndThePanel)
{
    SynthRig rig;
    withMode (rig, 45, 4);
    play (rig, "n69 n57");

    // A bend on channel 5 bends the notes of channel 1: two semitones up (range item 3).
    rig.midi (juce::MidiMessage::pitchWheel (5, 16383));
    rig.render (1024);

    for (auto position : { 2, 3 })
        EXPECT_NEAR (rig.voice (position).getOscillator (0, 0).getPitch(),
                     (float) (rig.voice (position).getCurrentNote() - 21 + 2), 1e-4f);

    ASSERT_FALSE (rig.owner.wheels.empty());
    EXPECT_EQ (rig.owner.wheels.back(), std::make_pair (juce::String ("pbSlider"), 16383));

    rig.owner.wheels.clear();
    rig.controller (1, 90);
    rig.controller (64, 127);
    rig.controller (7, 100);

    const std::vector<std::pair<juce::String, int>> wheels { { "mwSlider", 90 } };
    const std::vector<std::pair<int, int>> controllers { { 1, 90 }, { 7, 100 } };
    EXPECT_EQ (rig.owner.wheels, wheels) << "the pedal moves no wheel";
    EXPECT_EQ (rig.owner.controllers, controllers) << "the pedal does not reach the panel";
}

TEST (MySynthNotes, IgnoresEveryMessageWhileMidiIsDisabled)
{
    SynthRig rig;
    rig.synth.setMidiEnabled (false);
    play (rig, "n60 r100");
    EXPECT_EQ (rig.synth.countPlayingVoices(), 0);

    rig.synth.setMidiEnabled (true);
    play (rig, "n60 r100");
    EXPECT_EQ (rig.synth.countPlayingVoices(), 1);
}

TEST (MySynthNotes, WithTheEnvelopesOffNoNoteStartsAndTheSoundingCountFollowsTheBlocks)
{
    SynthRig rig;
    withMode (rig, 45, 4);

    rig.synth.setEnvelopesEnabled (false);
    play (rig, "n60 n64 r512");
    EXPECT_EQ (rig.synth.getSoundingVoiceCount(), 0);
    EXPECT_LT (AudioMeasure::peak (rig.render (2048)), 1.0e-6f);

    // The gate open again: the next notes sound, and the count is what the last block left.
    rig.synth.setEnvelopesEnabled (true);
    play (rig, "n60 n64");
    EXPECT_EQ (rig.synth.getSoundingVoiceCount(), 0);   // nothing rendered since
    EXPECT_GT (AudioMeasure::peak (rig.render (2048)), 0.01f);
    EXPECT_EQ (rig.synth.getSoundingVoiceCount(), 2);

    play (rig, "f60 f64");
    rig.synth.releaseAllVoicesFast();
    rig.synth.serveRequests();
    rig.render (760);
    EXPECT_EQ (rig.synth.getSoundingVoiceCount(), 0);
}
