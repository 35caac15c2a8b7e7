#pragma once

#include "panel/VisualizerNode.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class Visualizer;

/** The visualizer's colours for one envelope: its line and dots when selected, its fill
    when selected and line when overlaid, and its dots when overlaid. */
struct VisualizerColours
{
    juce::Colour strong, translucent, dark;
};

/** Amplitude, filter and modulation envelope, in graph-number order; the LFO and filter
    graphs use the amplitude set. */
extern const std::array<VisualizerColours, 3> visualizerPalette;

/** The base of the visualizer's five graphs: its dots, colours and the vertical levels
    that the panel computes for it before it paints. Ignores the mouse and never takes
    keyboard focus. Message thread only. */
class VisualizerModule : public juce::Component,
                         public juce::AsyncUpdater
{
public:
    VisualizerModule (const juce::String& componentName, Visualizer& owner, int index);
    ~VisualizerModule() override;

    /** A dot of this graph has retired. */
    virtual void voiceStopped (int /*voice*/) {}

    void handleAsyncUpdate() override {}
    void resized() override;

    VisualizerNode& dot (int voice) noexcept        { return *dots.getUnchecked (voice); }
    int getNumDots() const noexcept                 { return dots.size(); }

    Visualizer& owner;
    const int index;
    int currentVoice = 0;
    bool repaintRequested = false;

    juce::Colour lineColour { 0xff41bae7 }, fillColour { 0x4441bae7 }, markerColour { 0xff41bae7 };

    /** Design units: the curve's top and bottom with velocity, the same without, the mod-wheel line. */
    float top = 12.0f, restTop = 12.0f, bottom = 96.0f, restBottom = 96.0f, wheelLevel = 96.0f;

protected:
    void addDot (int envelopeIndex, int voice);

    /** Scales the context to design units. */
    static void useDesignUnits (juce::Graphics& g);

private:
    juce::OwnedArray<VisualizerNode> dots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisualizerModule)
};
