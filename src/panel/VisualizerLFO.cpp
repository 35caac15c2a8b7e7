#include "panel/VisualizerLFO.h"
#include "panel/Visualizer.h"

#include <cmath>

namespace
{
    constexpr float graphLeft = 10.0f, graphWidth = 265.0f, graphRight = graphLeft + graphWidth;
    constexpr int sampleAndHold = 6;
    constexpr int destinationOff = 1;
}

VisualizerLFO::VisualizerLFO (Visualizer& ownerPanel)
    : VisualizerModule ("visLFO", ownerPanel, Visualizer::lfoGraphNumber)
{
    for (int v = 0; v <= monoDot; ++v)
        addDot (-1, v);
}

void VisualizerLFO::setOption (bool on)
{
    if (keyTrigger != on && isShowing())
        repaint();

    keyTrigger = on;
}

void VisualizerLFO::setRate (float rateValue)
{
    const auto newCycles = (int) std::pow (2.0f, juce::jlimit (0.0f, 5.0f, std::isfinite (rateValue) ? rateValue : 0.0f));
    const auto changed = newCycles != cycles;

    cycles = newCycles;
    cycleWidth = graphWidth / (float) cycles;

    if (changed && isShowing())
        repaint();
}

void VisualizerLFO::updateNodeVisibility()
{
    for (int v = 0; v <= monoDot; ++v)
    {
        const auto unused = destination == destinationOff
                            || (mode == monoMode && v != monoDot)
                            || (mode == perVoiceMode && v == monoDot);

        if (unused)
            dot (v).hide();
    }
}

void VisualizerLFO::retriggerNodes()
{
    if (! owner.timeline)
        return;

    for (int v = 0; v <= monoDot; ++v)
    {
        if (v == currentNode)
            dot (v).startRequested = true;
        else
            dot (v).removeRequested = true;
    }

    triggerAsyncUpdate();
}

void VisualizerLFO::noteOn()
{
    startBeat = barPosition;

    if (keyTrigger)
        skipNextWrap = true;
}

void VisualizerLFO::setAmount (float newAmount)
{
    amount = newAmount;

    if (owner.selectedGraph == Visualizer::lfoGraphNumber)
    {
        owner.repaintRequested = true;
        owner.triggerAsyncUpdate();
    }
}

void VisualizerLFO::updatePhase (int voice, float phase, float value)
{
    if (owner.timeline && voice != currentNode)
        return;

    const auto show = owner.selectedGraph == Visualizer::lfoGraphNumber && owner.visibleFlag && destination != destinationOff;

    if (phase < lastPhase)
    {
        if (playing)
        {
            cycleIndex = (int) (barPosition * 0.25f * (float) cycles);
            const auto offset = (float) cycles * startBeat * 0.25f;
            phaseOffset = offset - std::floor (offset);
        }
        else if (skipNextWrap)
        {
            skipNextWrap = false;
        }
        else
        {
            cycleIndex = cycleIndex + 1 >= cycles ? 0 : cycleIndex + 1;
        }
    }

    lastPhase = phase;

    if (! show)
        return;

    auto x = graphLeft + graphWidth * phase;

    if (owner.timeline)
    {
        x = graphLeft + ((float) cycleIndex + phase) * cycleWidth + (keyTrigger ? phaseOffset * cycleWidth : 0.0f);

        if (x > graphRight)
            x = x - graphRight + graphLeft;
    }

    // The engine's output carries the amount; the wave is drawn at full swing within the
    // band, so the dot reads the wave's own value to stay on the line.
    const auto wave01 = amount > 0.0001f ? value / amount : value;
    const auto f = juce::jlimit (0.0f, 1.0f, (1.0f - wave01) / 2.0f);

    auto& d = dot (voice);
    d.target = { x, top + (bottom - top) * f };

    if (! d.active && (mode == monoMode || (voice < numVoices && retriggered[(size_t) voice])))
        d.startRequested = true;

    bool heldChanged = false;

    if (wave == sampleAndHold && d.heldValue != f)
    {
        d.heldValue = f;
        heldChanged = true;
    }

    if (d.startRequested || heldChanged)
        triggerAsyncUpdate();
}

void VisualizerLFO::handleAsyncUpdate()
{
    for (int v = 0; v <= monoDot; ++v)
    {
        auto& d = dot (v);

        if (d.startRequested)
            d.start();

        if (d.removeRequested)
        {
            d.removeRequested = false;
            d.hide();
        }

        if (d.pendingLook != VisualizerNode::Look::none)
        {
            d.opacity = d.pendingLook == VisualizerNode::Look::solid ? 1.0f : 0.5f;
            d.pendingLook = VisualizerNode::Look::none;
            d.repaint();
        }
    }

    // The sample-and-hold line moves with the held value.
    if (wave == sampleAndHold)
        repaint();
}

//==============================================================================
void VisualizerLFO::addCycle (juce::Path& path, float x0, float w, bool& started) const
{
    constexpr float r = 1.0f / 1023.0f;
    const auto t = top, b = bottom;

    // Cycles join into one line: only the very first point starts it.
    auto to = [&path, &started] (float x, float y)
    {
        if (started)
        {
            path.lineTo (x, y);
        }
        else
        {
            path.startNewSubPath (x, y);
            started = true;
        }
    };

    switch (wave)
    {
        case 2:
            to (x0, t); to (x0 + 512.0f * r * w, b); to (x0 + w, t);
            break;

        case 3:
            to (x0, b); to (x0 + 4.0f * r * w, t); to (x0 + w, b);
            break;

        case 5:
            to (x0, b); to (x0 + 4.0f * r * w, t); to (x0 + 510.0f * r * w, t); to (x0 + 514.0f * r * w, b); to (x0 + w, b);
            break;

        default:
            break;
    }
}

juce::Path VisualizerLFO::wavePath() const
{
    juce::Path path;
    bool started = false;

    if (! owner.timeline)
    {
        addCycle (path, graphLeft, graphWidth, started);
        return path;
    }

    // The bar's cycles, shifted by the phase offset; what is pushed past the right end
    // comes back at the left (the caller clips to the graph).
    const auto shift = keyTrigger ? phaseOffset * cycleWidth : 0.0f;
    const auto first = shift > 0.0f ? -1 : 0;

    for (int c = first; c < cycles; ++c)
        addCycle (path, graphLeft + shift + (float) c * cycleWidth, cycleWidth, started);

    return path;
}

void VisualizerLFO::paint (juce::Graphics& g)
{
    useDesignUnits (g);
    g.setColour (lineColour);

    const juce::PathStrokeType stroke (1.0f);
    auto levelOf = [this] (float held) { return top + (bottom - top) * held; };

    if (wave != sampleAndHold)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (juce::Rectangle<int> ((int) graphLeft, -10, (int) graphWidth, 130));
        g.strokePath (wavePath(), stroke);
        return;
    }

    if (! owner.timeline)
    {
        for (int v = 0; v <= monoDot; ++v)
            if (dot (v).isVisible())
                g.drawLine (graphLeft, levelOf (dot (v).heldValue), graphRight, levelOf (dot (v).heldValue), 1.0f);

        return;
    }

    // On the timeline only the mono LFO holds one value per cycle for everyone.
    if (mode != monoMode)
        return;

    for (int v = 0; v <= monoDot; ++v)
    {
        if (! dot (v).isVisible())
            continue;

        const auto y = levelOf (dot (v).heldValue);
        const auto x1 = graphLeft + (float) cycleIndex * cycleWidth + (keyTrigger ? phaseOffset * cycleWidth : 0.0f);
        const auto x2 = juce::jmin (graphRight, x1 + cycleWidth);
        g.drawLine (x1, y, x2, y, 1.0f);

        const auto cut = x1 + cycleWidth - graphRight;

        if (cut > 0.00001f)
            g.drawLine (graphLeft, y, graphLeft + cut, y, 1.0f);

        break;
    }
}
