// The parameter-change table: conversion and queueing on the message thread, and the
// dispatch to the voices and the shared parts on the audio thread.

#include "engine/MySynth.h"
#include "engine/SynthOwner.h"
#include "patch/ParamChoices.h"

namespace P = ParamIndex;

namespace
{
    constexpr float centreGain = 0.70710677f;   // sin (pi / 4), the sine table at index 128

    bool isVoiceModeSwitch (int index) noexcept    { return index >= P::mono && index <= P::poly; }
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

    if (index == P::lfoRate)
    {
        const auto cycles = ParamChange::lfoCyclesPerBeat (value);
        owner.setLfoCyclesPerBeat (cycles);
        queuedLfoCyclesPerBeat.store (cycles);
    }
    else if (index == P::delayTime)
    {
        owner.setDelayTimeSetting (value);
    }

    queue (index, ParamChange::toEngineUnits (index, value, owner.getTempo()));
}

void MySynth::setAllParameters (const PatchValues& patch)
{
    for (int i = 0; i < SynthParams::numParams; ++i)
        if (! isVoiceModeSwitch (i) && i != P::voiceCount)
            setParameter (i, patch[(size_t) i]);

    for (auto i : { P::mono, P::legato, P::poly, P::voiceCount })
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
        case P::distAmt:   return distortionOn;
        case P::phaserMix: return phaserOn;
        case P::chorusMix: return chorusOn;
        case P::delayMix:  return delayOn;
        case P::reverbMix: return reverbOn;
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
        else if (i == P::delayTime || i == P::delaySpread || i == P::delayMix)
        {
            record.ramp = true;
        }
        else if (! record.ramp)
        {
            record.current = record.target;
        }

        if (i < P::mainVol)
            for (int v = numVoices; --v >= 0;)
                voiceAt (v)->parameterChanged (record, record.ramp);

        if (i >= P::lfoMono)
            applySynthRule (record, record.ramp && isAnyVoicePlaying());

        p.count.fetch_sub (1, std::memory_order_acq_rel);
    }

    parametersApplied = true;
}

void MySynth::clearMonoLfoModWheelTarget() noexcept
{
    if (modWheelDest == ModWheelDest::lfoRate)
        monoLfo.setRateModulation (false, 0.0f);
    else if (modWheelDest == ModWheelDest::lfoAmount)
        monoLfo.setAmountModulation (false, 0.0f);
}

void MySynth::centrePan() noexcept
{
    panValue = 0.0f;
    panGains[0] = panGains[1] = centreGain;
}

void MySynth::checkLfoMode() noexcept
{
    if (lfoMode == LfoMode::poly)
        monoLfoActive = false;
    else if (lfoDestination != LfoDest::off)
        monoLfoActive = true;

    if (lfoDestination == LfoDest::pan)
    {
        centrePan();
        lfoPanMode = lfoMode == LfoMode::mono ? 0 : 1;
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
        case P::lfoMono: case P::lfoPoly:
            if (on)
            {
                // The two LFO modes are a radio pair: the other one's value goes to 0.
                const auto other = c.index == P::lfoMono ? P::lfoPoly : P::lfoMono;
                pending[(size_t) other].target.store (0.0f);
                records[(size_t) other].target = 0.0f;
                lfoMode = c.index - P::lfoMono;
                checkLfoMode();
            }
            break;

        case P::lfoTrig: lfoRetriggerOn = on; break;
        case P::lfoSync: lfoSyncOn = on; break;
        case P::lfoWave: monoLfo.parameterChanged (c, false); break;
        case P::lfoAmt:  monoLfo.parameterChanged (c, ramp); break;

        case P::lfoRate:
        {
            const auto cycles = (double) queuedLfoCyclesPerBeat.load();
            monoLfo.parameterChanged (c, false);
            monoLfo.setCyclesPerBeat (cycles);

            for (int v = 0; v < numVoices; ++v)
                voiceAt (v)->getOwnLfo().setCyclesPerBeat (cycles);
            break;
        }

        case P::lfoDest:
        {
            const auto destination = (int) value;

            if (destination == LfoDest::off)
                monoLfoActive = false;
            else if (lfoMode == LfoMode::mono)
                monoLfoActive = true;

            if (destination != LfoDest::pan)
            {
                lfoPanMode = 2;

                if (lfoDestination == LfoDest::pan)
                    centrePan();
            }
            else
            {
                lfoPanMode = lfoMode == LfoMode::mono ? 0 : 1;
            }

            lfoDestination = destination;
            break;
        }

        case P::mono: case P::legato: case P::poly:
            if (on)
                voiceMode = c.index - P::mono;
            break;

        case P::mwDest:
            if (lfoMode == LfoMode::mono)
                clearMonoLfoModWheelTarget();

            modWheelDest = (int) value;
            monoLfo.setModWheelDestination (modWheelDest);
            modWheelDepth = modWheelAmount * (float) modWheelValue / 127.0f;
            applyModWheelToLfo (ramp, modWheelValue / 127.0);
            break;

        case P::mwAmt:
            if (modWheelAmount >= 0.0001f && value < 0.0001f)
                clearMonoLfoModWheelTarget();

            modWheelAmount = value;
            modWheelDepth = modWheelAmount * (float) modWheelValue / 127.0f;
            applyModWheelToLfo (ramp, modWheelValue / 127.0);
            break;

        case P::mainVol:
            mainVolume.take (c, c.target, mainVolume.current, ramp);
            break;

        case P::voiceCount:
            setVoiceCount ((int) value);
            break;

        case P::distAmt:
            distortionAmount = value;
            distortionOn = value > 0.0f;
            break;

        case P::phaserFeed:
            phaser.parameterChanged (c);
            break;

        case P::phaserMix:
            phaser.parameterChanged (c);
            phaserOn = on;
            break;

        case P::chorusRate:
            chorus.parameterChanged (c, false);
            break;

        case P::chorusMix:
            chorus.parameterChanged (c, true);
            chorusOn = c.target != 0.0f;
            break;

        case P::delayTime: case P::delaySpread:
            delay.parameterChanged (c, delayOn);
            break;

        case P::delayFeed:
            delay.parameterChanged (c, false);
            break;

        case P::delayMix:
            delay.parameterChanged (c, true);
            delayOn = c.target != 0.0f;

            if (! delayOn)
                delay.clear();
            break;

        case P::reverbSize:
            reverbParameters.roomSize = value;
            reverb.setParameters (reverbParameters);
            break;

        case P::reverbMix:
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
        for (int i = 0; i < P::mainVol; ++i)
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
