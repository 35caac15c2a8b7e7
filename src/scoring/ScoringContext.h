#pragma once

/** A read-only view of one slider's detent values, ascending on the synth panel. */
struct DetentList
{
    const float* values = nullptr;
    int size = 0;
};

/** What the patch scorer reads of the synth panel and the engine: the live value of each
    parameter's control, each slider's current detent list (a lesson may shorten some),
    and the tempo and sample rate of the synth audio source. The panel implements it;
    HeadlessScoringContext stands in where there is no window. */
class ScoringContext
{
public:
    virtual ~ScoringContext() = default;

    /** A slider's value, a toggle's state (0 or 1) or a combo box's selected id (0 when
        the parameter has no control of its kind). */
    virtual float getParameterValue (int paramIndex) const = 0;

    /** The detent list of the parameter's slider; empty when it has none. */
    virtual DetentList getFixedValues (int paramIndex) const = 0;

    /** Beats per minute of the phrase player. */
    virtual double getTempo() const = 0;

    /** The audio device's sample rate; 0 when no device is open. */
    virtual double getSampleRate() const = 0;

    /** Index of the first detent exactly equal to the value, or the list length. */
    int detentPosition (int paramIndex, float value) const;

    /** Absolute difference of the two values' detent positions (0 for an empty list). */
    int detentDistance (int paramIndex, float a, float b) const;

    bool isWithinDetents (int paramIndex, int n, float a, float b) const
    {
        return detentDistance (paramIndex, a, b) <= n;
    }
};
