#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** What the milestone popup and the certificate need of the controller: the mixer their
    sounds play through, the header's status line and the certificate itself. The
    controller implements it. Message thread only. */
class RewardsHost
{
public:
    virtual ~RewardsHost() = default;

    virtual juce::MixerAudioSource& getMixer() = 0;
    virtual void setHeaderStatusVisible (bool visible) = 0;
    virtual void finishedCertificate() = 0;
};
