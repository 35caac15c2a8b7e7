#include "controls/DBMeter.h"
#include "controls/Mouse.h"
#include "controls/Screenshots.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    const juce::Colour lit (0xff4cbbe4), dark (0xff262b2d), red (0xffd22e2e);

    /** Rows of the left bar (x 10 of a 40 x 110 meter) that are lit. */
    int litRows (DBMeter& meter)
    {
        const auto shot = Screenshots::of (meter);
        int rows = 0;

        for (int y = 11; y < 110; ++y)
            if (shot.getPixelAt (5, y) == lit)
                ++rows;

        return rows;
    }

    void fromAudioThread (DBMeter& meter, float left, float right)
    {
        std::thread audio ([&] { meter.setLevels (left, right); });
        audio.join();
    }
}

TEST (DBMeter, AFallIsLimitedToEightDecibelsPerReportAndARiseShowsAtOnce)
{
    DBMeter meter;
    meter.setSize (40, 110);
    fromAudioThread (meter, -6.0f, -6.0f);

    for (float expected : { -14.0f, -22.0f, -30.0f, -38.0f, -40.0f, -40.0f })
    {
        fromAudioThread (meter, -40.0f, -3.0f);
        EXPECT_FLOAT_EQ (meter.getLeftLevel(), expected);
        EXPECT_FLOAT_EQ (meter.getRightLevel(), -3.0f);
        Mouse::settle (5);
        EXPECT_NEAR (litRows (meter), (1.0f - expected / -60.0f) * 99.0f, 1.5f) << expected;
    }

    fromAudioThread (meter, -6.0f, -6.0f);
    EXPECT_FLOAT_EQ (meter.getLeftLevel(), -6.0f);
}

TEST (DBMeter, LevelsAreClampedAndTheClipLightsAboveZero)
{
    struct Case { float level; float shown; bool clip; int litRows; };
    const Case cases[] = {
        { 10.0f, 6.0f, true, 99 },
        { 0.0f, 0.0f, false, 99 },
        { -80.0f, -60.0f, false, 0 },
        { -std::numeric_limits<float>::infinity(), -60.0f, false, 0 },
        { std::numeric_limits<float>::quiet_NaN(), -60.0f, false, 0 },
    };

    for (const auto& c : cases)
    {
        DBMeter meter;
        meter.setSize (40, 110);
        meter.setLevels (-20.0f, -20.0f);

        for (int i = 0; i < 20; ++i)
            meter.setLevels (c.level, c.level);

        EXPECT_FLOAT_EQ (meter.getLeftLevel(), c.shown) << c.level;
        const auto shot = Screenshots::of (meter);
        EXPECT_EQ (shot.getPixelAt (5, 2), c.clip ? red : dark) << c.level;
        EXPECT_EQ (shot.getPixelAt (35, 2), c.clip ? red : dark) << c.level;
        EXPECT_EQ (shot.getPixelAt (20, 50).getAlpha(), 0);       // the space between the columns
        EXPECT_NEAR (litRows (meter), c.litRows, 1) << c.level;
        Mouse::settle (5);
    }
}

TEST (DBMeter, UnchangedLevelsPostNothing)
{
    DBMeter meter;
    meter.setLevels (-60.0f, -60.00005f);
    EXPECT_FALSE (meter.isUpdatePending());

    meter.setLevels (-12.0f, -60.0f);
    EXPECT_TRUE (meter.isUpdatePending());
    Mouse::settle (5);
    EXPECT_FALSE (meter.isUpdatePending());

    meter.setLevels (-12.00005f, -59.99995f);
    EXPECT_FALSE (meter.isUpdatePending());
}
