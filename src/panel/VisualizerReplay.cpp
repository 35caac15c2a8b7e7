// What the engine reported, replayed on the message thread: the mailbox is taken every
// few milliseconds and each report runs the graphs' entry points in the order it was made.
#include "panel/Visualizer.h"

#include <algorithm>

void Visualizer::modWheelMoved (int value) noexcept
{
    pendingModWheel.store (juce::jlimit (0, 127, value));
}

void Visualizer::timerCallback()
{
    drainReports();
}

void Visualizer::drainReports()
{
    if (const auto change = mailbox.takePlaybackChange(); change >= 0)
    {
        lfoGraph->playing = change == 1;

        if (lfoGraph->playing)
            lfoGraph->startBeat = 0.0f;
    }

    if (const auto wheel = pendingModWheel.exchange (-1); wheel >= 0)
    {
        modWheelValue = (float) wheel / 127.0f;
        repaintRequested = true;
        triggerAsyncUpdate();
    }

    mailbox.takeAll ([this] (const VisualizerReport& report) { replay (report); });

    if (mailbox.takeOverflow())
        resynchronise();

    // What the reports asked for happens now, not a message later.
    for (auto& envelope : envelopes)
        envelope->handleUpdateNowIfNeeded();

    lfoGraph->handleUpdateNowIfNeeded();
    filterGraph->handleUpdateNowIfNeeded();
    handleUpdateNowIfNeeded();
}

void Visualizer::replay (const VisualizerReport& report)
{
    const int voice = report.voice, envelope = report.envelope;
    const auto voiceOk = voice < VisualizerEnvelope::numVoices;
    const auto envelopeOk = envelope < 3;

    switch (report.kind)
    {
        case VisualizerReport::envelopeNoteOn:
            if (voiceOk && envelopeOk)
                envelopeNoteOn (envelope, voice, report.a);
            break;

        case VisualizerReport::envelopeTrack:
            if (voiceOk && envelopeOk)
                envelopes[(size_t) envelope]->trackVoice (voice, report.stage, report.a, report.b, report.finished);
            break;

        case VisualizerReport::levelAtRelease:
            // The engine reports the level itself; the dot keeps 1 - level, as in trackVoice.
            if (voiceOk)
                envelopes[0]->dot (voice).levelAtRelease = 1.0f - report.a;
            break;

        case VisualizerReport::voiceStolen:
            if (voiceOk)
                envelopes[0]->dot (voice).stolen = true;
            break;

        case VisualizerReport::filterCutoff:
            filterGraph->setCutoff (voice, report.a, report.b, false, false, false);
            break;

        case VisualizerReport::filterResonance:
            filterGraph->setResonance (voice, report.a);
            break;

        case VisualizerReport::lfoPhase:
            if (voice <= VisualizerLFO::monoDot)
            {
                lfoGraph->barPosition = report.c;
                lfoGraph->updatePhase (voice, report.a, report.b);
            }
            break;

        case VisualizerReport::lfoAmount:   lfoGraph->setAmount (report.a); break;
        case VisualizerReport::noteStarted: noteStarted (report.note); break;
        case VisualizerReport::lfoNoteOn:   lfoGraph->noteOn(); break;
        case VisualizerReport::voiceRemoved: voiceRemoved (voice); break;
        case VisualizerReport::barPosition: lfoGraph->barPosition = report.a; break;
        default: break;
    }
}

void Visualizer::resynchronise()
{
    // Reports were lost: no dot can be trusted to end by itself, so all start afresh.
    auto forget = [] (VisualizerNode& dot)
    {
        dot.startRequested = dot.removeRequested = false;
        dot.hide();
    };

    for (auto& envelope : envelopes)
    {
        for (int v = 0; v < envelope->getNumDots(); ++v)
        {
            envelope->resetVoiceNode (v);
            forget (envelope->dot (v));
        }
    }

    for (int v = 0; v < lfoGraph->getNumDots(); ++v)
        forget (lfoGraph->dot (v));

    lfoGraph->retriggered.fill (false);
}

//==============================================================================
void Visualizer::noteStarted (int midiNote)
{
    lastNote = midiNote;
    repaintRequested = true;
    triggerAsyncUpdate();
}

void Visualizer::envelopeNoteOn (int e, int voice, float velocity)
{
    auto& envelope = *envelopes[(size_t) e];
    auto& node = envelope.dot (voice);
    node.stolen = false;
    envelope.releaseFrozen = false;

    if (e != 0)
    {
        envelope.resetVoiceNode (voice);
        envelope.noteSeen = true;
        node.startRequested = true;
    }
    else
    {
        lastVelocity = velocity;

        // Followed is the voice that plays, in every mode: after a voice-count change a
        // mono note may sound on a voice other than the first.
        for (auto& each : envelopes)
            each->currentVoice = voice;

        if (voiceMode == polyVoiceMode && ! polyDisplay)
        {
            hideNodesRequested = true;

            if (visibleFlag)
                triggerAsyncUpdate();
        }

        envelope.resetVoiceNode (voice);
        envelope.noteSeen = true;
        node.startRequested = true;

        auto& lfo = *lfoGraph;
        lfo.retriggered[(size_t) voice] = true;
        int target = voice;

        if (lfo.mode == VisualizerLFO::monoMode)
        {
            lfo.monoVoice = voice;
            target = VisualizerLFO::monoDot;
        }
        else
        {
            for (int v = 0; v < VisualizerLFO::numVoices; ++v)
                if (lfo.dot (v).active && ! lfo.retriggered[(size_t) v])
                    lfo.dot (v).removeRequested = true;
        }

        lfo.currentNode = target;
        lfo.dot (target).pendingLook = VisualizerNode::Look::solid;

        if (timeline)
            lfo.retriggerNodes();
        else
            lfo.triggerAsyncUpdate();

        // A new note cancels the filter curve's return to rest.
        filterGraph->stopTimer (voice);
        filterGraph->trackedVoice = voice;
    }

    if (visibleFlag && selectedGraph == e)
        repaintRequested = true;

    triggerAsyncUpdate();
}

void Visualizer::setEnvelopeNodeState (int voice, int e, bool current)
{
    auto& envelope = *envelopes[(size_t) e];
    auto& node = envelope.dot (voice);

    if (node.stateSet || node.stolen)
        return;

    if (selectedGraph == e || envelope.overlay)
    {
        node.stateSet = true;

        if (voice == envelope.currentVoice)
            envelope.updateCurrentPosition();

        if (current)
        {
            node.pendingState = VisualizerNode::State::current;
        }
        else
        {
            node.pendingState = VisualizerNode::State::bottom;
            const auto x = node.stage == VisualizerEnvelope::releaseStage ? envelope.releaseEnd.x
                                                                          : envelope.sustainMarker.getCentreX();
            node.target = { x, envelope.releaseEnd.y };
        }

        node.fadeOnRetire = true;
        node.endStateSet = true;
    }
    else
    {
        envelope.resetVoiceNode (voice);
        node.pendingState = VisualizerNode::State::current;
        node.fadeOnRetire = false;
    }

    envelope.triggerAsyncUpdate();

    if (e != 0)
        return;

    // The amplitude envelope ended: the voice is silent.
    setEnvelopeNodeState (voice, 1, true);
    setEnvelopeNodeState (voice, 2, true);

    auto& lfo = *lfoGraph;
    lfo.retriggered[(size_t) voice] = false;

    if (lfo.mode == VisualizerLFO::monoMode)
    {
        if (lfo.monoVoice == voice)
        {
            lfo.dot (VisualizerLFO::monoDot).pendingLook = VisualizerNode::Look::faded;
            lfo.triggerAsyncUpdate();
        }
    }
    else
    {
        const auto anyRetriggered = std::any_of (lfo.retriggered.begin(), lfo.retriggered.end(), [] (bool b) { return b; });

        if (anyRetriggered)
            lfo.dot (voice).removeRequested = true;
        else
            lfo.dot (voice).pendingLook = VisualizerNode::Look::faded;

        lfo.triggerAsyncUpdate();
    }

    filterGraph->startTimer (voice, VisualizerFilter::returnDelayMs);
}

void Visualizer::voiceRemoved (int voice)
{
    if (! juce::isPositiveAndBelow (voice, VisualizerEnvelope::numVoices))
        return;

    for (auto& envelope : envelopes)
        envelope->dot (voice).removeRequested = true;

    lfoGraph->dot (voice).removeRequested = true;

    if (visibleFlag)
        triggerAsyncUpdate();
}

void Visualizer::handleAsyncUpdate()
{
    for (auto& envelope : envelopes)
        envelope->handleAsyncUpdate();

    lfoGraph->handleAsyncUpdate();

    if (hideNodesRequested)
    {
        hideNodesRequested = false;
        hideInactiveNodes();
    }

    if (repaintRequested)
    {
        repaintRequested = false;

        if (isShowing())
            repaint();
    }
}
