#include "app/LinkQueue.h"
#include "controls/MyAlertWindow.h"

#include <algorithm>

LinkQueue::LinkQueue (Handler handlerToUse) : handler (std::move (handlerToUse))
{
}

LinkQueue::~LinkQueue()
{
    stopTimer();
}

void LinkQueue::add (const juce::URL& link)
{
    if (handler.takesLinks != nullptr && ! handler.takesLinks())
    {
        handler.dropped (link, "the program is quitting");
        return;
    }

    if (! handling && ! waiting.has_value())
    {
        start (link);
        return;
    }

    if (waiting.has_value())
        handler.dropped (*waiting, "a newer link came while another was handled");

    waiting = juce::URL (link);   // moved in: the framework's copy-assignment memcpys from null when there is no post data
    startTimer (pollMs);
}

void LinkQueue::start (const juce::URL& link)
{
    // The previous link's alerts answered nothing anybody still asks.
    for (auto& alert : alertsOfLastLink)
        if (auto* window = alert.getComponent(); window != nullptr && window->isCurrentlyModal())
            window->exitModalState (0);

    alertsOfLastLink.clear();
    alertsBefore.clear();

    for (auto* alert : openAlerts())
        alertsBefore.emplace_back (alert);

    handling = true;
    handler.handle (link);
    noteNewAlerts();
    startTimer (pollMs);
}

void LinkQueue::noteNewAlerts()
{
    const auto holds = [] (const auto& list, juce::Component* alert)
    {
        return std::any_of (list.begin(), list.end(), [alert] (const auto& known) { return known.getComponent() == alert; });
    };

    for (auto* alert : openAlerts())
        if (! holds (alertsBefore, alert) && ! holds (alertsOfLastLink, alert))
            alertsOfLastLink.emplace_back (alert);
}

void LinkQueue::timerCallback()
{
    if (handling)
    {
        noteNewAlerts();

        if (handler.isHandling())
            return;

        handling = false;
    }

    if (! waiting.has_value())
    {
        stopTimer();
        return;
    }

    const auto next = *waiting;
    waiting.reset();

    if (handler.takesLinks != nullptr && ! handler.takesLinks())
    {
        handler.dropped (next, "the program is quitting");
        stopTimer();
        return;
    }

    start (next);
}

std::vector<MyAlertWindow*> LinkQueue::openAlerts()
{
    std::vector<MyAlertWindow*> alerts;
    auto& modal = *juce::ModalComponentManager::getInstance();

    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* alert = dynamic_cast<MyAlertWindow*> (modal.getModalComponent (i)))
            alerts.push_back (alert);

    return alerts;
}
