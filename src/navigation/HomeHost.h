#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** What the home pages need of the controller beyond moving between screens: the
    header's status line (hidden while a milestone is celebrated), the sidebar's
    milestone rows, the certificate and the milestone popup, which lives with the other
    rewards and is built by the controller. The controller implements it. Message
    thread only. */
class HomeHost
{
public:
    virtual ~HomeHost() = default;

    virtual void setHeaderStatusVisible (bool visible) = 0;
    virtual void repaintSidebar() = 0;

    /** Opens the certificate of completion over the whole window. */
    virtual void finishedCertificate() = 0;

    /** The popup for a newly reached milestone, built hidden; null when there is none. */
    virtual std::unique_ptr<juce::Component> createMilestonePopup (int milestone) = 0;
};
