#include "engine/Metronome.h"
#include "engine/MySynth.h"

#include <cmath>

MetronomeSound::MetronomeSound (juce::AudioFormatReader& source)
{
    sourceSampleRate = source.sampleRate;

    if (! (sourceSampleRate > 0.0) || source.lengthInSamples <= 0)
        return;

    const auto longest = (juce::int64) (maximumSeconds * sourceSampleRate);
    length = (int) juce::jmin (source.lengthInSamples, longest);

    // Four extra samples keep the interpolation's second point inside the buffer.
    data.setSize ((int) juce::jmin (2u, source.numChannels), length + 4);
    data.clear();
    source.read (&data, 0, length + 4, 0, true, true);
}

//==============================================================================
void MetronomeVoice::startNote (int note, float velocity, juce::SynthesiserSound* s, int)
{
    auto* click = dynamic_cast<MetronomeSound*> (s);

    if (click == nullptr)
        return;

    const auto outputRate = getSampleRate() > 0.0 ? getSampleRate() : click->getSourceSampleRate();
    pitchRatio = std::pow (2.0, (note - MetronomeSound::rootNote) / 12.0) * click->getSourceSampleRate() / outputRate;
    position = 0.0;
    leftGain = rightGain = velocity;

    const auto attack = click->getAttackSamples(), release = click->getReleaseSamples();
    inAttack = attack > 0;
    inRelease = false;
    level = inAttack ? 0.0f : 1.0f;
    attackStep = inAttack ? (float) (pitchRatio / attack) : 0.0f;
    releaseStep = release >= 1 ? (float) (-pitchRatio / release) : 0.0f;
}

void MetronomeVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
    {
        inAttack = false;
        inRelease = true;
    }
    else
    {
        clearCurrentNote();
    }
}

void MetronomeVoice::renderNextBlock (juce::AudioBuffer<float>& out, int startSample, int numSamples)
{
    auto* click = dynamic_cast<MetronomeSound*> (getCurrentlyPlayingSound().get());

    if (click == nullptr)
        return;

    const auto* data = click->getData();

    if (data == nullptr)
    {
        clearCurrentNote();
        return;
    }

    const auto* in0 = data->getReadPointer (0);
    const auto* in1 = data->getNumChannels() > 1 ? data->getReadPointer (1) : nullptr;
    auto* outLeft = out.getWritePointer (0, startSample);
    auto* outRight = out.getNumChannels() > 1 ? out.getWritePointer (1, startSample) : nullptr;
    const auto length = click->getLength();
    const auto g = gain.load (std::memory_order_relaxed);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto index = (int) position;
        const auto a = (float) (position - index);
        const auto inverse = 1.0f - a;

        auto l = in0[index] * inverse + in0[index + 1] * a;
        auto r = in1 != nullptr ? in1[index] * inverse + in1[index + 1] * a : l;

        l *= leftGain * g;
        r *= rightGain * g;

        if (inAttack)
        {
            l *= level;
            r *= level;
            level += attackStep;

            if (level >= 1.0f)
            {
                level = 1.0f;
                inAttack = false;
            }
        }
        else if (inRelease)
        {
            l *= level;
            r *= level;
            level += releaseStep;

            if (level <= 0.0f)
            {
                clearCurrentNote();
                return;
            }
        }

        if (outRight != nullptr)
        {
            outLeft[i] += l;
            outRight[i] += r;
        }
        else
        {
            outLeft[i] += (l + r) * 0.5f;
        }

        position += pitchRatio;

        if (position > length)
        {
            clearCurrentNote();
            return;
        }
    }
}

//==============================================================================
bool Metronome::loadClick (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        return false;

    addSound (new MetronomeSound (*reader));
    return true;
}

MetronomeVoice* Metronome::getClickVoice() const noexcept
{
    return voices.isEmpty() ? nullptr : dynamic_cast<MetronomeVoice*> (voices.getUnchecked (0));
}

void Metronome::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    if (enabled.load (std::memory_order_relaxed))
    {
        // The framework's note start, without its lock: only the audio block plays clicks.
        for (auto* sound : sounds)
        {
            if (! (sound->appliesToNote (midiNoteNumber) && sound->appliesToChannel (midiChannel)))
                continue;

            for (auto* voice : voices)
                if (voice->getCurrentlyPlayingNote() == midiNoteNumber && voice->isPlayingChannel (midiChannel))
                    stopVoice (voice, 1.0f, true);

            juce::SynthesiserVoice* chosen = nullptr;

            for (auto* voice : voices)
                if (! voice->isVoiceActive() && voice->canPlaySound (sound))
                    chosen = chosen == nullptr ? voice : chosen;

            // With one voice, a busy voice is the one to take.
            for (auto* voice : voices)
                if (chosen == nullptr && voice->canPlaySound (sound))
                    chosen = voice;

            startVoice (chosen, sound, midiChannel, midiNoteNumber, velocity);
        }
    }

    if (lfoRephasePending)
    {
        if (synth != nullptr && synth->isLfoSyncOn())
            synth->retriggerAllLfos();

        lfoRephasePending = false;
    }
}

void Metronome::renderClicks (juce::AudioBuffer<float>& out, const juce::MidiBuffer& clicks, int startSample, int numSamples)
{
    // The framework's sub-block rule: an event less than 32 samples after the last
    // rendered point is handled early (except the block's first).
    constexpr int minimumSubBlock = 32;
    auto renderVoicesFor = [this, &out] (int start, int count)
    {
        for (auto* voice : voices)
            voice->renderNextBlock (out, start, count);
    };

    auto event = clicks.findNextSamplePosition (startSample);
    bool firstEvent = true;

    for (; numSamples > 0; ++event)
    {
        if (event == clicks.cend())
        {
            renderVoicesFor (startSample, numSamples);
            return;
        }

        const auto metadata = *event;
        const auto toNext = metadata.samplePosition - startSample;

        if (toNext >= numSamples)
        {
            renderVoicesFor (startSample, numSamples);
            handleMidiEvent (metadata.getMessage());
            break;
        }

        if (toNext < (firstEvent ? 1 : minimumSubBlock))
        {
            handleMidiEvent (metadata.getMessage());
            continue;
        }

        firstEvent = false;
        renderVoicesFor (startSample, toNext);
        handleMidiEvent (metadata.getMessage());
        startSample += toNext;
        numSamples -= toNext;
    }

    for (; event != clicks.cend(); ++event)
        handleMidiEvent ((*event).getMessage());
}
