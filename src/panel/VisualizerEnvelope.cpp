#include "panel/VisualizerEnvelope.h"
#include "panel/Visualizer.h"
#include "controls/Fonts.h"

#include <cmath>

VisualizerEnvelope::VisualizerEnvelope (Visualizer& ownerPanel, int graphIndex)
    : VisualizerModule ("visEnvelope", ownerPanel, graphIndex)
{
    for (int v = 0; v < numVoices; ++v)
        addDot (graphIndex, v);

    setShown (false, false);
}

float VisualizerEnvelope::scaledTime (float milliseconds)
{
    // Short times spread out: 1 s is already 0.447 of a full 10 s segment.
    return std::pow (juce::jlimit (0.0f, 10000.0f, milliseconds) / 10000.0f, 0.35f);
}

void VisualizerEnvelope::setSegmentFlags (int segment, int shownFlag, int labelFlag)
{
    switch (segment)
    {
        case 0:  attack.shownFlag = shownFlag;  attack.labelFlag = labelFlag;  break;
        case 1:  decay.shownFlag = shownFlag;   decay.labelFlag = labelFlag;   break;
        case 2:  sustain.shownFlag = shownFlag; sustain.labelFlag = labelFlag; break;
        case 3:  release.shownFlag = shownFlag; release.labelFlag = labelFlag; break;
        default: break;
    }
}

int VisualizerEnvelope::getSegmentShownFlag (int segment) const
{
    switch (segment)
    {
        case 0:  return attack.shownFlag;
        case 1:  return decay.shownFlag;
        case 2:  return sustain.shownFlag;
        case 3:  return release.shownFlag;
        default: return 0;
    }
}

bool VisualizerEnvelope::dynamicReleaseOn() const noexcept
{
    return owner.dynamicRelease && ! releaseFrozen;
}

//==============================================================================
void VisualizerEnvelope::setShown (bool visible, bool shouldOverlay)
{
    overlay = shouldOverlay;
    labelsShown = ! shouldOverlay;

    const auto& colours = visualizerPalette[(size_t) index];

    if (shouldOverlay)
    {
        lineColour = colours.translucent;
        fillColour = juce::Colour (0x00ffffff);
        markerColour = colours.dark;
    }
    else
    {
        lineColour = colours.strong;
        fillColour = colours.translucent;
        markerColour = colours.strong;
    }

    for (int v = 0; v < getNumDots(); ++v)
        dot (v).overlay = shouldOverlay;

    setVisible (visible);
}

void VisualizerEnvelope::resetVoiceNode (int voice)
{
    auto& d = dot (voice);
    d.retired = false;
    d.stateSet = false;
    d.pendingState = VisualizerNode::State::none;
    d.stage = attackStage;
    d.releasedAtStage = sustainStage;
    noteSeen = false;

    for (auto* segment : { &attack.shownFlag, &decay.shownFlag, &sustain.shownFlag })
        if (*segment != 0)
            *segment = 1;

    owner.repaintRequested = true;
    owner.triggerAsyncUpdate();
}

juce::Point<float> VisualizerEnvelope::positionOnSegment (int voice, int stage, float p, float h)
{
    switch (stage)
    {
        case attackStage:
            return { attackStart.x + p * (attackEnd.x - attackStart.x), attackEnd.y + h * (attackStart.y - attackEnd.y) };

        case decayStage:
            return { decayStart.x + p * (decayEnd.x - decayStart.x), decayStart.y + h * (bottom - decayStart.y) };

        case sustainStage:
            return sustainMarker.getCentre();

        case releaseStage:
        {
            const auto x = releaseStart.x + p * (releaseEnd.x - releaseStart.x);

            if (dynamicReleaseOn())
                return { x, top + h * (releaseEnd.y - top) };

            // From the sustain level to the bottom, in proportion to how much of the level
            // left at the release has gone.
            const auto y0 = sustainMarker.getCentreY();
            const auto l0 = dot (voice).levelAtRelease;

            if (l0 > 0.999999f)
                return { x, y0 };

            return { x, y0 + (releaseEnd.y - y0) * (h - l0) / (1.0f - l0) };
        }

        default:
            return {};
    }
}

void VisualizerEnvelope::updateCurrentPosition()
{
    const auto& d = dot (currentVoice);

    if (d.releasedAtStage == sustainStage || d.stage != releaseStage || ! dynamicReleaseOn())
        releaseStart = decayEnd;
    else
        releaseStart = positionOnSegment (currentVoice, d.releasedAtStage, d.progressAtRelease, d.levelAtRelease);

    releaseEnd.x = releaseStart.x + (float) owner.segmentWidth * release.scaled;
}

void VisualizerEnvelope::trackVoice (int voice, int stage, float p, float h, bool finished)
{
    auto& d = dot (voice);

    // The voice has ended: the amplitude envelope by reaching silence in its release.
    const auto ended = index == 0 ? (p > 0.0001f && stage == releaseStage && h > 0.9999f) : finished;

    if (ended || d.retired)
    {
        owner.setEnvelopeNodeState (voice, index, release.shownFlag == 0);
        return;
    }

    const auto followed = (owner.voiceMode == Visualizer::polyVoiceMode && owner.polyDisplay) || voice == currentVoice;

    if (! followed || ! owner.visibleFlag)
        return;

    h = juce::jlimit (0.0f, 1.0f, h);
    const auto displayed = owner.selectedGraph == index || overlay;

    if (stage == attackStage || (stage == decayStage && decay.shownFlag != 0) || (stage == sustainStage && sustain.shownFlag != 0))
        d.target = positionOnSegment (voice, stage, p, h);
    else if (stage == decayStage || stage == sustainStage)
        d.target = attackEnd;

    if (stage == releaseStage && ! d.stolen)
    {
        if (d.stage != releaseStage && release.shownFlag != 0)
        {
            // The key has just been let go: remember where.
            if (d.stage == attackStage || (decay.shownFlag != 0 && sustain.shownFlag != 0))
            {
                if (d.active)
                {
                    d.releasedAtStage = d.stage;
                    d.progressAtRelease = d.progress;
                    d.levelAtRelease = d.levelInverse;
                }
            }
            else
            {
                // Let go on a hidden decay or sustain: as if at the end of the attack.
                d.releasedAtStage = attackStage;
                d.progressAtRelease = 1.0f;
                d.levelAtRelease = 0.0f;
            }

            d.stage = releaseStage;

            if (displayed)
            {
                updateCurrentPosition();
                repaintRequested = true;
            }

            auto mark = [] (int& flag, int value) { if (flag != 0) flag = value; };

            if (d.releasedAtStage == attackStage)
            {
                mark (sustain.shownFlag, 2);
                mark (decay.shownFlag, 2);
                mark (attack.shownFlag, 3);
            }
            else if (d.releasedAtStage == decayStage)
            {
                mark (sustain.shownFlag, 2);
                mark (decay.shownFlag, 3);
            }
        }

        if (release.shownFlag != 0)
            d.target = positionOnSegment (voice, releaseStage, p, h);
    }

    d.stage = stage;
    d.progress = p;
    d.levelInverse = h;

    if (repaintRequested)
        triggerAsyncUpdate();
}

void VisualizerEnvelope::voiceStopped (int voice)
{
    resetVoiceNode (voice);
    dot (voice).active = false;

    if (isShowing() && (owner.polyDisplay || voice == currentVoice))
    {
        updateCurrentPosition();
        repaint();
    }

    if (! dot (currentVoice).active)
    {
        for (int v = 0; v < getNumDots(); ++v)
        {
            if (dot (v).active)
            {
                currentVoice = v;
                break;
            }
        }
    }
}

void VisualizerEnvelope::requeueSustainNodes()
{
    for (int v = 0; v < getNumDots(); ++v)
        if (dot (v).active && dot (v).stage == sustainStage)
            pendingVoices.addIfNotAlreadyThere (v);

    if (! pendingVoices.isEmpty())
        repaint();
}

void VisualizerEnvelope::handleAsyncUpdate()
{
    for (int v = 0; v < getNumDots(); ++v)
    {
        auto& d = dot (v);

        // A removed voice's dot retires at its next tick, without a fade.
        if (d.removeRequested)
        {
            d.removeRequested = false;
            d.pendingState = VisualizerNode::State::current;
            d.fadeOnRetire = false;
        }
    }

    for (int v = 0; v < getNumDots(); ++v)
        if (dot (v).startRequested)
            dot (v).start();

    if (repaintRequested)
    {
        repaintRequested = false;
        repaint();
    }
}

//==============================================================================
void VisualizerEnvelope::layoutCurve()
{
    const auto width = (float) owner.segmentWidth;

    attackStart = { 10.0f, bottom };
    attackEnd = { 10.0f, top };
    releaseEnd.y = bottom;

    if (attack.shownFlag != 0)
        attackEnd = { 10.0f + width * attack.scaled, top };

    decayEnd = attackEnd;

    if (decay.shownFlag != 0)
    {
        decayStart = attackEnd;
        decayEnd = { decayStart.x + width * decay.scaled, top + (bottom - top) * (1.0f - sustain.level) };
    }

    sustainMarker = { decayEnd.x - 2.0f, decayEnd.y - 2.0f, 4.0f, 4.0f };
    updateCurrentPosition();
    releaseEnd = { releaseStart.x + width * release.scaled, bottom };
}

juce::Path VisualizerEnvelope::curveTo (juce::Point<float> start, juce::Point<float> end) const
{
    const auto d = end - start;
    juce::Path path;
    path.startNewSubPath (start);
    path.cubicTo (start.x + 0.19f * d.x, start.y + 0.7f * d.y, start.x + 0.25f * d.x, end.y, end.x, end.y);
    return path;
}

juce::Colour VisualizerEnvelope::segmentColour (const Segment& segment, float lineUpTo, float fromX, float toX,
                                                juce::ColourGradient& gradient, bool& useGradient)
{
    useGradient = false;

    if (! dynamicReleaseOn())
        return lineColour;

    if (segment.shownFlag == 2)
        return fillColour;

    if (segment.shownFlag != 3)
        return lineColour;

    // Cut by the release: the line up to where the key was let go, faded after it.
    const auto lineStop = juce::jlimit (0.0f, 1.0f, lineUpTo);
    const auto fadeStop = juce::jlimit (lineStop, 1.0f, lineUpTo + 0.01f);

    if (lineStop > 0.99f || toX - fromX < 0.001f)
        return lineColour;

    gradient = juce::ColourGradient (lineColour, fromX, 0.0f, fillColour, toX, 0.0f, false);
    gradient.addColour (lineStop, lineColour);
    gradient.addColour (fadeStop, fillColour);
    useGradient = true;
    return lineColour;
}

void VisualizerEnvelope::paintLetter (juce::Graphics& g, const juce::String& letter, juce::Rectangle<float> box, juce::Colour colour)
{
    g.setColour (colour);
    g.drawText (letter, box, juce::Justification::centredLeft, false);
}

void VisualizerEnvelope::paint (juce::Graphics& g)
{
    layoutCurve();
    useDesignUnits (g);

    const auto width = (float) owner.segmentWidth;
    const auto dynamic = dynamicReleaseOn();
    const auto& d = dot (currentVoice);
    const juce::PathStrokeType stroke (1.0f);

    if (labelsShown)
        g.setFont (getStyleTypeface ("roman", true).withHeight (10.0f));

    auto strokeIn = [&] (const juce::Path& path, juce::Colour colour, const juce::ColourGradient& gradient, bool useGradient)
    {
        if (useGradient)
            g.setGradientFill (gradient);
        else
            g.setColour (colour);

        g.strokePath (path, stroke);
    };

    // Attack.
    if (attack.shownFlag != 0)
    {
        const auto delta = attackEnd - attackStart;
        juce::Path path;
        path.startNewSubPath (attackStart);
        path.quadraticTo (attackStart.x + 0.57f * delta.x, attackStart.y + 0.5f * delta.y, attackEnd.x, attackEnd.y);

        juce::ColourGradient gradient;
        bool useGradient = false;
        const auto colour = segmentColour (attack, d.progressAtRelease - 0.01f, attackStart.x, attackEnd.x, gradient, useGradient);
        strokeIn (path, colour, gradient, useGradient);

        if (labelsShown && attack.labelFlag != 0)
        {
            const auto cut = attack.shownFlag == 3 && dynamic;
            const auto anchor = cut ? releaseStart : attackEnd;
            const auto letterColour = cut ? lineColour : colour;
            paintLetter (g, "A", { attackStart.x + (anchor.x - attackStart.x) / 2.0f - 10.0f,
                                   juce::jmin (bottom - 10.0f, anchor.y + (bottom - anchor.y) / 2.0f - 10.0f * attack.scaled),
                                   10.0f, 10.0f }, letterColour);
        }
    }

    // Decay.
    if (decay.shownFlag != 0)
    {
        juce::ColourGradient gradient;
        bool useGradient = false;
        const auto colour = segmentColour (decay, d.progressAtRelease, decayStart.x, decayEnd.x, gradient, useGradient);
        strokeIn (curveTo (decayStart, decayEnd), colour, gradient, useGradient);

        if (labelsShown && decay.labelFlag != 0)
        {
            auto m = width * decay.scaled * 0.25f;
            auto level = sustain.level;
            auto anchor = decayEnd;
            auto letterColour = colour;

            if (decay.shownFlag == 3 && dynamic)
            {
                letterColour = lineColour;
                m *= sustain.level <= 0.9999f ? 0.1f : 1.0f;
                level = 1.0f - d.levelAtRelease;
                anchor = releaseStart;
            }

            paintLetter (g, "D", { decayStart.x + (anchor.x - decayStart.x) / 2.0f - m + 3.0f,
                                   juce::jmin (anchor.y - 10.0f, top + (anchor.y - top) / 2.0f - 10.0f * level),
                                   10.0f, 10.0f }, letterColour);
        }
    }

    // Sustain: a marker where the decay ends.
    const juce::Point<float> sustainLetter { decayEnd.x + 2.4f, decayEnd.y - 9.0f };

    if (sustain.shownFlag != 0)
    {
        const auto colour = (sustain.shownFlag == 2 && dynamic) ? fillColour : markerColour;
        g.setColour (colour);
        g.fillEllipse (sustainMarker);

        if (labelsShown && sustain.labelFlag != 0)
            paintLetter (g, "S", { sustainLetter.x, sustainLetter.y, 10.0f, 10.0f }, colour);
    }

    // Release.
    if (release.shownFlag != 0)
    {
        releasePath = curveTo (releaseStart, releaseEnd);
        g.setColour (lineColour);
        g.strokePath (releasePath, stroke);

        const auto releasedFromSustain = d.releasedAtStage == sustainStage;

        // Where the key was let go, when that was not on the sustain.
        if (sustain.shownFlag != 0 && ! releasedFromSustain)
        {
            g.setColour (markerColour);
            g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (releaseStart));
        }

        if (labelsShown && release.labelFlag != 0)
        {
            auto x = releaseStart.x + (releaseEnd.x - releaseStart.x) / 2.0f + 3.0f - width * release.scaled * 0.25f;
            auto y = juce::jmin (bottom - 10.0f, releaseStart.y + (bottom - releaseStart.y) / 2.0f - 10.0f * (1.0f - sustain.level));

            // Keep clear of the "S" (or, without a sustain, of the decay's end).
            const auto s = sustain.shownFlag != 0 ? sustainLetter : decayEnd;

            if (std::abs (y - s.y) < 11.0f && x - s.x >= 0.0f && x - s.x <= 11.0f)
            {
                if (releasedFromSustain)
                    x = s.x + 11.0f;
                else
                    y = bottom + 2.0f;
            }

            paintLetter (g, "R", { x, y, 10.0f, 10.0f }, lineColour);
        }
    }

    // Dots resting on the sustain follow the new curve.
    for (auto voice : pendingVoices)
    {
        auto& node = dot (voice);
        node.target = positionOnSegment (voice, node.stage, node.progress, node.levelInverse);
        node.repaint();
    }

    pendingVoices.clearQuick();
}
