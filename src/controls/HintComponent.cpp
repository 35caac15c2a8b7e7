#include "controls/HintComponent.h"
#include "controls/Fonts.h"
#include "controls/ShellGlobals.h"
#include "users/TranslationUtility.h"
#include "users/UserStats.h"

#include <cmath>

HintComponent::HintComponent (const juce::String& name, const juce::String& newText, const juce::String& newArrow, int newDisplayMs)
    : juce::Component (name),
      text (newText),
      arrow (newArrow),
      hintName (name),
      displayMs (newDisplayMs == -1 ? 500 : newDisplayMs),
      font (getStyleTypeface ("medium", true))
{
    setMarginsForArrow();
    setAlwaysOnTop (true);
}

HintComponent::~HintComponent()
{
    stopTimer (fadeTimer);
}

void HintComponent::setMarginsForArrow()
{
    marginTop    = arrow == "up"    ? arrowSize : 0;
    marginBottom = arrow == "down"  ? arrowSize : 0;
    marginLeft   = arrow == "left"  ? arrowSize : 0;
    marginRight  = arrow == "right" ? arrowSize : 0;
}

void HintComponent::placeAt (float x, float y, float width, float height)
{
    placeAtWithArrow ("none", x, y, width, height);
}

void HintComponent::placeAtWithArrow (const juce::String& arrowSide, float x, float y, float width, float height)
{
    if (arrowSide != "none" && arrowSide != arrow)
    {
        arrow = arrowSide;
        setMarginsForArrow();
    }

    // Longer translations need room; a learner who never chose a language reads English.
    const auto growth = getCurrentLanguage() != "English" && ! isJapaneseOrChinese() ? 1.2f : 1.0f;
    const auto gw = width * (growth - 1.0f), gh = height * (growth - 1.0f);

    // The pointer's tip stays where the caller put it.
    if (arrow == "down")        { x -= gw / 2; y -= gh; }
    else if (arrow == "up")     { x -= gw / 2; }
    else if (arrow == "left")   { y -= gh / 2; }
    else if (arrow == "right")  { x -= gw; y -= gh / 2; }

    setBounds ((int) x, (int) y, (int) (width * growth), (int) (height * growth));
}

void HintComponent::startDisplayTimer()
{
    displayStartedAt = juce::Time::getMillisecondCounter();
    startTimer (fadeTimer, displayMs);
}

void HintComponent::timerCallback (int timerId)
{
    if (timerId != fadeTimer)
        return;

    // The framework's timers may fire early (their thread counts from its own last
    // wake-up): keep the bubble up for its whole display time.
    const auto shownMs = (int) (juce::Time::getMillisecondCounter() - displayStartedAt);

    if (shownMs < displayMs)
    {
        startTimer (fadeTimer, displayMs - shownMs);
        return;
    }

    stopTimer (fadeTimer);

    if (comesUpAfterDelay)
        animator.fadeIn (this, fadeMs);
    else
        animator.fadeOut (this, fadeMs);
}

void HintComponent::hideNow()
{
    stopTimer (fadeTimer);
    animator.cancelAnimation (this, false);
    setVisible (false);
}

bool HintComponent::isComingUp() const
{
    return comesUpAfterDelay && isTimerRunning (fadeTimer);
}

void HintComponent::mouseDown (const juce::MouseEvent&)
{
    setVisible (false);
}

void HintComponent::resized()
{
    font.setHeight (fontHeight * ShellGlobals::uiScale);
    repaint();
}

void HintComponent::paint (juce::Graphics& g)
{
    const auto s = ShellGlobals::uiScale;
    const auto width = (float) getWidth(), height = (float) getHeight();
    const juce::Rectangle<float> bubble ((float) marginLeft * s, (float) marginTop * s,
                                         width - (float) (marginLeft + marginRight) * s,
                                         height - (float) (marginTop + marginBottom) * s);

    g.setColour (bubbleColour);
    g.fillRoundedRectangle (bubble, 3.0f * s);

    juce::AttributedString layoutText;
    layoutText.setText (text);
    layoutText.setFont (font);
    layoutText.setColour (juce::Colours::black);
    layoutText.setJustification (juce::Justification::centred);
    layoutText.setWordWrap (juce::AttributedString::byWord);
    layoutText.setLineSpacing (0.0f);

    juce::TextLayout layout;
    layout.createLayout (layoutText, bubble.getWidth() * 0.9f);
    layout.draw (g, bubble.withSizeKeepingCentre (bubble.getWidth() * 0.9f, bubble.getHeight() * 0.9f));

    if (arrow == "none" || arrow.isEmpty())
        return;

    const auto half = (float) arrowSize * s;
    const auto cx = std::round (width / 2.0f), cy = std::round (height / 2.0f);
    juce::Path pointer;

    if (arrow == "up")
        pointer.addTriangle (cx - half, (float) (marginTop + 1) * s, cx + half, (float) marginTop * s, cx, 0.0f);
    else if (arrow == "down")
        pointer.addTriangle (cx - half, bubble.getBottom() - s, cx + half, bubble.getBottom() - s, cx, height);
    else if (arrow == "left")
        pointer.addTriangle (bubble.getX() + s, cy - half, bubble.getX() + s, cy + half, 0.0f, cy);
    else if (arrow == "right")
        pointer.addTriangle (bubble.getRight() - s, cy - half, bubble.getRight() - s, cy + half, width, cy);

    g.fillPath (pointer);
}

//==============================================================================
std::function<void (const HintComponent&)> hintRecordedWatcher;

void markHintShown (HintComponent& hint, bool doNotRecord)
{
    const bool record = currentUserStats != nullptr && ! doNotRecord && ! currentUserStats->wasHintShown (hint.getName());

    if (record)
        currentUserStats->setHintShown (hint.getName());

    hint.startDisplayTimer();

    if (record && hintRecordedWatcher)
        hintRecordedWatcher (hint);
}

bool isHintShownOrSeen (const HintComponent& hint)
{
    if (currentUserStats == nullptr)
        return hint.isVisible();

    return currentUserStats->wasHintShown (hint.getName()) || hint.isVisible();
}

bool isHintFinished (const HintComponent& hint)
{
    if (currentUserStats == nullptr)
        return ! hint.isVisible();

    return currentUserStats->wasHintShown (hint.getName()) && ! hint.isVisible();
}
