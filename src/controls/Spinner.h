#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Told once when a spinner's wait ends, with the reason its starter gave. */
class SpinnerListener
{
public:
    virtual ~SpinnerListener() = default;
    virtual void spinnerFinished (int reason) = 0;
};

/** The busy indicator: turns for a fixed time or until stopped, then tells its
    listener. Hidden while idle. Message thread only. */
class Spinner : public juce::Component,
                private juce::Timer
{
public:
    explicit Spinner (const juce::String& componentName);
    ~Spinner() override;

    /** Starts turning for `durationMs` (-1: until stopped). Ignored while running.
        A null listener keeps the one stored, which a finished run has cleared. */
    void start (int durationMs, SpinnerListener* listener, int reason);

    /** Hides the spinner and calls the listener once with the stored reason. */
    void stop();

    bool isRunning() const noexcept { return running; }

    /** Time counted by the current or last run, in whole ticks of intervalMs. */
    int getElapsedMs() const noexcept { return elapsedMs; }

    static constexpr int intervalMs = 17;

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;

    bool running = false;
    int durationMs = -1;
    int reason = 0;
    int elapsedMs = 0;
    SpinnerListener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Spinner)
};
