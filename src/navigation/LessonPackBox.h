#pragma once

#include "controls/Labels.h"

#include <memory>

class TopComponent;

/** The header's lesson-pack selector: the installed packs, "Remakes" among them, and
    last "Download Lesson Packs...". A label over it shows the current pack's name.
    Choosing a pack is the navigation's to build; until then the list only shows. */
class LessonPackBox : public juce::ComboBox,
                      public CustomBox
{
public:
    LessonPackBox (const juce::String& componentName, TopComponent* owner);
    ~LessonPackBox() override;

    /** Lists the packs found in the shared data folder. */
    void refreshPackList();

    /** The menu's entries: "The Orlimar", "Remakes", the other packs, then
        "Download Lesson Packs...". */
    juce::StringArray packNames;

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

    TopComponent* owner;
    std::unique_ptr<CustomBoxLabel> label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LessonPackBox)
};
