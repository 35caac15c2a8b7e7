#pragma once

#include <juce_core/juce_core.h>

class VisualizerEndpoint;

/** What the synth panel and the patch manager reach the engine through, and what the
    engine reaches back through: tempo, wheels, MIDI controllers, output levels and the
    visualizer. The audio source implements it.

    The visualizer reports at the end are called from the audio thread, each only when
    `isVisualizerActive` holds; the implementation forwards them to the visualizer when
    one is set and has a parent, handing the work to the message thread. Their bodies
    do nothing, so an owner without a visualizer need not override them. */
class SynthOwner
{
public:
    virtual ~SynthOwner() = default;

    virtual void setParameter (int index, float value) = 0;
    virtual void applyParameterChanges() = 0;
    virtual double getTempo() = 0;
    virtual void setWheelValue (const juce::String& name, int value) = 0;
    virtual void handleMidiController (int controller, int value) = 0;
    virtual void releaseAllVoicesFast() = 0;
    virtual void restartAudioDevice() = 0;
    virtual void setAllParameters (const float* values) = 0;
    virtual void setLfoCyclesPerBeat (float cycles) = 0;
    virtual void setDelayTimeSetting (float /*setting*/) {}
    virtual void setKeyboardVelocityColours (bool on) = 0;
    virtual void setOutputLevels (float leftDecibels, float rightDecibels) = 0;
    virtual void setVisualizer (VisualizerEndpoint* visualizer) = 0;
    virtual bool isPlaying() = 0;
    virtual bool isVisualizerActive() { return true; }

    //==============================================================================
    // Visualizer reports (audio thread). Envelope index: 0 amp, 1 filter, 2 modulation.

    /** An envelope of a voice restarted its attack with the note's velocity (0 to 1). */
    virtual void visualizerEnvelopeNoteOn (int /*envelopeIndex*/, int /*voice*/, float /*velocity*/) {}

    /** After every rendered block of an envelope: stage (0 attack, 1 decay, 2 sustain,
        3 release), progress through it (1 in sustain), 1 - its last value, and whether
        it reached its end in the block. */
    virtual void visualizerTrackEnvelope (int /*envelopeIndex*/, int /*voice*/, int /*stage*/,
                                          float /*progress*/, float /*levelInverse*/, bool /*finished*/) {}

    /** The amp envelope's release now starts from `level` (sustain changed in a release). */
    virtual void visualizerSetLevelAtRelease (int /*voice*/, float /*level*/) {}

    /** The voice is being stolen: its amp envelope fades before a deferred note. */
    virtual void visualizerVoiceStolen (int /*voice*/) {}

    /** The filter's cutoff without (rest) and with its modulation, both 0 to 0.96. */
    virtual void visualizerFilterCutoff (int /*voice*/, float /*restCutoff*/, float /*currentCutoff*/) {}

    /** The filter's resonance, 0 to 0.954. */
    virtual void visualizerFilterResonance (int /*voice*/, float /*resonance*/) {}

    /** After every rendered block of an LFO with an owner (voice 0 to 5, 6 the mono LFO):
        the phase as a fraction of the cycle, the last output and the beat position. */
    virtual void visualizerLfoPhase (int /*voice*/, float /*phase*/, float /*value*/, float /*beatPosition*/) {}

    /** An LFO's effective amount (0 to 1) changed. */
    virtual void visualizerLfoAmount (float /*amount*/) {}

    /** A voice starts a note (MIDI note number). */
    virtual void visualizerNoteStarted (int /*note*/) {}

    /** A note-on passed the duplicate filter (the LFO graph's note marker). */
    virtual void visualizerLfoNoteOn() {}

    /** A voice count change removed the voice with this index. */
    virtual void visualizerVoiceRemoved (int /*voice*/) {}

    /** The phrase player started (its LFO graph starts at beat 0) or stopped. Message thread. */
    virtual void visualizerPlaybackChanged (bool /*playing*/) {}

    /** The bar position (0 to 4 beats) at the start of playback, with "LFO Trig" on. */
    virtual void visualizerBarPosition (float /*barPosition*/) {}
};
