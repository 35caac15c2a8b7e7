#pragma once

#include <juce_core/juce_core.h>
#include <vector>

/** What the synth panel builds for each parameter: slider classes and detents, combo-box
    items and random-pick lists, toggle radio groups and captions. Plain data, no widgets,
    so the panel, the scorer and the randomizer (and their tests) read one table. */
namespace ControlCatalog
{
    enum class SliderClass
    {
        fixed, time, zeroToOne, mix, db, fine, pw, rhythm, semi, oscMix
    };

    struct Caption
    {
        const char* name = nullptr;   ///< component name of the caption label; null when none
        const char* text = nullptr;
    };

    struct SliderSpec
    {
        int paramIndex;
        SliderClass sliderClass;
        bool fader;                   ///< LinearVertical envelope fader, else a rotary knob
        std::vector<float> fixedValues;
        Caption caption;
    };

    struct ComboItem
    {
        int id;
        const char* text;
        const char* icon;             ///< wave icon name for image boxes, else null
    };

    struct ComboSpec
    {
        int paramIndex;
        bool imageBox;                ///< one of the four waveform boxes
        std::vector<ComboItem> items;
        std::vector<int> randomIds;   ///< empty: no random-pick list is set
        Caption caption;
    };

    /** The toggles' radio-group ids, as the panel hands them to the framework. */
    enum RadioGroup : int { noRadioGroup = 0, voiceModeRadio = 1, lfoModeRadio = 2 };

    struct ButtonSpec
    {
        int paramIndex;
        int radioGroup;               ///< a RadioGroup
        bool onAfterBuild;
        Caption caption;
    };

    /** In the panel's creation order. */
    const std::vector<SliderSpec>& sliders();
    const std::vector<ComboSpec>& comboBoxes();
    const std::vector<ButtonSpec>& buttons();

    /** Look-ups by parameter index; null when the parameter has no control of that kind. */
    const SliderSpec* sliderFor (int paramIndex);
    const ComboSpec* comboBoxFor (int paramIndex);
    const ButtonSpec* buttonFor (int paramIndex);
}
