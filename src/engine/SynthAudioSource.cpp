#include "engine/SynthAudioSource.h"
#include "engine/PlayButtonHost.h"
#include "engine/SynthAudioSourceHost.h"
#include "engine/TakeRequest.h"
#include "platform/Folders.h"

#include <cmath>
#include <thread>

namespace
{
    constexpr int midiBufferBytes = 32768;

    double usableRate (double sampleRate) noexcept
    {
        return (std::isfinite (sampleRate) && sampleRate > 0.0) ? sampleRate : SynthAudioSource::fallbackSampleRate;
    }

    const juce::String pitchWheelName ("pbSlider"), modWheelName ("mwSlider");
}

std::unique_ptr<SynthAudioSource> SynthAudioSource::create (double sampleRate, SynthAudioSourceHost* host,
                                                            const juce::File& clickFile,
                                                            const std::function<bool()>& shouldStop)
{
    auto stopRequested = [&shouldStop] { return shouldStop != nullptr && shouldStop(); };

    const auto rate = usableRate (sampleRate);
    std::unique_ptr<SynthAudioSource> source (new SynthAudioSource (rate, host));

    if (stopRequested())
        return {};

    source->wavetables = std::make_unique<OscillatorWavetables>();

    if (stopRequested())
        return {};

    source->synth = std::make_unique<MySynth> (*source, *source->wavetables);

    for (int i = 0; i < numVoicesAtStart; ++i)
        source->synth->addSynthVoice (i);

    if (stopRequested())
        return {};

    auto& metronome = source->metronome;
    metronome.addVoice (new MetronomeVoice (0.4f));
    metronome.clearSounds();
    metronome.loadClick (clickFile);
    metronome.setSynth (source->synth.get());

    if (stopRequested())
        return {};

    source->midiCollector.reset (rate);
    source->synth->setCurrentPlaybackSampleRate (rate);
    metronome.setCurrentPlaybackSampleRate (rate);
    source->updateLoopLength();

    if (stopRequested())
        return {};

    return source;
}

juce::File SynthAudioSource::defaultClickFile()
{
    return juce::File (Folders::sharedDataFolder() + "Audio/Woodblock.wav");
}

SynthAudioSource::SynthAudioSource (double rate, SynthAudioSourceHost* owningHost)
    : host (owningHost),
      keyboardState (owningHost != nullptr ? owningHost->getKeyboardState() : nullptr),
      sampleRate (rate)
{
    synthMidi.ensureSize (midiBufferBytes);
    clickMidi.ensureSize (midiBufferBytes);

    if (keyboardState != nullptr)
        keyboardState->addListener (this);
}

SynthAudioSource::~SynthAudioSource()
{
    stopTimer();

    // The visualizer may outlive the engine: it must not call back into a source that is gone.
    if (auto* mailbox = visualizerMailbox.exchange (nullptr))
        mailbox->setFeeder (nullptr);

    if (keyboardState != nullptr)
        keyboardState->removeListener (this);

    delete incomingSequence.exchange (nullptr);
    delete retiredSequence.exchange (nullptr);
    delete sequence;
}

//==============================================================================
void SynthAudioSource::prepareToPlay (int, double newRate)
{
    const auto rate = usableRate (newRate);
    sampleRate.store (rate);
    updateLoopLength();
    midiCollector.reset (rate);

    // Keys played while no device ran this source are stale: played now, they would all
    // sound at once in the first block.
    keyboardNotes.popAll ([] (const MidiMessageFifo::Entry&) {});

    if (synth != nullptr)
        synth->setCurrentPlaybackSampleRate (rate);

    metronome.setCurrentPlaybackSampleRate (rate);
}

void SynthAudioSource::setTempo (double beatsPerMinute) noexcept
{
    if (std::isnan (beatsPerMinute) || beatsPerMinute <= 0.0)
        beatsPerMinute = defaultTempo;

    // A tempo event from a file may hold anything; beyond these the beat clock breaks down.
    tempo.store (juce::jlimit (ParamChange::minTempo, ParamChange::maxTempo, beatsPerMinute));
}

void SynthAudioSource::updateLoopLength() noexcept
{
    const auto bpm = tempo.load();
    auto beats = (float) phraseEndSeconds.load() / 60.0f * (float) bpm;

    for (auto bar : { 4.0f, 8.0f, 16.0f, 24.0f, 32.0f })
    {
        if (beats <= bar)
        {
            beats = bar;
            break;
        }
    }

    // At least a sample per pass and per beat, so neither clock can stand still.
    const auto samples = juce::jlimit (1.0, (double) (1 << 30), (double) beats / bpm * 60.0 * sampleRate.load());
    const auto length = (int) samples;
    loopLength.store (length);
    samplesPerBeat.store (juce::jmax (1, (int) ((float) length / beats)));
}

void SynthAudioSource::setPhrase (const MidiPhrase& phrase)
{
    if (! phrase.hasTracks)
        return;

    if (phrase.tempo != 0.0)
        setTempo (phrase.tempo);

    auto* next = new PlayerSequence { phrase.events };
    delete incomingSequence.exchange (next);
    delete retiredSequence.exchange (nullptr);

    phraseEndSeconds.store (std::isfinite (phrase.lastEventSeconds()) ? phrase.lastEventSeconds() : 0.0);
    updateLoopLength();
}

void SynthAudioSource::setSynthEnabled (bool on)
{
    synthEnabled.store (on);

    if (on)
        startReportTimer();
}

void SynthAudioSource::startReportTimer()
{
    // Offline use without a message loop has nobody to report to.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (20);
}

void SynthAudioSource::togglePlayback (bool notifyPlayButton)
{
    if (! playable.load())
        return;

    auto* button = (notifyPlayButton && host != nullptr) ? host->getPlayButtonHost() : nullptr;

    if (playing.load())
    {
        synth->releaseAllVoicesFast();
        playing.store (false);
        stopPending.store (true);
        positionResetRequested.store (true);

        if (button != nullptr)
            button->setPlayButtonState (PlayButtonHost::stopped);
    }
    else
    {
        controllerResetPending.store (true);
        beatSyncPending.store (true);
        playing.store (true);

        if (button != nullptr)
            button->setPlayButtonState (PlayButtonHost::playing);

        synth->restartMonoLfo();
        startReportTimer();
    }

    synth->forgetPreviousNotes();

    if (isVisualizerActive())
        visualizerPlaybackChanged (playing.load());
}

void SynthAudioSource::addMidi (const juce::MidiMessage& message, int sampleInNextBlock)
{
    queuedMidi.push (message, (double) sampleInNextBlock);
}

//==============================================================================
void SynthAudioSource::adoptNewSequence() noexcept
{
    if (incomingSequence.load() == nullptr)
        return;

    // The old phrase goes back to the message thread to be deleted; until that one is
    // gone, the new phrase waits.
    PlayerSequence* noneWaiting = nullptr;

    if (! retiredSequence.compare_exchange_strong (noneWaiting, sequence))
        return;

    sequence = incomingSequence.exchange (nullptr);
    nextEventIndex = 0;
}

void SynthAudioSource::resetPositions() noexcept
{
    playPosition = nextClick = clickClock = 0;
    nextEventIndex = 0;
}

void SynthAudioSource::addAllNotesOff() noexcept
{
    for (int channel = 1; channel <= 16; ++channel)
    {
        const juce::uint8 message[] { (juce::uint8) (0xb0 + channel - 1), 0x7b, 0x00 };
        synthMidi.addEvent (message, 3, 0);
    }
}

void SynthAudioSource::runClickClock (int numSamples) noexcept
{
    const auto perBeat = (juce::int64) juce::jmax (1, samplesPerBeat.load());
    const auto length = (juce::int64) juce::jmax (1, loopLength.load());
    const juce::uint8 click[] { 0x90, (juce::uint8) Metronome::clickNote, 0x7f };

    while (nextClick - clickClock < numSamples && playing.load (std::memory_order_relaxed))
    {
        clickMidi.addEvent (click, 3, (int) (nextClick - clickClock));
        nextClick += perBeat;
    }

    clickClock += numSamples;

    if (nextClick > length)
    {
        nextClick -= length;
        clickClock -= length;
    }
}

void SynthAudioSource::playPhrase (int numSamples) noexcept
{
    const auto* events = sequence != nullptr ? sequence->events.data() : nullptr;
    const auto count = sequence != nullptr ? (int) sequence->events.size() : 0;
    const auto length = (juce::int64) juce::jmax (1, loopLength.load());
    const auto loop = loopEnabled.load (std::memory_order_relaxed);
    const auto rate = sampleRate.load (std::memory_order_relaxed);

    auto position = playPosition;
    auto index = nextEventIndex;
    auto eventsPending = index < count;
    auto boundary = position + numSamples >= length;
    bool ended = false;

    while (playing.load (std::memory_order_relaxed) && (eventsPending || boundary))
    {
        if (eventsPending)
        {
            const auto& e = events[index];

            if (e.meta)
            {
                ++index;
            }
            else
            {
                const auto at = (juce::int64) juce::jlimit (-1.0e15, 1.0e15, e.seconds * rate) - position;

                if (at >= 0 && at < numSamples)
                {
                    if (e.size > 0)
                        synthMidi.addEvent (e.bytes, e.size, (int) at);

                    ++index;
                }
                else
                {
                    eventsPending = false;   // the event belongs to a later block
                }
            }

            if (eventsPending)
                eventsPending = index < count;
        }

        if (boundary)
        {
            if (index < count)
            {
                // The wrap waits until every event of this pass has played.
                boundary = eventsPending;
            }
            else
            {
                index = 0;

                if (loop)
                {
                    position -= length;
                    eventsPending = count > 0;
                    boundary = false;
                }
                else
                {
                    playing.store (false);
                    ended = true;
                }
            }
        }
    }

    playPosition = position + numSamples;
    nextEventIndex = index;

    if (ended)
    {
        resetPositions();
        phraseEndsToReport.fetch_add (1);
    }
}

void SynthAudioSource::alignBeat (int numSamples) noexcept
{
    const auto length = juce::jmax (1, loopLength.load());
    auto p = playPosition;

    if (p < numSamples)
        p += length;

    const auto beats = (float) (p - numSamples) / (float) juce::jmax (1, samplesPerBeat.load());
    const auto bar = std::fmod (beats, 4.0f);
    const auto perBeat = (float) (synth->getSampleRate() * 60.0) / (float) tempo.load();
    synth->setBeatClock (bar, perBeat);

    const auto end = ((float) numSamples + (float) (int) (bar * perBeat)) / perBeat;
    const auto boundaryOffset = (int) ((std::trunc (end) - bar) * perBeat);

    // With "LFO Trig" on the LFOs follow the notes, not the beat.
    if (! synth->isLfoRetriggerOn())
    {
        if ((int) end > (int) bar)
            synth->requestLfoRestarts (boundaryOffset);
    }
    else if (beatSyncPending.load() && isVisualizerActive())
    {
        visualizerBarPosition (bar);
    }

    beatSyncPending.store (false);
}

void SynthAudioSource::addKeyboardNotes (int numSamples) noexcept
{
    if (keyboardNotes.getNumReady() == 0)
        return;

    // Notes played on the screen since the last block, spread over it by arrival time.
    double first = -1.0, last = 0.0;
    int added = 0;
    MidiMessageFifo::Entry pendingEntries[64];

    keyboardNotes.popAll ([&] (const MidiMessageFifo::Entry& e)
    {
        if (added < 64)
            pendingEntries[added++] = e;

        first = first < 0.0 ? e.time : first;
        last = e.time;
    });

    const auto scale = numSamples / (last + 1.0 - first);

    for (int i = 0; i < added; ++i)
    {
        const auto& e = pendingEntries[i];
        const auto position = juce::jlimit (0, numSamples - 1, juce::roundToInt ((e.time - first) * scale));
        synthMidi.addEvent (e.bytes, e.size, position);
    }
}

void SynthAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    info.clearActiveBufferRegion();

    const auto numSamples = info.numSamples;

    if (numSamples <= 0 || synth == nullptr)
        return;

    struct BlockScope
    {
        explicit BlockScope (SynthAudioSource& s) : source (s)
        {
            source.blockCount.fetch_add (1);
            source.blockMailbox.store (source.visualizerMailbox.load(), std::memory_order_relaxed);
        }

        ~BlockScope()
        {
            source.blockMailbox.store (nullptr, std::memory_order_relaxed);
            source.blockCount.fetch_add (1);
        }

        SynthAudioSource& source;
    };

    const BlockScope blockScope (*this);

    adoptNewSequence();

    if (takeRequest (positionResetRequested))
        resetPositions();

    synthMidi.clear();
    clickMidi.clear();

    if (takeRequest (controllerResetPending))
    {
        const juce::uint8 modWheelToZero[] { 0xb0, 0x01, 0x00 }, pitchBendCentre[] { 0xe0, 0x00, 0x40 };
        synthMidi.addEvent (modWheelToZero, 3, 0);
        synthMidi.addEvent (pitchBendCentre, 3, 0);
    }

    midiCollector.removeNextBlockOfMessages (synthMidi, numSamples);

    queuedMidi.popAll ([this, numSamples] (const MidiMessageFifo::Entry& e)
    {
        synthMidi.addEvent (e.bytes, e.size, juce::jlimit (0, numSamples - 1, (int) e.time));
    });

    if (takeRequest (allNotesOffRequested))
    {
        metronome.setLfoRephasePending();
        addAllNotesOff();
        resetPositions();
    }
    else if (playing.load())
    {
        runClickClock (numSamples);
        playPhrase (numSamples);
    }
    else if (takeRequest (stopPending))
    {
        addAllNotesOff();
    }

    // What the block plays from the inputs and the phrase shows on the on-screen keyboard.
    if (keyboardState != nullptr)
    {
        for (const auto metadata : synthMidi)
        {
            const auto status = metadata.data[0] & 0xf0;
            const auto shown = status == 0x80 || status == 0x90 || (status == 0xb0 && metadata.data[1] == 0x7b);

            if (shown && metadata.numBytes == 3)
                notesToShow.push (metadata.data, metadata.numBytes, 0.0);
        }
    }

    addKeyboardNotes (numSamples);

    if (synthEnabled.load())
    {
        synth->serveRequests();

        if (playing.load())
            alignBeat (numSamples);

        synth->renderBlock (*info.buffer, info.startSample, numSamples, synthMidi);
    }

    metronome.renderClicks (*info.buffer, clickMidi, info.startSample, numSamples);
}

//==============================================================================
void SynthAudioSource::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    if (! showingEngineNotes.load())
        keyboardNotes.push (juce::MidiMessage::noteOn (midiChannel, midiNoteNumber, velocity),
                            juce::Time::getMillisecondCounterHiRes());
}

void SynthAudioSource::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    if (! showingEngineNotes.load())
        keyboardNotes.push (juce::MidiMessage::noteOff (midiChannel, midiNoteNumber, velocity),
                            juce::Time::getMillisecondCounterHiRes());
}

void SynthAudioSource::showNotesOnKeyboard() noexcept
{
    if (keyboardState == nullptr)
        return;

    // The keyboard state tells its listeners, this source among them: those notes are
    // already playing and must not come back as keyboard notes.
    showingEngineNotes.store (true);

    notesToShow.popAll ([this] (const MidiMessageFifo::Entry& e)
    {
        const auto m = juce::MidiMessage (e.bytes, e.size);
        const auto channel = m.getChannel();

        if (channel < 1)
            return;

        if (m.isNoteOn())
            keyboardState->noteOn (channel, m.getNoteNumber(), m.getFloatVelocity());
        else if (m.isNoteOff())
            keyboardState->noteOff (channel, m.getNoteNumber(), m.getFloatVelocity());
        else if (m.isAllNotesOff())
            keyboardState->allNotesOff (channel);
    });

    showingEngineNotes.store (false);
}

void SynthAudioSource::timerCallback()
{
    showNotesOnKeyboard();
    delete retiredSequence.exchange (nullptr);

    for (auto ends = phraseEndsToReport.exchange (0); ends > 0; --ends)
        if (host != nullptr)
            if (auto* button = host->getPlayButtonHost())
                button->setPlayButtonState (PlayButtonHost::stopped);
}

//==============================================================================
void SynthAudioSource::setParameter (int index, float value)       { synth->setParameter (index, value); }
void SynthAudioSource::applyParameterChanges()                      { synth->applyParameterChanges(); }
void SynthAudioSource::releaseAllVoicesFast()                       { synth->releaseAllVoicesFast(); }

void SynthAudioSource::setVisualizer (VisualizerEndpoint* visualizer)
{
    auto* mailbox = visualizer != nullptr ? &visualizer->getMailbox() : nullptr;

    // A mailbox takes one producer: another source feeding this visualizer lets go first.
    if (mailbox != nullptr)
        if (auto* other = mailbox->getFeeder(); other != nullptr && other != this)
            other->setVisualizer (nullptr);

    synth->setVisualizer (visualizer);
    auto* previous = visualizerMailbox.exchange (mailbox);

    if (previous == mailbox)
        return;

    if (previous != nullptr)
        previous->setFeeder (nullptr);

    if (mailbox != nullptr)
        mailbox->setFeeder (this);

    // The caller may delete the previous visualizer as soon as this returns.
    waitForBlockToEnd();
}

void SynthAudioSource::waitForBlockToEnd() const noexcept
{
    const auto seen = blockCount.load();

    if ((seen & 1) != 0)
        while (blockCount.load() == seen)
            std::this_thread::yield();
}

//==============================================================================
void SynthAudioSource::postToVisualizer (const VisualizerReport& report) noexcept
{
    auto* mailbox = blockMailbox.load (std::memory_order_relaxed);

    if (mailbox != nullptr && mailbox->isAttached() && isVisualizerActive())
        mailbox->post (report);
}

namespace
{
    juce::uint8 byteOf (int value) noexcept   { return (juce::uint8) juce::jlimit (0, 255, value); }
}

void SynthAudioSource::visualizerEnvelopeNoteOn (int envelopeIndex, int voice, float velocity)
{
    postToVisualizer ({ VisualizerReport::envelopeNoteOn, byteOf (envelopeIndex), byteOf (voice), 0, 0, false, velocity });
}

void SynthAudioSource::visualizerTrackEnvelope (int envelopeIndex, int voice, int stage, float progress,
                                                float levelInverse, bool finished)
{
    postToVisualizer ({ VisualizerReport::envelopeTrack, byteOf (envelopeIndex), byteOf (voice), byteOf (stage), 0,
                        finished, progress, levelInverse });
}

void SynthAudioSource::visualizerSetLevelAtRelease (int voice, float level)
{
    postToVisualizer ({ VisualizerReport::levelAtRelease, 0, byteOf (voice), 0, 0, false, level });
}

void SynthAudioSource::visualizerVoiceStolen (int voice)
{
    postToVisualizer ({ VisualizerReport::voiceStolen, 0, byteOf (voice) });
}

void SynthAudioSource::visualizerFilterCutoff (int voice, float restCutoff, float currentCutoff)
{
    postToVisualizer ({ VisualizerReport::filterCutoff, 0, byteOf (voice), 0, 0, false, restCutoff, currentCutoff });
}

void SynthAudioSource::visualizerFilterResonance (int voice, float resonance)
{
    postToVisualizer ({ VisualizerReport::filterResonance, 0, byteOf (voice), 0, 0, false, resonance });
}

void SynthAudioSource::visualizerLfoPhase (int voice, float phase, float value, float beatPosition)
{
    postToVisualizer ({ VisualizerReport::lfoPhase, 0, byteOf (voice), 0, 0, false, phase, value, beatPosition });
}

void SynthAudioSource::visualizerLfoAmount (float amount)
{
    postToVisualizer ({ VisualizerReport::lfoAmount, 0, 0, 0, 0, false, amount });
}

void SynthAudioSource::visualizerNoteStarted (int note)
{
    postToVisualizer ({ VisualizerReport::noteStarted, 0, 0, 0, byteOf (note) });
}

void SynthAudioSource::visualizerLfoNoteOn()
{
    postToVisualizer ({ VisualizerReport::lfoNoteOn });
}

void SynthAudioSource::visualizerVoiceRemoved (int voice)
{
    postToVisualizer ({ VisualizerReport::voiceRemoved, 0, byteOf (voice) });
}

void SynthAudioSource::visualizerBarPosition (float barPosition)
{
    postToVisualizer ({ VisualizerReport::barPosition, 0, 0, 0, 0, false, barPosition });
}

void SynthAudioSource::visualizerPlaybackChanged (bool nowPlaying)
{
    // Message thread (togglePlayback): the mailbox cannot go while this runs.
    auto* mailbox = visualizerMailbox.load();

    if (mailbox != nullptr && mailbox->isAttached() && isVisualizerActive())
        mailbox->postPlaybackChange (nowPlaying);
}

void SynthAudioSource::setAllParameters (const float* values)
{
    if (values == nullptr)
        return;

    PatchValues patch;
    std::copy (values, values + patch.size(), patch.begin());
    synth->setAllParameters (patch);
}

void SynthAudioSource::setWheelValue (const juce::String& name, int value)
{
    // Only the two wheels, by their exact names.
    if (host != nullptr && (name == pitchWheelName || name == modWheelName))
        host->setWheelValue (name, value);
}

void SynthAudioSource::handleMidiController (int controller, int value)
{
    if (host != nullptr)
        host->handleMidiController (controller, value);
}

void SynthAudioSource::restartAudioDevice()
{
    if (host != nullptr)
        host->restartAudioDevice();
}

void SynthAudioSource::setKeyboardVelocityColours (bool on)
{
    if (host != nullptr)
        host->setKeyboardVelocityColours (on);
}

void SynthAudioSource::setOutputLevels (float leftDecibels, float rightDecibels)
{
    if (host != nullptr)
        host->setOutputLevels (leftDecibels, rightDecibels);
}
