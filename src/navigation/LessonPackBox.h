#pragma once

#include "controls/Labels.h"
#include "panel/ModuleOwner.h"

#include <memory>

/** The header's lesson-pack selector: the installed packs, "Remakes" among them, and
    last "Download Lesson Packs...". A label over it shows the current pack's name.
    Choosing a pack from the menu is the navigation's to build; until then the list only
    shows, and the controller switches packs by name through loadLessonPack. */
class LessonPackBox : public juce::ComboBox,
                      public CustomBox
{
public:
    LessonPackBox (const juce::String& componentName, ModuleOwner* owner);
    ~LessonPackBox() override;

    /** Lists the packs found in the shared data folder. */
    void refreshPackList();

    /** Switches to a listed pack and shows its name; a pack that cannot be opened falls
        back to the core pack. An unlisted pack only gets an alert. */
    void loadLessonPack (const juce::String& pack, bool showLoading, bool fetchRemakes);

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

    ModuleOwner* owner;

    /** The listed packs' names, untranslated, in menu order. */
    juce::StringArray packNames;
    std::unique_ptr<CustomBoxLabel> label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LessonPackBox)
};
