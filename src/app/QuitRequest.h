#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The first half of every quit. Dialogs still open are answered as a cancel, and the
    request is asked again once they have had time to go: a dismissed dialog's callback
    runs later and may itself open another one, which the next round dismisses too. */
struct QuitRequest
{
    static constexpr int retryDelayMs = 500;

    /** With no modal component open, returns false and does nothing else. Otherwise
        dismisses every one with 0, the lowest first, calls askAgain retryDelayMs later
        and returns true. */
    static bool dismissOpenDialogs (std::function<void()> askAgain);

private:
    class AsyncQuitRetrier;
};
