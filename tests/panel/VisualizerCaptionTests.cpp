// The levels at which captions and reference lines stand, which are also the band the
// graphs draw in, and what the panel paints beside each graph.

#include "VisualizerStage.h"
#include "controls/PixelProbes.h"

#include <gtest/gtest.h>

using namespace VisualizerTest;

namespace
{
    const juce::Colour graphArea (0xff282c2f);

    /** The caption column left of the graph (rows of the band). */
    int captionInk (const juce::Image& image)
    {
        return PixelProbes::inkPixels (image, { 95, 0, 37, 106 }, graphArea);
    }

    struct Setting { int index; float value; };
}

TEST (VisualizerCaptions, EnvelopeLevelsFollowAmountsOnlyWithDynamicRange)
{
    struct Case
    {
        const char* what;
        int graph;
        bool dynamic;
        std::vector<Setting> settings;
        int envelope;
        float bottom, top;
    };

    const Case cases[] = {
        { "amounts ignored without dynamic range", 1, false, { { 26, 0.5f }, { 20, 0.5f } },           1, 96.0f, 12.0f },
        { "fEnvAmt 0.5 rises 42 above the cutoff",   1, true,  { { 26, 0.5f }, { 20, 0.0f } },           1, 96.0f, 54.0f },
        { "cutoff 0.5 raises the bottom",            1, true,  { { 26, 0.2f }, { 20, 0.5f } },           1, 96.0f - 0.52f * 84.0f, 52.0f - 0.2f * 84.0f },
        { "the top never leaves the band",           1, true,  { { 26, 0.5f }, { 20, 0.5f } },           1, 96.0f - 0.52f * 84.0f, 12.0f },
        { "FM amount 1 rises half the height",       2, true,  { { 34, 5.0f }, { 33, 1.0f }, { 12, 0.5f } }, 2, 75.0f, 33.0f },
        { "the main volume is the amp's height",     0, true,  { { 56, 0.5f } },                         0, 96.0f, 54.0f },
        { "mod envelope off keeps its amount",       2, true,  { { 34, 1.0f }, { 33, 0.25f } },          2, 96.0f, 75.0f },
    };

    for (const auto& c : cases)
    {
        Stage stage;
        auto& v = stage.visualizer;

        if (c.dynamic)
            click (v, "visDynamicHeight");

        for (auto s : c.settings)
            v.parameterChanged (s.index, s.value);

        stage.show (c.graph);
        v.updateLevels();

        const auto& envelope = v.getEnvelope (c.envelope);
        EXPECT_NEAR (envelope.bottom, c.bottom, 0.001f) << c.what;
        EXPECT_NEAR (envelope.top, c.top, 0.001f) << c.what;
    }
}

TEST (VisualizerCaptions, TheModWheelLineStandsAboveTheRestBottomButInTheBand)
{
    struct Case { float cutoff; float wheelLevel; };
    const Case cases[] = { { 0.0f, 54.0f }, { 0.5f, 96.0f - (0.5f + 0.52f) * 84.0f }, { 0.9f, 12.0f } };

    for (const auto& c : cases)
    {
        Stage stage;
        auto& v = stage.visualizer;
        click (v, "visDynamicHeight");
        v.parameterChanged (47, 2.0f);
        v.parameterChanged (48, 0.5f);
        v.parameterChanged (20, c.cutoff);
        v.modWheelMoved (127);
        v.drainReports();
        stage.show (1);
        v.updateLevels();

        const auto& filterEnvelope = v.getEnvelope (1);
        EXPECT_FLOAT_EQ (v.modWheelValue, 1.0f);
        EXPECT_NEAR (filterEnvelope.wheelLevel, juce::jmax (12.0f, c.wheelLevel), 0.001f) << c.cutoff;
        EXPECT_NEAR (filterEnvelope.restBottom - filterEnvelope.wheelLevel,
                     juce::jmin (42.0f, filterEnvelope.restBottom - 12.0f), 0.001f) << c.cutoff;
    }
}

TEST (VisualizerCaptions, VelocityMovesTheCurveOnceANoteWasSeen)
{
    Stage stage;
    auto& v = stage.visualizer;
    click (v, "visDynamicHeight");
    v.parameterChanged (56, 1.0f);
    v.parameterChanged (49, 2.0f);      // velocity to volume
    v.parameterChanged (50, 1.0f);
    v.updateLevels();
    EXPECT_FLOAT_EQ (v.getEnvelope (0).top, 12.0f);

    v.envelopeNoteOn (0, 0, 0.5f);
    v.updateLevels();
    EXPECT_FLOAT_EQ (v.getEnvelope (0).restTop, 12.0f);
    EXPECT_FLOAT_EQ (v.getEnvelope (0).top, 12.0f + 0.5f * 84.0f);
}

TEST (VisualizerCaptions, LfoBandFollowsTheDestinationWithDynamicRange)
{
    struct Case
    {
        const char* what;
        std::vector<Setting> settings;
        float amount, top, bottom;
    };

    const Case cases[] = {
        { "cutoff in the middle",      { { 42, 9.0f }, { 20, 0.5f } },                          1.0f, 12.0f, 96.0f },
        { "cutoff, half amount",       { { 42, 9.0f }, { 20, 0.25f } },                         0.5f, 54.0f, 96.0f },
        { "pitch a third of the band", { { 42, 2.0f } },                                        1.0f, 46.0f, 74.0f },
        { "osc 2 pitch shifted",       { { 42, 4.0f }, { 6, 12.0f } },                          1.0f, 34.0f, 62.0f },
        { "pulse width of osc 1",      { { 42, 5.0f }, { 9, 0.25f }, { 11, 0.5f } },            0.5f, 33.0f, 75.0f },
        { "pulse width of osc 2",      { { 42, 5.0f }, { 10, 0.5f }, { 11, 1.0f } },            1.0f, -30.0f, 54.0f },
        { "volume",                    { { 42, 8.0f } },                                        0.5f, 33.0f, 75.0f },
    };

    for (const auto& c : cases)
    {
        Stage stage;
        auto& v = stage.visualizer;
        click (v, "visDynamicHeight");
        v.noteStarted (60);

        for (auto s : c.settings)
            v.parameterChanged (s.index, s.value);

        v.getLfoGraph().setAmount (c.amount);
        stage.show (3);
        v.updateLevels();

        EXPECT_NEAR (v.getLfoGraph().top, c.top, 0.001f) << c.what;
        EXPECT_NEAR (v.getLfoGraph().bottom, c.bottom, 0.001f) << c.what;
    }
}

TEST (VisualizerCaptions, TimelineReplacesTheLfoCaptionsWithTheFourBeats)
{
    Stage stage;
    auto& v = stage.visualizer;
    v.parameterChanged (42, 9.0f);
    v.parameterChanged (41, 2.0f);
    stage.show (3);

    const auto withCaptions = stage.snapshot();
    click (v, "visTimelineButton");
    Mouse::settle();
    const auto withBeats = stage.snapshot();

    EXPECT_GT (captionInk (withCaptions), 40);
    EXPECT_EQ (captionInk (withBeats), 0);

    // A beat line at 144 + 66.25 j, numbered above the band.
    for (int j = 0; j < 4; ++j)
    {
        const auto x = (int) (144.0f + 66.25f * (float) j);
        EXPECT_GT (PixelProbes::inkPixels (withBeats, { x, 40, 1, 20 }, graphArea), 10) << j;
        EXPECT_GT (PixelProbes::inkPixels (withBeats, { x - 5, 2, 10, 10 }, graphArea), 3) << j;
    }
}

TEST (VisualizerCaptions, WithoutAGraphOnlyTheBackgroundAndGridArePainted)
{
    Stage stage;
    auto& v = stage.visualizer;
    EXPECT_GT (captionInk (stage.snapshot()), 40);

    v.showGraph ({});
    Mouse::settle();
    const auto image = stage.snapshot();

    EXPECT_EQ (captionInk (image), 0);
    EXPECT_TRUE (PixelProbes::near (image.getPixelAt (200, 28), juce::Colour (0xff2e3134), 2));     // grid
    EXPECT_TRUE (PixelProbes::near (image.getPixelAt (200, 30), graphArea, 2));
    EXPECT_TRUE (PixelProbes::near (image.getPixelAt (50, 1), juce::Colour (0xff42494e), 2));       // background
}

TEST (VisualizerCaptions, OscillatorTwoPitchAddsAPitchLineAndCaptionBelowTheShiftedBottom)
{
    // Reference lines at rows 60 and 72, right of the curve (which stays at the left with zero times).
    auto lineAt = [] (const juce::Image& image, int y)
    {
        int sum = 0;

        for (int x = 300; x < 320; ++x)
            for (int row : { y - 1, y })
                sum += std::abs (image.getPixelAt (x, row).getRed() - graphArea.getRed());

        return sum > 100;
    };

    struct Case { float destination; bool at60, at72; };
    const Case cases[] = {
        { 3.0f, true,  true },      // bottom raised by note and osc2Semi; "Pitch" at the note's own pitch, 72
        { 4.0f, false, true },      // the bottom, captioned "Pitch", is the note's pitch
        { 5.0f, false, false },
        { 1.0f, false, false },
    };

    for (const auto& c : cases)
    {
        Stage stage;
        auto& v = stage.visualizer;
        click (v, "visDynamicHeight");
        v.noteStarted (48);                     // 24 semitones above the band's bottom
        v.parameterChanged (6, 12.0f);
        v.parameterChanged (34, c.destination);
        v.parameterChanged (33, 1.0f);
        stage.show (2);

        const auto image = stage.snapshot();
        EXPECT_EQ (lineAt (image, 60), c.at60) << c.destination;
        EXPECT_EQ (lineAt (image, 72), c.at72) << c.destination;
        EXPECT_EQ (PixelProbes::inkPixels (image, { 95, 67, 37, 10 }, graphArea) > 5, c.at72) << c.destination;
    }
}
