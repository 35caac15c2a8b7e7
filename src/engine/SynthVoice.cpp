#include "engine/SynthVoice.h"
#include "engine/EngineRandom.h"
#include "engine/SynthOwner.h"
#include "patch/ParamChoices.h"

#include <cmath>
#include <type_traits>

namespace P = ParamIndex;

namespace
{
    constexpr float centreGain = 0.70710677f;

    std::array<SynthOscillator, 3> makeSlot (const OscillatorWavetables& tables, int slot,
                                             const float* modEnvelope, const float* monoLfo, const float* ownLfo)
    {
        return { SynthOscillator (tables, SynthOscillator::oscillator1, slot, modEnvelope, monoLfo, ownLfo),
                 SynthOscillator (tables, SynthOscillator::oscillator2, slot, modEnvelope, monoLfo, ownLfo),
                 SynthOscillator (tables, SynthOscillator::sub, slot, modEnvelope, monoLfo, ownLfo) };
    }

    // The pitch-wheel position as -1 (value 0) to +1 (value 16383), 0 at 8192.
    float wheelPosition (int wheelValue) noexcept
    {
        return wheelValue == 16383 ? 1.0f : ((float) wheelValue / 128.0f - 64.0f) / 64.0f;
    }

    int toInt (float value) noexcept   { return (int) value; }   // values are limited before they get here
}

SynthVoice::SynthVoice (double sampleRate, int voiceIndex,
                        const LfoWavetables& lfoTables, const OscillatorWavetables& oscillatorTables,
                        const float* sharedMonoLfoBuffer, SynthLFO& sharedMonoLfo, SynthOwner* synthOwner)
    : index (voiceIndex), owner (synthOwner),
      monoLfoBuffer (sharedMonoLfoBuffer), monoLfo (sharedMonoLfo), sineTable (oscillatorTables.sine()),
      oscillators { makeSlot (oscillatorTables, 0, modEnvelopeBuffer, sharedMonoLfoBuffer, ownLfoBuffer),
                    makeSlot (oscillatorTables, 1, modEnvelopeBuffer, sharedMonoLfoBuffer, ownLfoBuffer),
                    makeSlot (oscillatorTables, 2, modEnvelopeBuffer, sharedMonoLfoBuffer, ownLfoBuffer),
                    makeSlot (oscillatorTables, 3, modEnvelopeBuffer, sharedMonoLfoBuffer, ownLfoBuffer) },
      filter1 (voiceIndex, synthOwner, filterEnvelopeBuffer, sharedMonoLfoBuffer, ownLfoBuffer),
      filter2 (voiceIndex, synthOwner, filterEnvelopeBuffer, sharedMonoLfoBuffer, ownLfoBuffer),
      ampEnvelope (SynthEnvelope::amp, voiceIndex, synthOwner),
      filterEnvelope (SynthEnvelope::filter, voiceIndex, synthOwner),
      modEnvelope (SynthEnvelope::modulation, voiceIndex, synthOwner),
      ownLfo (lfoTables, voiceIndex, synthOwner)
{
    for (auto& slot : oscillators)
    {
        slot[SynthOscillator::oscillator1].setPartner (&slot[SynthOscillator::oscillator2]);
        slot[SynthOscillator::oscillator2].setPartner (&slot[SynthOscillator::oscillator1]);
    }

    updateUnisonSpread();
    setCurrentPlaybackSampleRate (sampleRate);
}

template <typename Function>
void SynthVoice::forEachOscillator (Function&& f)
{
    for (auto& slot : oscillators)
        for (auto& oscillator : slot)
            f (oscillator);
}

template <typename Function>
void SynthVoice::forEachRenderedOscillator (Function&& f)
{
    for (int s = 0; s < unisonVoices; ++s)
        for (auto& oscillator : oscillators[(size_t) s])
            f (oscillator);
}

template <typename Function>
void SynthVoice::forEachFilter (Function&& f)
{
    f (filter1);
    f (filter2);
}

SynthEnvelope& SynthVoice::getEnvelope (int kind) noexcept
{
    return kind == SynthEnvelope::amp ? ampEnvelope : (kind == SynthEnvelope::filter ? filterEnvelope : modEnvelope);
}

//==============================================================================
bool SynthVoice::canPlaySound (juce::SynthesiserSound* candidate)
{
    return dynamic_cast<SynthSound*> (candidate) != nullptr;
}

bool SynthVoice::isPlayingChannel (int midiChannel) const
{
    return sound != nullptr && sound->appliesToChannel (midiChannel);
}

void SynthVoice::setCurrentPlaybackSampleRate (double sampleRate)
{
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (sampleRate);

    forEachOscillator ([sampleRate] (SynthOscillator& o) { o.setSampleRate (sampleRate); });
    forEachFilter ([sampleRate] (SynthFilter& f) { f.setSampleRate (sampleRate); });
    ampEnvelope.setSampleRate (sampleRate);
    filterEnvelope.setSampleRate (sampleRate);
    modEnvelope.setSampleRate (sampleRate);
    ownLfo.setSampleRate (sampleRate);
}

void SynthVoice::pitchWheelMoved (int wheelValue)
{
    wheelValue = juce::jlimit (0, 16383, wheelValue);
    const auto target = bendRange < 1 ? 0.0f : (float) bendRange * wheelPosition (wheelValue);

    lastWheelValue = wheelValue;
    bendActive = wheelValue != 8192;
    forEachOscillator ([target] (SynthOscillator& o) { o.rampBendTo (target); });
}

void SynthVoice::controllerMoved (int controller, int value)
{
    if (controller != 1)
        return;

    value = juce::jlimit (0, 127, value);
    modWheelDepth = modWheelAmount * (float) value / 127.0f;
    applyModWheel();
    modWheelValue = value;
}

//==============================================================================
void SynthVoice::applyModWheel() noexcept
{
    const auto ramp = playing;

    switch (modWheelDestination)
    {
        case ModWheelDest::cutoff:    forEachFilter ([this, ramp] (SynthFilter& f) { f.setModWheelTerm (modWheelDepth, ramp); }); break;
        case ModWheelDest::resonance: filter1.setResonanceModulation (modWheelDepth, ramp); break;
        case ModWheelDest::lfoAmount: ownLfo.setAmountModulation (ramp, modWheelDepth); break;
        case ModWheelDest::lfoRate:   ownLfo.setRateModulation (ramp, modWheelDepth); break;
        default:                      break;
    }
}

void SynthVoice::clearModWheelTarget() noexcept
{
    switch (modWheelDestination)
    {
        case ModWheelDest::cutoff:    forEachFilter ([] (SynthFilter& f) { f.setModWheelTerm (0.0f, false); }); break;
        case ModWheelDest::resonance: filter1.setResonanceModulation (0.0f, false); break;
        case ModWheelDest::lfoAmount: ownLfo.setAmountModulation (false, 0.0f); break;
        case ModWheelDest::lfoRate:   ownLfo.setRateModulation (false, 0.0f); break;
        default:                      break;
    }
}

void SynthVoice::applyVelocity() noexcept
{
    const auto d = velocity * velocityAmount;

    switch (velocityDestination)
    {
        case VelocityDest::volume:
            if (velocityAmount > 0.0f)
            {
                velocityGain = (1.0f - velocityAmount) + d;
            }
            else
            {
                const auto a = std::abs (velocityAmount);
                velocityGain = (1.0f - velocity * a) * a + (1.0f - a);
            }
            break;

        case VelocityDest::cutoff:
        case VelocityDest::filterEnvAmount: forEachFilter ([this, d] (SynthFilter& f) { f.setVelocityTerm (d, velocityDestination); }); break;
        case VelocityDest::filterEnvDecay:  filterEnvelope.applyVelocityToTime (d, VelocityDest::filterEnvDecay); break;
        case VelocityDest::ampEnvAttack:    ampEnvelope.applyVelocityToTime (d, VelocityDest::ampEnvAttack); break;
        default:                            break;
    }
}

void SynthVoice::clearVelocityTarget() noexcept
{
    velocityGain = 1.0f;
    forEachFilter ([] (SynthFilter& f) { f.clearVelocityTerm (VelocityDest::cutoff); f.clearVelocityTerm (VelocityDest::filterEnvAmount); });
    filterEnvelope.applyVelocityToTime (0.0f, VelocityDest::filterEnvDecay);
    ampEnvelope.applyVelocityToTime (0.0f, VelocityDest::ampEnvAttack);
}

void SynthVoice::setVelocityDestinationFlag (bool on) noexcept
{
    switch (velocityDestination)
    {
        case VelocityDest::volume:         velocityToVolume = on; break;
        case VelocityDest::filterEnvDecay: filterEnvelope.setDecayUsesVelocity (on); break;
        case VelocityDest::ampEnvAttack:   ampEnvelope.setAttackUsesVelocity (on); break;
        default:                           break;
    }
}

void SynthVoice::applyKeyTracking() noexcept
{
    const auto semitonesFromMiddleC = (float) (keyPosition - 39);
    const auto factor = std::pow (2.0f, semitonesFromMiddleC * keyTracking / 12.0f);
    const auto offset = keyTracking * semitonesFromMiddleC / 12.0f * 0.1f;

    forEachFilter ([factor, offset] (SynthFilter& f) { f.setKeyFactor (factor, offset); });
}

void SynthVoice::routeLfo (bool on) noexcept
{
    const auto mono = on && lfoVoiceMode == LfoMode::mono;
    const auto own = on && lfoVoiceMode == LfoMode::poly;

    auto pitchOf = [this, mono, own] (int role)
    {
        for (auto& slot : oscillators)
            slot[(size_t) role].setLfoPitch (mono, own);
    };

    auto widthOf = [this, mono, own] (int role)
    {
        for (auto& slot : oscillators)
            slot[(size_t) role].setLfoWidth (mono, own);
    };

    switch (lfoDestination)
    {
        case LfoDest::pitch:          pitchOf (SynthOscillator::oscillator1); pitchOf (SynthOscillator::oscillator2); pitchOf (SynthOscillator::sub); break;
        case LfoDest::pitchOsc1:      pitchOf (SynthOscillator::oscillator1); break;
        case LfoDest::pitchOsc2:      pitchOf (SynthOscillator::oscillator2); break;
        case LfoDest::pulseWidth:     widthOf (SynthOscillator::oscillator1); widthOf (SynthOscillator::oscillator2); break;
        case LfoDest::pulseWidthOsc1: widthOf (SynthOscillator::oscillator1); break;
        case LfoDest::pulseWidthOsc2: widthOf (SynthOscillator::oscillator2); break;
        case LfoDest::volume:         lfoVolumeMono = mono; lfoVolumeOwn = own; break;
        case LfoDest::cutoff:         forEachFilter ([mono, own] (SynthFilter& f) { f.setLfoOnCutoff (mono, own); }); break;
        default:                      break;   // the pan is read at the output
    }
}

void SynthVoice::resetLfoTarget() noexcept
{
    forEachOscillator ([] (SynthOscillator& o) { o.resetLfoTargets(); });
    forEachFilter ([] (SynthFilter& f) { f.clearLfoTerms(); });
}

void SynthVoice::setLfoVoiceMode (int mode) noexcept
{
    if (lfoDestination == LfoDest::off)
    {
        lfoVoiceMode = mode;
        return;
    }

    lfoRouted = true;
    routeLfo (false);
    resetLfoTarget();
    lfoVoiceMode = mode;

    if (lfoDestination != LfoDest::pan)
        routeLfo (true);
}

void SynthVoice::updateUnisonSpread() noexcept
{
    const auto quarterPi = juce::MathConstants<float>::pi / 4.0f;
    const auto gainLeft = std::sin ((1.0f - unisonSpread) * quarterPi);
    const auto gainRight = std::sin ((1.0f + unisonSpread) * quarterPi);

    for (int s = 0; s < numSlots; ++s)
    {
        const auto even = (s % 2) == 0;
        panGains[s][0] = even ? gainLeft : gainRight;
        panGains[s][1] = even ? gainRight : gainLeft;
    }

    noiseGains[0] = gainLeft;  noiseGains[1] = gainRight;
    noiseGains[2] = gainRight; noiseGains[3] = gainLeft;

    if (unisonOn)
        setChannels (unisonSpread > 0.0f ? 2 : 1);
}

void SynthVoice::setChannels (int numChannels) noexcept
{
    channels = noiseChannels = numChannels;
    forEachFilter ([numChannels] (SynthFilter& f) { f.setChannels (numChannels); });
}

//==============================================================================
void SynthVoice::noteOn (int midiNote, juce::SynthesiserSound* newSound, int pitchWheelValue, bool legato, float noteVelocity)
{
    midiNote = juce::jlimit (0, 127, midiNote);
    noteVelocity = std::isfinite (noteVelocity) ? juce::jlimit (0.0f, 1.0f, noteVelocity) : 0.0f;
    keyPosition = midiNote - 21;

    if (deferredStartPending)
    {
        deferred.note = midiNote;
        deferred.velocity = noteVelocity;
        deferred.sound = newSound;
        deferred.pitchWheel = pitchWheelValue;

        // Once a fresh start is waiting, later legato calls must not turn it into a move.
        if (! legato)
        {
            deferred.legato = false;
            nonLegatoDeferred = true;
        }
        else if (! nonLegatoDeferred)
        {
            deferred.legato = true;
        }

        return;
    }

    nonLegatoDeferred = false;

    if (newSound != nullptr)
        sound = newSound;

    currentNote = midiNote;

    if (keyTrackingOn)
        applyKeyTracking();

    velocity = noteVelocity;

    if (velocityRouted)
        applyVelocity();

    if (lfoRouted && lfoRetrigger)
        (lfoVoiceMode == LfoMode::poly ? ownLfo : monoLfo).retrigger();

    const auto glide = portamentoOn && previousKeyPosition >= 0;
    const auto target = keyPosition, from = previousKeyPosition;

    auto movePitch = [this, target, from] (bool withGlide)
    {
        forEachRenderedOscillator ([target, from, withGlide] (SynthOscillator& o)
        {
            if (withGlide)
                o.startGlide (target, from);
            else
                o.jumpToKey (target);
        });
    };

    if (! legato || ! keyDown)
    {
        if (phaseReset)
            forEachRenderedOscillator ([] (SynthOscillator& o) { o.setPhase (0.0f); });

        forEachFilter ([] (SynthFilter& f) { f.resetModulations(); });

        if (modEnvelopeRouted)
        {
            modEnvelopeRunning = true;
            modEnvelope.noteOn (noteVelocity);
            setModulationEnvelopeTargets();
        }

        filterEnvelopeRunning = true;
        filterEnvelope.noteOn (noteVelocity);
        forEachFilter ([] (SynthFilter& f) { f.setEnvelopeModulation (true); });

        ampEnvelope.noteOn (noteVelocity);

        movePitch (voiceMode == VoiceMode::mono && glide);
    }
    else
    {
        movePitch (glide);
    }

    previousKeyPosition = keyPosition;
    playing = true;
    keyDown = true;

    if (deferredNoteOffCount > 0)
        ++deferredNoteOffCount;
}

void SynthVoice::noteOff (bool allowTailOff, bool keep) noexcept
{
    if (deferredStartPending)
    {
        deferredNoteOffCount = 1;
        deferredAllowTailOff = allowTailOff;
        deferredKeep = keep;
        return;
    }

    if (keep)
        return;

    filterEnvelopeRunning = true;
    forEachFilter ([] (SynthFilter& f) { f.setEnvelopeModulation (true); });
    modEnvelopeRunning = true;
    modEnvelope.noteOff();
    filterEnvelope.noteOff();
    ampEnvelope.noteOff();
    keyDown = false;
}

void SynthVoice::startQuickRelease() noexcept
{
    deferredStartPending = true;

    if (owner != nullptr && owner->isVisualizerActive())
        owner->visualizerVoiceStolen (index);

    ampEnvelope.startQuickRelease();
}

void SynthVoice::setModulationEnvelopeTargets() noexcept
{
    const auto destination = modEnvelopeDestination;

    for (auto& slot : oscillators)
    {
        slot[SynthOscillator::oscillator1].setEnvelopePitchTarget (destination == ModEnvDest::pitchOsc1 || destination == ModEnvDest::pitch);
        slot[SynthOscillator::oscillator2].setEnvelopePitchTarget (destination == ModEnvDest::pitchOsc2 || destination == ModEnvDest::pitch);
        slot[SynthOscillator::sub].setEnvelopePitchTarget (destination == ModEnvDest::pitch);
        slot[SynthOscillator::oscillator1].setEnvelopeFmTarget (destination == ModEnvDest::fm);
    }
}

void SynthVoice::startFilterEnvelopeAgainIfHeld() noexcept
{
    if (filterEnvelope.getStage() == SynthEnvelope::sustain && ! filterEnvelopeRunning)
    {
        forEachFilter ([] (SynthFilter& f) { f.setEnvelopeModulation (true); });
        filterEnvelopeRunning = true;
    }
}

void SynthVoice::setMixFlagsFromTarget (float mixTarget) noexcept
{
    if (mixTarget == 0.0f)
    {
        osc2InMix = false;
        osc1InMix = osc1On;
    }
    else if (mixTarget == 1.0f)
    {
        osc1InMix = false;
        osc2InMix = osc2On;
    }
    else
    {
        osc1InMix = osc1On;
        osc2InMix = osc2On;
    }
}

//==============================================================================
void SynthVoice::parameterChanged (const ParamChange& change, bool ramp)
{
    if (change.index < 0 || change.index > P::unisonSpread)
        return;

    auto limited = change;
    limited.current = ParamChange::limitEngineValue (change.index, change.current);
    limited.target = ParamChange::limitEngineValue (change.index, change.target);

    applyVoiceRule (limited, ramp && playing);
}

void SynthVoice::applyVoiceRule (const ParamChange& c, bool ramp)
{
    const auto value = c.current;

    auto toRole = [this, &c, ramp] (int role)
    {
        for (auto& slot : oscillators)
            slot[(size_t) role].parameterChanged (c, ramp);
    };

    auto toAll = [this, &c, ramp]
    {
        forEachOscillator ([&c, ramp] (SynthOscillator& o) { o.parameterChanged (c, ramp); });
    };

    switch (c.index)
    {
        case P::osc1On:
            osc1On = value != 0.0f;
            osc1InMix = osc1On && oscillators[0][SynthOscillator::oscillator1].getMixGain() != 0.0f;
            toRole (SynthOscillator::oscillator1);
            break;

        case P::osc2On:
            osc2On = value != 0.0f;
            osc2InMix = osc2On && oscillators[0][SynthOscillator::oscillator2].getMixGain() != 0.0f;
            break;

        case P::osc1Wave: toRole (SynthOscillator::oscillator1); break;
        case P::osc2Wave: toRole (SynthOscillator::oscillator2); break;
        case P::subWave:  toRole (SynthOscillator::sub); break;
        case P::osc1Semi: break;
        case P::osc2Semi: toRole (SynthOscillator::oscillator2); break;
        case P::osc1Fine: toRole (SynthOscillator::oscillator1); break;
        case P::osc2Fine: toRole (SynthOscillator::oscillator2); break;
        case P::osc1PW:   toRole (SynthOscillator::oscillator1); break;
        case P::osc2PW:   toRole (SynthOscillator::oscillator2); break;

        case P::oscMix:
            toRole (SynthOscillator::oscillator1);
            toRole (SynthOscillator::oscillator2);
            setMixFlagsFromTarget (c.target);
            break;

        case P::fm:
            toRole (SynthOscillator::oscillator1);
            fmOn = value > 0.0f;
            break;

        case P::subVol:
            toRole (SynthOscillator::sub);
            subOn = c.target >= 0.001f;
            break;

        case P::noise:
            // No on/off switch: even the lowest level (0.75 x -82 dB) is rendered.
            noiseGainRamp.take (c, c.target, noiseGainRamp.current, ramp);
            break;

        case P::sync:
            toRole (SynthOscillator::oscillator1);
            toRole (SynthOscillator::oscillator2);
            syncOn = value > 0.0f;
            break;

        case P::ring:
            toRole (SynthOscillator::oscillator2);
            ringOn = value == 1.0f;
            break;

        case P::start:
            phaseReset = value != 0.0f;
            break;

        case P::filterType:
            filter1.parameterChanged (c, false);
            filterStages = filter1.getType() == FilterType::lowPass24 ? 2 : 1;

            if (filterStages == 2)
            {
                filter2.setEnvelopeTerm (filter1.getEnvelopeTerm());
                filter2.updateCutoff();
            }
            break;

        case P::key:
            keyTracking = value;
            keyTrackingOn = value > 0.0f;

            if (keyTrackingOn && keyDown)
                applyKeyTracking();

            forEachFilter ([&c] (SynthFilter& f) { f.parameterChanged (c, false); });
            break;

        case P::cutoff:
            filter1.parameterChanged (c, ramp);
            filter2.parameterChanged (c, ramp && filterStages == 2);
            break;

        case P::res:
            filter1.parameterChanged (c, false);
            break;

        case P::aFilEnv: case P::dFilEnv: case P::rFilEnv:
            filterEnvelope.parameterChanged (c, false);
            break;

        case P::sFilEnv:
            filterEnvelope.parameterChanged (c, false);
            startFilterEnvelopeAgainIfHeld();
            break;

        case P::fEnvAmt:
            filter1.parameterChanged (c, ramp);
            filter2.parameterChanged (c, ramp && filterStages == 2);
            startFilterEnvelopeAgainIfHeld();
            break;

        case P::aAmpEnv: case P::dAmpEnv: case P::rAmpEnv:
            ampEnvelope.parameterChanged (c, false);
            break;

        case P::sAmpEnv:
            ampEnvelope.parameterChanged (c, ramp);
            break;

        case P::aModEnv: case P::dModEnv:
            modEnvelope.parameterChanged (c, false);
            break;

        case P::mEnvAmt:
            toAll();
            break;

        case P::mEnvDest:
            modEnvelopeDestination = toInt (value);
            std::fill (std::begin (modEnvelopeBuffer), std::end (modEnvelopeBuffer), 0.0f);
            modEnvelopeRouted = true;
            modEnvelopeOnFm = false;

            if (modEnvelopeDestination == ModEnvDest::off)
            {
                modEnvelopeRouted = false;
                modEnvelopeRunning = false;
            }

            setModulationEnvelopeTargets();
            modEnvelopeOnFm = modEnvelopeDestination == ModEnvDest::fm;
            break;

        case P::lfoMono:
            if (value != 0.0f)
                setLfoVoiceMode (LfoMode::mono);
            break;

        case P::lfoPoly:
            if (value != 0.0f)
                setLfoVoiceMode (LfoMode::poly);
            break;

        case P::lfoTrig:
        {
            const auto wasOn = lfoRetrigger;
            lfoRetrigger = value != 0.0f;

            if (wasOn && ! lfoRetrigger)
                ownLfo.retrigger();
            break;
        }

        case P::lfoSync:
            break;

        case P::lfoWave: case P::lfoRate:
            ownLfo.parameterChanged (c, false);
            break;

        case P::lfoAmt:
            ownLfo.parameterChanged (c, ramp);
            break;

        case P::lfoDest:
            routeLfo (false);
            resetLfoTarget();
            lfoDestination = toInt (value);
            lfoRouted = lfoDestination != LfoDest::off;

            if (lfoRouted && lfoDestination != LfoDest::pan)
                routeLfo (true);
            break;

        case P::mono: case P::legato: case P::poly:
            if (value != 0.0f)
                voiceMode = c.index - P::mono;
            break;

        case P::porta:
            portamentoOn = value > 0.0f;
            toAll();
            break;

        case P::mwDest:
            clearModWheelTarget();
            modWheelDestination = toInt (value);
            ownLfo.setModWheelDestination (modWheelDestination);
            modWheelDepth = modWheelAmount * (float) modWheelValue / 127.0f;
            applyModWheel();
            break;

        case P::mwAmt:
            if (modWheelAmount >= 0.0001f && value < 0.0001f)
                clearModWheelTarget();

            modWheelAmount = value;
            modWheelDepth = modWheelAmount * (float) modWheelValue / 127.0f;
            applyModWheel();
            break;

        case P::velDest:
            setVelocityDestinationFlag (false);
            clearVelocityTarget();
            velocityDestination = toInt (value);

            if (velocityAmount != 0.0f)
            {
                setVelocityDestinationFlag (true);
                velocityRouted = true;
            }
            break;

        case P::velAmt:
            if (velocityAmount != 0.0f && value == 0.0f)
            {
                velocityRouted = false;
                clearVelocityTarget();
                setVelocityDestinationFlag (false);
            }
            else if (velocityAmount == 0.0f && value != 0.0f)
            {
                velocityRouted = true;
                setVelocityDestinationFlag (true);
            }

            velocityAmount = value;

            if (playing)
                applyVelocity();
            break;

        case P::pbRange:
            bendRange = toInt (value) - 1;

            if (playing && bendActive)
            {
                const auto target = bendRange < 1 ? 0.0f : (float) bendRange * wheelPosition (lastWheelValue);
                forEachOscillator ([target] (SynthOscillator& o) { o.rampBendTo (target); });
            }
            break;

        case P::unisonOn:
            unisonOn = value != 0.0f;

            if (unisonOn)
            {
                unisonVoices = unisonSetting;
                setChannels (unisonSpread > 0.0f ? 2 : 1);
            }
            else
            {
                unisonVoices = 1;
                setChannels (1);
            }

            forEachFilter ([] (SynthFilter& f) { f.resetStates(); });
            forEachOscillator ([this] (SynthOscillator& o)
            {
                o.setUnisonOn (unisonOn);
                o.setNotePitch ((float) keyPosition);
                o.updatePitchModAmount();
                o.updatePitch();
            });
            noiseStereo = unisonOn;
            break;

        case P::unisonVoice:
            unisonSetting = juce::jlimit (1, numSlots, toInt (value));

            if (unisonOn)
            {
                unisonVoices = unisonSetting;
                forEachRenderedOscillator ([this] (SynthOscillator& o)
                {
                    o.updatePitchModAmount();

                    if (playing)
                        o.updatePitch();
                });
            }
            break;

        case P::unisonDetune:
            forEachOscillator ([this, &c] (SynthOscillator& o)
            {
                o.parameterChanged (c, false);
                o.updatePitchModAmount();

                if (unisonOn && playing)
                    o.updatePitch();
            });
            break;

        case P::unisonSpread:
            unisonSpread = spreadRamp.take (c, c.target, unisonSpread, ramp);

            if (! ramp)
                updateUnisonSpread();
            break;

        default:
            break;
    }
}

//==============================================================================
void SynthVoice::renderChunk (float* mixLeft, float* mixRight, int n) noexcept
{
    if (renderSources (n))
    {
        auto* self = this;
        renderFilters (&self, 1, n);
        finishChunk (mixLeft, mixRight, n);
    }
}

bool SynthVoice::renderSources (int n) noexcept
{
    if (n <= 0 || n > maxChunk)
        return false;

    if (lfoVoiceMode == LfoMode::poly && lfoRouted)
        ownLfo.render (ownLfoBuffer, n);

    if (! playing)
        return false;

    std::fill (left, left + n, 0.0f);
    std::fill (right, right + n, 0.0f);

    bool modEnvelopeEnded = false;

    if (modEnvelopeRunning)
    {
        modEnvelopeRunning = modEnvelope.render (modEnvelopeBuffer, n);
        modEnvelopeEnded = ! modEnvelopeRunning;
    }

    renderOscillators (n);

    if (modEnvelopeEnded)
        forEachRenderedOscillator ([] (SynthOscillator& o) { o.setEnvelopePitchTarget (false); o.setEnvelopeFmTarget (false); });

    renderNoise (n);

    if (filterEnvelopeRunning && ! filterEnvelope.render (filterEnvelopeBuffer, n))
    {
        filterEnvelopeRunning = false;
        forEachFilter ([] (SynthFilter& f) { f.markEnvelopeEnded(); });
    }

    return true;
}

void SynthVoice::renderFilters (SynthVoice* const* voices, int count, int n) noexcept
{
    SynthFilter::Chain chains[SynthFilter::maxChains];
    count = juce::jlimit (0, SynthFilter::maxChains, count);

    for (int v = 0; v < count; ++v)
    {
        auto& voice = *voices[v];
        chains[v] = { &voice.filter1, voice.filterStages == 2 ? &voice.filter2 : nullptr, voice.left, voice.right };
    }

    SynthFilter::processChains (chains, count, n);
}

void SynthVoice::finishChunk (float* mixLeft, float* mixRight, int n) noexcept
{
    ampEnvelope.render (ampEnvelopeBuffer, n);

    // The own-LFO pan is read while the voice plays; a voice that ends in this chunk
    // still adds its last (silent) samples.
    const auto ownPan = lfoDestination == LfoDest::pan && lfoVoiceMode == LfoMode::poly;
    applyAmpStage (n);
    addToMix (mixLeft, mixRight, n, ownPan && playing);
}

void SynthVoice::renderOscillators (int n) noexcept
{
    // Which oscillators sound: one that is leaving the mix still plays while its level
    // ramps down, so taking it out does not cut it off mid-wave.
    auto rendersFirst = [this] (SynthOscillator& o)  { return osc1On && (osc1InMix || syncOn || ringOn || o.isMixGainRamping()); };
    auto rendersSecond = [this] (SynthOscillator& o) { return osc2On && (osc2InMix || fmOn || modEnvelopeOnFm || o.isMixGainRamping()); };
    auto rendersSub = [this] (SynthOscillator& o)    { return subOn || o.isMixGainRamping(); };

    // A chunk in which nothing glides, bends, sweeps or ramps renders a slot at a time.
    bool steady = ! spreadRamp.isRamping();

    for (int s = 0; s < unisonVoices && steady; ++s)
    {
        auto& slot = oscillators[(size_t) s];
        auto& o1 = slot[SynthOscillator::oscillator1];
        auto& o2 = slot[SynthOscillator::oscillator2];
        auto& sub = slot[SynthOscillator::sub];

        steady = (! rendersFirst (o1) || o1.isSteadyForChunk())
                 && (! rendersSecond (o2) || o2.isSteadyForChunk())
                 && (! rendersSub (sub) || sub.isSteadyForChunk());
    }

    if (steady && unisonVoices > 1)
    {
        SynthOscillator* slots[numSlots][3];

        for (int s = 0; s < unisonVoices; ++s)
            for (int role = 0; role < 3; ++role)
                slots[s][role] = &oscillators[(size_t) s][(size_t) role];

        auto& o1 = oscillators[0][SynthOscillator::oscillator1];
        auto& o2 = oscillators[0][SynthOscillator::oscillator2];
        auto& sub = oscillators[0][SynthOscillator::sub];

        if (SynthOscillator::canRenderSlotsTogether (slots, unisonVoices))
        {
            // Every slot at once, a slot per lane; then each slot into the channels in
            // turn, as the slot-by-slot path adds them.
            alignas (16) float slotSamples[maxChunk][4];
            SynthOscillator::renderSlots (slots, unisonVoices, rendersFirst (o1), rendersSecond (o2), rendersSub (sub), slotSamples, n);

            addSlots (slotSamples, n);
            return;
        }
    }

    if (steady)
    {
        for (int s = 0; s < unisonVoices; ++s)
        {
            auto& slot = oscillators[(size_t) s];
            auto& o1 = slot[SynthOscillator::oscillator1];
            auto& o2 = slot[SynthOscillator::oscillator2];
            auto& sub = slot[SynthOscillator::sub];

            SynthOscillator::renderSlot (o1, o2, sub, rendersFirst (o1), rendersSecond (o2), rendersSub (sub), slotBuffer, n);

            if (channels == 1)
            {
                for (int i = 0; i < n; ++i)
                    left[i] += slotBuffer[i] * centreGain;
            }
            else
            {
                const auto gainLeft = panGains[s][0], gainRight = panGains[s][1];

                for (int i = 0; i < n; ++i)
                {
                    left[i] += slotBuffer[i] * gainLeft;
                    right[i] += slotBuffer[i] * gainRight;
                }
            }
        }

        return;
    }

    for (int i = 0; i < n; ++i)
    {
        if (spreadRamp.isRamping())
        {
            unisonSpread = spreadRamp.stepRamp();
            updateUnisonSpread();
        }

        for (int s = 0; s < unisonVoices; ++s)
        {
            auto& slot = oscillators[(size_t) s];
            auto& o1 = slot[SynthOscillator::oscillator1];
            auto& o2 = slot[SynthOscillator::oscillator2];
            auto& sub = slot[SynthOscillator::sub];

            slotBuffer[i] = 0.0f;

            if (rendersFirst (o1))
                o1.renderSample (slotBuffer, i);
            else
                o1.advancePhase();

            if (rendersSecond (o2))
                o2.renderSample (slotBuffer, i);
            else
                o2.advancePhase();

            if (rendersSub (sub))
                sub.renderSample (slotBuffer, i);
            else
                sub.advancePhase();

            if (channels == 1)
            {
                left[i] += slotBuffer[i] * centreGain;
            }
            else
            {
                left[i] += slotBuffer[i] * panGains[s][0];
                right[i] += slotBuffer[i] * panGains[s][1];
            }
        }
    }
}

void SynthVoice::addSlots (const float (*slotSamples)[4], int n) noexcept
{
    const auto mono = channels == 1;
    float gainsLeft[numSlots], gainsRight[numSlots];

    for (int s = 0; s < numSlots; ++s)
    {
        gainsLeft[s] = mono ? centreGain : panGains[s][0];
        gainsRight[s] = panGains[s][1];
    }

    // One pass: each sample takes its slots' products in slot order, as a pass per slot
    // would add them.
    auto mix = [&] (auto slotCount)
    {
        constexpr int count = decltype (slotCount)::value;

        for (int i = 0; i < n; ++i)
        {
            auto l = left[i], r = right[i];

            for (int s = 0; s < count; ++s)
            {
                l += slotSamples[i][s] * gainsLeft[s];
                r += slotSamples[i][s] * gainsRight[s];
            }

            left[i] = l;

            if (! mono)
                right[i] = r;
        }
    };

    switch (unisonVoices)
    {
        case 1:  mix (std::integral_constant<int, 1>()); break;
        case 2:  mix (std::integral_constant<int, 2>()); break;
        case 3:  mix (std::integral_constant<int, 3>()); break;
        default: mix (std::integral_constant<int, 4>()); break;
    }
}

void SynthVoice::renderNoise (int n) noexcept
{
    if (noiseGainRamp.current == 0.0f && ! noiseGainRamp.isRamping())
        return;

    // Every draw of the chunk first (sample by sample, source by source), then the mix.
    int draws[maxChunk * 2];
    noiseRandom.next (draws, n * noiseChannels);
    const auto* draw = draws;

    if (! noiseGainRamp.isRamping())
    {
        const auto gain = noiseGainRamp.current;

        if (! noiseStereo && noiseChannels == 1)
        {
            for (int i = 0; i < n; ++i)
                left[i] += toBipolar (draws[i]) * gain * centreGain;
        }
        else if (! noiseStereo)
        {
            for (int i = 0; i < n; ++i)
                for (int source = 0; source < noiseChannels; ++source)
                    left[i] += toBipolar (*draw++) * gain * centreGain;
        }
        else if (noiseChannels == 2 && channels == 2)
        {
            // Unison spread: two sources, each on both sides with its own pan.
            for (int i = 0; i < n; ++i)
            {
                const auto v0 = toBipolar (draws[2 * i]) * gain, v1 = toBipolar (draws[2 * i + 1]) * gain;
                left[i] = (left[i] + v0 * noiseGains[0]) + v1 * noiseGains[2];
                right[i] = (right[i] + v0 * noiseGains[1]) + v1 * noiseGains[3];
            }
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                for (int source = 0; source < noiseChannels; ++source)
                {
                    const auto v = toBipolar (*draw++) * gain;
                    left[i] += v * noiseGains[source * 2];

                    if (channels == 2)
                        right[i] += v * noiseGains[source * 2 + 1];
                }
            }
        }

        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const auto gain = noiseGainRamp.stepRamp();

        for (int source = 0; source < noiseChannels; ++source)
        {
            const auto v = toBipolar (*draw++) * gain;

            if (! noiseStereo)
            {
                left[i] += v * centreGain;
            }
            else
            {
                left[i] += v * noiseGains[source * 2];

                if (channels == 2)
                    right[i] += v * noiseGains[source * 2 + 1];
            }
        }
    }
}

void SynthVoice::applyAmpStage (int n) noexcept
{
    // While the key is held and no deferred start or release waits, nothing can happen
    // inside the chunk: only the gain.
    if (keyDown && ! deferredStartPending && deferredNoteOffCount < 2)
    {
        float gains[maxChunk];

        for (int i = 0; i < n; ++i)
            gains[i] = velocityToVolume ? ampEnvelopeBuffer[i] * velocityGain : ampEnvelopeBuffer[i];

        if (lfoVolumeMono)
            for (int i = 0; i < n; ++i)
                gains[i] *= juce::jmax (0.0f, monoLfoBuffer[i] + 1.0f);

        if (lfoVolumeOwn)
            for (int i = 0; i < n; ++i)
                gains[i] *= juce::jmax (0.0f, ownLfoBuffer[i] + 1.0f);

        for (int i = 0; i < n; ++i)
        {
            left[i] *= gains[i];
            right[i] *= gains[i];
        }

        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const auto amp = ampEnvelopeBuffer[i];
        auto gain = velocityToVolume ? amp * velocityGain : amp;

        if (lfoVolumeMono)
            gain *= juce::jmax (0.0f, monoLfoBuffer[i] + 1.0f);

        if (lfoVolumeOwn)
            gain *= juce::jmax (0.0f, ownLfoBuffer[i] + 1.0f);

        left[i] *= gain;
        right[i] *= gain;

        if (! keyDown && amp < silenceThreshold && playing)
            endVoice();

        bool deferredTaken = false;

        if (deferredStartPending && amp < silenceThreshold)
        {
            deferredStartPending = false;
            ampEnvelope.resetReleaseCurve();
            noteOn (deferred.note, deferred.sound, deferred.pitchWheel, deferred.legato, deferred.velocity);
            deferredTaken = true;
        }

        if (! deferredTaken && deferredNoteOffCount >= 2 && ampEnvelope.hasRenderedSinceStart())
        {
            deferredNoteOffCount = 0;
            noteOff (deferredAllowTailOff, deferredKeep);
        }
    }
}

void SynthVoice::endVoice() noexcept
{
    if (portamentoOn)
        forEachRenderedOscillator ([] (SynthOscillator& o) { o.finishGlide(); });

    playing = false;
    deferredStartPending = false;
    ampEnvelope.resetReleaseCurve();
    currentNote = -1;
    sound = nullptr;
}

void SynthVoice::addToMix (float* mixLeft, float* mixRight, int n, bool ownLfoPan) noexcept
{
    const auto* rightSource = channels == 1 ? left : right;

    if (! ownLfoPan)
    {
        for (int i = 0; i < n; ++i)
        {
            mixLeft[i] += left[i] * centreGain;
            mixRight[i] += rightSource[i] * centreGain;
        }

        return;
    }

    for (int i = 0; i < n; ++i)
    {
        // Sine-law pan; table index 128 is sin(pi / 4), the centre.
        const auto p = juce::jlimit (-1.0f, 1.0f, ownLfoBuffer[i]);
        mixLeft[i] += left[i] * sineTable[(int) ((1.0f - p) * 128.0f)];
        mixRight[i] += rightSource[i] * sineTable[(int) ((p + 1.0f) * 128.0f)];
    }
}
