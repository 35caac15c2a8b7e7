#pragma once

#include "panel/VisualizerModule.h"

/** The visualizer's filter graph: a schematic response curve (low, high or band pass)
    whose cutoff follows the voice that played last and falls back to the rest cutoff
    300 ms after that voice went silent. Graph-local design units (337 by 108).
    Message thread only: the panel replays the engine's reports here. */
class VisualizerFilter : public VisualizerModule,
                         public juce::MultiTimer
{
public:
    static constexpr int returnDelayMs = 300;

    explicit VisualizerFilter (Visualizer& owner);

    void setCutoff (int voice, float restCutoff, float currentCutoff, bool showRest, bool restOnly, bool force);
    void setResonance (int voice, float resonance);

    void handleAsyncUpdate() override;
    void paint (juce::Graphics&) override;
    void timerCallback (int timerId) override;

    /** The outline that paint strokes, in pixels (empty for an unknown type). */
    juce::Path responsePath() const;

    int type = 1;                ///< filterType item id: 1 low pass, 3 high pass, 4 band pass
    int trackedVoice = 0;
    float restCutoff = 0.0f, shownCutoff = 0.0f, resonanceShape = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisualizerFilter)
};
