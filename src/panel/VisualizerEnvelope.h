#pragma once

#include "panel/VisualizerModule.h"

/** One of the visualizer's three envelope graphs (amplitude, filter, modulation): the
    envelope as the learner set it, time compressed so short segments stay readable, and
    a dot per voice that the engine's reports move along the curve. With dynamic release
    the release starts where the key was let go and the parts the voice never reached
    are drawn faded.

    Coordinates are design units local to the graph (285 by 108); y grows downwards.
    Message thread only: the panel replays the engine's reports here. */
class VisualizerEnvelope : public VisualizerModule
{
public:
    enum Stage { attackStage = 0, decayStage = 1, sustainStage = 2, releaseStage = 3 };

    /** shownFlag: 0 hidden, 1 shown, 2 skipped by the current voice (faded), 3 cut by its release. */
    struct Segment
    {
        float time = 0.0f;      ///< milliseconds
        int shownFlag = 1, labelFlag = 1;
        float scaled = 0.0f;    ///< (time / 10000) ^ 0.35
    };

    struct Level
    {
        float level = 0.0f;
        int shownFlag = 1, labelFlag = 1;
    };

    static constexpr int numVoices = 6;

    VisualizerEnvelope (Visualizer& owner, int index);

    /** Selected (visible, not overlay), overlaid, or hidden. */
    void setShown (bool visible, bool overlay);

    /** The voice starts again, or its dot is abandoned. */
    void resetVoiceNode (int voice);

    /** The point of the curve at a progress through a stage and a level 1 - levelInverse. */
    juce::Point<float> positionOnSegment (int voice, int stage, float progress, float levelInverse);

    /** Where the current voice's release starts and ends. */
    void updateCurrentPosition();

    /** The envelope of a voice after a rendered block (the engine's report). */
    void trackVoice (int voice, int stage, float progress, float levelInverse, bool finished);

    /** Dots resting on the sustain are placed again at the next paint. */
    void requeueSustainNodes();

    /** The corners of the curve from the segments, levels and segment width (paint does this). */
    void layoutCurve();

    /** Segment 0 attack, 1 decay, 2 sustain, 3 release. */
    void setSegmentFlags (int segment, int shownFlag, int labelFlag);
    int getSegmentShownFlag (int segment) const;

    static float scaledTime (float milliseconds);

    void voiceStopped (int voice) override;
    void handleAsyncUpdate() override;
    void paint (juce::Graphics&) override;

    Segment attack, decay, release;
    Level sustain;
    float amount = 0.0f;
    int destination = 0;        ///< modulation envelope: 1 OFF, 3 PITCH OSC 2, 4 PITCH, 5 FM
    bool noteSeen = false, overlay = false, labelsShown = true, releaseFrozen = false;

    juce::Point<float> attackStart { 10.0f, 96.0f }, attackEnd, decayStart, decayEnd, releaseStart, releaseEnd;
    juce::Rectangle<float> sustainMarker;
    juce::Path releasePath;
    juce::Array<int> pendingVoices;

private:
    bool dynamicReleaseOn() const noexcept;
    juce::Colour segmentColour (const Segment& segment, float gradientEnd, float gradientStartX, float gradientEndX,
                                juce::ColourGradient& gradient, bool& useGradient);
    juce::Path curveTo (juce::Point<float> start, juce::Point<float> end) const;
    void paintLetter (juce::Graphics&, const juce::String& letter, juce::Rectangle<float> box, juce::Colour colour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisualizerEnvelope)
};
