// Building the panel's children: every control, caption and section title, in the order
// that sets their z-order, from the control catalog; then the lists the panel walks.
#include "panel/SynthComponent.h"
#include "patch/ControlCatalog.h"
#include "patch/ControlOrder.h"

namespace
{
    struct SectionTitle
    {
        const char* name;
        const char* text;
        bool bold;
    };

    // In the order of the panel's sectionTitles list.
    const SectionTitle sectionTitleTable[] = {
        { "osc1Label", "OSC 1", true },         { "osc2Label", "OSC 2", true },
        { "subLabel", "SUB", false },           { "filterLabel", "FILTER", true },
        { "aEnvLabel", "AMP ENVELOPE", true },  { "mEnvLabel", "MOD ENVELOPE", true },
        { "lfoLabel", "LFO", true },            { "voicesLabel", "VOICES", true },
        { "perfLabel", "PERFORMANCE", true },   { "distLabel", "DIST", true },
        { "unisonLabel", "UNISON", true },      { "chorusLabel", "CHORUS", true },
        { "phaserLabel", "PHASER", true },      { "delayLabel", "DELAY", true },
        { "reverbLabel", "REVERB", true },      { "visualizerLabel", "VISUALIZER", true },
    };

    // Creation order (z-order), section by section: labels by component name, controls by
    // parameter ID, and the three special children.
    const char* const creationOrder[] = {
        "osc1Label", "osc1WaveLabel", "osc1FineLabel", "osc1PWLabel", "osc1On", "osc1Wave", "osc1Fine", "osc1PW",
        "osc2Label", "osc2WaveLabel", "osc2SemiLabel", "osc2FineLabel", "osc2PWLabel",
        "osc2On", "osc2Wave", "osc2Semi", "osc2Fine", "osc2PW",
        "subLabel", "subWaveLabel", "subWave",
        "oscMixLabel", "oscMix1Label", "oscMix2Label", "fmLabel", "subVolLabel", "noiseLabel", "oscSyncLabel",
        "ringModLabel", "oscStartLabel", "sync", "ring", "start", "oscMix", "fm", "subVol", "noise",
        "filterLabel", "filterTypeLabel", "cutoffLabel", "resLabel", "filtEnvAmtLabel", "filterType", "cutoff", "res",
        "fEnvAmt", "aFilterLabel", "dFilterLabel", "sFilterLabel", "rFilterLabel", "aFilEnv", "dFilEnv", "sFilEnv", "rFilEnv",
        "aAmpEnv", "dAmpEnv", "sAmpEnv", "rAmpEnv", "aEnvLabel", "aAmpLabel", "dAmpLabel", "sAmpLabel", "rAmpLabel",
        "mEnvLabel", "aModLabel", "dModLabel", "mEnvDestLabel", "mEnvAmtLabel", "aModEnv", "dModEnv", "mEnvDest", "mEnvAmt",
        "lfoLabel", "lfoMonoLabel", "lfoPolyLabel", "lfoTrigLabel", "lfoSyncLabel", "lfoWaveLabel", "lfoDepthLabel",
        "lfoRateLabel", "lfoDestLabel", "lfoMono", "lfoPoly", "lfoTrig", "lfoSync", "lfoWave", "lfoAmt", "lfoRate", "lfoDest",
        "mainVol", "mainVolLabel",
        "voicesLabel", "monoLabel", "legatoLabel", "polyLabel", "voiceCountLabel", "mono", "legato", "poly", "voiceCount",
        "perfLabel", "keyLabel", "pbRangeLabel", "portaLabel", "mwDestLabel", "velDestLabel",
        "key", "pbRange", "porta", "mwDest", "mwAmt", "velDest", "velAmt",
        "visualizer",
        "unisonLabel", "unisonVoiceCountLabel", "unisonDetuneLabel", "unisonSpreadLabel", "unisonOn", "unisonOnLabel",
        "unisonVoice", "unisonDetune", "unisonSpread",
        "distLabel", "distAmtLabel", "distAmt",
        "phaserLabel", "phaserFeedLabel", "phaserMixLabel", "phaserFeed", "phaserMix",
        "chorusLabel", "chorusRateLabel", "chorusMixLabel", "chorusRate", "chorusMix",
        "delayLabel", "delayLTimeLabel", "delayFeedbackLabel", "delaySpreadLabel", "delayMixLabel",
        "delayTime", "delayFeed", "delaySpread", "delayMix",
        "reverbLabel", "reverbSizeLabel", "reverbMixLabel", "reverbSize", "reverbMix",
        "Visualizer", "visualizerLabel",
        "meter",
    };

    const SectionTitle* findSectionTitle (const juce::String& name)
    {
        for (const auto& title : sectionTitleTable)
            if (name == title.name)
                return &title;

        return nullptr;
    }

    /** The caption text the catalog gives a label name; null when no control names it. */
    const char* findCaptionText (const juce::String& name)
    {
        for (const auto& spec : ControlCatalog::sliders())
            if (spec.caption.name != nullptr && name == spec.caption.name)
                return spec.caption.text;

        for (const auto& spec : ControlCatalog::comboBoxes())
            if (spec.caption.name != nullptr && name == spec.caption.name)
                return spec.caption.text;

        for (const auto& spec : ControlCatalog::buttons())
            if (spec.caption.name != nullptr && name == spec.caption.name)
                return spec.caption.text;

        return nullptr;
    }

    std::unique_ptr<FixedSlider> makeSlider (const ControlCatalog::SliderSpec& spec)
    {
        using C = ControlCatalog::SliderClass;
        const auto& id = SynthParams::ids[(size_t) spec.paramIndex];
        const auto& values = spec.fixedValues;

        switch (spec.sliderClass)
        {
            case C::time:       return std::make_unique<TimeSlider> (id, values);
            case C::zeroToOne:  return std::make_unique<ZeroToOneSlider> (id, values);
            case C::mix:        return std::make_unique<MixSlider> (id, values);
            case C::db:         return std::make_unique<DBSlider> (id, values);
            case C::fine:       return std::make_unique<FineSlider> (id, values);
            case C::pw:         return std::make_unique<PWSlider> (id, values);
            case C::rhythm:     return std::make_unique<RhythmSlider> (id, values);
            case C::semi:       return std::make_unique<SemiSlider> (id, values);
            case C::oscMix:     return std::make_unique<OscMixSlider> (id, values);
            case C::fixed:      break;
        }

        return std::make_unique<FixedSlider> (id, values);
    }

    std::unique_ptr<MyComboBox> makeComboBox (const ControlCatalog::ComboSpec& spec)
    {
        const auto& id = SynthParams::ids[(size_t) spec.paramIndex];

        if (spec.imageBox)
        {
            auto box = std::make_unique<ComboImageBox> (id);

            for (const auto& item : spec.items)
                box->setItems (item.icon, item.text, item.id);

            return box;
        }

        auto box = std::make_unique<MyComboBox> (id);

        for (const auto& item : spec.items)
            box->addItemWithState (item.text, item.id);

        return box;
    }
}

//==============================================================================
void SynthComponent::createControls()
{
    for (const juce::String name : creationOrder)
    {
        if (SynthParams::isKnownId (name))
        {
            const auto index = SynthParams::indexFromId (name);

            if (const auto* spec = ControlCatalog::sliderFor (index))
            {
                auto* slider = own (makeSlider (*spec));
                slider->paramIndex = index;

                if (spec->fader)
                {
                    slider->setSliderStyle (juce::Slider::LinearVertical);
                    slider->trackImages = trackImages.data();
                }
                else
                {
                    slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
                }

                sliderByIndex[(size_t) index] = slider;
            }
            else if (const auto* comboSpec = ControlCatalog::comboBoxFor (index))
            {
                auto* box = own (makeComboBox (*comboSpec));
                box->paramIndex = index;

                if (! comboSpec->randomIds.empty())
                    box->setRandomIds (comboSpec->randomIds);

                comboByIndex[(size_t) index] = box;
            }
            else if (const auto* buttonSpec = ControlCatalog::buttonFor (index))
            {
                auto* button = own (std::make_unique<MyButton> (name));
                button->paramIndex = index;

                if (buttonSpec->radioGroup != ControlCatalog::noRadioGroup)
                {
                    button->setRadioGroupId (buttonSpec->radioGroup);
                    (buttonSpec->radioGroup == ControlCatalog::lfoModeRadio ? lfoModeGroup : voiceModeGroup).push_back (button);
                }

                if (buttonSpec->onAfterBuild)
                    button->setToggleState (true, juce::dontSendNotification);

                buttonByIndex[(size_t) index] = button;
            }

            continue;
        }

        if (name == "visualizer")
        {
            visualizerButton = own (std::make_unique<ButtonKelvora> ("visualizer", 4, this, juce::String(),
                                                                     juce::Justification::centredLeft,
                                                                     juce::Colour (0xff2f4855), juce::Colour (0xffd4d9da)));
            visualizerButton->iconJustificationX = juce::Justification::centred;
            visualizerButton->iconJustificationY = juce::Justification::centred;
            visualizerButton->shape.setAll (15);
            visualizerButton->setIconMargins (9.0f, 5.5f, 0.0f, 0.0f);
            visualizerButton->setToggleMode (false);
            visualizerButton->addListener (this);
        }
        else if (name == "Visualizer")
        {
            createVisualizer();
        }
        else if (name == "meter")
        {
            meter = own (std::make_unique<DBMeter>());
        }
        else if (const auto* title = findSectionTitle (name))
        {
            const bool shown = name != "visualizerLabel";
            auto* label = own (std::make_unique<SynthLabel> (name, title->text, title->bold ? "bold" : "roman"), shown);
            labels.push_back (label);

            if (! shown)
            {
                label->setJustificationType (juce::Justification::centred);
                visualizerLabel = label;
            }
        }
        else
        {
            const bool leftEnd = name == "oscMix1Label", rightEnd = name == "oscMix2Label";
            const char* text = leftEnd ? "1" : rightEnd ? "2" : findCaptionText (name);
            jassert (text != nullptr);

            auto* label = own (std::make_unique<SynthLabel> (name, text, "roman"));
            labels.push_back (label);

            if (leftEnd)
            {
                label->setJustificationType (juce::Justification::centredRight);
                oscMix1Label = label;
            }
            else if (rightEnd)
            {
                label->setJustificationType (juce::Justification::centredLeft);
                oscMix2Label = label;
            }
        }
    }

    // Captions: the label each control names (the oscillator-mix end captions stay unlinked).
    auto linkCaption = [this] (juce::Component*& caption, const ControlCatalog::Caption& spec)
    {
        caption = spec.name != nullptr ? getLabel (spec.name) : nullptr;
    };

    for (const auto& spec : ControlCatalog::sliders())
        linkCaption (sliderByIndex[(size_t) spec.paramIndex]->caption, spec.caption);

    for (const auto& spec : ControlCatalog::comboBoxes())
        linkCaption (comboByIndex[(size_t) spec.paramIndex]->caption, spec.caption);

    for (const auto& spec : ControlCatalog::buttons())
        linkCaption (buttonByIndex[(size_t) spec.paramIndex]->caption, spec.caption);
}

void SynthComponent::buildControlLists()
{
    for (const auto& title : sectionTitleTable)
        sectionTitles.push_back (getLabel (title.name));

    sectionTitleLockStates.assign (sectionTitles.size(), 0);

    for (auto index : ControlOrder::sliders)
        sliders.push_back (sliderByIndex[(size_t) index]);

    for (auto index : ControlOrder::comboBoxes)
        comboBoxes.push_back (comboByIndex[(size_t) index]);

    for (auto index : ControlOrder::buttons)
        buttons.push_back (buttonByIndex[(size_t) index]);
}

void SynthComponent::setUpSliders()
{
    struct Skew
    {
        const char* id;
        double value;
    };

    // Values shown at the middle of the travel.
    static const Skew midPoints[] = {
        { "osc1PW", 0.25 }, { "osc2PW", 0.25 }, { "res", 0.58 }, { "lfoAmt", 0.3 }, { "porta", 110.0 },
        { "unisonDetune", 0.17 }, { "distAmt", 10.0 }, { "phaserFeed", 0.7 }, { "chorusRate", 2.0 },
        { "delaySpread", 10.0 }, { "reverbSize", 0.7 },
    };

    static const Skew factors[] = {
        { "subVol", 4.0 }, { "noise", 4.0 }, { "mainVol", 4.0 },
        { "aFilEnv", 0.3 }, { "dFilEnv", 0.3 }, { "rFilEnv", 0.3 }, { "aAmpEnv", 0.3 }, { "dAmpEnv", 0.3 },
        { "rAmpEnv", 0.3 }, { "aModEnv", 0.3 }, { "dModEnv", 0.3 }, { "sFilEnv", 0.7 }, { "sAmpEnv", 0.7 },
    };

    for (auto* slider : sliders)
    {
        const auto& range = SynthParams::ranges[(size_t) slider->paramIndex];
        const auto& id = slider->getName();

        slider->setRange (range.minimum, range.maximum, range.step());
        slider->setDoubleClickReturnValue (true, range.defaultValue, juce::ModifierKeys::altModifier);

        for (const auto& skew : midPoints)
            if (id == skew.id)
                slider->setSkewFactorFromMidPoint (skew.value);

        for (const auto& skew : factors)
            if (id == skew.id)
                slider->setSkewFactor (skew.value);

        slider->setPopupDisplayEnabled (false, false, this, 2000);
        slider->setScrollWheelEnabled (false);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
        slider->addListener (this);

        if (slider->getSliderStyle() == juce::Slider::LinearVertical)
            slider->setSliderSnapsToMousePosition (false);
    }
}

void SynthComponent::setUpListenersAndFocus()
{
    for (auto* title : sectionTitles)
    {
        title->setColour (juce::Label::textColourId, juce::Colour (0xeeffffff));
        title->setJustificationType (juce::Justification::centred);
    }

    for (auto* box : comboBoxes)
        box->addListener (this);

    for (auto* button : buttons)
    {
        button->addListener (this);
        button->setClickingTogglesState (true);
    }

    // The computer keys play the on-screen keyboard: nothing here may take them.
    std::function<void (juce::Component&)> refuseFocus = [&refuseFocus] (juce::Component& c)
    {
        c.setWantsKeyboardFocus (false);
        c.setMouseClickGrabsKeyboardFocus (false);

        for (auto* child : c.getChildren())
            refuseFocus (*child);
    };

    refuseFocus (*this);
}
