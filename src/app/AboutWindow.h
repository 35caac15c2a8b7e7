#pragma once

#include "controls/ButtonKelvora.h"
#include "controls/PopupContent.h"
#include "controls/MyTextEditor.h"

#include <functional>

class TopComponent;

/** The About panel: the emblem, name, version, maker, rights notice, the video
    engine's licence, the translation credit and the installed lesson packs with
    their versions. */
class AboutComponent : public juce::Component,
                       public juce::Button::Listener
{
public:
    explicit AboutComponent (TopComponent* controller);
    ~AboutComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Ends the enclosing About window with `result` and hides it. */
    void closeWindow (int result);

    /** A pack version as shown: its digits with dots after the first and the second
        (100 gives 1.0.0, 1000 gives 1.0.00). */
    static juce::String formatVersion (int version);

    /** One line of the pack list: the translated name, "...v" and the version read from
        the master file ("version", 100 when absent); nothing after "...v" without it. */
    static juce::String describePack (const juce::String& pack, const juce::File& masterFile);

    /** The selector's packs (all entries but the last, the download item), one a line;
        empty with fewer than two entries. */
    static juce::String installedPackList (TopComponent& controller);

    /** Our rights notice, its last year the one of `now`. */
    static juce::String rightsNotice (juce::Time now);

    /** Where paint takes the time for the rights notice (tests set another clock). */
    std::function<juce::Time()> clock = [] { return juce::Time::getCurrentTime(); };

    std::unique_ptr<MyTextEditor> aboutTextEditor;
    std::unique_ptr<ButtonKelvora> closeButton;
    std::unique_ptr<juce::Font> listFont;
    juce::Image logo;
    TopComponent* controller = nullptr;
    float textX = 0.0f, textWidth = 0.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutComponent)
};

/** The About window: no title bar, 642 x 402.6 layout units over the main window. The
    close button, Escape and closeButtonPressed all hide it, ending it with 0. */
class AboutWindow : public juce::DialogWindow
{
public:
    explicit AboutWindow (TopComponent* controller);
    ~AboutWindow() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void closeButtonPressed() override;
    void visibilityChanged() override;

    AboutComponent& getPanel() noexcept   { return *panel; }

    std::unique_ptr<AboutComponent> panel;
    juce::WeakReference<PopupListener> popupListener;   // told when the box shows and hides
    int windowWidth = 0, windowHeight = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
