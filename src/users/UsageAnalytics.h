#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** What the analytics layer reads from the machine: the clock its events are dated
    by and the network hardware addresses of the device fingerprint. Tests replace
    them; an empty function brings the machine's own back. Message thread only. */
namespace UsageAnalytics
{
    juce::Time now();
    juce::Array<juce::MACAddress> hardwareAddresses();

    /** The clock as a function, for the destination's own thread to keep a copy of. */
    std::function<juce::Time()> clock();

    void setClock (std::function<juce::Time()> clock);
    void setHardwareAddresses (std::function<juce::Array<juce::MACAddress>()> addresses);
}
