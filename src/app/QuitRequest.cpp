#include "app/QuitRequest.h"

/** Waits for one callback, then asks again. Owned by QuitRequest, so a retry still
    waiting when the program ends goes with it. */
class QuitRequest::AsyncQuitRetrier : private juce::Timer,
                                      private juce::AsyncUpdater
{
public:
    /** After delayMs; with none, two turns of the message loop from now. */
    AsyncQuitRetrier (std::function<void()> askAgainToUse, int delayMs)
        : askAgain (std::move (askAgainToUse))
    {
        if (delayMs > 0)
            startTimer (delayMs);
        else
            triggerAsyncUpdate();
    }

    ~AsyncQuitRetrier() override
    {
        stopTimer();
        cancelPendingUpdate();
    }

private:
    void timerCallback() override
    {
        stopTimer();
        askNow();
    }

    // Dismissed dialogs go in the modal manager's next turn, which the first turn here
    // follows; the second follows whatever their callbacks queued in theirs.
    void handleAsyncUpdate() override
    {
        if (++turns < 2)
            triggerAsyncUpdate();
        else
            askNow();
    }

    void askNow()
    {
        auto next = std::move (askAgain);
        pendingRetrier.reset();   // this object: the request below may start another

        if (next)
            next();
    }

    std::function<void()> askAgain;
    int turns = 0;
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

    pendingRetrier = std::make_unique<AsyncQuitRetrier> (std::move (askAgain), 0);
    return true;
}

void QuitRequest::askAgainLater (std::function<void()> askAgain)
{
    pendingRetrier = std::make_unique<AsyncQuitRetrier> (std::move (askAgain), retryDelayMs);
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
