// Where every child of the panel sits (design units, scaled by the UI scale) and what the
// panel paints behind them.
#include "panel/SynthComponent.h"
#include "controls/ShellGlobals.h"

namespace
{
    struct Place
    {
        const char* name;
        int x, y, w, h;
    };

    const Place layout[] = {
        { "osc1On", 14, 14, 16, 16 },          { "osc1Label", 24, 16, 48, 13 },
        { "osc1Wave", 77, 15, 57, 19 },        { "osc1WaveLabel", 77, 38, 57, 12 },
        { "osc1Fine", 59, 58, 38, 38 },        { "osc1FineLabel", 59, 95, 38, 12 },
        { "osc1PW", 99, 58, 38, 38 },          { "osc1PWLabel", 99, 95, 38, 12 },
        { "oscMix", 165, 11, 46, 46 },         { "oscMixLabel", 165, 55, 46, 12 },
        { "oscMix1Label", 131, 41, 40, 12 },   { "oscMix2Label", 206, 41, 45, 12 },
        { "subVol", 146, 76, 38, 38 },         { "subVolLabel", 146, 113, 37, 12 },
        { "noise", 196, 76, 38, 38 },          { "noiseLabel", 196, 113, 38, 12 },
        { "osc2On", 14, 117, 16, 16 },         { "osc2Label", 24, 119, 48, 13 },
        { "osc2Wave", 78, 120, 57, 19 },       { "osc2WaveLabel", 78, 143, 57, 12 },
        { "osc2Semi", 19, 164, 38, 38 },       { "osc2SemiLabel", 19, 201, 38, 12 },
        { "osc2Fine", 59, 164, 38, 38 },       { "osc2FineLabel", 59, 201, 38, 12 },
        { "osc2PW", 99, 164, 38, 38 },         { "osc2PWLabel", 99, 201, 38, 12 },
        { "start", 181, 137, 16, 16 },         { "oscStartLabel", 171, 155, 36, 12 },
        { "sync", 157, 173, 16, 16 },          { "oscSyncLabel", 147, 191, 36, 12 },
        { "ring", 208, 173, 16, 16 },          { "ringModLabel", 198, 191, 36, 12 },
        { "subWave", 77, 225, 57, 19 },        { "subWaveLabel", 77, 248, 57, 12 },
        { "subLabel", 36, 230, 36, 12 },
        { "fm", 171, 209, 38, 38 },            { "fmLabel", 171, 246, 38, 12 },
        { "filterLabel", 242, 0, 155, 20 },
        { "filterType", 254, 35, 90, 19 },     { "filterTypeLabel", 254, 58, 90, 12 },
        { "key", 355, 31, 32, 32 },            { "keyLabel", 352, 65, 38, 12 },
        { "cutoff", 252, 85, 46, 46 },         { "cutoffLabel", 252, 129, 46, 12 },
        { "res", 307, 92, 38, 38 },            { "resLabel", 307, 129, 38, 12 },
        { "fEnvAmt", 352, 92, 38, 38 },        { "filtEnvAmtLabel", 352, 129, 38, 12 },
        { "aFilEnv", 249, 156, 38, 78 },       { "aFilterLabel", 249, 237, 38, 12 },
        { "dFilEnv", 285, 156, 38, 78 },       { "dFilterLabel", 285, 237, 38, 12 },
        { "sFilEnv", 321, 156, 38, 78 },       { "sFilterLabel", 321, 237, 38, 12 },
        { "rFilEnv", 357, 156, 38, 78 },       { "rFilterLabel", 357, 237, 38, 12 },
        { "aEnvLabel", 397, 0, 147, 20 },
        { "aAmpEnv", 399, 34, 38, 72 },        { "aAmpLabel", 399, 109, 38, 12 },
        { "dAmpEnv", 435, 34, 38, 72 },        { "dAmpLabel", 435, 109, 38, 12 },
        { "sAmpEnv", 471, 34, 38, 72 },        { "sAmpLabel", 471, 109, 38, 12 },
        { "rAmpEnv", 507, 34, 38, 72 },        { "rAmpLabel", 507, 109, 38, 12 },
        { "mEnvLabel", 397, 127, 147, 20 },
        { "aModEnv", 404, 156, 38, 78 },       { "aModLabel", 404, 237, 38, 12 },
        { "dModEnv", 440, 156, 38, 78 },       { "dModLabel", 440, 237, 38, 12 },
        { "mEnvDest", 478, 156, 57, 19 },      { "mEnvDestLabel", 478, 179, 57, 12 },
        { "mEnvAmt", 490, 200, 38, 38 },       { "mEnvAmtLabel", 490, 237, 38, 12 },
        { "lfoLabel", 544, 0, 128, 20 },
        { "lfoMono", 584, 30, 16, 16 },        { "lfoMonoLabel", 571, 48, 42, 12 },
        { "lfoPoly", 616, 30, 16, 16 },        { "lfoPolyLabel", 606, 48, 36, 12 },
        { "lfoWave", 556, 72, 57, 19 },        { "lfoWaveLabel", 556, 95, 57, 12 },
        { "lfoTrig", 630, 74, 16, 16 },        { "lfoTrigLabel", 622, 92, 32, 12 },
        { "lfoAmt", 566, 118, 38, 38 },        { "lfoDepthLabel", 562, 155, 46, 12 },
        { "lfoRate", 614, 118, 38, 38 },       { "lfoRateLabel", 614, 155, 38, 12 },
        { "lfoDest", 556, 179, 104, 19 },      { "lfoDestLabel", 556, 202, 104, 12 },
        { "mainVol", 562, 233, 46, 46 },       { "mainVolLabel", 560, 278, 51, 12 },
        { "meter", 627, 231, 22, 56 },
        { "voicesLabel", 0, 263, 122, 22 },
        { "mono", 20, 293, 16, 16 },           { "monoLabel", 7, 311, 40, 12 },
        { "legato", 54, 293, 16, 16 },         { "legatoLabel", 38, 311, 48, 12 },
        { "poly", 88, 293, 16, 16 },           { "polyLabel", 78, 311, 36, 12 },
        { "voiceCount", 34, 329, 57, 19 },     { "voiceCountLabel", 34, 352, 57, 12 },
        { "porta", 44, 369, 38, 38 },          { "portaLabel", 44, 406, 38, 12 },
        { "perfLabel", 109, 263, 143, 22 },
        { "mwDest", 127, 297, 68, 19 },        { "mwDestLabel", 127, 320, 68, 12 },
        { "velDest", 127, 339, 68, 19 },       { "velDestLabel", 127, 362, 68, 12 },
        { "pbRange", 127, 381, 68, 19 },       { "pbRangeLabel", 127, 404, 68, 12 },
        { "mwAmt", 205, 293, 32, 32 },         { "velAmt", 205, 335, 32, 32 },
        { "unisonLabel", 264, 295, 71, 22 },
        { "unisonOn", 249, 329, 16, 16 },      { "unisonOnLabel", 245, 347, 24, 12 },
        { "unisonVoice", 272, 325, 57, 19 },   { "unisonVoiceCountLabel", 272, 347, 57, 12 },
        { "unisonDetune", 249, 368, 38, 38 },  { "unisonDetuneLabel", 246, 405, 43, 12 },
        { "unisonSpread", 294, 368, 38, 38 },  { "unisonSpreadLabel", 291, 405, 43, 12 },
        { "distAmt", 344, 346, 38, 38 },       { "distAmtLabel", 344, 383, 38, 12 },
        { "distLabel", 335, 295, 52, 22 },
        { "phaserFeed", 400, 320, 38, 38 },    { "phaserFeedLabel", 400, 357, 38, 12 },
        { "phaserMix", 400, 373, 38, 38 },     { "phaserMixLabel", 400, 410, 38, 12 },
        { "phaserLabel", 387, 295, 59, 22 },
        { "chorusRate", 458, 320, 38, 38 },    { "chorusRateLabel", 458, 357, 38, 12 },
        { "chorusMix", 458, 373, 38, 38 },     { "chorusMixLabel", 458, 410, 38, 12 },
        { "chorusLabel", 446, 295, 60, 22 },
        { "delayTime", 517, 320, 38, 38 },     { "delayLTimeLabel", 517, 357, 38, 12 },
        { "delaySpread", 517, 373, 38, 38 },   { "delaySpreadLabel", 514, 410, 43, 12 },
        { "delayFeed", 568, 320, 38, 38 },     { "delayFeedbackLabel", 568, 357, 38, 12 },
        { "delayMix", 568, 373, 38, 38 },      { "delayMixLabel", 568, 410, 38, 12 },
        { "delayLabel", 504, 295, 110, 22 },
        { "reverbSize", 625, 320, 38, 38 },    { "reverbSizeLabel", 625, 357, 38, 12 },
        { "reverbMix", 625, 373, 38, 38 },     { "reverbMixLabel", 625, 410, 38, 12 },
        { "reverbLabel", 614, 295, 58, 22 },
        { "visualizer", 248, 299, 15, 15 },
        { "Visualizer", 244, 316, 428, 106 },
    };

    int scaled (float units, float s) { return (int) (units * s); }
}

void SynthComponent::resized()
{
    const auto s = ShellGlobals::uiScale;

    for (const auto& place : layout)
    {
        const juce::String name (place.name);
        const auto x = scaled ((float) place.x, s), y = scaled ((float) place.y, s);
        const auto w = scaled ((float) place.w, s), h = scaled ((float) place.h, s);

        if (auto* label = getLabel (name))
            setLabelFontScaled (*label, x, y, w, h);
        else if (name == "meter")
            meter->setBounds (x, y, w, h);
        else if (name == "visualizer")
            visualizerButton->setBounds (x, y, w, h);
        else if (name == "Visualizer")
            visualizer->setBounds (x, y, w, h);
        else if (SynthParams::isKnownId (name))
            getControl (SynthParams::indexFromId (name))->setBounds (x, y, w, h);
    }

    // The title runs along the visualizer, short of its toggle.
    setLabelFontScaled (*visualizerLabel, scaled (266.0f, s), scaled (295.0f, s),
                        visualizer->getWidth() - scaled (22.0f, s), scaled (22.0f, s));

    titleFont.setHeight (11.0f * s);

    for (auto* title : sectionTitles)
        title->setFont (titleFont);

    for (auto* slider : sliders)
        if (slider->getSliderStyle() == juce::Slider::LinearVertical)
            slider->setMouseDragSensitivity (scaled (50.0f, s));

    updateDragSensitivities();
    placeHintBubbles();

    if (orangeHint != nullptr && orangeHint->getParentComponent() == this)
        orangeHint->setBounds (scaled (440.0f, s), scaled (30.0f, s), scaled (180.0f, s), scaled (80.0f, s));
}

void SynthComponent::updateDragSensitivities()
{
    for (auto* slider : sliders)
    {
        if (slider->getSliderStyle() == juce::Slider::LinearVertical)
            continue;

        const auto n = slider->fixedValues.size();
        auto pixels = n < 4 ? 150 : n < 6 ? 200 : 250;

        if (! fixedValuesEnabled || slider->getName() == "osc2Semi")
            pixels = 250;

        slider->setMouseDragSensitivity (pixels);
    }
}

void SynthComponent::placeHintBubbles()
{
    const auto s = ShellGlobals::uiScale;

    for (auto& bubble : hintBubbles)
    {
        if (bubble.hint == nullptr)
            continue;

        const auto wb = bubble.area.getWidth() * s, hb = bubble.area.getHeight() * s, a = bubble.arrowLength * s;
        auto* target = bubble.targetParam >= 0 ? getControl (bubble.targetParam) : nullptr;

        if (bubble.targetParam < 0 || target == nullptr)
        {
            if (bubble.targetParam < 0)
                bubble.hint->placeAt ((float) (int) (bubble.area.getX() * s), (float) (int) (bubble.area.getY() * s),
                                      (float) (int) wb, (float) (int) hb);
            continue;
        }

        const auto c = target->getBounds().toFloat();
        juce::Rectangle<float> r;

        if (bubble.direction == "up")
            r = { c.getX() + c.getWidth() / 2 - wb / 2, c.getBottom() + 2 * s, wb, hb + a };
        else if (bubble.direction == "down")
            r = { c.getX() + c.getWidth() / 2 - wb / 2, c.getY() - (hb + a) - 2 * s, wb, hb + a };
        else if (bubble.direction == "left")
            r = { c.getRight() + 2 * s, c.getY() + c.getHeight() / 2 - hb / 2, wb + a, hb };
        else if (bubble.direction == "right")
            r = { c.getX() - (wb + a) - 2 * s, c.getY() + c.getHeight() / 2 - hb / 2, wb + a, hb };

        bubble.hint->placeAt ((float) (int) r.getX(), (float) (int) r.getY(), (float) (int) r.getWidth(), (float) (int) r.getHeight());
    }
}

//==============================================================================
void SynthComponent::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    const auto W = (float) getWidth(), H = (float) getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4c5459), 0.0f, 0.0f, juce::Colour (0xff3e454b), 0.0f, H, false));
    g.fillAll();

    g.drawImage (wordmark, juce::Rectangle<int> (scaled (271.0f, s), scaled (252.0f, s), scaled (244.0f, s), scaled (48.0f, s)).toFloat(),
                 juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);

    juce::RectangleList<float> lines;
    auto add = [&] (float x, float y, float w, float h) { lines.addWithoutMerging ({ x * s, y * s, w * s, h * s }); };

    // Vertical separators.
    lines.addWithoutMerging ({ 0.0f, 0.0f, s, H });
    lines.addWithoutMerging ({ 242.0f * s, 0.0f, s, H });
    add (397.0f, 19.0f, 1.0f, 236.0f);
    add (544.0f, 19.0f, 1.0f, 276.0f);
    lines.addWithoutMerging ({ 119.0f * s, 264.0f * s, s, H - 264.0f * s });

    for (auto x : { 335.0f, 387.0f, 446.0f, 504.0f, 614.0f })
        add (x, 316.0f, 1.0f, 111.0f);

    // Horizontal separators.
    add (242.0f, 255.0f, 303.0f, 1.0f);
    add (544.0f, 221.0f, 128.0f, 1.0f);
    lines.addWithoutMerging ({ 0.0f, H - s, W, s });

    // Title bars.
    add (0.0f, 264.0f, 242.0f, 20.0f);
    add (397.0f, 127.0f, 148.0f, 20.0f);
    lines.addWithoutMerging ({ 242.0f * s, 0.0f, W - 242.0f * s, 20.0f * s });
    lines.addWithoutMerging ({ 242.0f * s, 296.0f * s, W - 242.0f * s, 20.0f * s });

    g.setColour (juce::Colour (0xff343c41));
    g.fillRectList (lines);

    if (hiddenMarkIndicator && isVisualizerShown())
    {
        juce::Path triangle;
        triangle.addTriangle (266.0f * s, 305.0f * s, 277.0f * s, 300.0f * s, 277.0f * s, 310.0f * s);
        triangle = triangle.createPathWithRoundedCorners (s);

        g.setColour (juce::Colour (0xffd22e2e));
        g.fillPath (triangle);
        g.setColour (juce::Colours::black);
        g.strokePath (triangle, juce::PathStrokeType (0.5f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}
