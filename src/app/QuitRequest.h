#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The first half of every quit. Dialogs still open are answered as a cancel, and the
    request is asked again once they have had time to go: a dismissed dialog's callback
    runs later and may itself open another one, which the next round dismisses too. */
struct QuitRequest
{
    static constexpr int retryDelayMs = 500;

    /** How long a quit waits for a screen being loaded (one opening the audio device, or
        building its synth) before it leaves it half loaded. */
    static constexpr int loadWaitLimitMs = 1000;

    /** With no modal component open, returns false and does nothing else. Otherwise
        dismisses every one with 0, the lowest first, calls askAgain retryDelayMs later
        and returns true. A later call replaces a retry that is still waiting. */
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
