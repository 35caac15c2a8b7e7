#pragma once

#include <juce_events/juce_events.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/** Opens the audio device and lists the MIDI inputs on a thread of its own: opening a
    device can take from a tenth of a second to seconds (closing one waits for its
    thread), and the window and the home screen must not wait for it.

    Jobs run one after another in the order they were given. A job may hand back a step
    for the message thread, which runs there once the job is done. While a job is queued
    or running, or its step has not run yet, the opener is busy: nothing on the message
    thread may use the device manager then. Whatever needs it asks `whenIdle`, which runs
    it at once when the opener is idle, or after the last step otherwise.

    Message thread, except for the jobs themselves. */
class AudioDeviceOpener : private juce::Thread
{
public:
    using Step = std::function<void()>;
    using Job = std::function<Step()>;

    AudioDeviceOpener();

    /** Waits for a job that is running (a device open cannot be interrupted); the jobs
        still queued and the steps not yet run are dropped. */
    ~AudioDeviceOpener() override;

    void enqueue (Job job);

    bool isBusy() const noexcept   { return outstanding > 0; }

    void whenIdle (std::function<void()> use);

private:
    void run() override;
    void stepDone();

    struct Token { AudioDeviceOpener* owner; };

    std::mutex queueLock;
    std::deque<Job> queue;                 // guarded by queueLock
    juce::WaitableEvent wake;
    int outstanding = 0;                   // message thread: jobs given whose step has not run
    std::vector<std::function<void()>> waiting;
    std::shared_ptr<Token> token;

    JUCE_DECLARE_NON_COPYABLE (AudioDeviceOpener)
};
