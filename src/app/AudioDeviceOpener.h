#pragma once

#include <juce_events/juce_events.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/** Opens the audio device and lists the MIDI inputs on a thread of its own: opening a
    device can take from a tenth of a second to seconds (closing one waits for its
    thread), and the window and the home screen must not wait for it.

    Jobs run one after another in the order they were given. A job may hand back a step
    for the message thread, which runs there once the job is done. While a job is queued
    or running, or its step has not run yet, the opener is busy: nothing on the message
    thread may use the device manager then. Whatever needs it asks `whenIdle`, which runs
    it at once when the opener is idle, or after the last step otherwise. `onBusy` and
    `onIdle` mark the two edges, on the message thread: as the first job is given, and
    after the last step, before the uses that waited.

    A job that opens a device cannot be interrupted. Going waits for it, but not for
    ever: one still running after the wait is left to finish on its thread, with what it
    holds (a job keeps its device manager alive by holding it).

    Message thread, except for the jobs themselves. */
class AudioDeviceOpener
{
public:
    using Step = std::function<void()>;
    using Job = std::function<Step()>;

    AudioDeviceOpener();

    /** finish (quitWaitMs), unless the owner has called it. */
    ~AudioDeviceOpener();

    void enqueue (Job job);

    bool isBusy() const noexcept   { return outstanding > 0; }

    void whenIdle (std::function<void()> use);

    /** Drops the jobs still queued and the steps not yet run, and waits up to waitMs for
        a job that is running. True when the thread has ended; false when the job was left
        running (it ends by itself; nothing it does reaches the owner). Once only. */
    bool finish (int waitMs);

    std::function<void()> onBusy, onIdle;

    /** Longer than a device takes to open; shorter than a desktop waits for a logout. */
    static constexpr int quitWaitMs = 3000;

private:
    struct Worker;
    struct Token { AudioDeviceOpener* owner; };

    static void run (std::shared_ptr<Worker> worker, std::weak_ptr<Token> token);
    void stepDone();

    std::shared_ptr<Worker> worker;
    std::thread thread;
    bool finished = false;
    int outstanding = 0;                   // message thread: jobs given whose step has not run
    std::vector<std::function<void()>> waiting;
    std::shared_ptr<Token> token;

    JUCE_DECLARE_NON_COPYABLE (AudioDeviceOpener)
};
