#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The application's push button. It draws itself completely: a background chosen by
    `style` (4 rounded with a shadow, 6 round with a shadow, 5 transparent, 7 and 1/12
    circles, others plain or half-rounded), an optional icon (a built-in shape 0-17, a
    picture, a drawable or a short text) and a caption, switching between a normal and
    an active set of looks when it is pressed, toggled or set active by its owner.

    Owners set the public fields after construction and call repaint(). A colour of 0
    means "not used" where the field says so. Message thread only. */
class ButtonKelvora : public juce::DrawableButton,
                      private juce::AsyncUpdater
{
public:
    /** A look that exists in a current, an active and a normal version; setActiveState
        copies the active or the normal one into the current one. */
    template <typename T>
    struct Looks
    {
        T current, active, normal;
        void setAll (const T& value)  { current = active = normal = value; }
    };

    struct Gradient
    {
        juce::Colour top, bottom;
    };

    /** Owner is stored only: the creator registers its listener itself. */
    ButtonKelvora (const juce::String& componentName, int style, juce::Button::Listener* owner,
                   const juce::String& text, int textJustification,
                   juce::Colour backgroundColour, juce::Colour foregroundColour);
    ~ButtonKelvora() override;

    /** 0 normal, 1 active (pressed), 2 toggle off, 3 toggle on. */
    void setActiveState (int newState);
    int getActiveState() const noexcept { return state; }

    /** Flips between 0/1 (or 2/3 in toggle mode); with alsoPartner the partner takes
        this button's previous state, so a pair always shows opposite states. */
    void toggleActiveState (bool alsoPartner);

    /** What a mouse press does: toggles in toggle mode, otherwise shows state 1. */
    void press();

    /** Makes the button a toggle, on (3) or off (2). */
    void setToggleMode (bool on);

    /** Blue (true) or grey (false) face; style 4 only. */
    void setHighlighted (bool on);

    /** Orange face; style 4 only. */
    void setWarningStyle();

    /** Sets the foreground colours; an active colour of 0 follows the normal one
        (on style 5 at half alpha). */
    void setBackgroundColours (juce::Colour normal, juce::Colour active);

    /** Icon size (design units) and position (pixels), placed by the icon justifications. */
    void setIconMargins (float width, float height, float x, float y);

    /** Vector or bitmap icons from embedded data; the active one only when activeSize >= 1. */
    void setIconData (const void* data, int size, const void* activeData, int activeSize);

    void setImages (juce::Image normal, juce::Image active, int justification);

    /** Shrinks the caption by whole font sizes until it fits 20 scaled pixels inside the button. */
    void fitTextToWidth();

    //==============================================================================
    juce::Button::Listener* owner = nullptr;

    juce::Colour shadowTop { 0x8c060606 }, shadowBottom { 0xff161616 };
    Looks<juce::Colour> background, foreground, baseColour, textColour;
    juce::Colour shadowColour, borderColour;
    Looks<Gradient> gradient;
    Looks<juce::String> text;

    int textJustification = juce::Justification::centred;
    int imageJustification = juce::Justification::centred;
    int iconJustificationX = juce::Justification::left;       ///< 1 left, 2 right, 36 centred
    int iconJustificationY = juce::Justification::centred;    ///< 16 bottom, 36 centred, else iconY
    juce::String iconText;

    float textX = 0.0f;
    float iconWidth = 0.0f, iconHeight = 0.0f;
    float iconX = 0.0f, iconY = 0.0f;
    float lineThickness = 1.0f;
    float opacity = 1.0f;
    float cornerRadius = 2.0f;
    float progress = 0.0f;        ///< from 0.01 on the button shows a progress bar
    float fontHeight = 12.0f;

    int style = 0;
    Looks<int> shape { -1, -1, -1 };
    Looks<juce::Image> image;
    std::unique_ptr<juce::Drawable> drawable, drawableNormal, drawableActive;

    bool passive = false;         ///< mouse presses do not change the look
    bool roundRightOnly = false, roundLeftOnly = false;
    bool borderRight = false, borderLeft = false, borderTop = false, borderBottom = false;
    float borderScale = 0.0f;
    bool toggleMode = false;
    bool scaleWithUI = true;

    juce::Font font;
    ButtonKelvora* partner = nullptr;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override {}
    void mouseUp (const juce::MouseEvent&) override;

protected:
    void buttonStateChanged() override;

private:
    void handleAsyncUpdate() override;

    void paintOuterLayer (juce::Graphics&, float scale);
    void paintFace (juce::Graphics&, float scale);
    void paintProgress (juce::Graphics&, float scale);
    void paintIcon (juce::Graphics&, float scale);
    void paintShape (juce::Graphics&, juce::Rectangle<float> icon);
    void paintCaption (juce::Graphics&);
    void paintBorder (juce::Graphics&);

    int state = 0;
    bool mouseIsDown = false;
    bool releasingMouse = false;
    bool repaintPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonKelvora)
};
