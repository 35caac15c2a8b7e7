#include "resources/Pictures.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"

#include <gtest/gtest.h>

namespace
{
    const juce::Colour clear { 0x00000000 };

    bool isMarkBlue (juce::Colour c)  { return c.getAlpha() > 200 && c.getBlue() > c.getRed() + 60; }
}

TEST (Pictures, EachPictureHasItsDesignSizeAndIsDrawn)
{
    struct Case { const char* name; juce::Image image; int width, height; };

    const Case cases[] = {
        { "tickOn",       Pictures::tickOn(),        16,   16 },
        { "tickOff",      Pictures::tickOff(),       16,   16 },
        { "faderThumb",   Pictures::faderThumb(),   170,  183 },
        { "track0",       Pictures::faderTrack (0),  15,  302 },
        { "track1",       Pictures::faderTrack (1),  28,  316 },
        { "track2",       Pictures::faderTrack (2),  27,  316 },
        { "track3",       Pictures::faderTrack (3),  28,  316 },
        { "wheel0",       Pictures::wheelFrame (0), 109,  222 },
        { "wheel128",     Pictures::wheelFrame (128), 109, 222 },
        { "wordmark",     Pictures::wordmark(),    1090,  102 },
        { "keyboardLock", Pictures::keyboardLock(),  48,   54 },
        { "emailIcon",    Pictures::emailIcon(),     80,   56 },
        { "emblem",       Pictures::emblem(),      1952, 1957 },
        { "arrow",        Pictures::arrow(),         51,   46 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (c.image.isValid());
        EXPECT_EQ (c.image.getWidth(), c.width);
        EXPECT_EQ (c.image.getHeight(), c.height);
        EXPECT_TRUE (c.image.hasAlphaChannel());
        // Transparent corners, something drawn inside.
        EXPECT_EQ (c.image.getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_GT (PixelProbes::inkPixels (c.image, clear), c.width * c.height / 40);
    }

    EXPECT_TRUE (Pictures::faderTrack (4).isNull());
    EXPECT_TRUE (Pictures::faderTrack (-1).isNull());

    Screenshots::save (Screenshots::row ({ Pictures::tickOn(), Pictures::tickOff(), Pictures::faderThumb(),
                                           Pictures::faderTrack (0), Pictures::faderTrack (1), Pictures::faderTrack (2),
                                           Pictures::faderTrack (3), Pictures::keyboardLock(), Pictures::emailIcon(), Pictures::arrow() }),
                       "pictures-small");
    Screenshots::save (Screenshots::row ({ Pictures::wordmark() }), "pictures-wordmark");
}

TEST (Pictures, TickOnIsADiscAndTickOffARing)
{
    EXPECT_GT (Pictures::tickOn().getPixelAt (8, 8).getAlpha(), 200);
    EXPECT_EQ (Pictures::tickOff().getPixelAt (8, 8).getAlpha(), 0);
    EXPECT_GT (Pictures::tickOff().getPixelAt (8, 2).getAlpha(), 100);
}

TEST (Pictures, MarkedTracksAreEdgedInTheirMarkColour)
{
    const juce::uint32 edges[] = { 0xff71dd36, 0xffd22e2e, 0xffffa33f };

    for (int mark = 1; mark <= 3; ++mark)
    {
        auto track = Pictures::faderTrack (mark);
        auto edge = track.getPixelAt (2, track.getHeight() / 2);
        EXPECT_TRUE (PixelProbes::near (edge.withAlpha (1.0f), juce::Colour (edges[mark - 1]), 30)) << mark << " " << edge.toDisplayString (true);
    }
}

TEST (Pictures, WheelMarkClimbsFrameByFrameFromFullyDownToFullyUp)
{
    float previous = 1.0e9f;
    juce::Array<juce::Image> strip;

    for (int frame = 0; frame < Pictures::numWheelFrames; frame += 8)
    {
        auto image = Pictures::wheelFrame (frame);
        auto row = PixelProbes::meanRowWhere (image, isMarkBlue);
        ASSERT_GE (row, 0.0f) << frame;
        EXPECT_LT (row, previous) << frame;
        previous = row;
        strip.add (image);
    }

    EXPECT_GT (PixelProbes::meanRowWhere (Pictures::wheelFrame (0), isMarkBlue), 222 * 0.6f);
    EXPECT_LT (PixelProbes::meanRowWhere (Pictures::wheelFrame (128), isMarkBlue), 222 * 0.4f);
    strip.add (Pictures::wheelFrame (128));
    Screenshots::save (Screenshots::row (strip), "pictures-wheel");
}

TEST (Pictures, RepeatedRequestsShareOneImage)
{
    auto first = Pictures::wheelFrame (64);
    auto second = Pictures::wheelFrame (64);
    EXPECT_EQ (first.getPixelData(), second.getPixelData());
    EXPECT_NE (Pictures::wheelFrame (63).getPixelData(), first.getPixelData());
    // Out-of-range frames are clamped rather than drawn blank.
    EXPECT_EQ (Pictures::wheelFrame (500).getPixelData(), Pictures::wheelFrame (128).getPixelData());
}
