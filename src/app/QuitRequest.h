#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The first half of every quit. Dialogs still open are answered as a cancel, and the
    request is asked again as soon as they have gone: a dismissed dialog's callback runs
    in a later turn of the message loop and may itself open another one, which the next
    round dismisses too. No fixed wait: a close with a dialog open takes no longer than
    one without. */
struct QuitRequest
{
    /** How often a quit waiting for a screen being loaded asks again. */
    static constexpr int retryDelayMs = 500;

    /** How long a quit waits for a screen being loaded (one opening the audio device, or
        building its synth) before it leaves it half loaded. */
    static constexpr int loadWaitLimitMs = 1000;

    /** With no modal component open, returns false and does nothing else. Otherwise
        dismisses every one with 0, the lowest first, calls askAgain once their callbacks
        and what those queued have run (two turns of the message loop) and returns true.
        A later call replaces a retry that is still waiting. */
    static bool dismissOpenDialogs (std::function<void()> askAgain);

    /** Calls askAgain retryDelayMs from now, in place of a retry still waiting. */
    static void askAgainLater (std::function<void()> askAgain);

    /** Drops a retry that is still waiting: the program is going without it. */
    static void cancelPendingRetry();

    /** Deletes at once every dialog still open or dismissed but not yet deleted, without
        its callback: for the teardown, before the controller the dialogs hold goes. */
    static void closeOpenDialogsNow();

private:
    class AsyncQuitRetrier;
    static std::unique_ptr<AsyncQuitRetrier> pendingRetrier;
};
