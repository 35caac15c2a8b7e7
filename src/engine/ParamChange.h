#pragma once

#include <cstdint>

/** One parameter's change record. The synthesiser keeps one per parameter index; a
    component that ramps a value copies the record and runs the ramp in its copy, from
    its present value to the record's target in `rampLength` samples, ending exactly on
    the target. Plain data, so a copy never allocates. */
struct ParamChange
{
    static constexpr int rampLength = 1000;

    bool rampWhenKeysHeld = false;
    bool ramp = false;
    int32_t index = 0;
    int32_t rampSamplesLeft = 0;
    int32_t pendingCount = 0;
    float current = 0.0f;
    float target = 0.0f;
    float rampStep = 0.0f;

    /** A fresh record for a parameter, with its fixed ramp-when-keys-held flag. */
    static ParamChange forIndex (int parameterIndex) noexcept;

    /** A record that carries `value` as both current and target (an immediate change). */
    static ParamChange withValue (int parameterIndex, float value) noexcept;

    /** The 15 parameters whose changes ramp while a key is held. */
    static bool rampsWhenKeysHeld (int parameterIndex) noexcept;

    /** Starts this copy's ramp from `from` towards its target. */
    void startRamp (float from) noexcept
    {
        current = from;
        rampStep = (target - from) / (float) rampLength;
        rampSamplesLeft = rampLength;
    }

    bool isRamping() const noexcept     { return rampSamplesLeft > 0; }

    /** One sample of the ramp; the last step lands exactly on the target. */
    float stepRamp() noexcept
    {
        if (rampSamplesLeft > 0)
            current = (--rampSamplesLeft == 0) ? target : current + rampStep;

        return current;
    }

    /** Ends a running ramp where it is. */
    void stopRamp() noexcept            { rampSamplesLeft = 0; }

    /** Heads for a new target: with ramp, from `present` over `rampLength` samples;
        without, at once. Returns the value to hold now. */
    float retarget (float newTarget, float present, bool ramp) noexcept
    {
        target = newTarget;

        if (ramp)
        {
            startRamp (present);
            return present;
        }

        stopRamp();
        current = target;
        return target;
    }

    /** A component takes a change into its own copy of the record, with the target it
        will actually use (the change's target limited or converted for it). */
    float take (const ParamChange& change, float newTarget, float present, bool ramp) noexcept
    {
        *this = change;
        return retarget (newTarget, present, ramp);
    }

    /** A control value (the panel's units, see SynthParams) in engine units: semitones,
        gains, Hz, seconds. `tempo` (beats per minute) is read by the tempo-synced LFO
        rate and delay time only. Indices outside the table give the value unchanged. */
    static float toEngineUnits (int parameterIndex, float controlValue, double tempo) noexcept;

    /** The LFO rate item (0 to 5) as cycles per beat: 0.25 ... 8; 0 for other items. */
    static float lfoCyclesPerBeat (float item) noexcept;

    /** The delay time item (0 to 5) as beats: 4 ... 0.125; 0 for other items. */
    static float delayBeats (float item) noexcept;

    /** Brings an engine value into what the parameter's control range converts to, so a
        caller that skipped SynthParams::sanitise cannot push a component outside the
        values it was built for. List and switch parameters become whole numbers.
        Non-finite values give the parameter's default (converted at 120 bpm). The
        tempo-synced rate and time allow any tempo from `minTempo` to `maxTempo`. */
    static float limitEngineValue (int parameterIndex, float engineValue) noexcept;

    static constexpr double minTempo = 1.0, maxTempo = 1000.0;
};
