#include "engine/MySynth.h"
#include "engine/Float4.h"
#include "engine/SynthOwner.h"
#include "engine/SynthSound.h"
#include "engine/TakeRequest.h"
#include "patch/ParamChoices.h"

#include <chrono>
#include <cmath>
#include <new>

namespace
{
    // Built once, so reporting a wheel from the audio thread builds no string.
    const juce::String pitchWheelName ("pbSlider"), modWheelName ("mwSlider");

    double wallClockMs()
    {
        using namespace std::chrono;
        return (double) duration_cast<microseconds> (system_clock::now().time_since_epoch()).count() / 1000.0;
    }

    int channelIndex (int midiChannel) noexcept     { return juce::jlimit (0, 15, midiChannel - 1); }
}

MySynth::MySynth (SynthOwner& synthOwner, const OscillatorWavetables& tables)
    : owner (synthOwner),
      oscillatorTables (tables),
      sineTable (tables.sine()),
      sound (new SynthSound()),
      clock (wallClockMs),
      monoLfo (lfoTables, 6, &synthOwner),
      mainVolume (ParamChange::forIndex (ParamIndex::mainVol)),
      phaser (lfoTables),
      chorus (lfoTables)
{
    addSound (sound.get());

    for (int i = 0; i < SynthParams::numParams; ++i)
        records[(size_t) i] = ParamChange::forIndex (i);

    for (auto& c : pendingControllers)
        c.store (-1);

    for (int i = 0; i < maxVoices; ++i)
        slots[(size_t) i] = std::make_unique<SynthVoice> (sampleRate, i, lfoTables, oscillatorTables,
                                                          monoLfoBuffer, monoLfo, &owner);

    reverbParameters.roomSize = 0.5f;
    reverbParameters.damping = 0.5f;
    reverbParameters.wetLevel = 0.0f;
    reverbParameters.dryLevel = 1.0f;
    reverbParameters.width = 1.0f;
    reverbParameters.freezeMode = 0.0f;
    reverb.setParameters (reverbParameters);
}

MySynth::~MySynth() = default;

//==============================================================================
SynthVoice* MySynth::addSynthVoice (int index) noexcept
{
    for (int s = 0; s < maxVoices; ++s)
    {
        if (slotInUse[(size_t) s])
            continue;

        // A fresh voice, built in the slot's own storage: the audio thread never allocates.
        auto* storage = slots[(size_t) s].release();
        storage->~SynthVoice();
        auto* voice = new (storage) SynthVoice (sampleRate, index, lfoTables, oscillatorTables,
                                                monoLfoBuffer, monoLfo, &owner);
        voice->getOwnLfo().setCyclesPerBeat (monoLfo.getCyclesPerBeat());
        slots[(size_t) s].reset (voice);
        slotInUse[(size_t) s] = true;
        voices[(size_t) numVoices++] = voice;
        return voice;
    }

    return nullptr;
}

SynthVoice* MySynth::getSynthVoice (int position) const noexcept
{
    return juce::isPositiveAndBelow (position, numVoices) ? voiceAt (position) : nullptr;
}

void MySynth::removeVoiceAt (int position) noexcept
{
    auto* voice = voiceAt (position);

    if (owner.isVisualizerActive())
        owner.visualizerVoiceRemoved (voice->getIndex());

    for (int s = 0; s < maxVoices; ++s)
        if (slots[(size_t) s].get() == voice)
            slotInUse[(size_t) s] = false;

    for (int i = position; i < numVoices - 1; ++i)
        voices[(size_t) i] = voices[(size_t) i + 1];

    voices[(size_t) --numVoices] = nullptr;
}

bool MySynth::isAnyVoicePlaying() const noexcept
{
    for (int i = 0; i < numVoices; ++i)
        if (voiceAt (i)->isPlaying())
            return true;

    return false;
}

int MySynth::countPlayingVoices() const noexcept
{
    int count = 0;

    for (int i = 0; i < numVoices; ++i)
        count += voiceAt (i)->isPlaying() ? 1 : 0;

    return count;
}

//==============================================================================
void MySynth::setCurrentPlaybackSampleRate (double newRate)
{
    if (! (std::isfinite (newRate) && newRate > 0.0))
        newRate = 48000.0;

    if (newRate != sampleRate)
    {
        for (int channel = 1; channel <= 16; ++channel)
            allNotesOff (channel, false);

        sampleRate = newRate;

        for (auto& slot : slots)
            slot->setCurrentPlaybackSampleRate (newRate);
    }

    delay.prepare (sampleRate);
    chorus.prepareChorus (sampleRate);
    phaser.prepare (sampleRate);
    reverb.setSampleRate (sampleRate);
    monoLfo.setSampleRate (sampleRate);
}

//==============================================================================
bool MySynth::passesDuplicateFilter (const juce::MidiMessage& m, bool isNoteOn) noexcept
{
    auto& reference = isNoteOn ? lastNoteOn : lastNoteOff;
    const auto now = clock();

    // The same note arriving on a second channel at once (a controller that sends twice).
    if (repeatedNoteFilterOn.load (std::memory_order_relaxed)
        && m.getNoteNumber() == reference.note && m.getChannel() != reference.channel
        && now - reference.timeMs < duplicateWindowMs)
        return false;

    reference = { m.getChannel(), m.getNoteNumber(), now };
    return true;
}

void MySynth::appendHeldNote (int note) noexcept
{
    if (numHeldNotes == maxHeldNotes)
    {
        // Notes that never got a note-off: forget the oldest.
        std::move (heldNotes.begin() + 1, heldNotes.end(), heldNotes.begin());
        --numHeldNotes;
    }

    heldNotes[(size_t) numHeldNotes++] = note;
}

void MySynth::removeHeldNote (int note, bool onlyLast) noexcept
{
    if (onlyLast)
    {
        if (numHeldNotes > 0 && heldNotes[(size_t) numHeldNotes - 1] == note)
            --numHeldNotes;

        return;
    }

    int kept = 0;

    for (int i = 0; i < numHeldNotes; ++i)
        if (heldNotes[(size_t) i] != note)
            heldNotes[(size_t) kept++] = heldNotes[(size_t) i];

    numHeldNotes = kept;
}

void MySynth::handleMidiEvent (const juce::MidiMessage& m)
{
    if (! midiEnabled.load (std::memory_order_relaxed))
        return;

    const auto channel = m.getChannel();

    if (m.isNoteOnOrOff() && ! passesDuplicateFilter (m, m.isNoteOn()))
        return;

    if (m.isNoteOn())
    {
        if (owner.isVisualizerActive())
            owner.visualizerLfoNoteOn();

        previousHeldKeyCount = heldKeyCount;
        ++heldKeyCount;
        appendHeldNote (m.getNoteNumber());
        lastChannel = channel;
        lastVelocity = (float) m.getVelocity() / 127.0f;
        noteOn (channel, m.getNoteNumber(), lastVelocity);
    }
    else if (m.isNoteOff())
    {
        const auto note = m.getNoteNumber();
        previousHeldKeyCount = heldKeyCount;
        --heldKeyCount;

        if (previousHeldKeyCount < 1)
        {
            heldKeyCount = 0;
            previousHeldKeyCount = 1;
        }

        lastReleasedKey = note;
        const auto pedalDown = sustainPedals[channel];

        for (int i = numVoices; --i >= 0;)
        {
            auto& voice = *voiceAt (i);
            auto* voiceSound = voice.getSound();

            if (voiceMode == VoiceMode::poly)
            {
                if (voice.getCurrentNote() == note && voice.isKeyDown() && voiceSound != nullptr
                    && voiceSound->appliesToNote (note) && voiceSound->appliesToChannel (channel))
                {
                    voice.setKeyDown (false);

                    if (! pedalDown)
                        releaseVoice (voice, true);
                }
            }
            else if (voice.getCurrentNote() >= 0 && voiceSound != nullptr && voiceSound->appliesToChannel (channel))
            {
                if (! pedalDown)
                    releaseVoice (voice, true);
                else
                    voice.setKeyDown (false);
            }
        }
    }
    else if (m.isAllNotesOff() || m.isAllSoundOff())
    {
        heldKeyCount = previousHeldKeyCount = 0;
        allNotesOff (channel, true);
    }
    else if (m.isController())
    {
        handleController (channel, m.getControllerNumber(), m.getControllerValue());
    }
    else if (m.isPitchWheel())
    {
        const auto* data = m.getRawData();
        const auto value = data[2] * 128 + data[1];
        lastPitchWheelValues[channelIndex (channel)] = value;
        handlePitchWheel (channel, value);
    }
}

void MySynth::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    if (! envelopesEnabled.load (std::memory_order_relaxed))
        return;

    for (auto* s : sounds)
    {
        if (! (s->appliesToNote (midiNoteNumber) && s->appliesToChannel (midiChannel)) || numVoices == 0)
            continue;

        SynthVoice* chosen = nullptr;
        auto* last = voiceAt (numVoices - 1);

        if (voiceMode == VoiceMode::mono)
        {
            chosen = last;

            if (chosen->getCurrentNote() >= 0)
                chosen->startQuickRelease();
        }
        else if (voiceMode == VoiceMode::legato)
        {
            chosen = last;

            if (chosen->getCurrentNote() >= 0 && heldKeyCount <= 1)
                chosen->startQuickRelease();
        }
        else
        {
            for (int i = numVoices; --i >= 0 && chosen == nullptr;)
                if (voiceAt (i)->getCurrentNote() < 0 && voiceAt (i)->canPlaySound (s))
                    chosen = voiceAt (i);

            if (chosen == nullptr && stealVoices)
            {
                for (int i = numVoices; --i >= 0;)
                {
                    auto* candidate = voiceAt (i);

                    if (candidate->canPlaySound (s) && (chosen == nullptr || candidate->getAge() < chosen->getAge()))
                        chosen = candidate;
                }

                if (chosen != nullptr)
                    chosen->startQuickRelease();
            }
        }

        startVoiceWithMode (chosen, s, midiChannel, midiNoteNumber, velocity);
    }
}

void MySynth::startVoiceWithMode (SynthVoice* voice, juce::SynthesiserSound* voiceSound, int midiChannel, int note, float velocity)
{
    if (voice == nullptr || voiceSound == nullptr)
        return;

    const auto legato = voiceMode == VoiceMode::legato && voice->getSound() != nullptr && heldKeyCount > 0 && previousHeldKeyCount > 0;

    if (owner.isVisualizerActive())
        owner.visualizerNoteStarted (note);

    voice->noteOn (note, voiceSound, lastPitchWheelValues[channelIndex (midiChannel)], legato, velocity);
    voice->setCurrentNote (note);
    voice->setAge (++noteOnCounter);
    voice->setSound (voiceSound);
    voice->setKeyDown (true);
}

void MySynth::releaseVoice (SynthVoice& voice, bool allowTailOff)
{
    const auto mostRecentReleased = numHeldNotes > 0 && heldNotes[(size_t) numHeldNotes - 1] == lastReleasedKey;

    if (voiceMode == VoiceMode::poly)
    {
        removeHeldNote (lastReleasedKey, mostRecentReleased);
        voice.noteOff (allowTailOff, false);
        return;
    }

    if (heldKeyCount > 0 && numHeldNotes > 0)
    {
        if (! mostRecentReleased)
        {
            // An older key went up: the voice stays on the most recent one.
            removeHeldNote (lastReleasedKey, false);
            return;
        }

        --numHeldNotes;

        if (numHeldNotes > 0)
        {
            const auto returnTo = heldNotes[(size_t) numHeldNotes - 1];

            if (voiceMode == VoiceMode::legato)
                voice.noteOff (allowTailOff, true);
            else
                voice.startQuickRelease();

            startVoiceWithMode (&voice, sound.get(), lastChannel, returnTo, lastVelocity);
            return;
        }
    }

    removeHeldNote (lastReleasedKey, false);
    voice.noteOff (allowTailOff, false);
}

void MySynth::allNotesOff (int midiChannel, bool allowTailOff)
{
    heldKeyCount = 0;

    for (int i = 0; i < numVoices; ++i)
    {
        auto& voice = *voiceAt (i);

        if (midiChannel < 1 || voice.isPlayingChannel (midiChannel))
            voice.noteOff (allowTailOff, false);
    }

    sustainPedals.clear();
}

void MySynth::handlePitchWheel (int /*midiChannel*/, int wheelValue)
{
    for (int i = 0; i < numVoices; ++i)
        voiceAt (i)->pitchWheelMoved (wheelValue);

    owner.setWheelValue (pitchWheelName, wheelValue);
}

void MySynth::handleController (int midiChannel, int controllerNumber, int controllerValue)
{
    if (controllerNumber == 64)
    {
        handleSustainPedal (midiChannel, controllerValue > 63);
        return;
    }

    handleControllerValue (controllerNumber, controllerValue);

    if (controllerNumber == 1)
        for (int i = 0; i < numVoices; ++i)
            voiceAt (i)->controllerMoved (1, controllerValue);
}

void MySynth::handleControllerValue (int controller, int value)
{
    if (controller == 1)
    {
        modWheelValue = value;
        modWheelDepth = modWheelAmount * (float) value / 127.0f;
        applyModWheelToLfo (isAnyVoicePlaying(), value / 127.0);
        owner.setWheelValue (modWheelName, value);
    }

    owner.handleMidiController (controller, value);
}

void MySynth::applyModWheelToLfo (bool ramp, double /*wheelPosition*/)
{
    if (modWheelDest == ModWheelDest::lfoRate)
        monoLfo.setRateModulation (ramp, modWheelDepth);
    else if (modWheelDest == ModWheelDest::lfoAmount)
        monoLfo.setAmountModulation (ramp, modWheelDepth);
}

void MySynth::handleSustainPedal (int midiChannel, bool isDown)
{
    if (isDown)
    {
        sustainPedals.setBit (midiChannel);
        return;
    }

    for (int i = numVoices; --i >= 0;)
    {
        auto& voice = *voiceAt (i);

        if (voice.getCurrentNote() >= 0 && voice.isPlayingChannel (midiChannel) && ! voice.isKeyDown())
            releaseVoice (voice, false);
    }

    sustainPedals.clearBit (midiChannel);
}

//==============================================================================
void MySynth::postControllerValue (int controller, int value) noexcept
{
    if (! juce::isPositiveAndBelow (controller, 128))
        return;

    pendingControllers[(size_t) controller].store (juce::jlimit (0, 127, value));
    anyControllerPending.store (true);
}

void MySynth::serveRequests() noexcept
{
    if (takeRequest (fastReleaseRequested))
        for (int i = 0; i < numVoices; ++i)
            voiceAt (i)->releaseFast();

    if (takeRequest (forgetPreviousNotesRequested))
        for (int i = 0; i < numVoices; ++i)
            voiceAt (i)->clearPreviousKeyPosition();

    if (takeRequest (monoLfoRestartRequested))
        monoLfo.retrigger();

    if (takeRequest (effectTailsClearRequested))
    {
        delay.clear();
        reverb.reset();
    }

    if (const auto wheel = pendingPitchWheel.load (std::memory_order_relaxed) >= 0 ? pendingPitchWheel.exchange (-1) : -1; wheel >= 0)
        for (int i = 0; i < numVoices; ++i)
            voiceAt (i)->pitchWheelMoved (wheel);

    if (takeRequest (anyControllerPending))
    {
        for (int controller = 0; controller < 128; ++controller)
        {
            const auto value = pendingControllers[(size_t) controller].exchange (-1);

            if (value < 0)
                continue;

            handleControllerValue (controller, value);

            if (controller == 1)
                for (int i = 0; i < numVoices; ++i)
                    voiceAt (i)->controllerMoved (1, value);
        }
    }
}

//==============================================================================
void MySynth::setBeatClock (float bar, float perBeat) noexcept
{
    barPosition = bar;
    samplesPerBeat = perBeat;
}

void MySynth::requestLfoRestarts (int offsetInBlock) noexcept
{
    monoLfo.requestRestart (offsetInBlock);

    for (int i = 0; i < numVoices; ++i)
        voiceAt (i)->getOwnLfo().requestRestart (offsetInBlock);
}

void MySynth::retriggerAllLfos() noexcept
{
    monoLfo.retrigger();

    for (int i = 0; i < numVoices; ++i)
        voiceAt (i)->getOwnLfo().retrigger();
}

void MySynth::renderBlock (juce::AudioBuffer<float>& out, int startSample, int numSamples, const juce::MidiBuffer& midi)
{
    trace.count = trace.numEvents = 0;
    auto event = midi.findNextSamplePosition (0);
    int s = 0, remaining = numSamples;

    while (remaining > 0)
    {
        applyParameterChanges();
        trace.add (0);

        auto length = remaining;
        const auto atEvent = event != midi.cend() && (*event).samplePosition < s + remaining;

        if (atEvent)
            length = (*event).samplePosition - s;

        renderSubBlock (out, startSample + s, length);

        if (atEvent)
        {
            const auto metadata = *event;
            handleMidiEvent (metadata.getMessage());
            trace.addEvent (metadata.samplePosition, metadata.data, metadata.numBytes);
            ++event;
        }

        s += length;
        remaining -= length;
    }

    soundingVoices.store (countPlayingVoices(), std::memory_order_relaxed);
}

void MySynth::renderSubBlock (juce::AudioBuffer<float>& out, int start, int length)
{
    if (length <= 0)
        return;

    auto chunk = length % maxChunk;

    if (chunk == 0)
        chunk = maxChunk;

    for (int done = 0; done < length; done += chunk, chunk = maxChunk)
    {
        trace.add (chunk);
        renderChunk (out, start + done, chunk);
    }
}

void MySynth::advanceBar (int n) noexcept
{
    const auto b = ((float) (int) (barPosition * samplesPerBeat) + (float) n) / samplesPerBeat;
    const auto beat = std::fmod (b, 4.0f);

    // Until a phrase has played there is no beat length: the positions stay.
    if (std::isnan (beat))
        return;

    monoLfo.setBeatPosition (beat);

    for (int i = 0; i < numVoices; ++i)
        voiceAt (i)->getOwnLfo().setBeatPosition (beat);

    barPosition = beat;
}

static_assert (MySynth::maxVoices <= SynthFilter::maxChains, "every voice's filter runs in one pass");

void MySynth::renderChunk (juce::AudioBuffer<float>& out, int start, int n)
{
    advanceBar (n);

    std::fill (mixLeft, mixLeft + n, 0.0f);
    std::fill (mixRight, mixRight + n, 0.0f);

    if (monoLfoActive)
        monoLfo.render (monoLfoBuffer, n);
    else
        monoLfo.skip (n);

    // Voices from the last to the first; their filters all side by side.
    SynthVoice* sounding[maxVoices];
    int numSounding = 0;

    for (int i = numVoices; --i >= 0;)
        if (voiceAt (i)->renderSources (n))
            sounding[numSounding++] = voiceAt (i);

    SynthVoice::renderFilters (sounding, numSounding, n);

    for (int v = 0; v < numSounding; ++v)
        sounding[v]->finishChunk (mixLeft, mixRight, n);

    runEffects (n);
    writeOutput (out, start, n);
}

void MySynth::runEffects (int n) noexcept
{
    if (distortionOn)
        DistortionGains::forAmount (distortionAmount, countPlayingVoices()).process (mixLeft, mixRight, n);

    if (phaserOn)
    {
        phaser.process (mixLeft, mixRight, n);

        if (! isAnyVoicePlaying())
            phaser.resetStates();
    }

    if (chorusOn)
        chorus.process (mixLeft, mixRight, n);

    if (delayOn)
        delay.process (mixLeft, mixRight, n);

    if (reverbOn)
        reverb.processStereo (mixLeft, mixRight, n);

    const auto panByMonoLfo = lfoPanMode == 0;

    if (! panByMonoLfo && ! mainVolume.isRamping())
    {
        const auto gainLeft = mainVolume.current * panGains[0], gainRight = mainVolume.current * panGains[1];

        for (int i = 0; i < n; ++i)
        {
            mixLeft[i] *= gainLeft;
            mixRight[i] *= gainRight;
        }

        return;
    }

    for (int i = 0; i < n; ++i)
    {
        if (mainVolume.isRamping())
            mainVolume.stepRamp();

        if (panByMonoLfo)
        {
            panValue = juce::jlimit (-1.0f, 1.0f, monoLfoBuffer[i]);
            panGains[0] = sineTable[(int) ((1.0f - panValue) * 128.0f)];
            panGains[1] = sineTable[(int) ((panValue + 1.0f) * 128.0f)];
        }

        mixLeft[i] *= mainVolume.current * panGains[0];
        mixRight[i] *= mainVolume.current * panGains[1];
    }
}

namespace
{
    // The larger of `peak` and the magnitudes of n samples, four at a time; a sample that
    // is not a number leaves the peak as it is, as jmax does.
    float peakOf (const float* x, int n, float peak) noexcept
    {
        auto peaks = Float4::fill (peak);
        int i = 0;

        for (; i + 4 <= n; i += 4)
            peaks = Float4::larger (peaks, Float4::magnitude (Float4::load (x + i)));

        alignas (16) float lanes[4];
        peaks.storeAligned (lanes);

        for (auto p : lanes)
            peak = juce::jmax (peak, p);

        for (; i < n; ++i)
            peak = juce::jmax (peak, std::abs (x[i]));

        return peak;
    }
}

void MySynth::writeOutput (juce::AudioBuffer<float>& out, int start, int n) noexcept
{
    const auto numChannels = juce::jmin (2, out.getNumChannels());

    if (numChannels == 0)
        return;

    auto* left = out.getWritePointer (0, start);
    auto* right = numChannels > 1 ? out.getWritePointer (1, start) : nullptr;

    // The peaks over each level window, reported when a window is full.
    for (int done = 0; done < n;)
    {
        if (levelIndex >= levelWindow)
        {
            owner.setOutputLevels (juce::Decibels::gainToDecibels (levelPeaks[0], -INFINITY),
                                   juce::Decibels::gainToDecibels (levelPeaks[1], -INFINITY));
            levelPeaks[0] = levelPeaks[1] = 0.0f;
            levelIndex = 0;
        }

        const auto length = juce::jmin (n - done, levelWindow - levelIndex);

        std::copy (mixLeft + done, mixLeft + done + length, left + done);
        levelPeaks[0] = peakOf (mixLeft + done, length, levelPeaks[0]);

        if (right != nullptr)
        {
            std::copy (mixRight + done, mixRight + done + length, right + done);
            levelPeaks[1] = peakOf (mixRight + done, length, levelPeaks[1]);
        }

        levelIndex += length;
        done += length;
    }
}
