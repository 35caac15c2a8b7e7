#include "engine/ParamChange.h"
#include "patch/ParamIndex.h"
#include "patch/SynthParams.h"

#include <cmath>

namespace P = ParamIndex;

namespace
{
    // The nearest whole item of a list-like slider; -1 (no item) for values no list holds.
    int nearestItem (float value) noexcept
    {
        if (! (value > -1000.0f && value < 1000.0f))
            return -1;

        return (int) std::lround (value);
    }

    float decibelsToGain (float decibels) noexcept
    {
        return std::pow (10.0f, decibels / 20.0f);
    }
}

bool ParamChange::rampsWhenKeysHeld (int parameterIndex) noexcept
{
    switch (parameterIndex)
    {
        case P::osc1PW: case P::osc2PW: case P::oscMix: case P::subVol: case P::noise:
        case P::cutoff: case P::fEnvAmt: case P::sAmpEnv: case P::lfoAmt: case P::unisonSpread:
        case P::mainVol: case P::chorusMix: case P::delayTime: case P::delaySpread: case P::delayMix:
            return true;
        default:
            return false;
    }
}

ParamChange ParamChange::forIndex (int parameterIndex) noexcept
{
    ParamChange change;
    change.index = parameterIndex;
    change.rampWhenKeysHeld = rampsWhenKeysHeld (parameterIndex);
    return change;
}

ParamChange ParamChange::withValue (int parameterIndex, float value) noexcept
{
    auto change = forIndex (parameterIndex);
    change.current = change.target = value;
    return change;
}

float ParamChange::lfoCyclesPerBeat (float item) noexcept
{
    static constexpr float cycles[] = { 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f };
    const auto i = nearestItem (item);
    return (i >= 0 && i < 6) ? cycles[i] : 0.0f;
}

float ParamChange::delayBeats (float item) noexcept
{
    static constexpr float beats[] = { 4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.125f };
    const auto i = nearestItem (item);
    return (i >= 0 && i < 6) ? beats[i] : 0.0f;
}

float ParamChange::toEngineUnits (int parameterIndex, float v, double tempo) noexcept
{
    switch (parameterIndex)
    {
        case P::osc1Semi:
        case P::osc2Semi:    return std::floor (v + 0.5f);
        case P::osc1Fine:
        case P::osc2Fine:    return v / 100.0f;
        case P::subVol:      return decibelsToGain (v);
        case P::noise:       return decibelsToGain (v) * 0.75f;
        case P::lfoRate:     return (float) (tempo / 60.0 * lfoCyclesPerBeat (v));
        case P::unisonVoice: return 2.0f * v;
        case P::mainVol:     return decibelsToGain (v - 7.0f);
        case P::phaserMix:   return v * 0.5f;
        case P::delayTime:   return (float) (60.0 / tempo * delayBeats (v));
        case P::delaySpread: return v / 1000.0f;
        default:             return v;
    }
}

float ParamChange::limitEngineValue (int parameterIndex, float v) noexcept
{
    if (parameterIndex < 0 || parameterIndex >= SynthParams::numParams)
        return std::isfinite (v) ? v : 0.0f;

    const auto& range = SynthParams::ranges[(size_t) parameterIndex];

    if (! std::isfinite (v))
        return toEngineUnits (parameterIndex, range.defaultValue, 120.0);

    float low, high;

    switch (parameterIndex)
    {
        case P::lfoRate:   low = 0.0f; high = (float) (maxTempo / 60.0 * lfoCyclesPerBeat (5.0f)); break;
        case P::delayTime: low = 0.0f; high = (float) (60.0 / minTempo * delayBeats (0.0f)); break;
        default:
            low  = toEngineUnits (parameterIndex, range.minimum, 120.0);
            high = toEngineUnits (parameterIndex, range.maximum, 120.0);
            break;
    }

    v = v < low ? low : (v > high ? high : v);

    if (SynthParams::kindOf (parameterIndex) != SynthParams::Kind::slider || parameterIndex == P::osc1Semi || parameterIndex == P::osc2Semi)
        v = std::floor (v);

    return v;
}
