#include "app/AudioDeviceOpener.h"

#include <atomic>

/** What the thread shares with the opener; the thread keeps it, so a thread left running
    never reaches a gone opener. */
struct AudioDeviceOpener::Worker
{
    std::mutex queueLock;
    std::deque<Job> queue;                 // guarded by queueLock
    juce::WaitableEvent wake;
    std::atomic<bool> exit { false };
    juce::WaitableEvent ended { true };
};

AudioDeviceOpener::AudioDeviceOpener()
    : worker (std::make_shared<Worker>()), token (std::make_shared<Token> (Token { this }))
{
}

AudioDeviceOpener::~AudioDeviceOpener()
{
    finish (quitWaitMs);
}

bool AudioDeviceOpener::finish (int waitMs)
{
    if (finished)
        return ! thread.joinable();

    finished = true;
    token->owner = nullptr;
    std::deque<Job> dropped;

    {
        const std::lock_guard<std::mutex> lock (worker->queueLock);
        dropped.swap (worker->queue);
    }

    worker->exit = true;
    worker->wake.signal();

    if (! thread.joinable())
        return true;

    if (worker->ended.wait (waitMs))
    {
        thread.join();
        return true;
    }

    juce::Logger::writeToLog ("The audio device is still being opened after " + juce::String (waitMs)
                              + " ms: the opening is left to finish on its own");
    thread.detach();
    return false;
}

void AudioDeviceOpener::enqueue (Job job)
{
    if (finished)
        return;

    if (outstanding++ == 0 && onBusy)
        onBusy();

    {
        const std::lock_guard<std::mutex> lock (worker->queueLock);
        worker->queue.push_back (std::move (job));
    }

    if (! thread.joinable())
        thread = std::thread (run, worker, std::weak_ptr<Token> (token));

    worker->wake.signal();
}

void AudioDeviceOpener::whenIdle (std::function<void()> use)
{
    if (! isBusy())
    {
        use();
        return;
    }

    waiting.push_back (std::move (use));
}

void AudioDeviceOpener::stepDone()
{
    if (--outstanding > 0)
        return;

    const auto alive = token;

    if (onIdle)
    {
        onIdle();

        if (alive->owner == nullptr)
            return;
    }

    // A use that gives a new job leaves the others waiting behind that one.
    while (! waiting.empty() && ! isBusy())
    {
        auto use = std::move (waiting.front());
        waiting.erase (waiting.begin());
        use();

        if (alive->owner == nullptr)
            return;
    }
}

void AudioDeviceOpener::run (std::shared_ptr<Worker> worker, std::weak_ptr<Token> token)
{
    while (! worker->exit)
    {
        Job job;

        {
            const std::lock_guard<std::mutex> lock (worker->queueLock);

            if (! worker->queue.empty())
            {
                job = std::move (worker->queue.front());
                worker->queue.pop_front();
            }
        }

        if (job == nullptr)
        {
            worker->wake.wait (-1);
            continue;
        }

        auto step = job();

        // What the job holds goes with its step on the message thread, also when the
        // owner has gone: a device manager left running, the set-up's logger.
        juce::MessageManager::callAsync ([token, step = std::move (step), spent = std::move (job)]
        {
            auto alive = token.lock();

            if (alive == nullptr || alive->owner == nullptr)
                return;

            auto* owner = alive->owner;

            if (step)
                step();

            // The step may have ended the opener's owner, and with it the opener.
            if (alive->owner != nullptr)
                owner->stepDone();
        });
    }

    worker->ended.signal();
}
