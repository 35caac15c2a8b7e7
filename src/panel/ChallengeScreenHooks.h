#pragma once

#include <juce_core/juce_core.h>

class HintComponent;

/** What the synth panel asks of the challenge screen it sits in. The challenge screen
    implements it; the panel finds it among its parents, so the panel needs no header of
    the screen above it. Message thread only. */
class ChallengeScreenHooks
{
public:
    virtual ~ChallengeScreenHooks() = default;

    /** A control change that the panel recorded in the learner's patch. */
    virtual void controlChanged (int paramIndex, float value) = 0;

    /** The screen's guide bubble of that name ("green", "red", "score"), or null. */
    virtual HintComponent* findGuide (const juce::String& name) = 0;
};
