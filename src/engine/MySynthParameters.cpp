// The parameter-change table: conversion and queueing on the message thread, and the
// dispatch to the voices and the shared parts on the audio thread.

#include "engine/MySynth.h"
#include "engine/SynthOwner.h"

namespace
{
    constexpr float centreGain = 0.70710677f;   // sin (pi / 4), the sine table at index 128

    bool isVoiceModeSwitch (int index) noexcept    { return index >= 43 && index <= 45; }
}

void MySynth::queue (int index, float engineValue) noexcept
{
    auto& p = pending[(size_t) index];
    p.target.store (engineValue, std::memory_order_relaxed);
    p.count.fetch_add (1, std::memory_order_release);
}

void MySynth::setParameter (int index, float controlValue)
{
    if (! juce::isPositiveAndBelow (index, SynthParams::numParams))
        return;

    const auto value = SynthParams::sanitise (index, controlValue);

    if (index == 41)
    {
        const auto cycles = ParamChange::lfoCyclesPerBeat (value);
        owner.setLfoCyclesPerBeat (cycles);
        queuedLfoCyclesPerBeat.store (cycles);
    }
    else if (index == 63)
    {
        owner.setDelayTimeSetting (value);
    }

    queue (index, ParamChange::toEngineUnits (index, value, owner.getTempo()));
}

void MySynth::setAllParameters (const PatchValues& patch)
{
    for (int i = 0; i < SynthParams::numParams; ++i)
        if (! isVoiceModeSwitch (i) && i != 57)
            setParameter (i, patch[(size_t) i]);

    for (auto i : { 43, 44, 45, 57 })
        queue (i, SynthParams::sanitise (i, patch[(size_t) i]));
}

void MySynth::markAllParametersChanged()
{
    for (int i = 0; i < SynthParams::numParams; ++i)
        if (! isVoiceModeSwitch (i))
            pending[(size_t) i].count.fetch_add (1, std::memory_order_release);
}

bool MySynth::isEffectOn (int parameterIndex) const noexcept
{
    switch (parameterIndex)
    {
        case 58: return distortionOn;
        case 60: return phaserOn;
        case 62: return chorusOn;
        case 66: return delayOn;
        case 68: return reverbOn;
        default: return false;
    }
}

//==============================================================================
void MySynth::applyParameterChanges()
{
    const auto keysHeld = heldKeyCount >= 1;

    for (int i = 0; i < SynthParams::numParams; ++i)
    {
        auto& p = pending[(size_t) i];

        if (p.count.load (std::memory_order_acquire) <= 0)
            continue;

        auto& record = records[(size_t) i];
        record.target = p.target.load (std::memory_order_relaxed);

        if (keysHeld && record.rampWhenKeysHeld)
        {
            record.ramp = true;
        }
        else if (! delayOn)
        {
            record.ramp = false;
            record.current = record.target;
        }
        else if (i == 63 || i == 65 || i == 66)
        {
            record.ramp = true;
        }
        else if (! record.ramp)
        {
            record.current = record.target;
        }

        if (i < 56)
            for (int v = numVoices; --v >= 0;)
                voiceAt (v)->parameterChanged (record, record.ramp);

        if (i >= 35)
            applySynthRule (record, record.ramp && isAnyVoicePlaying());

        p.count.fetch_sub (1, std::memory_order_acq_rel);
    }

    parametersApplied = true;
}

void MySynth::clearMonoLfoModWheelTarget() noexcept
{
    if (modWheelDest == 5)
        monoLfo.setRateModulation (false, 0.0f);
    else if (modWheelDest == 4)
        monoLfo.setAmountModulation (false, 0.0f);
}

void MySynth::centrePan() noexcept
{
    panValue = 0.0f;
    panGains[0] = panGains[1] = centreGain;
}

void MySynth::checkLfoMode() noexcept
{
    if (lfoMode == 1)
        monoLfoActive = false;
    else if (lfoDestination != 1)
        monoLfoActive = true;

    if (lfoDestination == 10)
    {
        centrePan();
        lfoPanMode = lfoMode == 0 ? 0 : 1;
    }
}

void MySynth::applySynthRule (const ParamChange& record, bool ramp)
{
    // Values from a patch file could be anything: keep them to what the controls can give.
    auto c = record;
    c.current = ParamChange::limitEngineValue (c.index, c.current);
    c.target = ParamChange::limitEngineValue (c.index, c.target);
    const auto value = c.current;
    const auto on = value != 0.0f;

    switch (c.index)
    {
        case 35: case 36:
            if (on)
            {
                // The two LFO modes are a radio pair: the other one's value goes to 0.
                const auto other = c.index == 35 ? 36 : 35;
                pending[(size_t) other].target.store (0.0f);
                records[(size_t) other].target = 0.0f;
                lfoMode = c.index - 35;
                checkLfoMode();
            }
            break;

        case 37: lfoRetriggerOn = on; break;
        case 38: lfoSyncOn = on; break;
        case 39: monoLfo.parameterChanged (c, false); break;
        case 40: monoLfo.parameterChanged (c, ramp); break;

        case 41:
        {
            const auto cycles = (double) queuedLfoCyclesPerBeat.load();
            monoLfo.parameterChanged (c, false);
            monoLfo.setCyclesPerBeat (cycles);

            for (int v = 0; v < numVoices; ++v)
                voiceAt (v)->getOwnLfo().setCyclesPerBeat (cycles);
            break;
        }

        case 42:
        {
            const auto destination = (int) value;

            if (destination == 1)
                monoLfoActive = false;
            else if (lfoMode == 0)
                monoLfoActive = true;

            if (destination != 10)
            {
                lfoPanMode = 2;

                if (lfoDestination == 10)
                    centrePan();
            }
            else
            {
                lfoPanMode = lfoMode == 0 ? 0 : 1;
            }

            lfoDestination = destination;
            break;
        }

        case 43: case 44: case 45:
            if (on)
                voiceMode = c.index - 43;
            break;

        case 47:
            if (lfoMode == 0)
                clearMonoLfoModWheelTarget();

            modWheelDest = (int) value;
            monoLfo.setModWheelDestination (modWheelDest);
            modWheelDepth = modWheelAmount * (float) modWheelValue / 127.0f;
            applyModWheelToLfo (ramp, modWheelValue / 127.0);
            break;

        case 48:
            if (modWheelAmount >= 0.0001f && value < 0.0001f)
                clearMonoLfoModWheelTarget();

            modWheelAmount = value;
            modWheelDepth = modWheelAmount * (float) modWheelValue / 127.0f;
            applyModWheelToLfo (ramp, modWheelValue / 127.0);
            break;

        case 56:
            mainVolume.take (c, c.target, mainVolume.current, ramp);
            break;

        case 57:
            setVoiceCount ((int) value);
            break;

        case 58:
            distortionAmount = value;
            distortionOn = value > 0.0f;
            break;

        case 59:
            phaser.parameterChanged (c);
            break;

        case 60:
            phaser.parameterChanged (c);
            phaserOn = on;
            break;

        case 61:
            chorus.parameterChanged (c, false);
            break;

        case 62:
            chorus.parameterChanged (c, true);
            chorusOn = c.target != 0.0f;
            break;

        case 63: case 65:
            delay.parameterChanged (c, delayOn);
            break;

        case 64:
            delay.parameterChanged (c, false);
            break;

        case 66:
            delay.parameterChanged (c, true);
            delayOn = c.target != 0.0f;

            if (! delayOn)
                delay.clear();
            break;

        case 67:
            reverbParameters.roomSize = value;
            reverb.setParameters (reverbParameters);
            break;

        case 68:
            reverbParameters.wetLevel = value * 0.5f;
            reverbParameters.dryLevel = (1.0f - value) * 0.5f;
            reverb.setParameters (reverbParameters);
            reverbOn = value > 0.0f;

            if (! reverbOn)
                reverb.reset();
            break;

        default:
            break;
    }
}

void MySynth::setVoiceCount (int count) noexcept
{
    count = juce::jlimit (1, maxVoices, count);

    if (count > numVoices)
    {
        while (numVoices < count)
            addSynthVoice (numVoices);

        // Every voice, new or old, receives every voice parameter again in the next pass.
        for (int i = 0; i < 56; ++i)
            pending[(size_t) i].count.fetch_add (1, std::memory_order_release);
    }
    else if (count < numVoices)
    {
        int sounding = 0;

        for (int v = 0; v < numVoices; ++v)
            sounding += voiceAt (v)->getCurrentNote() >= 0 ? 1 : 0;

        for (int position = numVoices - 1; position >= count; --position)
        {
            if (voiceAt (position)->getCurrentNote() < 0)
            {
                removeVoiceAt (position);
            }
            else if (sounding > count)
            {
                removeVoiceAt (position);
                --sounding;
            }
        }
    }

    for (int v = 0; v < numVoices; ++v)
        voiceAt (v)->getOwnLfo().retrigger();
}
