#pragma once

#include "controls/Labels.h"
#include "navigation/NavigationHost.h"

#include <functional>
#include <memory>

/** The header's lesson-pack selector: "The Orlimar", "Remakes", the other packs in
    the shared "Challenges" folder and "Download Lesson Packs...". A label over it
    shows the current pack's name; below 101 pixels it shows two letters of it. */
class LessonPackBox : public juce::ComboBox,
                      public CustomBox
{
public:
    LessonPackBox (const juce::String& componentName, NavigationHost* owner);
    ~LessonPackBox() override;

    /** Lists the pack folders found in the shared "Challenges" folder, in listing order. */
    void refreshPackList();

    /** Switches to a listed pack (exact name) and shows it; a pack the controller
        refuses falls back to the core pack. An unlisted name gets an alert, then the
        core pack. `whenDone` runs once the switch (or its fallback) has happened, with
        whether the named pack is the current one; not when a later switch or screen
        took the place of a deferred one, nor when `proceed`, asked right before the
        switch, answers false (then nothing changes). */
    void loadLessonPack (const juce::String& pack, bool showLoading, bool checkRemakes,
                         std::function<void (bool)> whenDone = {}, std::function<bool()> proceed = {});

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void showPopup() override;

    /** The menu's answer: 0 dismissed, else packNames[id - 1]. */
    void menuItemChosen (int itemId);

    /** Two letters of a section's last word of four or more ("The Orlimar" gives "Or"). */
    static juce::String abbreviation (const juce::String& section);

    std::unique_ptr<CustomBoxLabel> label;
    juce::Font font;
    int fontHeight = 12;

    /** The menu's entries, untranslated, in menu order; the last is "Download Lesson Packs...". */
    juce::StringArray packNames;
    NavigationHost* owner;

    /** Holds items exactly while the menu is open. */
    juce::PopupMenu menu;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LessonPackBox)
};
