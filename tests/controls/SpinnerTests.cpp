#include "controls/Spinner.h"
#include "controls/Mouse.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
    struct RecordingListener : SpinnerListener
    {
        explicit RecordingListener (const Spinner* s = nullptr) : spinner (s) {}

        void spinnerFinished (int reason) override
        {
            reasons.push_back (reason);

            if (spinner != nullptr)
                elapsedWhenTold = spinner->getElapsedMs();
        }

        const Spinner* spinner;
        std::vector<int> reasons;
        int elapsedWhenTold = -1;
    };

    /** Runs the message loop until the spinner has stopped ticking, at most a few seconds. */
    void runUntilIdle (Spinner& spinner, int limitMs = 3000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;

        while (spinner.isRunning() && juce::Time::getMillisecondCounter() < end)
            Mouse::settle (10);

        Mouse::settle (40);     // the timer stops itself on the tick after a stop
    }
}

TEST (Spinner, AOneSecondRunEndsOnTheTickThatReachesItsDuration)
{
    Spinner spinner ("spinner");
    RecordingListener listener (&spinner);

    spinner.start (1000, &listener, 7);
    EXPECT_TRUE (spinner.isVisible());
    runUntilIdle (spinner);

    // 59 ticks of 17 ms: the first count at or past 1000.
    EXPECT_EQ (listener.elapsedWhenTold, 59 * 17);
    EXPECT_EQ (listener.reasons, std::vector<int> ({ 7 }));
    EXPECT_FALSE (spinner.isVisible());
}

TEST (Spinner, StartWhileTurningChangesNothing)
{
    Spinner spinner ("ChallengeSpinner");
    RecordingListener first (&spinner), second (&spinner);

    spinner.start (100, &first, 1);
    spinner.start (30, &second, 2);
    runUntilIdle (spinner);

    EXPECT_EQ (first.elapsedWhenTold, 6 * 17);       // the first duration held
    EXPECT_EQ (first.reasons, std::vector<int> ({ 1 }));
    EXPECT_TRUE (second.reasons.empty());
}

TEST (Spinner, StopTellsTheListenerOnceAndForgetsIt)
{
    Spinner spinner ("spinner");
    RecordingListener listener;

    spinner.stop();                                 // idle: nobody to tell
    EXPECT_TRUE (listener.reasons.empty());

    spinner.start (-1, &listener, 3);
    Mouse::settle (150);
    EXPECT_TRUE (spinner.isRunning());              // -1 turns until stopped
    spinner.stop();
    spinner.stop();
    EXPECT_EQ (listener.reasons, std::vector<int> ({ 3 }));

    // A later run without a listener tells no one.
    spinner.start (40, nullptr, 4);
    runUntilIdle (spinner);
    EXPECT_EQ (listener.reasons, std::vector<int> ({ 3 }));
}

TEST (Spinner, AListenerMayStartTheNextWaitFromItsCallback)
{
    Spinner spinner ("spinner");

    struct Chaining : SpinnerListener
    {
        Spinner* spinner = nullptr;
        std::vector<int> reasons;

        void spinnerFinished (int reason) override
        {
            reasons.push_back (reason);

            if (reason == 1)
                spinner->start (40, this, 2);
        }
    } chaining;

    chaining.spinner = &spinner;
    spinner.start (40, &chaining, 1);
    runUntilIdle (spinner);
    runUntilIdle (spinner);
    EXPECT_EQ (chaining.reasons, std::vector<int> ({ 1, 2 }));
}

TEST (Spinner, DrawsTheTurningAnimationInItsBlue)
{
    Spinner spinner ("spinner");
    spinner.setSize (40, 40);
    spinner.start (-1, nullptr, 0);

    auto frame = Screenshots::of (spinner);
    EXPECT_GT (PixelProbes::inkPixels (frame, juce::Colour (0x00000000)), 30);
    Screenshots::save (frame, "spinner");

    spinner.stop();
    Mouse::settle (40);
}
