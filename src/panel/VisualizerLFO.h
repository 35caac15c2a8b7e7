#pragma once

#include "panel/VisualizerModule.h"

/** The visualizer's LFO graph: one cycle of the LFO's wave, or with the timeline option
    as many cycles as fall in a bar, and a dot per running LFO (six voices' LFOs and the
    shared mono LFO, dot 6). Coordinates are design units local to the graph (285 by 108).
    Message thread only: the panel replays the engine's reports here. */
class VisualizerLFO : public VisualizerModule
{
public:
    static constexpr int monoDot = 6;
    static constexpr int monoMode = 35, perVoiceMode = 36;     ///< the mode values: lfoMono's and lfoPoly's index
    static constexpr int numVoices = 6;

    explicit VisualizerLFO (Visualizer& owner);

    /** The "LFO Trig" display option. */
    void setOption (bool on);

    /** lfoRate 0..5: 2^rate cycles per bar. */
    void setRate (float rateValue);

    /** Hides the dots that the destination and mode leave without an LFO. */
    void updateNodeVisibility();

    /** With the timeline on: only the followed dot is shown. */
    void retriggerNodes();

    /** A note-on passed the synthesiser's duplicate filter. */
    void noteOn();

    /** An LFO after a rendered block: its phase in the cycle (0..1) and its output. */
    void updatePhase (int voice, float phase, float value);

    void setAmount (float newAmount);

    void handleAsyncUpdate() override;
    void paint (juce::Graphics&) override;

    int wave = 2;            ///< lfoWave item id: 2 triangle, 3 saw, 5 pulse, 6 sample-and-hold
    int destination = 1;     ///< lfoDest item id
    int mode = monoMode;
    int monoVoice = -1;
    int cycles = 4, cycleIndex = 0, currentNode = monoDot;
    float amount = 0.0f, barPosition = 0.0f, startBeat = 0.0f, phaseOffset = 0.0f;
    float cycleWidth = 265.0f / 4.0f, lastPhase = 0.0f;
    bool skipNextWrap = false, keyTrigger = true, playing = false;
    std::array<bool, numVoices> retriggered {};

private:
    void addCycle (juce::Path& path, float x0, float width, bool& started) const;
    juce::Path wavePath() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisualizerLFO)
};
