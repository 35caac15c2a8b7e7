// The animated dots: how they are drawn and how they retire.

#include "VisualizerStage.h"
#include "controls/PixelProbes.h"

#include <gtest/gtest.h>

using namespace VisualizerTest;

namespace
{
    /** A visualizer whose amplitude envelope has just started voice 0's dot. */
    struct PlayingStage : Stage
    {
        PlayingStage()
        {
            visualizer.envelopeNoteOn (0, 0, 1.0f);
            Mouse::settle();
        }

        VisualizerEnvelope& amp()   { return visualizer.getEnvelope (0); }
        VisualizerNode& dot()       { return amp().dot (0); }
    };

    /** Width of the ink in a row of the image, around x, counting pixels unlike the background. */
    int inkWidth (const juce::Image& image, int row, juce::Colour background)
    {
        return PixelProbes::inkPixels (image, { 0, row, image.getWidth(), 1 }, background);
    }
}

TEST (VisualizerNode, AnOverlayDotIsNineUnitsWideAndOpaqueAnLfoDotHalfOpaqueUntilSolid)
{
    Stage stage;
    auto& v = stage.visualizer;
    auto& amp = v.getEnvelope (0);

    auto& dot = amp.dot (0);
    dot.start();
    dot.target = { 100.0f, 50.0f };
    const auto background = juce::Colours::black;

    auto drawn = [&] (VisualizerNode& node)
    {
        juce::Image image (juce::Image::ARGB, node.getWidth(), node.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (background);
        node.paintEntireComponent (g, false);
        return image;
    };

    const auto plain = drawn (dot);
    dot.overlay = true;
    const auto overlaid = drawn (dot);

    EXPECT_NEAR (inkWidth (plain, 50, background), 7, 1);
    EXPECT_NEAR (inkWidth (overlaid, 50, background), 9, 1);
    EXPECT_EQ (dot.lastDrawn, dot.target);

    // Overlaid dots ignore their opacity.
    dot.opacity = 0.5f;
    EXPECT_EQ (drawn (dot).getPixelAt (100, 50), overlaid.getPixelAt (100, 50));

    auto& lfoDot = v.getLfoGraph().dot (6);
    lfoDot.target = { 100.0f, 50.0f };
    lfoDot.start();
    EXPECT_FLOAT_EQ (lfoDot.opacity, 0.5f);
    const auto faded = drawn (lfoDot).getPixelAt (100, 50);

    lfoDot.pendingLook = VisualizerNode::Look::solid;
    v.getLfoGraph().handleAsyncUpdate();
    const auto solid = drawn (lfoDot).getPixelAt (100, 50);
    EXPECT_FLOAT_EQ (lfoDot.opacity, 1.0f);
    EXPECT_TRUE (PixelProbes::near (solid, juce::Colour (0xff41bae7), 2));
    EXPECT_NEAR (faded.getBrightness(), solid.getBrightness() * 0.5f, 0.06f);
}

TEST (VisualizerNode, ADotOfAHiddenGraphRetiresAtOnceWithoutAFade)
{
    Stage stage;
    auto& v = stage.visualizer;
    v.envelopeNoteOn (0, 2, 1.0f);
    v.envelopeNoteOn (1, 2, 1.0f);
    Mouse::settle();

    auto& dot = v.getEnvelope (1).dot (2);       // the filter envelope is not shown
    ASSERT_TRUE (dot.active);

    v.setEnvelopeNodeState (2, 1, false);
    EXPECT_EQ (dot.pendingState, VisualizerNode::State::current);
    EXPECT_FALSE (dot.fadeOnRetire);

    EXPECT_TRUE (waitFor ([&] { return ! dot.active; }, 200));
    EXPECT_FALSE (dot.isVisible());
    EXPECT_FALSE (dot.animator.isAnimating());
}

TEST (VisualizerNode, ABottomDotFollowsItsTargetAndRetiresOnlyOnceDrawnAtTheBottom)
{
    PlayingStage stage;
    auto& amp = stage.amp();
    auto& dot = stage.dot();
    dot.target = { 50.0f, 40.0f };
    dot.pendingState = VisualizerNode::State::bottom;
    dot.fadeOnRetire = true;

    EXPECT_FALSE (waitFor ([&] { return ! dot.active; }, 150));
    EXPECT_EQ (dot.lastDrawn, dot.target);                    // it kept following

    dot.target = { 60.0f, amp.bottom - 0.5f };
    EXPECT_TRUE (waitFor ([&] { return ! dot.active; }));
    EXPECT_FLOAT_EQ (dot.lastDrawn.y, amp.bottom - 0.5f);
}

TEST (VisualizerNode, TheFollowedVoicesFadeDefersVoiceStoppedUntilTheFadeEnds)
{
    PlayingStage stage;
    auto& dot = stage.dot();

    const auto start = juce::Time::getMillisecondCounter();
    stage.visualizer.setEnvelopeNodeState (0, 0, true);
    ASSERT_TRUE (dot.fadeOnRetire && dot.endStateSet);

    ASSERT_TRUE (waitFor ([&] { return dot.retired; }, 500));
    EXPECT_TRUE (dot.active);                       // voiceStopped has not run yet
    EXPECT_TRUE (dot.animator.isAnimating());

    EXPECT_TRUE (waitFor ([&] { return ! dot.retired; }));
    EXPECT_FALSE (dot.active);
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, (juce::uint32) dot.fadeMs);
}

TEST (VisualizerNode, ARemovedVoicesDotsLeaveEveryGraphAtOnce)
{
    Stage stage;
    auto& v = stage.visualizer;
    v.parameterChanged (36, 1.0f);     // per-voice LFOs
    v.parameterChanged (42, 9.0f);
    stage.show (3);

    v.envelopeNoteOn (0, 3, 1.0f);
    v.envelopeNoteOn (1, 3, 1.0f);
    v.getLfoGraph().updatePhase (3, 0.2f, 0.5f);
    Mouse::settle();
    ASSERT_TRUE (v.getEnvelope (0).dot (3).active);
    ASSERT_TRUE (v.getLfoGraph().dot (3).active);

    v.voiceRemoved (3);
    Mouse::settle();

    EXPECT_FALSE (v.getLfoGraph().dot (3).active);
    EXPECT_TRUE (waitFor ([&] { return ! v.getEnvelope (0).dot (3).active && ! v.getEnvelope (1).dot (3).active; }, 200));
    EXPECT_FALSE (v.getEnvelope (0).dot (3).animator.isAnimating());
}
