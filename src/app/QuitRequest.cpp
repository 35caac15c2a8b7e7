#include "app/QuitRequest.h"

/** Waits for one callback, then asks again. Owned by QuitRequest, so a retry still
    waiting when the program ends goes with it. */
class QuitRequest::AsyncQuitRetrier : private juce::Timer
{
public:
    explicit AsyncQuitRetrier (std::function<void()> askAgainToUse)
        : askAgain (std::move (askAgainToUse))
    {
        startTimer (retryDelayMs);
    }

    ~AsyncQuitRetrier() override
    {
        stopTimer();
    }

private:
    void timerCallback() override
    {
        stopTimer();
        auto next = std::move (askAgain);
        pendingRetrier.reset();   // this object: the request below may start another

        if (next)
            next();
    }

    std::function<void()> askAgain;
};

std::unique_ptr<QuitRequest::AsyncQuitRetrier> QuitRequest::pendingRetrier;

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

    askAgainLater (std::move (askAgain));
    return true;
}

void QuitRequest::askAgainLater (std::function<void()> askAgain)
{
    pendingRetrier = std::make_unique<AsyncQuitRetrier> (std::move (askAgain));
}

void QuitRequest::cancelPendingRetry()
{
    pendingRetrier.reset();
}

void QuitRequest::closeOpenDialogsNow()
{
    juce::PopupMenu::dismissAllActiveMenus();

    // The manager deletes the dialogs shown to be deleted when dismissed, and only those,
    // when it goes; a new one takes its place when one is asked for.
    if (auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating())
    {
        modal->cancelAllModalComponents();
        juce::ModalComponentManager::deleteInstance();
    }
}
