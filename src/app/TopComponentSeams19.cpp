// Stand-ins for what other parts of the shell provide: the
// help-video window and the audio settings dialog. Each does the least that keeps the
// caller's flow going.
#include "app/TopComponent.h"
#include "platform/WebPages.h"

#include <juce_analytics/juce_analytics.h>

void TopComponent::launchExternalVideo (juce::String videoFile, juce::String name, bool, std::function<void (int)>)
{
    log ("launchExternalVideo " + name + ": " + videoFile);
}

void TopComponent::showAudioSettings (std::function<void()> onClosed)
{
    log ("showAudioSettings");

    if (onClosed)
        onClosed();
}

namespace
{
    struct ControllerVideoHost : public VideoHost
    {
        explicit ControllerVideoHost (TopComponent& ownerToUse) : owner (ownerToUse) {}

        void setStatusText (const juce::String& text) override   { owner.setStatusText (text, false, false); }
        juce::String getAudioOutputDeviceName() override          { return owner.deviceManager.getAudioDeviceSetup().outputDeviceName; }
        bool isUsageAnalyticsAllowed() override                   { return analyticsAllowed; }
        void openWebPage (const juce::URL& address) override      { WebPages::open (address.toString (true)); }

        void recordAnalyticsEvent (const juce::String& name, const juce::StringPairArray& parameters) override
        {
            juce::Analytics::getInstance()->logEvent (name, parameters);
        }

        TopComponent& owner;
    };
}

VideoHost* TopComponent::getVideoHost()
{
    if (videoHost == nullptr)
        videoHost = std::make_unique<ControllerVideoHost> (*this);

    return videoHost.get();
}
