#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

class MyAlertWindow;

/** Lesson links as they arrive (from later starts, or the system's link handler), taken
    one at a time. While one is being handled (its question is up, its pack or its screen
    is still loading), only the newest waits: each link it replaces is dropped and said
    so, so a burst of links never piles up screens, alerts or memory. When the next link
    starts, the alerts the previous one left open (a lesson not found, a download offer)
    close: the newer link has taken their place.

    Message thread only. */
class LinkQueue : private juce::Timer
{
public:
    struct Handler
    {
        std::function<void (const juce::URL&)> handle;   ///< starts handling one link
        std::function<bool()> isHandling;                ///< the link handled last has not come to rest
        std::function<bool()> takesLinks;                ///< false while the program quits: every link drops
        std::function<void (const juce::URL&, const juce::String& why)> dropped;
    };

    explicit LinkQueue (Handler handler);
    ~LinkQueue() override;

    void add (const juce::URL& link);

    bool isWaiting() const noexcept   { return waiting.has_value(); }

    /** How often a link being handled is asked whether it has come to rest. */
    static constexpr int pollMs = 50;

private:
    void timerCallback() override;
    void start (const juce::URL& link);
    void noteNewAlerts();
    static std::vector<MyAlertWindow*> openAlerts();

    Handler handler;
    bool handling = false;
    std::optional<juce::URL> waiting;
    std::vector<juce::Component::SafePointer<juce::Component>> alertsBefore, alertsOfLastLink;

    JUCE_DECLARE_NON_COPYABLE (LinkQueue)
};
