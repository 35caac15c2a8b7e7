#include "controls/Spinner.h"

#include <utility>

Spinner::Spinner (const juce::String& componentName)
    : juce::Component (componentName)
{
    setVisible (false);
}

Spinner::~Spinner()
{
    stopTimer();
}

void Spinner::start (int newDurationMs, SpinnerListener* newListener, int newReason)
{
    if (running)
        return;

    running = true;
    setVisible (true);
    elapsedMs = 0;
    durationMs = newDurationMs;
    reason = newReason;

    if (newListener != nullptr)
        listener = newListener;

    startTimer (intervalMs);
}

void Spinner::stop()
{
    if (! running)
        return;

    running = false;
    setVisible (false);

    // Cleared before the call, so a listener that starts a new wait keeps its own.
    if (auto* toTell = std::exchange (listener, nullptr))
        toTell->spinnerFinished (reason);
}

void Spinner::timerCallback()
{
    // Time is counted in ticks, not read from a clock.
    elapsedMs += intervalMs;

    if (! running)
    {
        stopTimer();
        return;
    }

    if (durationMs == -1 || elapsedMs < durationMs)
        repaint();
    else
        stop();
}

void Spinner::paint (juce::Graphics& g)
{
    getLookAndFeel().drawSpinningWaitAnimation (g, juce::Colour (0xff66b9d8), 0, 0, getWidth(), getHeight());
}
