#include "panel/VisualizerNode.h"
#include "panel/VisualizerModule.h"
#include "controls/ShellGlobals.h"

VisualizerNode::VisualizerNode (VisualizerModule& ownerGraph, int envelope, int voiceIndex)
    : owner (ownerGraph), envelopeIndex (envelope), voice (voiceIndex),
      opacity (envelope < 0 ? 0.5f : 1.0f)
{
    setName ("VisualizerNode");
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    animator.addChangeListener (this);
}

VisualizerNode::~VisualizerNode()
{
    stopTimer();
    animator.removeChangeListener (this);
    animator.cancelAllAnimations (false);
}

void VisualizerNode::start()
{
    startRequested = false;
    active = true;
    animator.cancelAnimation (this, false);
    setAlpha (1.0f);
    setVisible (true);
    startTimer (tickMs);
}

void VisualizerNode::hide()
{
    active = false;
    setVisible (false);
    stopTimer();
}

void VisualizerNode::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    const auto x = juce::jlimit (0.0f, (float) getWidth(), (target.x + 1.0f - 4.5f) * s - (float) getX());
    const auto y = (target.y + 1.0f - 4.5f) * s - (float) getY();

    g.setColour (owner.markerColour);

    // Both circles are centred on the target; an overlay dot is larger and always opaque.
    if (overlay)
    {
        g.fillEllipse (x - s, y - s, 9.0f * s, 9.0f * s);
    }
    else
    {
        g.setOpacity (opacity);
        g.fillEllipse (x, y, 7.0f * s, 7.0f * s);
    }

    lastDrawn = target;
}

void VisualizerNode::timerCallback()
{
    if (target != lastDrawn)
        repaint();

    if (pendingState == State::none)
        return;

    if (owner.isShowing())
    {
        if (pendingState == State::bottom && lastDrawn.y < owner.bottom - 1.0f)
            return;
    }
    else
    {
        fadeOnRetire = false;   // nobody would see the fade
    }

    if (retired)
        return;

    pendingState = State::none;
    retired = true;

    if (fadeOnRetire)
    {
        animator.cancelAnimation (this, false);
        animator.fadeOut (this, fadeMs);
    }
    else
    {
        active = false;
        animator.fadeOut (this, 0);
    }

    stopTimer();

    // The followed voice's dot finishes its fade before the curve is redrawn without it.
    if (voice == owner.currentVoice && fadeOnRetire && endStateSet)
    {
        endStateSet = false;
        return;
    }

    owner.voiceStopped (voice);
}

void VisualizerNode::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (retired && ! isShowing() && ! animator.isAnimating())
        owner.voiceStopped (voice);
}
