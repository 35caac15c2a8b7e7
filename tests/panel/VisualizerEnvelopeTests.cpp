// The envelope graphs: their geometry from the patch and how the engine's reports move,
// mark and retire the voices' dots.

#include "VisualizerStage.h"

#include <gtest/gtest.h>

using namespace VisualizerTest;

namespace
{
    constexpr float tolerance = 0.01f;

    /** A visualizer whose amplitude envelope is 1 s attack, 1 s decay, sustain 0.5, 1 s release. */
    struct EnvelopeStage : Stage
    {
        EnvelopeStage()
        {
            auto& v = visualizer;
            v.parameterChanged (27, 1000.0f);
            v.parameterChanged (28, 1000.0f);
            v.parameterChanged (29, 0.5f);
            v.parameterChanged (30, 1000.0f);
            v.parameterChanged (43, 1.0f);
            amp().layoutCurve();
        }

        VisualizerEnvelope& amp()   { return visualizer.getEnvelope (0); }

        /** A note-on of voice 0 as the engine reports it, with its dot started. */
        void noteOn (int voice = 0)
        {
            visualizer.envelopeNoteOn (0, voice, 1.0f);
            Mouse::settle();
        }
    };
}

TEST (VisualizerEnvelope, ScaledTimeSpreadsShortSegmentsOverTheSegmentWidth)
{
    struct Case { float ms; float scaled; };
    const Case cases[] = { { 10000.0f, 1.0f }, { 1000.0f, 0.4467f }, { 0.0f, 0.0f }, { 100.0f, 0.1995f },
                           { 20000.0f, 1.0f }, { -5.0f, 0.0f } };

    for (const auto& c : cases)
        EXPECT_NEAR (VisualizerEnvelope::scaledTime (c.ms), c.scaled, 0.0005f) << c.ms;
}

TEST (VisualizerEnvelope, AttackWidthIsTheSegmentWidthTimesItsScaledTime)
{
    struct Case { float attackMs; int releaseShown; float attackEndX; };
    const Case cases[] = {
        { 10000.0f, 1, 10.0f + 88.0f },
        { 0.0f,     1, 10.0f },
        { 1000.0f,  1, 10.0f + 88.0f * 0.44668f },
        { 10000.0f, 0, 10.0f + 132.0f },       // release hidden: two time segments share 265 units
    };

    EnvelopeStage stage;
    auto& v = stage.visualizer;

    for (const auto& c : cases)
    {
        stage.amp().release.shownFlag = c.releaseShown;
        stage.show (1);
        stage.show (0);
        v.parameterChanged (27, c.attackMs);
        stage.amp().layoutCurve();

        EXPECT_NEAR (stage.amp().attackEnd.x, c.attackEndX, tolerance) << c.attackMs << " ms";
        EXPECT_FLOAT_EQ (stage.amp().attackEnd.y, stage.amp().top);
    }

    // Not a time (the panel's "no value"): the last attack stays.
    v.parameterChanged (27, -1000.0f);
    EXPECT_FLOAT_EQ (stage.amp().attack.time, 10000.0f);
}

TEST (VisualizerEnvelope, SustainCircleSitsWhereTheDecayEndsAtTheSustainLevel)
{
    EnvelopeStage stage;
    auto& amp = stage.amp();

    const auto decayEndX = 10.0f + 88.0f * 0.44668f * 2.0f;
    EXPECT_NEAR (amp.decayEnd.x, decayEndX, tolerance);
    EXPECT_NEAR (amp.decayEnd.y, 12.0f + 84.0f * 0.5f, tolerance);
    EXPECT_EQ (amp.sustainMarker.getCentre(), amp.decayEnd);
    EXPECT_FLOAT_EQ (amp.sustainMarker.getWidth(), 4.0f);

    // Released from the sustain, the release runs from the circle to the bottom.
    EXPECT_EQ (amp.releaseStart, amp.decayEnd);
    EXPECT_NEAR (amp.releaseEnd.x, decayEndX + 88.0f * 0.44668f, tolerance);
    EXPECT_FLOAT_EQ (amp.releaseEnd.y, amp.bottom);
}

TEST (VisualizerEnvelope, DotsFollowTheCurveThroughEachStage)
{
    EnvelopeStage stage;
    auto& amp = stage.amp();
    stage.noteOn();
    auto& dot = amp.dot (0);
    ASSERT_TRUE (dot.active);

    struct Case { int stage; float progress, levelInverse; juce::Point<float> expected; };
    const Case cases[] = {
        { 0, 0.0f, 1.0f, amp.attackStart },
        { 0, 1.0f, 0.0f, amp.attackEnd },
        { 0, 0.5f, 0.5f, { (amp.attackStart.x + amp.attackEnd.x) / 2.0f, 54.0f } },
        { 1, 0.0f, 0.0f, amp.attackEnd },
        { 1, 1.0f, 0.5f, amp.decayEnd },
        { 2, 1.0f, 0.5f, amp.decayEnd },
    };

    for (const auto& c : cases)
    {
        amp.trackVoice (0, c.stage, c.progress, c.levelInverse, false);
        EXPECT_NEAR (dot.target.x, c.expected.x, tolerance) << "stage " << c.stage << " at " << c.progress;
        EXPECT_NEAR (dot.target.y, c.expected.y, tolerance) << "stage " << c.stage << " at " << c.progress;
        EXPECT_EQ (dot.stage, c.stage);
    }
}

TEST (VisualizerEnvelope, WithoutDynamicReleaseTheDotFallsFromTheSustainLevelToTheBottom)
{
    // Dynamic release switched off by the learner, or frozen by a patch switch during playback.
    for (const auto frozen : { false, true })
    {
        EnvelopeStage stage;
        auto& amp = stage.amp();

        if (frozen)
            stage.visualizer.setReleaseFrozen (true);
        else
            click (stage.visualizer, "visDynamicRelease");

        amp.dot (0).active = true;
        amp.trackVoice (0, 1, 0.5f, 0.3f, false);
        amp.trackVoice (0, 3, 0.0f, 0.3f, false);      // let go in the decay, level inverse 0.3
        amp.layoutCurve();
        EXPECT_EQ (amp.releaseStart, amp.decayEnd) << frozen;

        const auto y0 = amp.decayEnd.y, bottom = amp.bottom;

        struct Case { float levelInverse; float y; };
        const Case cases[] = { { 0.3f, y0 }, { 0.65f, (y0 + bottom) / 2.0f }, { 1.0f, bottom } };

        for (const auto& c : cases)
        {
            amp.trackVoice (0, 3, 0.5f, c.levelInverse, false);
            EXPECT_NEAR (amp.dot (0).target.y, c.y, tolerance) << frozen << " at " << c.levelInverse;
        }

        // The next note on the envelope thaws it.
        stage.noteOn();
        EXPECT_FALSE (amp.releaseFrozen);
    }
}

TEST (VisualizerEnvelope, WhileTheHiddenPatchPlaysNoDotMoves)
{
    EnvelopeStage stage;
    auto& amp = stage.amp();
    stage.noteOn();
    amp.trackVoice (0, 0, 0.5f, 0.5f, false);
    const auto before = amp.dot (0).target;

    stage.visualizer.setVisibleFlag (false);
    amp.trackVoice (0, 1, 0.5f, 0.2f, false);
    EXPECT_EQ (amp.dot (0).target, before);

    stage.visualizer.setVisibleFlag (true);
    amp.trackVoice (0, 1, 0.5f, 0.2f, false);
    EXPECT_NE (amp.dot (0).target, before);
}

TEST (VisualizerEnvelope, ReleasingDuringTheAttackCutsItAndFadesWhatTheVoiceNeverReached)
{
    EnvelopeStage stage;
    auto& amp = stage.amp();
    stage.noteOn();

    amp.trackVoice (0, 0, 0.4f, 0.6f, false);
    amp.trackVoice (0, 3, 0.01f, 0.6f, false);
    Mouse::settle();

    auto& dot = amp.dot (0);
    EXPECT_EQ (dot.releasedAtStage, 0);
    EXPECT_FLOAT_EQ (dot.progressAtRelease, 0.4f);
    EXPECT_FLOAT_EQ (dot.levelAtRelease, 0.6f);
    EXPECT_EQ (amp.attack.shownFlag, 3);
    EXPECT_EQ (amp.decay.shownFlag, 2);
    EXPECT_EQ (amp.sustain.shownFlag, 2);

    // The release starts where the key was let go, on the attack.
    amp.layoutCurve();
    const auto onAttack = amp.positionOnSegment (0, 0, 0.4f, 0.6f);
    EXPECT_EQ (amp.releaseStart, onAttack);

    // Drawn: the attack bright before the release point; the decay, never reached, faded.
    const auto image = stage.snapshot();
    auto brightest = [&image, &amp] (float fromX, float toX)
    {
        float most = 0.0f;

        for (auto x = amp.getX() + (int) fromX; x < amp.getX() + (int) toX; ++x)
            for (int y = 14; y < 95; ++y)
                most = juce::jmax (most, image.getPixelAt (x, y).getBrightness());

        return most;
    };

    EXPECT_GT (brightest (amp.attackStart.x + 1.0f, amp.releaseStart.x - 3.0f), 0.7f);
    EXPECT_LT (brightest (amp.releaseEnd.x + 2.0f, amp.decayEnd.x - 4.0f), 0.5f);

    // Any next note-on restores the drawing.
    stage.noteOn (1);
    EXPECT_EQ (amp.attack.shownFlag, 1);
    EXPECT_EQ (amp.decay.shownFlag, 1);
    EXPECT_EQ (amp.sustain.shownFlag, 1);
}

TEST (VisualizerEnvelope, ReleasingOnAHiddenDecayCountsAsReleasingAtThePeak)
{
    EnvelopeStage stage;
    auto& amp = stage.amp();
    amp.decay.shownFlag = 0;
    stage.noteOn();
    amp.layoutCurve();

    // With the decay hidden a dot in the decay or the sustain waits at the attack's peak.
    amp.trackVoice (0, 1, 0.5f, 0.2f, false);
    EXPECT_EQ (amp.dot (0).target, amp.attackEnd);
    amp.trackVoice (0, 2, 1.0f, 0.5f, false);
    EXPECT_EQ (amp.dot (0).target, amp.attackEnd);

    amp.trackVoice (0, 3, 0.01f, 0.5f, false);
    EXPECT_EQ (amp.dot (0).releasedAtStage, 0);
    EXPECT_FLOAT_EQ (amp.dot (0).progressAtRelease, 1.0f);
    EXPECT_FLOAT_EQ (amp.dot (0).levelAtRelease, 0.0f);

    amp.layoutCurve();
    EXPECT_EQ (amp.releaseStart, amp.attackEnd);
}

TEST (VisualizerEnvelope, AHiddenReleaseNeverMovesTheDotAndTheEndRetiresItAtOnce)
{
    EnvelopeStage stage;
    auto& amp = stage.amp();
    amp.release.shownFlag = 0;
    stage.noteOn();

    amp.trackVoice (0, 2, 1.0f, 0.5f, false);
    const auto onSustain = amp.dot (0).target;
    amp.trackVoice (0, 3, 0.5f, 0.8f, false);
    EXPECT_EQ (amp.dot (0).target, onSustain);

    // Silence in the release ends the voice: its dot retires at the next tick, no bottom to reach.
    amp.trackVoice (0, 3, 0.99f, 1.0f, false);
    EXPECT_EQ (amp.dot (0).pendingState, VisualizerNode::State::current);
    EXPECT_TRUE (waitFor ([&] { return ! amp.dot (0).active && ! amp.dot (0).retired; }));
}

TEST (VisualizerEnvelope, AStolenVoiceKeepsItsDotUntilItsNextNote)
{
    EnvelopeStage stage;
    auto& amp = stage.amp();
    stage.noteOn();
    amp.dot (0).stolen = true;

    amp.trackVoice (0, 3, 0.99f, 1.0f, false);     // the quick release ends
    EXPECT_EQ (amp.dot (0).pendingState, VisualizerNode::State::none);
    EXPECT_TRUE (amp.dot (0).active);

    stage.noteOn();
    EXPECT_FALSE (amp.dot (0).stolen);
}
