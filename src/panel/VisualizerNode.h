#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VisualizerModule;

/** One animated dot of a visualizer graph: where a voice is on its envelope, or where an
    LFO is on its wave. It covers its whole graph, follows its target from its own 16 ms
    timer and, once its voice has finished, waits for the line its pending state names,
    fades out and tells its graph that the voice has stopped. Message thread only. */
class VisualizerNode : public juce::Component,
                       public juce::ChangeListener,
                       public juce::Timer
{
public:
    /** What the dot waits for before it retires. */
    enum class State { none, current, bottom };
    /** LFO dots: a look still to apply. */
    enum class Look { none, solid, faded };

    static constexpr int tickMs = 16;

    VisualizerNode (VisualizerModule& owner, int envelopeIndex, int voice);
    ~VisualizerNode() override;

    /** Shows the dot at once (a running fade is cancelled) and starts following the target. */
    void start();

    /** Inactive, invisible, timer stopped. */
    void hide();

    void paint (juce::Graphics&) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    VisualizerModule& owner;
    const int envelopeIndex;   ///< 0..2, or -1 for LFO dots
    const int voice;           ///< 0..5, or 6 for the shared mono LFO

    bool startRequested = false, active = false, retired = false, stateSet = false, endStateSet = false;
    bool removeRequested = false, stolen = false, fadeOnRetire = false, overlay = false;
    State pendingState = State::none;
    Look pendingLook = Look::none;
    int fadeMs = 500;
    int stage = 0, releasedAtStage = 2;
    float progress = 0.0f, levelInverse = 0.0f, progressAtRelease = 0.0f, levelAtRelease = 0.0f;
    float heldValue = 0.0f;
    juce::Point<float> target, lastDrawn;
    float opacity = 1.0f;

    juce::ComponentAnimator animator;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisualizerNode)
};
