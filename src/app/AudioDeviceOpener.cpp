#include "app/AudioDeviceOpener.h"

AudioDeviceOpener::AudioDeviceOpener()
    : juce::Thread ("Audio Device Opener"), token (std::make_shared<Token> (Token { this }))
{
}

AudioDeviceOpener::~AudioDeviceOpener()
{
    token->owner = nullptr;

    {
        const std::lock_guard<std::mutex> lock (queueLock);
        queue.clear();
    }

    signalThreadShouldExit();
    wake.signal();
    waitForThreadToExit (-1);
}

void AudioDeviceOpener::enqueue (Job job)
{
    ++outstanding;

    {
        const std::lock_guard<std::mutex> lock (queueLock);
        queue.push_back (std::move (job));
    }

    if (! isThreadRunning())
        startThread();

    wake.signal();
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

void AudioDeviceOpener::run()
{
    while (! threadShouldExit())
    {
        Job job;

        {
            const std::lock_guard<std::mutex> lock (queueLock);

            if (! queue.empty())
            {
                job = std::move (queue.front());
                queue.pop_front();
            }
        }

        if (job == nullptr)
        {
            wake.wait (-1);
            continue;
        }

        auto step = job();

        std::weak_ptr<Token> target = token;
        juce::MessageManager::callAsync ([target, step = std::move (step)]
        {
            auto alive = target.lock();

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
}
