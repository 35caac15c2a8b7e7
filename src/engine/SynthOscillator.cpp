#include "engine/SynthOscillator.h"

#include "engine/Float4.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace P = ParamIndex;

namespace
{
    constexpr int bandLength = OscillatorWavetables::bandLength;
    constexpr int lastBand = OscillatorWavetables::numBands - 1;

    // A list value from outside as a whole number, or -1 when it is no list value at all.
    int wholeValue (float value) noexcept
    {
        return (value >= 0.0f && value < 100.0f) ? (int) value : -1;
    }
}

SynthOscillator::SynthOscillator (const OscillatorWavetables& wavetables, int oscillatorRole, int unisonSlot,
                                  const float* modEnvelope, const float* monoLfo, const float* ownLfo)
    : tables (wavetables), role (oscillatorRole), slot (unisonSlot),
      modEnvelopeBuffer (modEnvelope), monoLfoBuffer (monoLfo), ownLfoBuffer (ownLfo),
      tableA (wavetables.sawDown()), tableB (wavetables.sawUp())
{
    phase = 256.0f * (float) slot;

    if (role == sub)
        coarse = -12;

    if (role == oscillator1)
        mixGain = 1.0f;

    updatePitch();
}

void SynthOscillator::setSampleRate (double newRate) noexcept
{
    sampleRate = (std::isfinite (newRate) && newRate > 0.0) ? newRate : 44100.0;
    stepFactor = (float) (OscillatorWavetables::tableSize / sampleRate);
    glideLength = glideTimeMs * 0.001 * sampleRate;
    updatePitch();
}

float SynthOscillator::wrap (float p) noexcept
{
    if (p >= 0.0f && p < tableSize)
        return p;

    // Up to one table past the end, fmod is one exact subtraction.
    if (p >= tableSize)
        p = p < 2.0f * tableSize ? p - tableSize : std::fmod (p, tableSize);
    else if (p < 0.0f)
        p += tableSize;

    // Far below zero, or a sum that rounds up to exactly the table size, or not a number.
    if (! (p >= 0.0f && p < tableSize))
    {
        p = std::fmod (p, tableSize);
        p = p < 0.0f ? p + tableSize : p;
        p = (p >= 0.0f && p < tableSize) ? p : 0.0f;
    }

    return p;
}

void SynthOscillator::setPhase (float newPhase) noexcept
{
    phase = wrap (newPhase);
}

void SynthOscillator::parameterChanged (const ParamChange& change, bool ramp) noexcept
{
    const auto value = change.current;

    switch (change.index)
    {
        case P::osc1On:
            on = value != 0.0f;
            chooseFmStage();
            chooseSyncStage();
            chooseRingStage();
            break;

        case P::osc1Wave: case P::osc2Wave: case P::subWave:
            switch (wholeValue (value))
            {
                case saw:      wave = saw;      tableA = tables.sawDown();  reader = &SynthOscillator::readInterpolating; break;
                case pulse:    wave = pulse;    tableA = tables.sawDown();  tableB = tables.sawUp(); reader = &SynthOscillator::readPulse; break;
                case triangle: wave = triangle; tableA = tables.triangle(); reader = &SynthOscillator::readInterpolating; break;
                case sine:     wave = sine;     tableA = tables.sine();     reader = &SynthOscillator::readSine; break;
                default:       break;   // 3 and anything else leave the wave as it is
            }
            break;

        case P::osc1Semi: case P::osc2Semi:
            coarse = juce::jlimit (-48, 48, std::isfinite (value) ? (int) juce::jlimit (-48.0f, 48.0f, value) : 0);
            updatePitch();
            break;

        case P::osc1Fine: case P::osc2Fine:
            fine = std::isfinite (value) ? juce::jlimit (-12.0f, 12.0f, value) : 0.0f;
            updatePitch();
            break;

        case P::osc1PW: case P::osc2PW:
        {
            if (role == sub)
                break;   // the sub stays square

            // Outside 0.12 to 0.5 the shifted saw would be read past its band.
            const auto width = juce::jlimit (0.12f, 0.5f, std::isfinite (change.target) ? change.target : 0.5f);

            pulseWidth = pulseWidthRamp.take (change, width, pulseWidth, ramp);

            if (! ramp)
                pulseBase = pulseOffset = tableSize * pulseWidth;
            break;
        }

        case P::oscMix: case P::subVol:
        {
            // The balance is oscillators 1 and 2's; the sub has its own level.
            const auto forThisRole = change.index == P::oscMix ? role != sub : role == sub;

            if (! forThisRole)
                break;

            auto gain = std::isfinite (change.target) ? change.target : 0.0f;

            if (change.index == P::oscMix)
                gain = role == oscillator1 ? 1.0f - gain : gain;

            mixGain = mixGainRamp.take (change, gain, mixGain, ramp);
            break;
        }

        case P::fm:
            fmAmount = std::isfinite (value) ? juce::jlimit (0.0f, 1700.0f, value) : 0.0f;
            chooseFmStage();
            break;

        case P::sync:
            syncEnabled = value == 1.0f;
            chooseSyncStage();
            break;

        case P::ring:
            ringEnabled = value != 0.0f && std::isfinite (value);
            chooseRingStage();
            break;

        case P::mEnvAmt:
            modEnvelopeAmount = std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
            break;

        case P::porta:
            glideTimeMs = std::isfinite (value) ? juce::jlimit (0.0, 10000.0, (double) value) : 0.0;
            glideLength = glideTimeMs * 0.001 * sampleRate;
            break;

        case P::unisonDetune:
            detuneAmount = std::isfinite (value) ? juce::jlimit (0.0f, 12.0f, value) : 0.0f;
            break;

        default:
            break;
    }
}

void SynthOscillator::chooseFmStage() noexcept
{
    fmStage = (role == oscillator1 && on && (fmAmount > 0.0f || envelopeFmOn))
                  ? &SynthOscillator::processFm
                  : &SynthOscillator::noModulation;
}

void SynthOscillator::chooseSyncStage() noexcept
{
    syncStage = &SynthOscillator::noModulation;

    if (syncEnabled && on)
    {
        if (role == oscillator1)
            syncStage = &SynthOscillator::processHardSync;
        else if (role == oscillator2)
            syncStage = &SynthOscillator::processSyncCrossfade;
    }
}

void SynthOscillator::chooseRingStage() noexcept
{
    ringStage = (role == oscillator2 && ringEnabled && on) ? &SynthOscillator::processRing
                                                          : &SynthOscillator::noModulation;
}

bool SynthOscillator::isPitchModulated() const noexcept
{
    return envelopePitchOn || monoLfoPitchOn || ownLfoPitchOn || gliding || bendSamplesLeft > 0;
}

void SynthOscillator::updatePitch() noexcept
{
    auto p = (float) coarse + notePitch + fine + envelopePitch + detuneTerm
             + monoLfoPitch + ownLfoPitch + glideOffset + bend;

    if (! std::isfinite (p))
        p = 1000.0f;   // far above the audible range: silent

    p = juce::jlimit (-1000.0f, 1000.0f, p);
    pitch = p;

    band = (int) p;
    crossfade = p - (float) band;
    crossfadeOn = crossfade > 0.0f;

    // Above the last band both neighbours hold the fundamental alone.
    if (p > (float) lastBand)
        band = lastBand - 1;
    else if (p < 0.0f)
        band = 0;

    bandOffset = band * bandLength;
    nextBandOffset = juce::jmin (band + 1, lastBand) * bandLength;

    frequency = 8.1757989156 * std::exp ((p + 21.0) * 0.057762265);
    step = (float) frequency * stepFactor;

    // Above this the band's harmonics would fold back: silence instead of aliasing.
    if (step > silentStep)
    {
        step = 0.0f;
        phase = 0.0f;
    }
}

void SynthOscillator::updatePitchModAmount() noexcept
{
    if (! unisonOn)
    {
        detuneTerm = 0.0f;
        return;
    }

    static constexpr float share[] = { 0.5f, -0.5f, 1.0f, -1.0f };
    detuneTerm = detuneAmount * share[slot & 3];
}

void SynthOscillator::startGlide (int targetKey, int previousKey) noexcept
{
    glideTarget = (float) targetKey;

    if (glideLength < 1.0)
    {
        gliding = false;
        glideOffset = 0.0f;
        notePitch = glideTarget;
        updatePitch();
        return;
    }

    if (! gliding)
    {
        notePitch = (float) previousKey;
        glideOffset = 0.0f;
    }
    else
    {
        // A new target while gliding: go on from where the glide is now.
        notePitch += glideOffset;
        glideOffset = 0.0f;
    }

    glideStep = (float) ((glideTarget - notePitch) / glideLength);
    glideSamplesLeft = (int) glideLength;
    gliding = true;
    pitchDirty = true;
}

void SynthOscillator::finishGlide() noexcept
{
    if (! gliding)
        return;

    gliding = false;
    glideOffset = 0.0f;
    notePitch = glideTarget;
    updatePitch();
}

void SynthOscillator::jumpToKey (int key) noexcept
{
    gliding = false;
    glideOffset = 0.0f;
    notePitch = (float) key;
    updatePitch();
    pitchDirty = isPitchModulated();
}

void SynthOscillator::rampBendTo (float semitones) noexcept
{
    bendTarget = std::isfinite (semitones) ? semitones : 0.0f;
    bendStep = (bendTarget - bend) / (float) ParamChange::rampLength;
    bendSamplesLeft = ParamChange::rampLength;
    pitchDirty = true;
}

void SynthOscillator::setEnvelopePitchTarget (bool isOn) noexcept
{
    envelopePitchOn = isOn;

    if (! isOn)
    {
        envelopePitch = 0.0f;
        updatePitch();
    }

    pitchDirty = isPitchModulated();
}

void SynthOscillator::setEnvelopeFmTarget (bool isOn) noexcept
{
    envelopeFmOn = isOn;

    if (! isOn)
        envelopeFmOffset = 0.0f;

    chooseFmStage();
}

void SynthOscillator::setLfoPitch (bool mono, bool own) noexcept
{
    monoLfoPitchOn = mono;
    ownLfoPitchOn = own;
    pitchDirty = true;
}

void SynthOscillator::setLfoWidth (bool mono, bool own) noexcept
{
    monoLfoWidthOn = mono;
    ownLfoWidthOn = own;
}

void SynthOscillator::resetLfoTargets() noexcept
{
    monoLfoPitch = ownLfoPitch = 0.0f;
    pulseOffset = pulseBase;
    updatePitch();
}

float SynthOscillator::readInterpolating (float atPhase) const noexcept
{
    const auto i = (int) atPhase;
    const auto u = atPhase - (float) i;
    const auto* a = tableA + bandOffset + i;
    const auto sample = a[0] + (a[1] - a[0]) * u;

    if (! crossfadeOn)
        return sample;

    const auto* next = tableA + nextBandOffset + i;
    const auto nextSample = next[0] + (next[1] - next[0]) * u;
    return nextSample * crossfade + sample * (1.0f - crossfade);
}

float SynthOscillator::readPulse (float atPhase) const noexcept
{
    const auto i = (int) atPhase;
    const auto u = atPhase - (float) i;
    auto j = (int) (pulseOffset + (float) i);

    if (j >= OscillatorWavetables::tableSize)
        j -= OscillatorWavetables::tableSize;

    auto read = [i, j, u] (const float* a, const float* b)
    {
        const auto s = a[i] + b[j];
        const auto s1 = a[i + 1] + b[j + 1];
        return s + (s1 - s) * u;
    };

    const auto sample = read (tableA + bandOffset, tableB + bandOffset);

    if (! crossfadeOn)
        return sample;

    const auto nextSample = read (tableA + nextBandOffset, tableB + nextBandOffset);
    return nextSample * crossfade + sample * (1.0f - crossfade);
}

float SynthOscillator::readSine (float atPhase) const noexcept
{
    const auto i = (int) atPhase;
    const auto u = atPhase - (float) i;
    return tableA[i] + (tableA[i + 1] - tableA[i]) * u;
}

void SynthOscillator::processFm() noexcept
{
    phase += (fmAmount + envelopeFmOffset) * partner->lastRawSample * stepFactor;
}

void SynthOscillator::processHardSync() noexcept
{
    if (wrapped)
    {
        partner->oldPhase = partner->phase;
        partner->phase = step > 0.0f ? wrap (phase / step * partner->step) : 0.0f;
        partner->syncCrossfadeCount = 4;
    }

    wrapped = false;
}

void SynthOscillator::processSyncCrossfade() noexcept
{
    if (syncCrossfadeCount <= 0)
        return;

    const auto old = (this->*reader) (oldPhase);
    const auto w = (float) syncCrossfadeCount * 0.25f;
    currentSample = w * old + (1.0f - w) * currentSample;
    --syncCrossfadeCount;
    oldPhase = wrap (oldPhase + step);
}

void SynthOscillator::processRing() noexcept
{
    currentSample *= partner->lastRawSample;
}

void SynthOscillator::advancePhase() noexcept
{
    phase = wrap (phase + step);

    // Not rendered: nothing of it may reach a partner's FM or ring stage.
    lastRawSample = 0.0f;
}

void SynthOscillator::renderSample (float* slotBuffer, int n) noexcept
{
    if (gliding)
    {
        glideOffset += glideStep;

        if (--glideSamplesLeft <= 0)
        {
            gliding = false;
            glideOffset = 0.0f;
            notePitch = glideTarget;
            pitchDirty = true;
        }
    }

    if (bendSamplesLeft > 0)
    {
        bend = (--bendSamplesLeft == 0) ? bendTarget : bend + bendStep;
        pitchDirty = true;
    }

    if (envelopePitchOn)
        envelopePitch = modEnvelopeBuffer[n] * modEnvelopeAmount * 36.0f;

    if (envelopeFmOn)
        envelopeFmOffset = modEnvelopeBuffer[n] * modEnvelopeAmount * 1700.0f;

    if (monoLfoPitchOn)
        monoLfoPitch = monoLfoBuffer[n] * 7.0f;

    if (ownLfoPitchOn)
        ownLfoPitch = ownLfoBuffer[n] * 7.0f;

    if (pitchDirty)
    {
        updatePitch();
        pitchDirty = isPitchModulated();
    }

    if (monoLfoWidthOn)
        pulseOffset = juce::jlimit (0.0f, tableSize, 512.0f * monoLfoBuffer[n] * 0.5f + pulseBase);

    if (ownLfoWidthOn)
        pulseOffset = juce::jlimit (0.0f, tableSize, 512.0f * ownLfoBuffer[n] * 0.5f + pulseBase);

    if (pulseWidthRamp.isRamping())
    {
        pulseWidth = pulseWidthRamp.stepRamp();
        pulseBase = pulseOffset = tableSize * pulseWidth;
    }

    currentSample = (this->*reader) (phase);

    (this->*fmStage)();
    phase += step;
    (this->*syncStage)();

    const auto wrappedPhase = wrap (phase);
    wrapped = wrappedPhase != phase;
    phase = wrappedPhase;

    (this->*ringStage)();

    lastRawSample = currentSample;

    if (mixGainRamp.isRamping())
        mixGain = mixGainRamp.stepRamp();

    slotBuffer[n] += currentSample * mixGain;
}

//==============================================================================
const float* SynthOscillator::steadyTableToRead() noexcept
{
    if (reader == &SynthOscillator::readSine)
        return tableA;

    const auto pulse = reader == &SynthOscillator::readPulse;

    if (! pulse && ! crossfadeOn)
        return tableA + bandOffset;

    const SteadyKey key { tableA, pulse ? tableB : nullptr, bandOffset, crossfadeOn ? nextBandOffset : -1,
                          crossfadeOn ? crossfade : 0.0f, pulse ? pulseOffset : 0.0f, crossfadeOn, pulse };

    if (steadyKey.matches (key))
        return steadyTable;

    // The pulse is a saw plus a shifted opposite saw; the crossfade blends two key bands.
    const auto* a = tableA + bandOffset;
    const auto* b = tableB + bandOffset;
    const auto* aNext = tableA + nextBandOffset;
    const auto* bNext = tableB + nextBandOffset;

    for (int k = 0; k < OscillatorWavetables::bandLength; ++k)
    {
        auto j = k;

        if (pulse)
        {
            j = (int) (pulseOffset + (float) k);

            if (j >= OscillatorWavetables::tableSize)
                j -= OscillatorWavetables::tableSize;
        }

        const auto here = pulse ? a[k] + b[j] : a[k];

        if (crossfadeOn)
        {
            const auto next = pulse ? aNext[k] + bNext[j] : aNext[k];
            steadyTable[k] = next * crossfade + here * (1.0f - crossfade);
        }
        else
        {
            steadyTable[k] = here;
        }
    }

    steadyKey = key;
    return steadyTable;
}

void SynthOscillator::renderSlot (SynthOscillator& o1, SynthOscillator& o2, SynthOscillator& sub,
                                  bool render1, bool render2, bool renderSub, float* out, int n) noexcept
{
    // One oscillator's state, held in registers for the chunk.
    struct Lane
    {
        SynthOscillator& o;
        const bool rendered, envelopeFmOn;
        const float* const table;
        const float step, mix;
        float phase, raw, current, envelopeFm;
        bool wrapped;

        Lane (SynthOscillator& osc, bool render)
            : o (osc), rendered (render), envelopeFmOn (osc.envelopeFmOn),
              table (render ? osc.steadyTableToRead() : nullptr), step (osc.step), mix (osc.mixGain),
              phase (osc.phase), raw (osc.lastRawSample), current (osc.currentSample),
              envelopeFm (osc.envelopeFmOffset), wrapped (osc.wrapped)
        {
        }

        // A single table, read with linear interpolation.
        float read (float atPhase) const noexcept
        {
            const auto i = (int) atPhase;
            const auto u = atPhase - (float) i;
            return table[i] + (table[i + 1] - table[i]) * u;
        }

        float begin (int i) noexcept
        {
            if (envelopeFmOn)
                envelopeFm = o.modEnvelopeBuffer[i] * o.modEnvelopeAmount * 1700.0f;

            return read (phase);
        }

        void finish (float c, float& slot) noexcept
        {
            const auto w = wrap (phase);
            wrapped = w != phase;
            phase = w;
            current = raw = c;
            slot += c * mix;
        }

        void advanceOnly() noexcept
        {
            phase = wrap (phase + step);
            raw = 0.0f;
        }

        void store() noexcept
        {
            o.phase = phase;
            o.lastRawSample = raw;
            o.currentSample = current;
            o.envelopeFmOffset = envelopeFm;
            o.wrapped = wrapped;
        }
    };

    Lane a (o1, render1), b (o2, render2), c (sub, renderSub);

    // Oscillator 1 may take FM from 2 and hard-sync it; 2 may cross-fade a sync and ring
    // with 1; the sub has none of these.
    const auto fm1 = o1.fmStage == &SynthOscillator::processFm;
    const auto sync1 = o1.syncStage == &SynthOscillator::processHardSync;
    const auto fade2 = o2.syncStage == &SynthOscillator::processSyncCrossfade;
    const auto ring2 = o2.ringStage == &SynthOscillator::processRing;
    const auto step1 = a.step, step2 = b.step;
    const auto fmAmount = o1.fmAmount, stepFactor = o1.stepFactor;
    auto old2 = o2.oldPhase;
    auto fade2Count = o2.syncCrossfadeCount;

    for (int i = 0; i < n; ++i)
    {
        float slot = 0.0f;

        if (a.rendered)
        {
            const auto sample = a.begin (i);

            if (fm1)
                a.phase += (fmAmount + a.envelopeFm) * b.raw * stepFactor;

            a.phase += step1;

            if (sync1)
            {
                if (a.wrapped)
                {
                    old2 = b.phase;
                    b.phase = step1 > 0.0f ? wrap (a.phase / step1 * step2) : 0.0f;
                    fade2Count = 4;
                }

                a.wrapped = false;
            }

            a.finish (sample, slot);
        }
        else
        {
            a.advanceOnly();
        }

        if (b.rendered)
        {
            auto sample = b.begin (i);
            b.phase += step2;

            if (fade2 && fade2Count > 0)
            {
                const auto old = b.read (old2);
                const auto w = (float) fade2Count * 0.25f;
                sample = w * old + (1.0f - w) * sample;
                --fade2Count;
                old2 = wrap (old2 + step2);
            }

            if (ring2)
                sample *= a.raw;

            b.finish (sample, slot);
        }
        else
        {
            b.advanceOnly();
        }

        if (c.rendered)
        {
            const auto sample = c.begin (i);
            c.phase += c.step;
            c.finish (sample, slot);
        }
        else
        {
            c.advanceOnly();
        }

        out[i] = slot;
    }

    a.store();
    b.store();
    c.store();
    o2.oldPhase = old2;
    o2.syncCrossfadeCount = fade2Count;
}

//==============================================================================
bool SynthOscillator::canRenderSlotsTogether (SynthOscillator* const (*slots)[3], int numSlots) noexcept
{
    auto switches = [] (SynthOscillator* const* slot)
    {
        return std::array<bool, 6> { slot[0]->fmStage == &SynthOscillator::processFm,
                                     slot[0]->syncStage == &SynthOscillator::processHardSync,
                                     slot[1]->syncStage == &SynthOscillator::processSyncCrossfade,
                                     slot[1]->ringStage == &SynthOscillator::processRing,
                                     slot[0]->envelopeFmOn, slot[1]->envelopeFmOn || slot[2]->envelopeFmOn };
    };

    if (numSlots < 1 || numSlots > 4)
        return false;

    const auto first = switches (slots[0]);

    for (int s = 1; s < numSlots; ++s)
        if (switches (slots[s]) != first)
            return false;

    return ! first[5];   // only oscillator 1 takes the envelope's FM
}

namespace
{
    // One role (oscillator 1, 2 or the sub) of four slots, a slot per lane, held in
    // registers for the chunk. Every operation is the one renderSlot does, lane by lane.
    struct SlotLanes
    {
        const float* tables[4];
        Float4 step, mix, phase, raw, current, envelopeFm, wrapped;

        // Linear interpolation in each lane's table.
        Float4 read (Float4 at) const noexcept
        {
            alignas (16) int whole[4];
            at.truncate (whole);
            const auto u = at - Float4::ofWhole (whole);
            Float4 a0, a1;
            Float4::pairs (tables[0] + whole[0], tables[1] + whole[1], tables[2] + whole[2], tables[3] + whole[3], a0, a1);
            return a0 + (a1 - a0) * u;
        }
    };
}

namespace
{
    Float4 wrapEachLane (Float4 p) noexcept
    {
        alignas (16) float lanes[4];
        p.storeAligned (lanes);

        for (auto& x : lanes)
            x = SynthOscillator::wrap (x);

        return Float4::loadAligned (lanes);
    }

    // The phase wrapped as wrap() does, lane by lane: a phase up to one table past the end
    // comes back by one subtraction (exact, as fmod is there), one below 0 by one addition,
    // as wrap() does it; a lane still outside after that (far out, an addition that rounds
    // up to the table size, not a number) sends the whole phase through wrap() itself,
    // which gives the same for every other lane.
    inline Float4 wrapLanes (Float4 p) noexcept
    {
        const auto size = Float4::fill (SynthOscillator::tableSize);
        const auto zero = Float4::fill (0.0f);
        auto q = p - Float4::keep (p >= size, size);   // less nothing elsewhere: exact, even for -0
        q = Float4::select (q < zero, q + size, q);

        const auto inside = (q >= zero) & (q < size);
        return Float4::bitsOf (inside) == 15 ? q : wrapEachLane (p);
    }
}

void SynthOscillator::renderSlots (SynthOscillator* const (*slots)[3], int numSlots,
                                   bool render1, bool render2, bool renderSub, float (*out)[4], int n) noexcept
{
    numSlots = juce::jlimit (1, 4, numSlots);

    // Lanes past numSlots repeat slot 0's values; they are never stored.
    auto gather = [slots, numSlots] (int role, auto field)
    {
        return Float4::of (field (*slots[0][role]),
                           field (*slots[numSlots > 1 ? 1 : 0][role]),
                           field (*slots[numSlots > 2 ? 2 : 0][role]),
                           field (*slots[numSlots > 3 ? 3 : 0][role]));
    };

    auto makeLanes = [&gather, slots, numSlots] (int role, bool rendered)
    {
        SlotLanes lanes;

        for (int s = 0; s < 4; ++s)
        {
            auto& o = *slots[s < numSlots ? s : 0][role];
            lanes.tables[s] = rendered ? o.steadyTableToRead() : nullptr;
        }

        lanes.step = gather (role, [] (const SynthOscillator& o) { return o.step; });
        lanes.mix = gather (role, [] (const SynthOscillator& o) { return o.mixGain; });
        lanes.phase = gather (role, [] (const SynthOscillator& o) { return o.phase; });
        lanes.raw = gather (role, [] (const SynthOscillator& o) { return o.lastRawSample; });
        lanes.current = gather (role, [] (const SynthOscillator& o) { return o.currentSample; });
        lanes.envelopeFm = gather (role, [] (const SynthOscillator& o) { return o.envelopeFmOffset; });
        lanes.wrapped = gather (role, [] (const SynthOscillator& o) { return o.wrapped ? 1.0f : 0.0f; }) != Float4::fill (0.0f);
        return lanes;
    };

    SlotLanes a = makeLanes (oscillator1, render1), b = makeLanes (oscillator2, render2), c = makeLanes (sub, renderSub);

    const auto& first = *slots[0][oscillator1];
    const auto& second = *slots[0][oscillator2];
    const auto fm1 = first.fmStage == &SynthOscillator::processFm;
    const auto sync1 = first.syncStage == &SynthOscillator::processHardSync;
    const auto fade2 = second.syncStage == &SynthOscillator::processSyncCrossfade;
    const auto ring2 = second.ringStage == &SynthOscillator::processRing;
    const auto envelopeFmOn = first.envelopeFmOn;
    const auto* modEnvelope = first.modEnvelopeBuffer;

    const auto fmAmount = gather (oscillator1, [] (const SynthOscillator& o) { return o.fmAmount; });
    const auto stepFactor = gather (oscillator1, [] (const SynthOscillator& o) { return o.stepFactor; });
    const auto modEnvelopeAmount = gather (oscillator1, [] (const SynthOscillator& o) { return o.modEnvelopeAmount; });
    auto old2 = gather (oscillator2, [] (const SynthOscillator& o) { return o.oldPhase; });
    auto fade2Count = gather (oscillator2, [] (const SynthOscillator& o) { return (float) o.syncCrossfadeCount; });

    const auto zero = Float4::fill (0.0f), one = Float4::fill (1.0f);

    auto finish = [] (SlotLanes& lanes, Float4 sample, Float4& slot)
    {
        const auto w = wrapLanes (lanes.phase);
        lanes.wrapped = w != lanes.phase;
        lanes.phase = w;
        lanes.current = lanes.raw = sample;
        slot = slot + sample * lanes.mix;
    };

    auto advanceOnly = [zero] (SlotLanes& lanes)
    {
        lanes.phase = wrapLanes (lanes.phase + lanes.step);
        lanes.raw = zero;
    };

    for (int i = 0; i < n; ++i)
    {
        auto slot = zero;

        if (render1)
        {
            if (envelopeFmOn)
                a.envelopeFm = Float4::fill (modEnvelope[i]) * modEnvelopeAmount * Float4::fill (1700.0f);

            const auto sample = a.read (a.phase);

            if (fm1)
                a.phase = a.phase + (fmAmount + a.envelopeFm) * b.raw * stepFactor;

            a.phase = a.phase + a.step;

            if (sync1)
            {
                if (Float4::bitsOf (a.wrapped) != 0)
                {
                    const auto positive = a.step > zero;
                    const auto synced = Float4::keep (positive, wrapLanes (a.phase / a.step * b.step));
                    old2 = Float4::select (a.wrapped, b.phase, old2);
                    b.phase = Float4::select (a.wrapped, synced, b.phase);
                    fade2Count = Float4::select (a.wrapped, Float4::fill (4.0f), fade2Count);
                }

                a.wrapped = zero;
            }

            finish (a, sample, slot);
        }
        else
        {
            advanceOnly (a);
        }

        if (render2)
        {
            auto sample = b.read (b.phase);
            b.phase = b.phase + b.step;

            if (fade2)
            {
                const auto fading = fade2Count > zero;

                if (Float4::bitsOf (fading) != 0)
                {
                    const auto old = b.read (old2);
                    const auto w = fade2Count * Float4::fill (0.25f);
                    sample = Float4::select (fading, w * old + (one - w) * sample, sample);
                    fade2Count = fade2Count - Float4::keep (fading, one);
                    old2 = Float4::select (fading, wrapLanes (old2 + b.step), old2);
                }
            }

            if (ring2)
                sample = sample * a.raw;

            finish (b, sample, slot);
        }
        else
        {
            advanceOnly (b);
        }

        if (renderSub)
        {
            const auto sample = c.read (c.phase);
            c.phase = c.phase + c.step;
            finish (c, sample, slot);
        }
        else
        {
            advanceOnly (c);
        }

        slot.storeAligned (out[i]);
    }

    alignas (16) float values[7][4];
    const SlotLanes* roles[3] { &a, &b, &c };

    for (int role = 0; role < 3; ++role)
    {
        const auto& lanes = *roles[role];
        lanes.phase.storeAligned (values[0]);
        lanes.raw.storeAligned (values[1]);
        lanes.current.storeAligned (values[2]);
        lanes.envelopeFm.storeAligned (values[3]);

        for (int s = 0; s < numSlots; ++s)
        {
            auto& o = *slots[s][role];
            o.phase = values[0][s];
            o.lastRawSample = values[1][s];
            o.currentSample = values[2][s];
            o.envelopeFmOffset = values[3][s];
            o.wrapped = Float4::lane (lanes.wrapped, s);
        }
    }

    old2.storeAligned (values[4]);
    fade2Count.storeAligned (values[5]);

    for (int s = 0; s < numSlots; ++s)
    {
        slots[s][oscillator2]->oldPhase = values[4][s];
        slots[s][oscillator2]->syncCrossfadeCount = (int) values[5][s];
    }
}
