// The LFO graph's cycles and dots, and the filter graph's curve and its return to rest.

#include "VisualizerStage.h"
#include "controls/PixelProbes.h"

#include <gtest/gtest.h>

using namespace VisualizerTest;

namespace
{
    struct LfoStage : Stage
    {
        explicit LfoStage (int mode = 35)
        {
            visualizer.parameterChanged (mode, 1.0f);
            visualizer.parameterChanged (39, 2.0f);     // triangle
            visualizer.parameterChanged (42, 9.0f);     // on the cutoff
            visualizer.parameterChanged (41, 2.0f);
            show (3);
        }

        VisualizerLFO& lfo()    { return visualizer.getLfoGraph(); }
    };

    /** The end points of the path's segments, in order. */
    std::vector<juce::Point<float>> endPoints (const juce::Path& path)
    {
        std::vector<juce::Point<float>> points;

        for (juce::Path::Iterator i (path); i.next();)
        {
            switch (i.elementType)
            {
                case juce::Path::Iterator::startNewSubPath:
                case juce::Path::Iterator::lineTo:          points.push_back ({ i.x1, i.y1 }); break;
                case juce::Path::Iterator::quadraticTo:     points.push_back ({ i.x2, i.y2 }); break;
                case juce::Path::Iterator::cubicTo:         points.push_back ({ i.x3, i.y3 }); break;
                default: break;
            }
        }

        return points;
    }
}

TEST (VisualizerLfo, RateGivesTwoToThePowerCyclesPerBarSoRateTwoMatchesTheFourBeats)
{
    struct Case { float rate; int cycles; float width; };
    const Case cases[] = { { 0.0f, 1, 265.0f }, { 1.0f, 2, 132.5f }, { 2.0f, 4, 66.25f }, { 3.0f, 8, 33.125f },
                           { 5.0f, 32, 8.28125f }, { 9.0f, 32, 8.28125f } };

    LfoStage stage;

    for (const auto& c : cases)
    {
        stage.visualizer.parameterChanged (41, c.rate);
        EXPECT_EQ (stage.lfo().cycles, c.cycles) << c.rate;
        EXPECT_FLOAT_EQ (stage.lfo().cycleWidth, c.width) << c.rate;
    }
}

TEST (VisualizerLfo, OutsidePlaybackEachWrapAdvancesTheCycleExceptTheFirstAfterAKeyTriggeredNote)
{
    LfoStage stage;
    auto& lfo = stage.lfo();

    auto wrap = [&lfo]
    {
        lfo.updatePhase (6, 0.9f, 0.0f);
        lfo.updatePhase (6, 0.1f, 0.0f);
        return lfo.cycleIndex;
    };

    EXPECT_EQ (wrap(), 1);
    EXPECT_EQ (wrap(), 2);
    EXPECT_EQ (wrap(), 3);
    EXPECT_EQ (wrap(), 0);          // past the last of four cycles

    lfo.noteOn();                   // "LFO Trig" on: the note restarted the LFO
    EXPECT_EQ (wrap(), 0);
    EXPECT_EQ (wrap(), 1);

    stage.visualizer.parameterChanged (37, 0.0f);
    lfo.noteOn();
    EXPECT_EQ (wrap(), 2);

    // During playback the cycle comes from the bar position.
    lfo.playing = true;
    lfo.barPosition = 3.2f;
    EXPECT_EQ (wrap(), 3);
}

TEST (VisualizerLfo, DotsMoveAlongOneCycleOrWithTheTimelineOnlyTheFollowedOne)
{
    LfoStage stage (36);
    auto& v = stage.visualizer;
    auto& lfo = stage.lfo();

    v.envelopeNoteOn (0, 0, 1.0f);
    v.envelopeNoteOn (0, 1, 1.0f);
    lfo.updatePhase (0, 0.25f, 1.0f);
    lfo.updatePhase (1, 0.5f, 1.0f);
    Mouse::settle();

    EXPECT_TRUE (lfo.dot (0).active);
    EXPECT_TRUE (lfo.dot (1).active);
    EXPECT_FLOAT_EQ (lfo.dot (0).target.x, 10.0f + 265.0f * 0.25f);
    EXPECT_FLOAT_EQ (lfo.dot (1).target.x, 10.0f + 265.0f * 0.5f);
    EXPECT_FLOAT_EQ (lfo.dot (0).target.y, lfo.top);          // value 1: the wave's top

    click (v, "visTimelineButton");
    Mouse::settle();
    EXPECT_EQ (lfo.currentNode, 1);
    EXPECT_FALSE (lfo.dot (0).active);

    const auto before = lfo.dot (0).target;
    lfo.updatePhase (0, 0.75f, 0.0f);
    lfo.updatePhase (1, 0.75f, 0.0f);
    EXPECT_EQ (lfo.dot (0).target, before);
    EXPECT_FLOAT_EQ (lfo.dot (1).target.x, 10.0f + ((float) lfo.cycleIndex + 0.75f) * 66.25f);
}

TEST (VisualizerLfo, TheDotStaysOnTheDrawnWaveWhateverTheAmount)
{
    LfoStage stage;
    auto& lfo = stage.lfo();
    stage.visualizer.envelopeNoteOn (0, 0, 1.0f);

    for (auto amount : { 1.0f, 0.5f, 0.2f })
    {
        lfo.setAmount (amount);
        lfo.updatePhase (6, 0.0f, -1.0f * amount);      // the engine's output carries the amount
        EXPECT_FLOAT_EQ (lfo.dot (6).target.y, lfo.bottom) << amount;
        lfo.updatePhase (6, 0.0f, 0.5f * amount);
        EXPECT_FLOAT_EQ (lfo.dot (6).target.y, lfo.top + (lfo.bottom - lfo.top) * 0.25f) << amount;
    }
}

TEST (VisualizerLfo, WithDestinationOffTheWaveIsDrawnButNoDotShows)
{
    LfoStage stage;
    auto& lfo = stage.lfo();
    stage.visualizer.parameterChanged (42, 1.0f);
    stage.visualizer.envelopeNoteOn (0, 0, 1.0f);
    lfo.updatePhase (6, 0.3f, 0.2f);
    Mouse::settle();

    EXPECT_FALSE (lfo.dot (6).active);

    // The triangle falls from the band's top at 10 to its bottom at 10 + 265 * 512 / 1023 = 142.63:
    // a quarter of the way down at 43.2 units into the graph (no reference line there).
    const auto image = stage.snapshot();
    const auto x = lfo.getX() + 43;
    EXPECT_GT (PixelProbes::inkPixels (image, { x - 1, 31, 3, 4 }, juce::Colour (0xff282c2f)), 0);
    EXPECT_EQ (PixelProbes::inkPixels (image, { x - 1, 40, 3, 4 }, juce::Colour (0xff282c2f)), 0);
}

//==============================================================================
TEST (VisualizerFilter, ResonanceRaisesThePeakAndLowersThePassband)
{
    Stage stage;
    auto& v = stage.visualizer;
    v.parameterChanged (18, 1.0f);
    stage.show (4);
    auto& filter = v.getFilterGraph();
    filter.setCutoff (0, 0.5f, 0.5f, false, false, false);

    auto passAndPeak = [&filter] (float resonance)
    {
        filter.setResonance (0, resonance);
        const auto points = endPoints (filter.responsePath());
        return std::make_pair (points.front().y, points[2].y);     // start, line, then the peak
    };

    const auto [pass0, peak0] = passAndPeak (0.0f);
    EXPECT_FLOAT_EQ (pass0, 54.0f);
    EXPECT_FLOAT_EQ (peak0 - pass0, 3.0f);              // no bump: 3 units below the passband

    const auto [pass1, peak1] = passAndPeak (0.954f);
    EXPECT_NEAR (filter.resonanceShape, 0.932f, 0.001f);
    EXPECT_NEAR (pass1 - peak1, 43.6f, 0.1f);           // about 44 above the passband
    EXPECT_NEAR (pass1 - pass0, 18.6f, 0.1f);           // which lies about 19 lower
}

TEST (VisualizerFilter, EachTypeDrawsItsCurveAndAnUnknownTypeNothing)
{
    struct Case { float type; bool drawn; };
    const Case cases[] = { { 1.0f, true }, { 3.0f, true }, { 4.0f, true }, { 2.0f, false } };

    Stage stage;
    auto& v = stage.visualizer;
    stage.show (4);
    auto& filter = v.getFilterGraph();
    filter.setCutoff (0, 0.5f, 0.5f, false, false, false);
    filter.setResonance (0, 0.5f);
    Mouse::settle();

    const auto graph = filter.getBounds().withTrimmedTop (30);     // below the captions

    for (const auto& c : cases)
    {
        v.parameterChanged (18, c.type);
        const auto ink = PixelProbes::inkPixels (stage.snapshot(), graph, juce::Colour (0xff282c2f));
        EXPECT_EQ (filter.responsePath().isEmpty(), ! c.drawn) << c.type;
        EXPECT_EQ (ink > 500, c.drawn) << c.type << ": " << ink;
    }
}

TEST (VisualizerFilter, TheCurveReturnsToRestThreeHundredMillisecondsAfterTheVoiceEnds)
{
    Stage stage;
    auto& v = stage.visualizer;
    auto& filter = v.getFilterGraph();

    auto playAndEnd = [&]
    {
        v.envelopeNoteOn (0, 1, 1.0f);
        filter.setCutoff (1, 0.3f, 0.8f, false, false, false);
        filter.setCutoff (0, 0.1f, 0.1f, false, false, false);    // another voice is not followed
        v.setEnvelopeNodeState (1, 0, false);
    };

    playAndEnd();
    const auto ended = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (filter.trackedVoice, 1);
    EXPECT_FLOAT_EQ (filter.shownCutoff, 0.8f * 1.04f);
    EXPECT_TRUE (filter.isTimerRunning (1));
    EXPECT_EQ (filter.getTimerInterval (1), 300);

    // Timed from the end, not checked at a fixed moment: a loaded machine's message loop
    // may get back to the test only after the return. A timer may fire up to 100 ms early:
    // the timer thread counts the part of its last wait (at most 100 ms) that came before
    // the timer started.
    EXPECT_TRUE (waitFor ([&] { return filter.shownCutoff == 0.3f * 1.04f; }, 2000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - ended, 190.0) << "the curve held the voice's cutoff";

    // A new note within the 300 ms cancels the return.
    playAndEnd();
    v.envelopeNoteOn (0, 1, 1.0f);
    EXPECT_FALSE (filter.isTimerRunning (1));
    Mouse::settle (400);
    EXPECT_FLOAT_EQ (filter.shownCutoff, 0.8f * 1.04f);
}
