#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A hint bubble: a rounded callout with a pointer, shown next to a control once per
    user. Its component name is its key in the user's "hints" record. Created hidden;
    screens place it, show it and call markHintShown, after which it fades out.

    A bubble that comesUpAfterDelay reads its number the other way: markHintShown starts
    the wait, after which it fades in and stays until it is hidden (the challenge's
    guides and lesson hints, which come up one after another). */
class HintComponent : public juce::Component,
                      private juce::MultiTimer
{
public:
    /** displayMs: how long it stays once marked as shown (-1 gives 500). */
    HintComponent (const juce::String& name, const juce::String& text, const juce::String& arrow, int displayMs);
    ~HintComponent() override;

    /** Places the bubble with its own pointer side. */
    void placeAt (float x, float y, float width, float height);

    /** Places the bubble for a pointer side ("up", "down", "left", "right"; "none" keeps
        its own), which becomes the side its pointer is drawn on. Outside English, Japanese and Chinese it grows by a fifth around the
        pointer's tip, so longer translations fit. */
    void placeAtWithArrow (const juce::String& arrowSide, float x, float y, float width, float height);

    /** Starts the display time; when it ends the bubble fades out over 250 ms (or, when it
        comesUpAfterDelay, fades in). */
    void startDisplayTimer();

    /** Hides the bubble at once; one waiting to come up no longer does. */
    void hideNow();

    /** Marked shown and still waiting for its delay to come up. */
    bool isComingUp() const;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int fadeTimer = 2;
    static constexpr int fadeMs = 250;

    juce::String text, arrow, hintName;
    int displayMs = 500;
    bool comesUpAfterDelay = false;
    int arrowSize = 10;
    int marginTop = 0, marginRight = 0, marginBottom = 0, marginLeft = 0;
    float fontHeight = 14.0f;
    juce::Colour bubbleColour { 0xfff3d392 };
    juce::Font font;

private:
    void timerCallback (int timerId) override;

    void setMarginsForArrow();

    juce::ComponentAnimator animator;
    juce::uint32 displayStartedAt = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HintComponent)
};

/** Records the hint in the current user's file (once, unless doNotRecord) and starts
    its display time, after which it fades out. */
void markHintShown (HintComponent& hint, bool doNotRecord);

/** Called with each hint as markHintShown records it for the learner, once its display
    time has started: lets a watcher see the bubble at that moment, which may be over
    before any later look (a screen replaced at once). Empty in the application. */
extern std::function<void (const HintComponent&)> hintRecordedWatcher;

/** Whether the current user has seen the hint, or it is showing now. Without a user,
    whether it is visible. */
bool isHintShownOrSeen (const HintComponent& hint);

/** Whether the hint has been shown and has gone again. Without a user, whether it is hidden. */
bool isHintFinished (const HintComponent& hint);
