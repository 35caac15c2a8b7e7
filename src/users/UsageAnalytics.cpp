#include "users/UsageAnalytics.h"

namespace
{
    std::function<juce::Time()>& clockOverride()
    {
        static std::function<juce::Time()> value;
        return value;
    }

    std::function<juce::Array<juce::MACAddress>()>& addressesOverride()
    {
        static std::function<juce::Array<juce::MACAddress>()> value;
        return value;
    }
}

namespace UsageAnalytics
{
    juce::Time now()
    {
        return clockOverride() ? clockOverride()() : juce::Time::getCurrentTime();
    }

    juce::Array<juce::MACAddress> hardwareAddresses()
    {
        return addressesOverride() ? addressesOverride()() : juce::MACAddress::getAllAddresses();
    }

    std::function<juce::Time()> clock()
    {
        if (clockOverride())
            return clockOverride();

        return [] { return juce::Time::getCurrentTime(); };
    }

    void setClock (std::function<juce::Time()> newClock)
    {
        clockOverride() = std::move (newClock);
    }

    void setHardwareAddresses (std::function<juce::Array<juce::MACAddress>()> addresses)
    {
        addressesOverride() = std::move (addresses);
    }
}
