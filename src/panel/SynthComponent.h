#pragma once

#include "controls/ButtonKelvora.h"
#include "controls/DBMeter.h"
#include "controls/FixedSlider.h"
#include "controls/HintComponent.h"
#include "controls/Labels.h"
#include "controls/MyButton.h"
#include "controls/MyComboBox.h"
#include "controls/SynthLookAndFeel.h"
#include "engine/SynthOwner.h"
#include "panel/PanelViews.h"
#include "panel/Visualizer.h"
#include "patch/SynthParams.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class PatchScorer;
class ChallengeScreenHooks;

/** The synth panel: one control per synth parameter (all but osc1Semi), with captions,
    section titles, the visualizer and the level meter, laid out at the UI scale.

    Every control change takes one path: the control's listener callback here calls
    SynthOwner::setParameter, then the change handlers (sliderParameterChanged,
    comboParameterChanged, buttonParameterChanged), which keep the dependent controls,
    the visualizer and the marks up to date. Learner's edits, MIDI controllers and whole
    patches (the patch manager calls the handlers itself) all go this way.

    It keeps two patches: the hidden one the learner must rebuild and the learner's own
    (visible) one, which only changes while hiddenPatchShown is 0. Message thread only,
    except handleMidiController (audio thread). */
class SynthComponent : public juce::Component,
                       public juce::ComboBox::Listener,
                       public juce::Slider::Listener,
                       public juce::Button::Listener,
                       public juce::AsyncUpdater,
                       public juce::MultiTimer,
                       public RadioGroupHost
{
public:
    explicit SynthComponent (SynthOwner& owner);
    ~SynthComponent() override;

    //==============================================================================
    // Controls

    /** The control of a parameter by kind; null when it has none of that kind. */
    FixedSlider* getSlider (int paramIndex) const noexcept;
    MyComboBox* getComboBox (int paramIndex) const noexcept;
    MyButton* getButton (int paramIndex) const noexcept;
    juce::Component* getControl (int paramIndex) const noexcept;

    /** A caption or section title by component name; null when there is none. */
    SynthLabel* getLabel (const juce::String& name) const;

    //==============================================================================
    // Listener callbacks: the start of every control change

    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    /** Switches the other members of the button's radio group off: the LFO pair silently,
        the voice modes with notifications (so their parameters become 0). */
    void applyRadioGroups (juce::Button* button) override;

    //==============================================================================
    // Change handlers (the patch manager calls them too, after setting a control silently)

    void sliderParameterChanged (int index, float value);
    void comboParameterChanged (int index, float value);
    void buttonParameterChanged (int index, juce::NotificationType notify, float value);

    /** While one lives, the changes are the program's own (a whole patch put on the panel,
        tempo-synced values sent again for a phrase): they reach the engine, the marks and
        the learner's patch as any change does, but the challenge screen is not told, so
        they never pass for the learner's turn of a control. */
    struct BulkLoad
    {
        explicit BulkLoad (SynthComponent& p) : panel (p)   { ++panel.bulkLoads; }
        ~BulkLoad()                                         { --panel.bulkLoads; }

        SynthComponent& panel;
        JUCE_DECLARE_NON_COPYABLE (BulkLoad)
    };

    /** The captions beside the oscillator mix: "FM 1" / "1" and "2" with " S+R", " Sync" or " Ring". */
    void updateOscTitles();

    //==============================================================================
    // Queries and commands

    /** Slider value, toggle state (0 or 1) or selected item id; 0 without a control. */
    float getParameterValue (int index) const;

    /** The control exists, is free (lock state 0) and visible. */
    bool isControlActive (int index) const;

    /** The learner's patch, with the hidden patch's value for every control the lesson hides.
        Entries without a control are left as they were. */
    void getVisiblePatchValues (PatchValues& out) const;

    /** Frees every control the lesson does not hide: lock state 0, full opacity, enabled. */
    void unlockAllControls();

    void toggleVisualizer();
    void setVisualizerShown (bool show);
    bool isVisualizerShown() const;

    /** Audio thread: a MIDI controller. CC 1 moves the visualizer's mod-wheel display; any
        other completes a waiting MIDI learn and, when bound, is applied to its control on
        the message thread (the latest one wins). */
    void handleMidiController (int cc, int value);

    void handleAsyncUpdate() override;

    /** A hint timer: hides the bubbles of older hint entries. */
    void timerCallback (int timerId) override;

    //==============================================================================
    // Layout

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Knobs drag 150, 200 or 250 pixels for the full range by their number of fixed values
        (osc2Semi always 250), or 250 while fixed values are off. */
    void updateDragSensitivities();

    /** The layout's size in design units. */
    static constexpr int designWidth = 672, designHeight = 422;

    //==============================================================================
    // Correctness marks

    void setControlMark (int paramIndex, int mark);
    void updateSliderMark (FixedSlider& slider, int paramIndex, bool alsoDependent, float value);
    void updateComboMark (MyComboBox& box, int paramIndex, bool alsoDependent, float value);
    void updateButtonMark (MyButton& button, int paramIndex, bool alsoDependent, float value);

    /** The hint: marks every visible wrong control and remembers the marks per value.
        True when any visible control was judged wrong. */
    bool markAllControls();

    void clearControlMarks();
    void updateHiddenMarkIndicator();

    /** Whether a and b lie at most maxSteps apart in the slider's fixed values (a value not
        in the list sits just past its end). */
    bool isWithinDetents (int paramIndex, int maxSteps, float a, float b) const;

    /** The control re-judged together with this one, or -1. */
    int dependentControlOf (int paramIndex) const;

    //==============================================================================
    // Lessons and files

    /** Shows, hides and locks controls and titles, narrows fixed values, rebuilds combo
        items and chooses the visualizer's graphs from a lesson's control element; writes
        each control's visibility value into scoredFlags. */
    void applyLessonControls (const juce::XmlElement& element, std::array<int, SynthParams::numParams>& scoredFlags);

    /** Writes the learner's patch to userPatchFile(); path receives its full path either
        way. False when the file could not be written. */
    bool saveUserPatchFile (juce::String& path);

    /** "<user application data>/Application Support/Kelvora/userPre.xml". */
    static juce::File userPatchFile();

    //==============================================================================
    const ScoringContext& getScoringContext() const noexcept   { return scoringContext; }
    PanelScoringContext& getScoringContext() noexcept          { return scoringContext; }
    RandomizerPanel& getRandomizerPanel() noexcept             { return randomizerView; }

    /** A hint bubble of the challenge screen over the panel, placed beside its target. */
    struct HintBubble
    {
        std::unique_ptr<HintComponent> hint;
        int targetParam = -1;               ///< negative: placed at `area` itself
        juce::Rectangle<float> area;        ///< design units; x and y count only without a target
        float arrowLength = 10.0f;
        juce::String direction;             ///< "up", "down", "left" or "right"
    };

    /** Parameters whose controls the shown visualizer covers (unison and the effects). */
    static const std::array<int, 15> visualizerCoveredParams;

    //==============================================================================
    // State

    SynthOwner* synthOwner;
    PatchScorer* patchScorer = nullptr;
    juce::Font titleFont;
    SynthLookAndFeel lookAndFeel;

    std::vector<FixedSlider*> sliders;
    std::vector<SynthLabel*> sectionTitles;
    std::vector<int> sectionTitleLockStates;     ///< by position in sectionTitles: 0 free, 1 locked, 2 hidden
    std::vector<MyComboBox*> comboBoxes;
    std::vector<MyButton*> buttons;
    std::vector<MyButton*> lfoModeGroup, voiceModeGroup;

    std::vector<HintBubble> hintBubbles;
    std::unique_ptr<HintComponent> orangeHint;
    juce::String currentHintName;

    bool liveMarking = false;
    bool fixedValuesEnabled = true;
    bool hiddenMarkIndicator = false;
    int polyVoiceCount = 2;
    int hiddenPatchShown = 0;

    /** How many BulkLoad scopes are open. */
    int bulkLoads = 0;

    PatchValues hiddenValues, visibleValues;

    /** Fader tracks by mark 0-3, which the faders draw, and the wordmark. */
    std::array<juce::Image, 4> trackImages;
    juce::Image wordmark;

    ButtonKelvora* visualizerButton = nullptr;
    Visualizer* visualizer = nullptr;
    SynthLabel* visualizerLabel = nullptr;
    DBMeter* meter = nullptr;

private:
    /** The bookkeeping every control carries, whatever its class. */
    struct ControlFields
    {
        juce::Component* component = nullptr;
        int* lockState = nullptr;
        int* mark = nullptr;
        juce::Component** caption = nullptr;
    };

    ControlFields fieldsOf (int paramIndex) const noexcept;
    int titleLockState (const juce::String& name) const;

    void createControls();
    void buildControlLists();
    void setUpSliders();
    void setUpListenersAndFocus();

    /** Adds a child the panel owns, in creation (z-) order. */
    template <typename ControlType>
    ControlType* own (std::unique_ptr<ControlType> child, bool visible = true)
    {
        auto* raw = child.get();
        addChildComponent (raw);
        raw->setVisible (visible);
        ownedChildren.push_back (std::move (child));
        return raw;
    }

    void setControlShown (int paramIndex, bool shown);
    void renderMark (int paramIndex);
    int rememberedMark (int paramIndex, float value) const;
    void updateMark (int paramIndex, bool alsoDependent, float value);
    int judge (int paramIndex, float value) const;
    ChallengeScreenHooks* challengeScreen() const;
    void reportControlChanged (int index, float value);
    void showOrangeHintOnce();
    void placeHintBubbles();
    void setSelectedVoiceCount (int itemId, juce::NotificationType notify);
    void enableVoiceCountItems (bool poly);

    // The visualizer's side of the panel, in one place (see SynthComponentVisualizer.cpp).
    void createVisualizer();
    void visualizerParameterChanged (int index, float value);
    void applyLessonToVisualizer (const juce::XmlElement& element);
    void showControlsOnVisualizer();
    bool visualizerHasParent() const;

    std::vector<std::unique_ptr<juce::Component>> ownedChildren;
    std::array<FixedSlider*, SynthParams::numParams> sliderByIndex {};
    std::array<MyComboBox*, SynthParams::numParams> comboByIndex {};
    std::array<MyButton*, SynthParams::numParams> buttonByIndex {};
    std::vector<SynthLabel*> labels;
    SynthLabel* oscMix1Label = nullptr;
    SynthLabel* oscMix2Label = nullptr;

    // The latest controller from the audio thread: (cc << 8) | value, -1 when none.
    std::atomic<int> queuedController { -1 };

    PanelScoringContext scoringContext { *this };
    PanelRandomizerView randomizerView { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthComponent)
};
