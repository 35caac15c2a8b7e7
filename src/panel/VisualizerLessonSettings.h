#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** What a lesson's control element says about the visualizer: the offered graphs, which
    envelope segments are drawn and lettered, and which drawing options are offered. */
struct VisualizerLessonSettings
{
    /** Defaults of the five graph keys: whether the related part of the synth panel is
        visible once the lesson has shown and hidden its controls (the AMP ENVELOPE title,
        the fEnvAmt slider, the MOD ENVELOPE title, the LFO title, the FILTER title). */
    struct GraphDefaults
    {
        bool ampEnvelope = false, filterEnvelope = false, modEnvelope = false, lfo = false, filterGraph = false;
    };

    struct SegmentFlags
    {
        int shown = 1, label = 1;
    };

    /** Segments in the order attack, decay, sustain, release. */
    using EnvelopeFlags = std::array<SegmentFlags, 4>;

    /** The "|"-joined graph keys, built as the lesson writes them (it may begin with "|"). */
    juce::String graphList;

    /** Amplitude, filter and modulation envelope (the modulation envelope has only attack and decay keys). */
    std::array<EnvelopeFlags, 3> segments {};

    bool dynamicHeightAllowed = true, dynamicReleaseAllowed = true, polyAllowed = true, timelineAllowed = true;

    /** Reads the lesson control element (missing attributes take their defaults). */
    static VisualizerLessonSettings fromLessonElement (const juce::XmlElement& element, const GraphDefaults& defaults);

    /** Number of segment keys an envelope has: 4, or 2 for the modulation envelope. */
    static int numSegmentKeys (int envelope) noexcept   { return envelope == 2 ? 2 : 4; }
};
