#include "panel/Visualizer.h"
#include "controls/Labels.h"
#include "controls/MyButton.h"
#include "controls/MyComboBox.h"
#include "controls/ShellGlobals.h"
#include "engine/SynthOwner.h"
#include "patch/ParamIndex.h"

#include <iterator>

namespace
{
    struct GraphKey
    {
        const char* key;
        const char* text;
    };

    // In graph-number order.
    const GraphKey graphKeys[] { { "ampEnv", "AMP ENV" }, { "filterEnv", "FIL ENV" }, { "modEnv", "MOD ENV" },
                                 { "lfo", "LFO" }, { "filterGraph", "FILTER" } };

    // What names an envelope in the graph list, for the overlay toggles.
    const char* const envelopeFragments[] { "amp", "filterEnv", "mod" };

    std::unique_ptr<juce::Button> makeToggle (const juce::String& name, juce::Colour colour = {})
    {
        auto button = std::make_unique<MyButton> (name);
        button->setClickingTogglesState (true);
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);

        if (! colour.isTransparent())
        {
            button->useCustomColour = true;
            button->customColour = colour;
        }

        return button;
    }

    std::unique_ptr<SynthLabel> makeLabel (const juce::String& name, const juce::String& text,
                                           float baseHeight = 0.0f, juce::Colour colour = {})
    {
        auto label = std::make_unique<SynthLabel> (name, text, "roman");
        label->setJustificationType (juce::Justification::centredLeft);
        label->setWantsKeyboardFocus (false);
        label->setMouseClickGrabsKeyboardFocus (false);
        label->setInterceptsMouseClicks (false, false);

        if (baseHeight > 0.0f)
            label->baseFontHeight = baseHeight;

        if (! colour.isTransparent())
            label->setColour (juce::Label::textColourId, colour);

        return label;
    }
}

//==============================================================================
Visualizer::Visualizer()
{
    setName ("Visualizer");
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    visType = std::make_unique<MyComboBox> ("visType");
    visType->showArrows = true;
    visType->setWantsKeyboardFocus (false);
    visType->setMouseClickGrabsKeyboardFocus (false);
    visType->addListener (this);
    addAndMakeVisible (*visType);

    auto addToggle = [this] (std::unique_ptr<juce::Button>& button, const juce::String& name, juce::Colour colour)
    {
        button = makeToggle (name, colour);
        button->addListener (this);
        addAndMakeVisible (*button);
    };

    auto addLabel = [this] (std::unique_ptr<SynthLabel>& label, std::unique_ptr<SynthLabel> made)
    {
        label = std::move (made);
        addAndMakeVisible (*label);
    };

    addToggle (visDynamicHeight, "visDynamicHeight", {});
    addLabel (dynamicHeightLabel, makeLabel ("dynamicHeightLabel", "Dyn. Range"));
    addToggle (visDynamicRelease, "visDynamicRelease", {});
    addLabel (dynamicReleaseLabel, makeLabel ("dynamicReleaseLabel", "Dyn. Release"));
    addToggle (visPolyButton, "visPolyButton", {});
    addLabel (visPolyLabel, makeLabel ("visPolyLabel", "Poly"));
    addToggle (visTimelineButton, "visTimelineButton", {});
    addLabel (visTimelineLabel, makeLabel ("visTimelineLabel", "Timeline"));

    const std::array<std::unique_ptr<juce::Button>*, 3> overlayToggles { &visAmpButton, &visFilterButton, &visModButton };
    const std::array<std::unique_ptr<SynthLabel>*, 3> overlayLabels { &visAmpLabel, &visFilterLabel, &visModLabel };
    const char* const overlayNames[] { "visAmp", "visFilter", "visMod" };
    const char* const overlayTexts[] { "Amp", "Filter", "Mod" };

    for (size_t e = 0; e < 3; ++e)
    {
        const auto colour = visualizerPalette[e].strong;
        addToggle (*overlayToggles[e], juce::String (overlayNames[e]) + "Button", colour);
        addLabel (*overlayLabels[e], makeLabel (juce::String (overlayNames[e]) + "Label", overlayTexts[e], 10.0f, colour));
    }

    visDynamicRelease->setToggleState (true, juce::dontSendNotification);

    for (int e = 0; e < 3; ++e)
    {
        envelopes[(size_t) e] = std::make_unique<VisualizerEnvelope> (*this, e);
        addChildComponent (*envelopes[(size_t) e]);
    }

    // Amplitude in front, then filter, then modulation, until a graph is selected.
    envelopes[1]->toBehind (envelopes[0].get());
    envelopes[2]->toBehind (envelopes[1].get());

    lfoGraph = std::make_unique<VisualizerLFO> (*this);
    addChildComponent (*lfoGraph);
    filterGraph = std::make_unique<VisualizerFilter> (*this);
    addChildComponent (*filterGraph);

    showGraph ("ampEnv|filterEnv|modEnv|lfo|filterGraph");
    updateGraphVisibility();
}

Visualizer::~Visualizer()
{
    stopTimer();

    // The engine must stop posting here before the mailbox goes.
    if (auto* feeder = mailbox.getFeeder())
        feeder->setVisualizer (nullptr);

    mailbox.setAttached (false);
    cancelPendingUpdate();
}

//==============================================================================
void Visualizer::showGraph (const juce::String& newGraphList)
{
    graphList = newGraphList;
    // The box's menu lists its own records, not the framework's items.
    visType->itemRecords.clear();
    visType->clear (juce::sendNotificationAsync);

    int first = noGraph;

    for (int number = 0; number < (int) std::size (graphKeys); ++number)
    {
        if (graphList.contains (graphKeys[number].key))
        {
            visType->addItemWithState (graphKeys[number].text, number + 1);

            if (first == noGraph)
                first = number;
        }
    }

    if (first == noGraph)
        return;

    selectedGraph = first;
    visType->setSelectedId (first + 1, juce::sendNotificationAsync);
}

void Visualizer::updateButtons()
{
    const auto lfoSelected = selectedGraph == lfoGraphNumber;
    const auto envelopeSelected = selectedGraph >= ampEnvelopeGraph && selectedGraph <= modEnvelopeGraph;

    auto showPair = [] (juce::Component& button, juce::Component& label, bool shown)
    {
        button.setVisible (shown);
        label.setVisible (shown);
    };

    showPair (*visDynamicHeight, *dynamicHeightLabel, (lfoSelected || envelopeSelected) && dynamicHeightAllowed);
    showPair (*visDynamicRelease, *dynamicReleaseLabel, envelopeSelected && dynamicReleaseAllowed);
    showPair (*visPolyButton, *visPolyLabel, envelopeSelected && polyAllowed);
    showPair (*visTimelineButton, *visTimelineLabel, lfoSelected && timelineAllowed);

    const std::array<juce::Component*, 3> toggles { visAmpButton.get(), visFilterButton.get(), visModButton.get() };
    const std::array<juce::Component*, 3> labels { visAmpLabel.get(), visFilterLabel.get(), visModLabel.get() };

    for (int e = 0; e < 3; ++e)
    {
        const auto listed = graphList.contains (envelopeFragments[e]);
        const auto anotherListed = graphList.contains (envelopeFragments[(e + 1) % 3])
                                   || graphList.contains (envelopeFragments[(e + 2) % 3]);

        // The selected envelope shows its coloured name without a toggle.
        toggles[(size_t) e]->setVisible (envelopeSelected && listed && e != selectedGraph);
        labels[(size_t) e]->setVisible (envelopeSelected && listed && anotherListed);
    }
}

void Visualizer::updateGraphVisibility()
{
    const auto envelopeSelected = selectedGraph >= ampEnvelopeGraph && selectedGraph <= modEnvelopeGraph;

    if (envelopeSelected)
    {
        const auto& selected = *envelopes[(size_t) selectedGraph];
        int shown = 0;

        for (int segment : { 0, 1, 3 })
            shown += selected.getSegmentShownFlag (segment) != 0 ? 1 : 0;

        segmentWidth = (int) (265 / juce::jmax (2, shown));
    }

    for (int e = 0; e < 3; ++e)
    {
        envelopes[(size_t) e]->setShown (e == selectedGraph, false);

        if (envelopeSelected && e != selectedGraph)
            envelopes[(size_t) e]->toBehind (envelopes[(size_t) selectedGraph].get());
    }

    for (auto* toggle : { visAmpButton.get(), visFilterButton.get(), visModButton.get() })
    {
        toggle->setToggleState (false, juce::dontSendNotification);
        toggle->repaint();
    }

    lfoGraph->setVisible (isShowing() && selectedGraph == lfoGraphNumber);
    filterGraph->setVisible (isShowing() && selectedGraph == filterResponseGraph);

    updateButtons();

    if (isShowing())
    {
        resized();
        repaint();
    }
}

void Visualizer::hideInactiveNodes()
{
    if (polyDisplay && voiceMode != monoVoiceMode)
        return;

    for (auto& envelope : envelopes)
        for (int v = 0; v < envelope->getNumDots(); ++v)
            if (v != envelope->currentVoice)
                envelope->dot (v).hide();
}

bool Visualizer::isOverlaid (int envelopeIndex) const noexcept
{
    const std::array<juce::Button*, 3> toggles { visAmpButton.get(), visFilterButton.get(), visModButton.get() };
    return juce::isPositiveAndBelow (envelopeIndex, 3) && toggles[(size_t) envelopeIndex]->getToggleState();
}

void Visualizer::setReleaseFrozen (bool frozen)
{
    for (auto& envelope : envelopes)
    {
        envelope->releaseFrozen = frozen;
        envelope->repaint();
    }
}

//==============================================================================
void Visualizer::visibilityChanged()
{
    visibleFlag = isVisible();
    updateGraphVisibility();
}

void Visualizer::parentHierarchyChanged()
{
    const auto attached = getParentComponent() != nullptr;
    mailbox.setAttached (attached);

    if (attached)
        startTimer (reportPollMs);
    else
        stopTimer();
}

void Visualizer::comboBoxChanged (juce::ComboBox*)
{
    selectedGraph = visType->getSelectedId() - 1;
    updateGraphVisibility();
}

void Visualizer::buttonClicked (juce::Button* button)
{
    const auto on = button->getToggleState();

    if (button == visDynamicHeight.get())
    {
        dynamicHeight = on;

        if (on && polyDisplay)
        {
            visPolyButton->setToggleState (false, juce::sendNotification);
            visPolyButton->repaint();
        }

        repaint();
    }
    else if (button == visDynamicRelease.get())
    {
        dynamicRelease = on;

        if (on && polyDisplay)
            visPolyButton->setToggleState (false, juce::sendNotification);

        if (selectedGraph >= ampEnvelopeGraph && selectedGraph <= modEnvelopeGraph)
        {
            envelopes[(size_t) selectedGraph]->updateCurrentPosition();
            envelopes[(size_t) selectedGraph]->repaint();
        }
    }
    else if (button == visPolyButton.get())
    {
        // Poly shows every voice, which the other two options cannot follow.
        polyDisplay = on;
        hideInactiveNodes();

        if (dynamicRelease && on)
            visDynamicRelease->setToggleState (false, juce::sendNotification);

        if (dynamicHeight && on)
        {
            visDynamicHeight->setToggleState (false, juce::sendNotification);
            visDynamicHeight->repaint();
        }
    }
    else if (button == visTimelineButton.get())
    {
        timeline = on;

        if (lfoGraph->isShowing())
        {
            lfoGraph->retriggerNodes();
            repaint();
        }
    }
    else if (button == visAmpButton.get() || button == visFilterButton.get() || button == visModButton.get())
    {
        const std::array<bool, 3> overlaid { isOverlaid (0), isOverlaid (1), isOverlaid (2) };
        const auto anyOverlaid = overlaid[0] || overlaid[1] || overlaid[2];

        for (int e = 0; e < 3; ++e)
        {
            auto& envelope = *envelopes[(size_t) e];

            if (overlaid[(size_t) e])
            {
                envelope.setShown (true, true);
            }
            else if (e == selectedGraph)
            {
                envelope.labelsShown = ! anyOverlaid;
                envelope.repaint();
            }
            else
            {
                envelope.setShown (false, false);
            }
        }
    }
}

//==============================================================================
bool Visualizer::envelopeShowing (int index) const
{
    return envelopes[(size_t) index]->isShowing();
}

bool Visualizer::lfoShowing() const
{
    return lfoGraph->isShowing();
}

void Visualizer::setEnvelopeTime (VisualizerEnvelope::Segment& segment, float milliseconds)
{
    // Not a time: the value is ignored.
    if (! (milliseconds > -999.0f))
        return;

    segment.time = milliseconds;
    segment.scaled = VisualizerEnvelope::scaledTime (milliseconds);
}

void Visualizer::parameterChanged (int index, float value)
{
    auto& amp = *envelopes[0];
    auto& filterEnvelope = *envelopes[1];
    auto& modEnvelope = *envelopes[2];

    auto filterEnvelopeChanged = [&] (bool repaintWhenSelected)
    {
        if (repaintWhenSelected ? selectedGraph == filterEnvelopeGraph : envelopeShowing (1))
            repaint();

        if (envelopeShowing (1))
            filterEnvelope.requeueSustainNodes();
    };

    auto repaintWhenSelected = [this] (int graph)
    {
        if (selectedGraph == graph)
            repaint();
    };

    switch (index)
    {
        case ParamIndex::osc2Semi:
            osc2Semi = (int) value;

            if ((envelopeShowing (2) && modEnvelope.destination == 3) || (lfoShowing() && lfoGraph->destination == 4))
                repaint();
            break;

        case ParamIndex::osc1PW:
        case ParamIndex::osc2PW:
        case ParamIndex::oscMix:
            (index == ParamIndex::osc1PW ? osc1PW : index == ParamIndex::osc2PW ? osc2PW : oscMix) = value;

            if (lfoShowing() && lfoGraph->destination == 5)
                repaint();
            break;

        case ParamIndex::fm:
            fmAmount = value;

            if (envelopeShowing (2) && modEnvelope.destination == 5)
                repaint();
            break;

        case ParamIndex::filterType:
            filterGraph->type = (int) value;
            filterGraph->repaint();
            break;

        case ParamIndex::cutoff:
            cutoff = value;

            if (envelopeShowing (1) || (lfoShowing() && lfoGraph->destination == 9))
                repaint();

            if (envelopeShowing (1))
                filterEnvelope.requeueSustainNodes();
            break;

        case ParamIndex::aFilEnv:  setEnvelopeTime (filterEnvelope.attack, value);  filterEnvelopeChanged (true); break;
        case ParamIndex::dFilEnv:  setEnvelopeTime (filterEnvelope.decay, value);   filterEnvelopeChanged (true); break;
        case ParamIndex::sFilEnv:  filterEnvelope.sustain.level = value;            filterEnvelopeChanged (true); break;
        case ParamIndex::rFilEnv:  setEnvelopeTime (filterEnvelope.release, value); filterEnvelopeChanged (true); break;

        case ParamIndex::fEnvAmt:
            filterEnvelope.amount = value;
            filterEnvelopeChanged (false);
            break;

        case ParamIndex::aAmpEnv:  setEnvelopeTime (amp.attack, value);  repaintWhenSelected (ampEnvelopeGraph); break;
        case ParamIndex::dAmpEnv:  setEnvelopeTime (amp.decay, value);   repaintWhenSelected (ampEnvelopeGraph); break;
        case ParamIndex::sAmpEnv:  amp.sustain.level = value;            repaintWhenSelected (ampEnvelopeGraph); break;
        case ParamIndex::rAmpEnv:  setEnvelopeTime (amp.release, value); repaintWhenSelected (ampEnvelopeGraph); break;

        case ParamIndex::aModEnv:
            setEnvelopeTime (modEnvelope.attack, value);
            repaintWhenSelected (modEnvelopeGraph);
            break;

        case ParamIndex::dModEnv:
            // The modulation envelope has no sustain: its release mirrors the decay.
            setEnvelopeTime (modEnvelope.decay, value);
            modEnvelope.release.scaled = modEnvelope.decay.scaled;
            repaintWhenSelected (modEnvelopeGraph);
            break;

        case ParamIndex::mEnvAmt:
        case ParamIndex::mEnvDest:
            if (index == ParamIndex::mEnvAmt)
                modEnvelope.amount = value;
            else
                modEnvelope.destination = (int) value;

            if (envelopeShowing (2))
                repaint();
            break;

        case ParamIndex::lfoMono:
        case ParamIndex::lfoPoly:
            lfoGraph->mode = index;
            lfoGraph->updateNodeVisibility();
            break;

        case ParamIndex::lfoTrig:
            lfoGraph->setOption (value == 1.0f);
            break;

        case ParamIndex::lfoWave:
            lfoGraph->wave = (int) value;

            if (lfoShowing())
                repaint();
            break;

        case ParamIndex::lfoRate:
            lfoGraph->setRate (value);
            break;

        case ParamIndex::lfoDest:
            lfoGraph->destination = (int) value;
            lfoGraph->updateNodeVisibility();

            if (lfoShowing())
                repaint();
            break;

        case ParamIndex::mono:
        case ParamIndex::legato:
        case ParamIndex::poly:
            voiceMode = index;
            hideInactiveNodes();
            break;

        case ParamIndex::mwDest:   modWheelDest = (int) value;   repaint(); break;
        case ParamIndex::mwAmt:    modWheelAmount = value;       repaint(); break;
        case ParamIndex::velDest:  velocityDest = (int) value;   repaint(); break;
        case ParamIndex::velAmt:   velocityAmount = value;       repaint(); break;

        case ParamIndex::mainVol:
            amp.amount = value;

            if (envelopeShowing (0) || (lfoShowing() && lfoGraph->destination == 8))
                repaint();
            break;

        default:
            break;
    }
}

void Visualizer::setPatch (const PatchValues& values, const std::function<float (int, float)>& sliderPosition)
{
    static constexpr int radioButtons[] { ParamIndex::lfoMono, ParamIndex::lfoPoly, ParamIndex::mono, ParamIndex::legato, ParamIndex::poly };
    static constexpr int plainValues[] { ParamIndex::osc2Semi, ParamIndex::oscMix, ParamIndex::filterType, ParamIndex::cutoff,
                                         ParamIndex::aFilEnv, ParamIndex::dFilEnv, ParamIndex::sFilEnv, ParamIndex::rFilEnv, ParamIndex::fEnvAmt,
                                         ParamIndex::aAmpEnv, ParamIndex::dAmpEnv, ParamIndex::sAmpEnv, ParamIndex::rAmpEnv,
                                         ParamIndex::aModEnv, ParamIndex::dModEnv, ParamIndex::mEnvAmt, ParamIndex::mEnvDest,
                                         ParamIndex::lfoTrig, ParamIndex::lfoWave, ParamIndex::lfoRate, ParamIndex::lfoDest,
                                         ParamIndex::mwDest, ParamIndex::mwAmt, ParamIndex::velDest, ParamIndex::velAmt };

    for (auto index : plainValues)
        parameterChanged (index, values[(size_t) index]);

    for (auto index : { ParamIndex::osc1PW, ParamIndex::osc2PW })
        parameterChanged (index, values[(size_t) index] < 0.01f ? 0.5f : values[(size_t) index]);

    for (auto index : { ParamIndex::fm, ParamIndex::mainVol })
        parameterChanged (index, sliderPosition != nullptr ? sliderPosition (index, values[(size_t) index])
                                                           : values[(size_t) index]);

    for (auto index : radioButtons)
        if (values[(size_t) index] != 0.0f)
            parameterChanged (index, 1.0f);
}

//==============================================================================
bool Visualizer::applyLessonControls (const juce::XmlElement& element, const VisualizerLessonSettings::GraphDefaults& defaults)
{
    return applyLessonSettings (VisualizerLessonSettings::fromLessonElement (element, defaults));
}

bool Visualizer::applyLessonSettings (const VisualizerLessonSettings& settings)
{
    showGraph (settings.graphList);

    if (settings.graphList.isEmpty())
        return false;

    for (int e = 0; e < 3; ++e)
    {
        if (! settings.graphList.contains (graphKeys[e].key))
            continue;

        for (int segment = 0; segment < VisualizerLessonSettings::numSegmentKeys (e); ++segment)
        {
            const auto& flags = settings.segments[(size_t) e][(size_t) segment];
            envelopes[(size_t) e]->setSegmentFlags (segment, flags.shown, flags.label);
        }
    }

    dynamicHeightAllowed = settings.dynamicHeightAllowed;
    dynamicReleaseAllowed = settings.dynamicReleaseAllowed;
    polyAllowed = settings.polyAllowed;
    timelineAllowed = settings.timelineAllowed;
    updateButtons();
    return true;
}

//==============================================================================
void Visualizer::resized()
{
    const auto s = ShellGlobals::uiScale;
    const auto w = (float) getWidth() / s, h = (float) getHeight() / s;

    auto scaled = [s] (float x, float y, float width, float height)
    {
        return juce::Rectangle<int> ((int) (x * s), (int) (y * s), (int) (width * s), (int) (height * s));
    };

    auto placeLabel = [&scaled] (SynthLabel& label, float x, float y, float width, float height)
    {
        const auto r = scaled (x, y, width, height);
        setLabelFontScaled (label, r.getX(), r.getY(), r.getWidth(), r.getHeight());
    };

    visType->setBounds (scaled (10, 9, 71, 19));

    visDynamicHeight->setBounds (scaled (8, h - 70, 16, 16));
    placeLabel (*dynamicHeightLabel, 24, h - 71, 70, 20);
    visDynamicRelease->setBounds (scaled (8, h - 48, 16, 16));
    placeLabel (*dynamicReleaseLabel, 24, h - 49, 70, 20);
    visPolyButton->setBounds (scaled (8, h - 22, 16, 16));
    placeLabel (*visPolyLabel, 24, h - 23, 70, 20);
    visTimelineButton->setBounds (scaled (8, h - 48, 16, 16));
    placeLabel (*visTimelineLabel, 24, h - 49, 70, 20);

    const std::array<juce::Button*, 3> toggles { visAmpButton.get(), visFilterButton.get(), visModButton.get() };
    const std::array<SynthLabel*, 3> labels { visAmpLabel.get(), visFilterLabel.get(), visModLabel.get() };

    for (int e = 0; e < 3; ++e)
    {
        const auto y = 15.0f + 15.0f * (float) e;
        toggles[(size_t) e]->setBounds (scaled (w - 40, y, 13, 13));
        placeLabel (*labels[(size_t) e], w - 40 + 11, y, 40, 13);
    }

    for (auto& envelope : envelopes)
        envelope->setBounds (scaled (134, 0, 285, 108));

    lfoGraph->setBounds (scaled (134, 0, 285, 108));
    filterGraph->setBounds (scaled (92, 0, 337, 108));
}
