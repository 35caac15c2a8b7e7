#include "engine/SynthVoice.h"
#include "EngineTestRig.h"
#include "AudioMeasure.h"

#include <gtest/gtest.h>

namespace
{
    using EngineTestRig::VoiceRig;

    double pitchOf (const std::vector<float>& x, double rate = 44100.0)
    {
        return AudioMeasure::zeroCrossingFrequency (x, rate);
    }

    double semitonesAbove (double frequency, double reference)
    {
        return 12.0 * std::log2 (frequency / reference);
    }

    float oscPitch (VoiceRig& rig, int slot = 0, int role = 0)
    {
        return rig.voice.getOscillator (slot, role).getPitch();
    }
}

TEST (SynthVoice, DefaultPatchAtA4SoundsFourHundredForty)
{
    VoiceRig rig;
    rig.noteOn (69);
    const auto out = rig.render (44100);

    EXPECT_NEAR (pitchOf (out), 440.0, 0.5);
    EXPECT_GT (AudioMeasure::rms (out), 0.1);
    EXPECT_LT (AudioMeasure::peak (out), 1.0f);
    EXPECT_TRUE (rig.voice.isPlaying());
    EXPECT_EQ (rig.voice.getCurrentNote(), 69);
}

TEST (SynthVoice, IsFreeAfterItsReleaseEnds)
{
    struct Row { double rate; float releaseMs; float sustain; int heldSamples; int releaseSamples; };
    const Row rows[] = {
        { 44100.0, 15.0f,  1.0f, 4000,  662 },
        { 48000.0, 15.0f,  1.0f, 4000,  720 },
        { 96000.0, 500.0f, 1.0f, 4000,  48000 },
        { 44100.0, 0.0f,   1.0f, 4000,  100 },
        { 44100.0, 15.0f,  0.0f, 88200, 662 },   // sustain 0: silent but held until released
    };

    for (const auto& row : rows)
    {
        VoiceRig rig (row.rate);
        rig.set (30, row.releaseMs);
        rig.set (29, row.sustain);
        rig.set (28, 500.0f);
        rig.noteOn (60);

        rig.render (row.heldSamples);
        EXPECT_TRUE (rig.voice.isPlaying()) << "a held key keeps the voice";

        rig.noteOff();
        const auto rendered = rig.renderUntilFree (20 * (int) row.rate);

        EXPECT_FALSE (rig.voice.isPlaying());
        EXPECT_FALSE (rig.voice.isVoiceActive());
        EXPECT_EQ (rig.voice.getCurrentNote(), -1);
        EXPECT_EQ (rig.voice.getSound(), nullptr);

        if (row.sustain > 0.0f)
        {
            EXPECT_GE (rendered, row.releaseSamples * 9 / 10) << row.rate << " / " << row.releaseMs;
            EXPECT_LE (rendered, row.releaseSamples + SynthVoice::maxChunk) << row.rate << " / " << row.releaseMs;
        }
        else
        {
            EXPECT_LE (rendered, SynthVoice::maxChunk) << "the level was already 0";
        }

        float left[64] {}, right[64] {};
        rig.voice.renderChunk (left, right, 64);
        EXPECT_EQ (AudioMeasure::peak (left, 64), 0.0f) << "an idle voice adds nothing";
    }
}

TEST (SynthVoice, PhaseResetMakesEveryAttackAlike)
{
    for (bool reset : { true, false })
    {
        VoiceRig rig;
        rig.set (17, reset ? 1.0f : 0.0f);

        auto playNote = [&rig]
        {
            rig.noteOn (64);
            auto out = rig.render (512);
            rig.noteOff();
            rig.renderUntilFree (44100);
            rig.render (333);   // the phases run on while the voice is idle
            return out;
        };

        const auto first = playNote();
        const auto second = playNote();
        float largestDifference = 0.0f;

        for (size_t i = 0; i < first.size(); ++i)
            largestDifference = std::max (largestDifference, std::abs (first[i] - second[i]));

        // Only the default patch's faint noise (-82 dB) differs between two reset attacks.
        if (reset)
            EXPECT_LT (largestDifference, 1e-3f);
        else
            EXPECT_GT (largestDifference, 0.1f);
    }
}

TEST (SynthVoice, PortamentoGlidesByVoiceMode)
{
    struct Row { const char* what; int modeIndex; bool legatoMove; bool glides; };
    const Row rows[] = {
        { "mono restart glides",   43, false, true },
        { "legato move glides",    44, true,  true },
        { "poly jumps",            45, false, false },
        { "legato restart jumps",  44, false, false },
    };

    for (const auto& row : rows)
    {
        VoiceRig rig;
        rig.set (row.modeIndex, 1.0f);
        rig.set (46, 100.0f);   // 4410 samples
        rig.set (27, 10.0f);
        rig.set (28, 10.0f);
        rig.set (29, 0.5f);

        rig.noteOn (57);        // key 36
        rig.render (2000);
        rig.noteOn (69, 1.0f, row.legatoMove);

        EXPECT_EQ (rig.voice.getEnvelope (SynthEnvelope::amp).getStage(), row.legatoMove ? SynthEnvelope::sustain : SynthEnvelope::attack)
            << row.what << ": only a new phrase restarts the envelopes";

        rig.render (2205);
        EXPECT_NEAR (oscPitch (rig), row.glides ? 42.0f : 48.0f, 0.05f) << row.what;

        rig.render (2205);
        EXPECT_NEAR (oscPitch (rig), 48.0f, 1e-4f) << row.what;
        EXPECT_NEAR (pitchOf (rig.render (22050)), 440.0, 0.5) << row.what;
    }
}

TEST (SynthVoice, PitchWheelBendsByTheRange)
{
    struct Row { float rangeItem; int wheel; double semitones; };
    const Row rows[] = {
        { 3.0f,  0,     -2.0 },   // item "2"
        { 3.0f,  16383, 2.0 },
        { 3.0f,  8192,  0.0 },
        { 13.0f, 0,     -12.0 },
        { 1.0f,  0,     0.0 },    // item "0": no bend
    };

    for (const auto& row : rows)
    {
        VoiceRig rig;
        rig.set (51, row.rangeItem);
        rig.noteOn (69);
        rig.render (256);
        rig.voice.pitchWheelMoved (row.wheel);

        rig.render (999);
        rig.render (1);
        EXPECT_NEAR (oscPitch (rig), 48.0 + row.semitones, 1e-4) << "reached 1000 samples after the message";
        EXPECT_NEAR (semitonesAbove (pitchOf (rig.render (44100)), 440.0), row.semitones, 0.01);
    }
}

TEST (SynthVoice, UnisonSpreadPlacesTheSlotsLeftAndRight)
{
    struct Row { float voicesItem; float spread; double leftSemitones; double rightSemitones; };
    const Row rows[] = {
        { 1.0f, 1.0f, -0.1, 0.1 },    // 2 voices: slot 1 hard left, slot 0 hard right
        { 2.0f, 1.0f, -0.15, 0.15 },  // 4 voices: slots 1 and 3 left, 0 and 2 right
    };

    for (const auto& row : rows)
    {
        VoiceRig rig;
        rig.set (54, 0.2f);
        rig.set (53, row.voicesItem);
        rig.set (55, row.spread);
        rig.set (52, 1.0f);
        rig.noteOn (69);

        std::vector<float> right;
        const auto left = rig.render (88200, &right);
        const auto spectrumLeft = AudioMeasure::spectrum (left, 44100.0);
        const auto spectrumRight = AudioMeasure::spectrum (right, 44100.0);

        auto lowestPeak = [] (const AudioMeasure::Spectrum& s) { return s.peakFrequency (400.0, 480.0); };

        if (row.voicesItem == 1.0f)
        {
            EXPECT_NEAR (semitonesAbove (lowestPeak (spectrumLeft), 440.0), row.leftSemitones, 0.01);
            EXPECT_NEAR (semitonesAbove (lowestPeak (spectrumRight), 440.0), row.rightSemitones, 0.01);
        }
        else
        {
            // Each side holds its two slots: -0.1 and -0.2 left, +0.1 and +0.2 right.
            for (double s : { -0.1, -0.2 })
                EXPECT_GT (spectrumLeft.powerNear (440.0 * std::pow (2.0, s / 12.0), 1), spectrumRight.powerNear (440.0 * std::pow (2.0, s / 12.0), 1) * 1e4);

            for (double s : { 0.1, 0.2 })
                EXPECT_GT (spectrumRight.powerNear (440.0 * std::pow (2.0, s / 12.0), 1), spectrumLeft.powerNear (440.0 * std::pow (2.0, s / 12.0), 1) * 1e4);
        }
    }

    // Spread 0 keeps one channel: both sides carry the same signal at 0.70710677 per slot.
    VoiceRig centred;
    centred.set (52, 1.0f);
    centred.noteOn (69);
    std::vector<float> right;
    const auto left = centred.render (4096, &right);
    EXPECT_EQ (left, right);
}

TEST (SynthVoice, VelocityToVolumeScalesTheLevel)
{
    auto level = [] (float amount, float velocity)
    {
        VoiceRig rig;
        rig.set (49, 2.0f);     // velocity to volume
        rig.set (50, amount);
        rig.noteOn (69, velocity);
        return AudioMeasure::rms (rig.render (8192));
    };

    const auto full = level (0.0f, 1.0f);
    ASSERT_GT (full, 0.1);

    struct Row { float amount; float velocity; double share; };
    const Row rows[] = {
        { 1.0f, 1.0f, 1.0 }, { 1.0f, 0.5f, 0.5 }, { 1.0f, 0.0f, 0.0 },
        { 0.5f, 0.0f, 0.5 }, { 0.5f, 1.0f, 1.0 }, { 0.0f, 0.2f, 1.0 },
    };

    for (const auto& row : rows)
        EXPECT_NEAR (level (row.amount, row.velocity) / full, row.share, 1e-3) << row.amount << " / " << row.velocity;
}

TEST (SynthVoice, StolenVoiceStartsItsNewNoteAfterASevenHundredSampleFade)
{
    VoiceRig rig;
    rig.noteOn (57);
    rig.render (2048);

    rig.voice.startQuickRelease();
    rig.noteOn (69);
    EXPECT_TRUE (rig.voice.isDeferredStartPending());
    EXPECT_NEAR (oscPitch (rig), 36.0f, 1e-4f) << "the old note fades at its own pitch";

    const auto fade = rig.render (704);
    EXPECT_LT (AudioMeasure::peak (fade.data() + 690, 10), AudioMeasure::peak (fade.data(), 10) * 0.05f);
    EXPECT_FALSE (rig.voice.isDeferredStartPending());
    EXPECT_NEAR (oscPitch (rig), 48.0f, 1e-4f);
    EXPECT_NEAR (pitchOf (rig.render (22050)), 440.0, 0.5);
}

TEST (SynthVoice, StolenVoiceWhoseNewKeyIsReleasedDuringTheFadeStaysSilent)
{
    VoiceRig rig;
    rig.noteOn (57);
    rig.render (2048);

    rig.voice.startQuickRelease();
    rig.noteOn (69);

    // The synthesiser marks the key up, then releases the voice.
    rig.voice.setKeyDown (false);
    rig.voice.noteOff (true, false);

    rig.render (768);
    EXPECT_FALSE (rig.voice.isPlaying());
    EXPECT_EQ (AudioMeasure::peak (rig.render (4096)), 0.0f);
}

TEST (SynthVoice, ReleaseDuringTheFadeIsReplayedAfterTheDeferredStart)
{
    VoiceRig rig;
    rig.noteOn (57);
    rig.render (2048);

    rig.voice.startQuickRelease();
    rig.noteOn (69);
    rig.voice.noteOff (true, false);   // mono: the key stays marked down

    rig.render (768);
    EXPECT_TRUE (rig.voice.isPlaying()) << "the deferred note started";
    EXPECT_EQ (rig.voice.getEnvelope (SynthEnvelope::amp).getStage(), SynthEnvelope::release) << "and was released";
    EXPECT_LE (rig.renderUntilFree (44100), 661 + SynthVoice::maxChunk) << "its own 15 ms release";
}

TEST (SynthVoice, OwnLfoPansEachVoice)
{
    VoiceRig rig;
    rig.set (36, 1.0f);    // one LFO per voice
    rig.set (39, 5.0f);    // square
    rig.set (41, 0.0f);    // 0.25 cycles per beat: 0.5 Hz at 120 bpm
    rig.set (42, 10.0f);   // pan
    rig.noteOn (69);

    std::vector<float> right;
    const auto left = rig.render (44100, &right);

    // First half cycle: LFO at +1, hard right; second: -1, hard left. The square's
    // softened edge takes about 260 samples at this rate.
    EXPECT_LT (AudioMeasure::rms (left.data() + 400, 20000), 1e-4);
    EXPECT_GT (AudioMeasure::rms (right.data() + 400, 20000), 0.1);

    const auto later = rig.render (22050, &right);
    EXPECT_GT (AudioMeasure::rms (later.data() + 400, 20000), 0.1);
    EXPECT_LT (AudioMeasure::rms (right.data() + 400, 20000), 1e-4);
}

TEST (SynthVoice, ModulationEnvelopeSweepsThePitchAndLetsGo)
{
    VoiceRig rig;
    rig.set (34, 2.0f);            // oscillator 1's pitch
    rig.set (33, 1.0f / 3.0f);     // 12 semitones at the peak
    rig.set (32, 200.0f);
    rig.noteOn (69);

    rig.render (1);
    EXPECT_NEAR (oscPitch (rig), 60.0f, 0.01f) << "an octave up at the start";

    rig.render (8900);
    EXPECT_EQ (oscPitch (rig), 48.0f) << "back on the note once the envelope ended";
    EXPECT_NEAR (pitchOf (rig.render (22050)), 440.0, 0.5);
}

TEST (SynthVoice, NoiseFollowsItsLevel)
{
    auto level = [] (float decibels)
    {
        VoiceRig rig;
        rig.set (0, 0.0f);     // oscillator 1 off: noise only
        rig.set (14, decibels);
        rig.noteOn (69);
        return AudioMeasure::rms (rig.render (44100));
    };

    const auto loud = level (0.0f);
    EXPECT_GT (loud, 0.1);
    EXPECT_NEAR (level (-20.0f) / loud, 0.1, 0.01);
    EXPECT_LT (level (-82.0f), loud * 1e-3);
}

TEST (SynthVoice, ModWheelOnCutoffRampsWhilePlayingAndJumpsWhileIdle)
{
    VoiceRig rig;
    rig.set (20, 0.3f);
    rig.set (47, 2.0f);    // mod wheel to cutoff
    rig.set (48, 0.5f);
    const auto idleG = rig.voice.getFilter (0).getG();

    rig.voice.controllerMoved (1, 127);
    EXPECT_NEAR (rig.voice.getFilter (0).getG(), std::pow (0.8f, 4.75f), 1e-5f) << "set at once while idle";
    EXPECT_GT (rig.voice.getFilter (0).getG(), idleG);

    rig.voice.controllerMoved (1, 0);
    rig.noteOn (69);
    rig.render (64);
    rig.voice.controllerMoved (1, 127);
    rig.render (500);
    const auto halfway = rig.voice.getFilter (0).getG();
    rig.render (500);
    EXPECT_LT (halfway, rig.voice.getFilter (0).getG());
    EXPECT_NEAR (rig.voice.getFilter (0).getG(), std::pow (0.8f, 4.75f), 1e-5f);
}

TEST (SynthVoice, KeyTrackingIsUnityAtMiddleC)
{
    for (int note : { 60, 72, 48 })
    {
        VoiceRig rig;
        rig.set (20, 0.5f);
        rig.set (19, 1.0f);
        rig.noteOn (note);
        EXPECT_NEAR (rig.voice.getFilter (0).getG(), std::pow (0.5f, 4.75f) * std::pow (2.0f, (note - 60) / 12.0f), 1e-6f) << note;
    }
}

TEST (SynthVoice, LevelsTakenOutOfTheMixFadeInsteadOfStopping)
{
    struct Row { const char* what; int index; float from; float to; float osc1On; };
    const Row rows[] = {
        { "sub to -82 dB",           13, 0.0f, -82.0f, 0.0f },   // the sub alone
        { "balance to oscillator 2", 11, 0.0f, 1.0f,   1.0f },   // oscillator 1 leaves, 2 comes in
    };

    for (const auto& row : rows)
    {
        VoiceRig rig;
        rig.set (0, row.osc1On);
        rig.set (row.index, row.from);
        rig.set (4, 4.0f);        // triangle sub
        rig.set (3, 4.0f);        // triangle oscillator 2
        rig.noteOn (57);

        const auto before = AudioMeasure::rms (rig.render (8192));
        rig.set (row.index, row.to, true);
        const auto during = rig.render (200);

        // A level ramping over 1000 samples has lost at most a fifth in its first 200.
        EXPECT_GT (AudioMeasure::rms (during.data(), 100), before * 0.75) << row.what;
    }
}

TEST (SynthVoice, SwitchingOscillatorTwoOffEndsItsFrequencyModulation)
{
    VoiceRig rig;
    rig.set (3, 5.0f);         // sine modulator
    rig.set (6, 7.0f);         // a fifth up: 659 Hz
    rig.set (12, 1000.0f);
    rig.noteOn (69);

    const auto sideband = 440.0 + 440.0 * std::pow (2.0, 7.0 / 12.0);   // not a harmonic of 440
    auto sidebandShare = [&] (const std::vector<float>& x)
    {
        const auto spectrum = AudioMeasure::spectrum (x, 44100.0);
        return spectrum.powerNear (sideband, 4) / spectrum.powerNear (440.0, 4);
    };

    EXPECT_GT (sidebandShare (rig.render (1 << 16)), 0.01) << "FM is on";

    // Off, oscillator 2 only keeps its phase: none of its last sample may stay behind in the FM.
    rig.set (1, 0.0f);
    rig.render (4410);
    const auto plain = rig.render (1 << 16);
    EXPECT_LT (sidebandShare (plain), 1e-6);
    EXPECT_NEAR (pitchOf (plain), 440.0, 0.5);
}

TEST (EngineRandom, DrawsTakenInPairsAreJuceRandomsSequence)
{
    juce::Random reference (123456789);
    EngineRandom one (123456789), chunked (123456789);

    for (int round = 0; round < 50; ++round)
    {
        int draws[129];
        const auto count = round % 3 == 0 ? 128 : (round % 3 == 1 ? 129 : 1);
        chunked.next (draws, count);

        for (int i = 0; i < count; ++i)
        {
            const auto expected = reference.nextInt();
            ASSERT_EQ (one.nextInt(), expected) << "round " << round << ", draw " << i;
            ASSERT_EQ (draws[i], expected) << "round " << round << ", draw " << i;
        }
    }
}

TEST (EngineRandom, DrawsTakenFourAtATimeKeepTheSequenceForEveryCount)
{
    // Counts that end on each place of the four-wide step, and the ones below it.
    juce::Random reference (987654321);
    EngineRandom chunked (987654321);

    for (int count : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 63, 64, 127, 128 })
    {
        int draws[128];
        chunked.next (draws, count);

        for (int i = 0; i < count; ++i)
            ASSERT_EQ (draws[i], reference.nextInt()) << "count " << count << ", draw " << i;
    }
}
