#include "engine/SynthEffects.h"
#include "SynthTestRig.h"
#include "AudioMeasure.h"

#include <gtest/gtest.h>

namespace
{
    ParamChange control (int index, float value, double tempo = 120.0)
    {
        return ParamChange::withValue (index, ParamChange::toEngineUnits (index, value, tempo));
    }

    /** An impulse of 1 at sample 0 on both channels through an effect, in 64-sample chunks. */
    template <typename Effect>
    void impulseResponse (Effect& effect, std::vector<float>& left, std::vector<float>& right, int length)
    {
        left.assign ((size_t) length, 0.0f);
        right.assign ((size_t) length, 0.0f);
        left[0] = right[0] = 1.0f;

        for (int start = 0; start < length; start += 64)
            effect.process (left.data() + start, right.data() + start, std::min (64, length - start));
    }

    std::vector<int> peaksAbove (const std::vector<float>& x, float threshold, int from = 1)
    {
        std::vector<int> found;

        for (int i = from; i < (int) x.size(); ++i)
            if (std::abs (x[(size_t) i]) > threshold)
                found.push_back (i);

        return found;
    }
}

TEST (SynthEffects, EchoesFallOnTheBeatAndTheSpread)
{
    struct Row { const char* what; float timeItem; float spreadMs; double tempo; float feedback; std::vector<int> left, right; };
    const Row rows[] = {
        { "one beat at 120 bpm, 50 ms spread", 2.0f, 50.0f, 120.0, 0.0f, { 22050 }, { 24255 } },
        // A loop gain of one would never let the echoes go: at the top they still fall away.
        { "feedback 1 repeats, falling by the top loop gain",  4.0f, 0.0f, 120.0, 1.0f, { 5512, 11024, 16536, 22048 }, { 5512, 11024, 16536, 22048 } },
        // Four beats at 30 bpm would be 8 s: the lines hold 4 s, so the echo comes from their end.
        { "longer than the lines",             0.0f, 100.0f, 30.0, 0.0f, { 176399 }, { 176399 } },
    };

    for (const auto& row : rows)
    {
        StereoDelay delay;
        delay.prepare (44100.0);
        delay.parameterChanged (control (63, row.timeItem, row.tempo), false);
        delay.parameterChanged (control (65, row.spreadMs), false);
        delay.parameterChanged (control (64, row.feedback), false);
        delay.parameterChanged (control (66, 1.0f), false);

        std::vector<float> left, right;
        impulseResponse (delay, left, right, row.feedback > 0.0f ? 25000 : 180000);

        EXPECT_EQ (peaksAbove (left, 0.1f), row.left) << row.what;
        EXPECT_EQ (peaksAbove (right, 0.1f), row.right) << row.what;

        // A wet echo is half the input, each repeat the loop gain times the one before.
        auto level = 0.5f;

        for (auto at : row.left)
        {
            EXPECT_FLOAT_EQ (left[(size_t) at], level) << row.what;
            level *= std::min (row.feedback, StereoDelay::maxFeedback);
        }
    }
}

TEST (SynthEffects, ChorusSweepsAroundItsCentre)
{
    StereoChorus chorus (EngineTestRig::lfoTables());
    chorus.prepareChorus (44100.0);
    chorus.parameterChanged (control (62, 1.0f), false);

    EXPECT_EQ (chorus.getCentre(), 226);
    EXPECT_FLOAT_EQ (chorus.getDepth() * StereoChorus::lfoAmount, 31.5f);

    // An impulse comes back once, within the sweep around the centre, on both sides.
    std::vector<float> left, right;
    impulseResponse (chorus, left, right, 1000);

    for (const auto* channel : { &left, &right })
    {
        const auto echoes = peaksAbove (*channel, 0.05f, 0);
        ASSERT_FALSE (echoes.empty());
        EXPECT_GE (echoes.front(), 226 - 32);
        EXPECT_LE (echoes.back(), 226 + 33);
    }
}

TEST (SynthEffects, DistortionNumbersForTwoVoices)
{
    const auto gains = DistortionGains::forAmount (10.0f, 2);
    EXPECT_FLOAT_EQ (gains.drive, 11.0f);
    EXPECT_FLOAT_EQ (gains.voiceGain, 1.6f);
    EXPECT_NEAR (gains.makeUp, 0.5335f, 1e-4f);

    float left[] { 0.01f, 1.0f }, right[] { -0.01f, -1.0f };
    gains.process (left, right, 2);
    EXPECT_NEAR (left[0], std::tanh (0.11f) * 1.6f * 0.5335f, 1e-4f);
    EXPECT_NEAR (right[1], -1.6f * 0.5335f, 1e-4f) << "a loud sample saturates at g x make-up";
}

TEST (SynthEffects, PhaserSweepsBetweenThreeHundredHertzAndFiveKilohertz)
{
    Phaser phaser (EngineTestRig::lfoTables());
    phaser.prepare (44100.0);
    phaser.parameterChanged (control (60, 1.0f));

    EXPECT_FLOAT_EQ (phaser.getLowest(), 300.0f / 22050.0f);
    EXPECT_FLOAT_EQ (phaser.getHighest(), 5000.0f / 22050.0f);
    EXPECT_FLOAT_EQ (phaser.getWet(), 0.5f);

    // Half wet: as the sweep passes, the all-pass chain's phase cancels a 1 kHz tone and
    // then lets it through again.
    std::vector<float> left (64 * 2067), right (64 * 2067);   // 3 s

    for (size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) i / 44100.0);

    for (size_t start = 0; start < left.size(); start += 64)
        phaser.process (left.data() + start, right.data() + start, 64);

    double quietest = 1.0, loudest = 0.0;

    for (size_t start = 0; start + 441 <= left.size(); start += 441)
    {
        const auto level = AudioMeasure::rms (left.data() + start, 441) * std::sqrt (2.0);
        quietest = std::min (quietest, level);
        loudest = std::max (loudest, level);
    }

    EXPECT_LT (quietest, 0.2);
    EXPECT_GT (loudest, 0.9);
}

TEST (SynthEffects, SynthSwitchesEffectsByTheirParameters)
{
    SynthTestRig::SynthRig rig;
    EXPECT_FALSE (rig.synth.isEffectOn (58));
    EXPECT_FALSE (rig.synth.isEffectOn (68));

    rig.set ({ { 58, 10.0f }, { 60, 1.0f }, { 62, 0.3f }, { 66, 0.4f }, { 68, 0.5f } });

    for (auto index : { 58, 60, 62, 66, 68 })
        EXPECT_TRUE (rig.synth.isEffectOn (index)) << index;

    const auto reverb = rig.synth.getReverb().getParameters();
    EXPECT_FLOAT_EQ (reverb.wetLevel, 0.25f);
    EXPECT_FLOAT_EQ (reverb.dryLevel, 0.25f);

    rig.noteOn (69);
    const auto out = rig.render (44100);
    EXPECT_TRUE (AudioMeasure::allFinite (out));
    EXPECT_GT (AudioMeasure::rms (out), 0.01);
}

TEST (SynthEffects, MonoLfoOnThePanMovesTheWholeOutput)
{
    SynthTestRig::SynthRig rig;
    // The falling saw starts its cycle at +1: the first frame pans hard right.
    rig.set ({ { 35, 1.0f }, { 39, 3.0f }, { 40, 1.0f }, { 41, 0.0f }, { 42, 10.0f }, { 37, 0.0f } });
    rig.synth.restartMonoLfo();
    rig.synth.serveRequests();
    rig.render (1, nullptr, 1);

    EXPECT_EQ (rig.synth.getLfoPanMode(), 0);
    EXPECT_FLOAT_EQ (rig.synth.getPanGain (0), 0.0f);
    EXPECT_FLOAT_EQ (rig.synth.getPanGain (1), 1.0f);

    rig.set (42, 1.0f);
    EXPECT_FLOAT_EQ (rig.synth.getPanGain (0), 0.70710677f) << "leaving the pan centres it";
    EXPECT_FLOAT_EQ (rig.synth.getPanGain (1), 0.70710677f);
}

TEST (SynthEffects, DistortionCurveIsTanhAcrossTheWholeRange)
{
    const auto gains = DistortionGains::forAmount (0.0f, 0);   // drive 1, gains 1 x 1
    std::vector<float> inputs;

    for (float x = -12.0f; x <= 12.0f; x += 0.00390625f)
        inputs.push_back (x);

    for (float x : { 1e-30f, -1e-20f, 1e-7f, 0.0f, 100.0f, -1e30f, INFINITY, -INFINITY })
        inputs.push_back (x);

    auto left = inputs, right = inputs;
    gains.process (left.data(), right.data(), (int) left.size());

    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const auto expected = std::tanh (inputs[i]);
        EXPECT_NEAR (left[i], expected, 1e-6f + std::abs (expected) * 1e-6f) << "tanh (" << inputs[i] << ")";
    }

    float notANumber[] { std::nanf ("") }, other[] { 0.0f };
    gains.process (notANumber, other, 1);
    EXPECT_TRUE (std::isnan (notANumber[0])) << "not a number stays one";
}

TEST (SynthEffects, ReverbGivesJuceReverbsSamplesWhileItsParametersMoveAndStand)
{
    constexpr double rate = 48000.0;
    SynthReverb ours;
    juce::Reverb theirs;
    ours.setSampleRate (rate);
    theirs.setSampleRate (rate);

    juce::Random random (42);
    std::vector<float> left (48000), right (48000);

    for (size_t i = 0; i < left.size(); ++i)
    {
        // Bursts of noise with silence between, so the tails ring out too.
        const auto on = (i / 4800) % 2 == 0;
        left[i] = on ? random.nextFloat() - 0.5f : 0.0f;
        right[i] = on ? random.nextFloat() - 0.5f : 0.0f;
    }

    auto expectedLeft = left, expectedRight = right;
    juce::Reverb::Parameters p;

    for (int start = 0, block = 0; start < (int) left.size(); start += 64, ++block)
    {
        // New parameters now and then: the 10 ms smoothing runs across chunks.
        if (block % 150 == 0)
        {
            p.roomSize = 0.3f + 0.1f * (float) (block % 7);
            p.damping = 0.2f + 0.1f * (float) (block % 5);
            p.wetLevel = 0.25f * (float) (1 + (block / 150) % 2);
            p.dryLevel = 0.5f - p.wetLevel;
            ours.setParameters (p);
            theirs.setParameters (p);
        }

        const auto n = std::min (64, (int) left.size() - start);
        ours.processStereo (left.data() + start, right.data() + start, n);
        theirs.processStereo (expectedLeft.data() + start, expectedRight.data() + start, n);
    }

    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_EQ (left[i], expectedLeft[i]) << "left at " << i;
        ASSERT_EQ (right[i], expectedRight[i]) << "right at " << i;
    }

    EXPECT_EQ (ours.getParameters().roomSize, p.roomSize);
    EXPECT_GT (AudioMeasure::rms (left.data() + 4800, 4800), 0.001) << "the first burst's tail is heard";
}
