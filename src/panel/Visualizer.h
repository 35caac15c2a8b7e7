#pragma once

#include "controls/MyComboBox.h"
#include "engine/VisualizerMailbox.h"
#include "panel/VisualizerEnvelope.h"
#include "panel/VisualizerFilter.h"
#include "panel/VisualizerLFO.h"
#include "panel/VisualizerLessonSettings.h"
#include "patch/ParamIndex.h"
#include "patch/SynthParams.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

class SynthLabel;

/** The synth panel's graph panel: one of five graphs of the current sound (amplitude,
    filter or modulation envelope, LFO wave, filter response) with plain-word captions of
    what its vertical axis means, four drawing options, and a dot per sounding voice that
    follows the engine.

    Threads. Everything here runs on the message thread except modWheelMoved and what the
    engine posts into the mailbox (see VisualizerMailbox). A timer on the message thread
    takes the engine's reports from the mailbox and replays them in order, so every field
    below is written and read on the message thread only.

    Design units: the panel is placed in a box of 428 by 106 units and draws rows 0 to 108,
    columns 0 to 429; every coordinate is multiplied by ShellGlobals::uiScale when used. */
class Visualizer : public juce::Component,
                   public VisualizerEndpoint,
                   public juce::ComboBox::Listener,
                   public juce::Button::Listener,
                   public juce::AsyncUpdater,
                   private juce::Timer
{
public:
    /** Graph numbers; the selector's item id is the number plus 1. */
    enum Graph { noGraph = -1, ampEnvelopeGraph = 0, filterEnvelopeGraph = 1, modEnvelopeGraph = 2,
                 lfoGraphNumber = 3, filterResponseGraph = 4 };

    /** voiceMode values: the parameter index of the voice-mode button that is on. */
    enum VoiceMode { monoVoiceMode = ParamIndex::mono, legatoVoiceMode = ParamIndex::legato, polyVoiceMode = ParamIndex::poly };

    /** Units above the highest and below the lowest drawn level: the band is 12 to 96. */
    static constexpr float margin = 12.0f;
    static constexpr int reportPollMs = 16;

    Visualizer();
    ~Visualizer() override;

    //==============================================================================
    // The synth panel (message thread).

    /** Offers the graphs whose keys the "|"-joined list contains ("ampEnv", "filterEnv",
        "modEnv", "lfo", "filterGraph") and selects the first; none leaves nothing selected. */
    void showGraph (const juce::String& graphList);

    /** Shows the option and overlay toggles that the selected graph and the lesson allow. */
    void updateButtons();

    /** One changed parameter, in the units the panel passes: fm and mainVol as the slider's
        0..1 position, pulse widths below 0.01 as 0.5, the LFO-mode and voice-mode buttons
        as 1.0 when switched on (only then). */
    void parameterChanged (int parameterIndex, float value);

    /** A whole patch in parameter values, converted as the panel converts them;
        sliderPosition gives a slider's 0..1 position for a value (fm and mainVol). */
    void setPatch (const PatchValues& values, const std::function<float (int index, float value)>& sliderPosition);

    /** Applies what a lesson's control element says about the visualizer. Returns false
        when it offers no graph (the panel then hides its visualizer toggle). */
    bool applyLessonControls (const juce::XmlElement& element, const VisualizerLessonSettings::GraphDefaults& defaults);
    bool applyLessonSettings (const VisualizerLessonSettings& settings);

    /** False while the learner hears the hidden patch: no dot moves, note-ons repaint nothing. */
    void setVisibleFlag (bool shouldFollow)          { visibleFlag = shouldFollow; }

    /** Draws the three envelopes as if dynamic release were off until the next note-on. */
    void setReleaseFrozen (bool frozen);

    //==============================================================================
    // The engine.

    /** MIDI controller 1 arrived (0..127). Any thread: the value is handed over. */
    void modWheelMoved (int value) noexcept;

    /** Where the engine posts its reports (SynthOwner::setVisualizer finds it here). */
    VisualizerMailbox& getMailbox() noexcept override { return mailbox; }

    /** Replays what the engine reported since the last look (the poll timer calls it). */
    void drainReports();

    // What the reports replay (message thread).
    void noteStarted (int midiNote);
    void envelopeNoteOn (int envelopeIndex, int voice, float velocity);
    void setEnvelopeNodeState (int voice, int envelopeIndex, bool current);
    void voiceRemoved (int voice);

    //==============================================================================
    VisualizerEnvelope& getEnvelope (int index) noexcept    { return *envelopes[(size_t) index]; }
    VisualizerLFO& getLfoGraph() noexcept                   { return *lfoGraph; }
    VisualizerFilter& getFilterGraph() noexcept             { return *filterGraph; }
    MyComboBox& getSelector() noexcept                      { return *visType; }

    /** The graphs' levels, from the options and the patch (paint does this first). */
    void updateLevels();

    /** Overlay toggles on, in envelope order. */
    bool isOverlaid (int envelopeIndex) const noexcept;

    void visibilityChanged() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void handleAsyncUpdate() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    //==============================================================================
    // State, read by the graphs.
    int selectedGraph = ampEnvelopeGraph;
    juce::String graphList;
    bool dynamicHeight = false, dynamicRelease = true, polyDisplay = false, timeline = false;
    bool visibleFlag = true;
    bool dynamicHeightAllowed = true, dynamicReleaseAllowed = true, polyAllowed = true, timelineAllowed = true;
    int voiceMode = monoVoiceMode;
    int velocityDest = 0;           ///< velDest item id: 1 OFF, 2 VOLUME, 3 CUTOFF, 4 FILTER ENV
    int modWheelDest = 0;           ///< mwDest item id: 1 OFF, 2 CUTOFF, 3 RES, 4 LFO AMT, 5 LFO RATE
    int lastNote = 24;
    int osc2Semi = 0;
    float lastVelocity = 0.0f, velocityAmount = 0.0f, modWheelValue = 0.0f, modWheelAmount = 0.0f;
    float cutoff = 0.0f, fmAmount = 0.0f, osc1PW = 0.0f, osc2PW = 0.0f, oscMix = 0.0f;
    bool repaintRequested = false, hideNodesRequested = false;
    juce::Colour lineColour { 0xff4a4b4b }, captionColour { 0xff777777 };

    /** Width of an envelope segment of 10 s: 88 units with three time segments shown, else 132. */
    int segmentWidth = 88;

private:
    /** What paint writes beside the selected graph, worked out by updateLevels. */
    struct Captions
    {
        enum Marker { none, atBottom, atTop };

        juce::String bottomText, topText, middleText;
        Marker wheelMarker = none, velocityMarker = none;
        float pitchLine = -1.0f, captionHeight = 84.0f, centre = 54.0f;
    };

    void updateGraphVisibility();
    void hideInactiveNodes();
    void replay (const VisualizerReport& report);
    void resynchronise();
    bool envelopeShowing (int index) const;
    bool lfoShowing() const;
    void setEnvelopeTime (VisualizerEnvelope::Segment& segment, float milliseconds);

    void updateEnvelopeLevels();
    void updateLfoLevels();
    void paintEnvelopeCaptions (juce::Graphics& g);
    void paintLfoCaptions (juce::Graphics& g);
    void timerCallback() override;

    VisualizerMailbox mailbox;
    Captions captions;
    std::atomic<int> pendingModWheel { -1 };

    std::unique_ptr<MyComboBox> visType;
    std::unique_ptr<juce::Button> visDynamicHeight, visDynamicRelease, visPolyButton, visTimelineButton;
    std::unique_ptr<juce::Button> visAmpButton, visFilterButton, visModButton;
    std::unique_ptr<SynthLabel> dynamicHeightLabel, dynamicReleaseLabel, visPolyLabel, visTimelineLabel;
    std::unique_ptr<SynthLabel> visAmpLabel, visFilterLabel, visModLabel;
    std::array<std::unique_ptr<VisualizerEnvelope>, 3> envelopes;
    std::unique_ptr<VisualizerLFO> lfoGraph;
    std::unique_ptr<VisualizerFilter> filterGraph;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Visualizer)
};
