#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The dark look of the audio and MIDI settings window's device selector: its combo
    boxes, labels, buttons, round tick boxes, scrollbars and pop-up menus. Everything
    else is drawn as LookAndFeel_V4 draws it. */
class MIDIAudioLookAndFeel : public juce::LookAndFeel_V4
{
public:
    MIDIAudioLookAndFeel();

    /** Faces picked by name (text editors, JUCE's own texts) draw Chinese and Japanese too. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    bool areScrollbarButtonsVisible() override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    juce::Path getTickShape (float height) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool isEnabled,
                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** Label texts, and the largest pop-up menu text. */
    const float fontHeight = 14.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIAudioLookAndFeel)
};
