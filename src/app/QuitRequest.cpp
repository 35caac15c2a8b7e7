#include "app/QuitRequest.h"

/** Lives on the heap for one callback, then asks again. */
class QuitRequest::AsyncQuitRetrier : private juce::Timer
{
public:
    explicit AsyncQuitRetrier (std::function<void()> askAgainToUse)
        : askAgain (std::move (askAgainToUse))
    {
        startTimer (retryDelayMs);
    }

private:
    void timerCallback() override
    {
        stopTimer();
        auto next = std::move (askAgain);
        delete this;

        if (next)
            next();
    }

    std::function<void()> askAgain;
};

bool QuitRequest::dismissOpenDialogs (std::function<void()> askAgain)
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    const int count = modal.getNumModalComponents();

    if (count == 0)
        return false;

    // Index 0 is the top-most.
    for (int i = count; --i >= 0;)
        if (auto* component = modal.getModalComponent (i))
            component->exitModalState (0);

    new AsyncQuitRetrier (std::move (askAgain));
    return true;
}
