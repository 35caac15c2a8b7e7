// The visualizer panel's own painting: background, grid, and the captions and reference
// lines that say what the selected graph's vertical axis means for the current patch.
// The levels worked out here are also the band the graphs draw in.
#include "panel/Visualizer.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"

namespace
{
    constexpr float bandTop = 12.0f, bandBottom = 96.0f, bandHeight = 84.0f;

    juce::Colour halfAlpha (juce::Colour c)    { return c.withAlpha ((juce::uint8) 0x80); }

    void referenceLine (juce::Graphics& g, float y, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawLine (134.0f, y, 419.0f, y, 1.0f);
    }

    /** Right-justified so that it ends just left of the graph; boxTop is the box's top edge. */
    void caption (juce::Graphics& g, const juce::String& text, float boxX, float boxWidth, float boxTop, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawText (text, juce::Rectangle<float> (boxX, boxTop, boxWidth, 20.0f), juce::Justification::centredRight, true);
    }

    void envelopeCaption (juce::Graphics& g, const juce::String& text, float boxTop, juce::Colour colour)
    {
        caption (g, text, 97.0f, 34.0f, boxTop, colour);
    }

    void lfoCaption (juce::Graphics& g, const juce::String& text, float boxTop, juce::Colour colour)
    {
        caption (g, text, 95.0f, 36.0f, boxTop, colour);
    }
}

void Visualizer::updateLevels()
{
    captions = {};

    if (selectedGraph >= ampEnvelopeGraph && selectedGraph <= modEnvelopeGraph)
        updateEnvelopeLevels();
    else if (selectedGraph == lfoGraphNumber)
        updateLfoLevels();
}

void Visualizer::updateEnvelopeLevels()
{
    auto& c = captions;
    const auto& modEnvelope = *envelopes[2];

    switch (selectedGraph)
    {
        case ampEnvelopeGraph:     c.bottomText = "Silence"; c.topText = "Volume"; break;
        case filterEnvelopeGraph:  c.bottomText = "Cutoff";  c.topText = "+Env";   break;
        default:
            c.topText = "+Amt";
            c.bottomText = modEnvelope.destination == 5 ? "FM"
                         : modEnvelope.destination == 4 ? "Pitch"
                         : modEnvelope.destination == 3 ? "Semi" : "N/A";
            break;
    }

    // Bottoms: where the modulated quantity rests (0 at the band's bottom, 1 at its top).
    for (int j = 0; j < 3; ++j)
    {
        auto& envelope = *envelopes[(size_t) j];
        envelope.restBottom = envelope.bottom = bandBottom;

        if (! dynamicHeight || ! envelope.isVisible())
            continue;

        auto height = bandHeight;
        auto v = 0.0f;
        const auto semitones = (float) (lastNote - 24);

        if (j == 1)
        {
            v = cutoff * 1.04f;
        }
        else if (j == 2)
        {
            if (envelope.destination == 5)
            {
                v = fmAmount;
                height = 42.0f;
                c.captionHeight = 42.0f;
            }
            else if (envelope.destination == 4)
            {
                v = semitones / 84.0f;
            }
            else if (envelope.destination == 3)
            {
                c.pitchLine = bandBottom - semitones;
                v = semitones / 84.0f + (float) osc2Semi / 84.0f;
            }
        }

        envelope.restBottom = bandBottom - v * height;

        if (j == 1 && modWheelDest == 2 && modWheelValue > 0.0f && modWheelAmount > 0.0f)
        {
            envelope.wheelLevel = bandBottom - juce::jmin (1.0f, modWheelValue * modWheelAmount + v) * height;

            if (selectedGraph == filterEnvelopeGraph)
                c.wheelMarker = Captions::atBottom;
        }

        if (j == 1 && envelope.noteSeen && velocityDest == 3)
        {
            v = juce::jmin (1.0f, lastVelocity * velocityAmount + v);

            if (selectedGraph == filterEnvelopeGraph)
                c.velocityMarker = Captions::atBottom;
        }

        const auto markerAtBottom = c.wheelMarker == Captions::atBottom || c.velocityMarker == Captions::atBottom;
        envelope.bottom = markerAtBottom ? bandBottom - v * height : envelope.restBottom;
    }

    // Tops: the bottom raised by the amount.
    for (int j = 0; j < 3; ++j)
    {
        auto& envelope = *envelopes[(size_t) j];
        envelope.restTop = envelope.top = bandTop;

        if (! dynamicHeight || ! envelope.isVisible())
            continue;

        auto a = envelope.amount;

        if (j == 2 && (envelope.destination == 3 || envelope.destination == 4))
            a *= 36.0f / 84.0f;
        else if (j == 2 && envelope.destination == 5)
            a *= 0.5f;

        const auto base = (float) (int) envelope.bottom;
        auto t = base - a * bandHeight;

        // The modulation envelope may rise above the band.
        if (j < 2)
            t = juce::jmax (bandTop, t);

        envelope.restTop = envelope.top = t;

        if (! envelope.noteSeen)
            continue;

        if (j == 0 && velocityDest == 2)
        {
            envelope.top = juce::jmin (bandBottom, (1.0f - lastVelocity) * velocityAmount * (bandBottom - t) + t);

            if (selectedGraph == ampEnvelopeGraph)
                c.velocityMarker = Captions::atTop;
        }
        else if (j == 1 && velocityDest == 4)
        {
            if (selectedGraph == filterEnvelopeGraph)
                c.velocityMarker = Captions::atTop;

            envelope.top = juce::jmax (bandTop, base - juce::jmin (1.0f, lastVelocity * velocityAmount + a) * bandHeight);
        }
    }
}

void Visualizer::updateLfoLevels()
{
    auto& c = captions;
    auto& lfo = *lfoGraph;

    struct Texts { const char* top; const char* middle; const char* bottom; };

    const Texts texts = [&lfo]() -> Texts
    {
        switch (lfo.destination)
        {
            case 1:  return { "Amount", "N/A", "Amount" };
            case 2:  return { "Highest", "Pitch", "Lowest" };
            case 4:  return { "Highest", "Semi", "Lowest" };
            case 5:  return { "Squarest", "PW", "Thinnest" };
            case 8:  return { "Loudest", "Pre Vol.", "Quietest" };
            case 9:  return { "Brightest", "Cutoff", "Darkest" };
            case 10: return { "Right", "Center", "Left" };
            default: return { "Amount", "", "Amount" };
        }
    }();

    c.topText = texts.top;
    c.middleText = texts.middle;
    c.bottomText = texts.bottom;

    auto top = bandTop, bottom = bandBottom, centre = 54.0f;

    if (dynamicHeight)
    {
        const auto a = lfo.amount;

        switch (lfo.destination)
        {
            case 2:
            case 4:
            {
                centre = (1.0f - (float) (lastNote - 24) / 84.0f) * bandHeight + bandTop;

                if (lfo.destination == 4)
                {
                    c.pitchLine = centre;
                    centre = (1.0f - (float) (lastNote - 24 + osc2Semi) / 84.0f) * bandHeight + bandTop;
                }

                const auto half = a / 3.0f * bandHeight * 0.5f;
                top = centre - half;
                bottom = centre + half;
                break;
            }

            case 5:
            {
                const auto pw = oscMix >= 1.0f ? osc2PW : osc1PW;
                centre = (0.5f - pw) * 2.0f * bandHeight + bandTop;
                top = centre - bandHeight * a * 0.5f;
                bottom = centre + bandHeight * a * 0.5f;
                break;
            }

            case 9:
                centre = (1.0f - cutoff) * bandHeight + bandTop;
                top = centre - bandHeight * a * 0.5f;
                bottom = centre + bandHeight * a * 0.5f;
                break;

            default:
                top = 54.0f - 42.0f * a;
                bottom = 108.0f - top;
                break;
        }
    }

    lfo.top = top;
    lfo.bottom = bottom;
    c.centre = centre;
}

//==============================================================================
void Visualizer::paint (juce::Graphics& g)
{
    updateLevels();

    const auto s = ShellGlobals::uiScale;
    const auto w = (float) getWidth() / s, h = (float) getHeight() / s;
    g.addTransform (juce::AffineTransform::scale (s));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff42494e), 0.0f, 0.0f, juce::Colour (0xff3e454b), 0.0f, h, false));
    g.fillRect (0.0f, 0.0f, w, h);

    // A divider above the poly option.
    if (selectedGraph != lfoGraphNumber && visPolyButton->isVisible())
    {
        g.setColour (juce::Colour (0xff2e373a));
        g.fillRect (10.0f, h - 27.0f, 72.0f, 1.0f);
    }

    g.setColour (juce::Colour (0xff282c2f));
    g.fillRect (92.0f, 0.0f, 337.0f, 108.0f);

    g.setColour (juce::Colour (0xff2e3134));

    for (auto y : { 28.0f, 45.0f, 62.0f, 79.0f })
        g.fillRect (102.0f, y, 317.0f, 1.0f);

    for (int k = 0; k < 18; ++k)
        g.fillRect (118.0f + 17.0f * (float) k, bandTop, 1.0f, bandHeight);

    if (selectedGraph == noGraph)
        return;

    g.setFont (getStyleTypeface ("roman", true).withHeight (10.0f));

    if (selectedGraph == lfoGraphNumber)
    {
        paintLfoCaptions (g);
    }
    else if (selectedGraph == filterResponseGraph)
    {
        g.setColour (captionColour);
        g.drawText ("Lows", juce::Rectangle<float> (129.0f, 10.0f, 40.0f, 20.0f), juce::Justification::centredLeft, true);
        g.drawText ("Mids", juce::Rectangle<float> (243.0f, 10.0f, 40.0f, 20.0f), juce::Justification::centred, true);
        g.drawText ("Highs", juce::Rectangle<float> (358.0f, 10.0f, 40.0f, 20.0f), juce::Justification::centredRight, true);
    }
    else
    {
        paintEnvelopeCaptions (g);
    }
}

void Visualizer::paintEnvelopeCaptions (juce::Graphics& g)
{
    const auto& c = captions;
    const auto& envelope = *envelopes[(size_t) selectedGraph];

    const auto bottomHalf = c.wheelMarker == Captions::atBottom || c.velocityMarker == Captions::atBottom;
    envelopeCaption (g, c.bottomText, envelope.restBottom - 11.0f, bottomHalf ? halfAlpha (captionColour) : captionColour);
    referenceLine (g, envelope.restBottom, bottomHalf ? halfAlpha (lineColour) : lineColour);

    const auto topHalf = c.velocityMarker == Captions::atTop;
    g.setColour (topHalf ? halfAlpha (lineColour) : lineColour);
    g.drawLine (135.0f, envelope.restTop, 420.0f, envelope.restTop, 1.0f);
    envelopeCaption (g, c.topText, juce::jmin (c.captionHeight - 12.0f, envelope.restTop - 11.0f),
                     topHalf ? halfAlpha (captionColour) : captionColour);

    // At the note's own pitch, kept clear below the bottom caption and inside the panel.
    if (c.pitchLine > -1.0f)
    {
        referenceLine (g, c.pitchLine, halfAlpha (lineColour));
        envelopeCaption (g, "Pitch", juce::jmin (86.0f, juce::jmax (c.pitchLine - 11.0f, envelope.restBottom - 1.0f)),
                         halfAlpha (captionColour));
    }

    if (c.wheelMarker != Captions::none)
    {
        referenceLine (g, envelope.wheelLevel, lineColour);
        envelopeCaption (g, "M" + c.bottomText, envelope.wheelLevel - 11.0f, captionColour);
    }

    if (c.velocityMarker != Captions::none)
    {
        const auto atBottom = c.velocityMarker == Captions::atBottom;
        const auto level = atBottom ? envelope.bottom : envelope.top;
        referenceLine (g, level, lineColour);
        envelopeCaption (g, "V" + (atBottom ? c.bottomText : c.topText), level - 11.0f, captionColour);
    }
}

void Visualizer::paintLfoCaptions (juce::Graphics& g)
{
    const auto& c = captions;
    const auto& lfo = *lfoGraph;

    if (timeline)
    {
        // The four beats of a bar; at rate 2 each cycle spans one of them.
        for (int j = 0; j < 4; ++j)
        {
            const auto x = 144.0f + 66.25f * (float) j;
            g.setColour (captionColour);
            g.drawLine (x, bandTop, x, bandBottom, 1.0f);
            g.drawText (juce::String (j + 1), juce::Rectangle<float> (x - 5.0f, 2.0f, 10.0f, 10.0f),
                        juce::Justification::centredBottom, false);
        }

        return;
    }

    lfoCaption (g, c.middleText, c.centre - 11.0f, captionColour);
    referenceLine (g, c.centre, lineColour);
    lfoCaption (g, c.topText, juce::jmin (c.centre - 22.0f, lfo.top - 11.0f), captionColour);
    referenceLine (g, lfo.top, lineColour);
    lfoCaption (g, c.bottomText, juce::jmax (c.centre - 1.0f, lfo.bottom - 11.0f), captionColour);
    referenceLine (g, lfo.bottom, lineColour);

    if (c.pitchLine != -1.0f)
    {
        referenceLine (g, c.pitchLine, halfAlpha (lineColour));
        lfoCaption (g, "Pitch", c.pitchLine - 11.0f, halfAlpha (captionColour));
    }
}
