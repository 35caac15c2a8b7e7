#include "panel/VisualizerFilter.h"
#include "panel/Visualizer.h"
#include "controls/ShellGlobals.h"

#include <cmath>

namespace
{
    constexpr int lowPass = 1, highPass = 3, bandPass = 4;
    constexpr float shownScale = 1.04f;
}

VisualizerFilter::VisualizerFilter (Visualizer& ownerPanel)
    : VisualizerModule ("visFilter", ownerPanel, Visualizer::filterResponseGraph)
{
}

void VisualizerFilter::setCutoff (int voice, float rest, float current, bool showRest, bool restOnly, bool force)
{
    if (restOnly)
    {
        restCutoff = rest;
        return;
    }

    if (voice != trackedVoice && ! force)
        return;

    restCutoff = rest;
    shownCutoff = shownScale * (showRest ? rest : current);
    triggerAsyncUpdate();
}

void VisualizerFilter::setResonance (int voice, float resonance)
{
    if (voice != trackedVoice)
        return;

    resonanceShape = std::pow (juce::jmax (0.0f, resonance), 1.5f);
    triggerAsyncUpdate();
}

void VisualizerFilter::timerCallback (int timerId)
{
    stopTimer (timerId);

    // The followed voice went silent a while ago: back to the cutoff at rest.
    if (timerId == trackedVoice)
    {
        shownCutoff = shownScale * restCutoff;
        triggerAsyncUpdate();
    }
}

void VisualizerFilter::handleAsyncUpdate()
{
    repaint();
}

juce::Path VisualizerFilter::responsePath() const
{
    const auto s = ShellGlobals::uiScale;
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto q = resonanceShape, c = shownCutoff;

    const auto yPass = h / 2.0f + 20.0f * s * q;
    const auto yPeak = yPass + 3.0f * s - 50.0f * s * q;
    const auto yFloor = h + 2.0f * s;

    juce::Path path;

    if (type == lowPass)
    {
        const auto x0 = w * c - 8.0f * s;
        const auto xc = (1.0f + 0.05f * q) * x0;
        const auto xs = juce::jmin (xc - 70.0f * s, -2.0f * s);
        path.startNewSubPath (xs, yPass);

        if (xc - 70.0f * s > xs)
            path.lineTo (xc - 70.0f * s, yPass);

        path.cubicTo (xc - 7.0f * s + 20.0f * s * q, yPass,
                      xc - (14.0f - 7.0f * q) * s, yPeak - (3.0f - 2.0f * q) * s,
                      xc, yPeak);

        const auto xe = (45.0f - 5.0f * q) * s + x0;
        path.cubicTo (xc + (15.0f - 10.0f * q) * s, yPeak + (5.0f - 2.0f * q) * s,
                      xc + (xe - xc) / 2.0f - 20.0f * s * q, yPass + 0.4f * (yFloor - yPass),
                      xe, yFloor);
    }
    else if (type == highPass)
    {
        const auto xc = (1.0f - 0.025f * q) * w * c;
        const auto xs = xc - 65.0f * s + 20.0f * s * q;
        path.startNewSubPath (xs, yFloor);
        path.cubicTo (xs + (xc - xs) / 2.0f + 30.0f * s * q, yPass + 0.45f * (yFloor - yPass),
                      xc - (15.0f - 10.0f * q) * s, yPeak + (5.0f - 2.0f * q) * s,
                      xc, yPeak);
        path.cubicTo (xc + (14.0f - 7.0f * q) * s, yPeak - (3.0f - 2.0f * q) * s,
                      xc + 7.0f * s - 20.0f * s * q, yPass,
                      xc + 70.0f * s, yPass);

        if (w + 2.0f * s > xc + 70.0f * s)
            path.lineTo (w + 2.0f * s, yPass);
    }
    else if (type == bandPass)
    {
        const auto xc = (1.0f - 0.025f * q) * w * c;
        const auto xs = xc - 0.4f * w + 20.0f * s * q;
        const auto ym = yPass + 0.4f * (yFloor - yPass);
        path.startNewSubPath (xs, yFloor);
        path.cubicTo (xs + (xc - xs) / 2.0f + 0.25f * w * q, ym,
                      xc - (30.0f - 25.0f * q) * s, yPeak,
                      xc, yPeak);

        const auto xe = xc + 0.4f * w - 20.0f * s * q;
        path.cubicTo (xc + (30.0f - 25.0f * q) * s, yPeak,
                      xc + (xe - xc) / 2.0f - 0.25f * w * q, ym,
                      xe, yFloor);
    }

    return path;
}

void VisualizerFilter::paint (juce::Graphics& g)
{
    auto path = responsePath();

    if (path.isEmpty())
        return;

    const auto s = ShellGlobals::uiScale;
    g.setColour (lineColour);
    g.strokePath (path, juce::PathStrokeType (s));

    // Close the area under the curve along the floor just below the graph.
    const auto yFloor = (float) getHeight() + 2.0f * s;

    if (type == lowPass)
        path.lineTo (-2.0f * s, yFloor);
    else if (type == highPass)
        path.lineTo ((float) getWidth() + 2.0f * s, yFloor);

    path.closeSubPath();
    g.setColour (fillColour);
    g.fillPath (path);
}
