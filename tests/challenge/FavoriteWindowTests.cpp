// Saving the visible synth as a favourite preset from the challenge: the file's place and
// content, names that are refused, an existing name, and a folder that cannot be written.
#include "ChallengeRig.h"
#include "challenge/FavoriteWindow.h"
#include "patch/PresetFolders.h"
#include "support/DesktopKeys.h"
#include "users/AppStats.h"

#include <unistd.h>

using namespace ChallengeRig;

namespace
{
    /** A lesson that hides osc2Fine; its reset patch and hidden patches hold different values. */
    struct FavouriteLesson : Lesson
    {
        FavouriteLesson()
        {
            auto reset = patchWith ({ { P::sAmpEnv, 1.0f }, { P::osc2Fine, -9.0f } });
            EXPECT_TRUE (PatchFile::writePreset (reset, folder().getChildFile ("Presets/Reset")));
            auto hidden = hiddenPatch (0);
            hidden[(size_t) P::osc2Fine] = -22.0f;
            EXPECT_TRUE (PatchFile::writePreset (hidden, folder().getChildFile ("Presets/One")));
        }
    };

    struct Favourites
    {
        Favourites()   { folder.deleteRecursively(); }
        ~Favourites()  { folder.setReadOnly (false, true); folder.deleteRecursively(); }

        juce::File folder = FavoriteComponent::favouritesFolder();
    };

    /** Opens the dialog with the favourite button, types the name and clicks Save; returns the
        titles of the alerts that followed, and whether the dialog is still open. */
    std::pair<juce::StringArray, bool> saveAs (Screen& screen, const juce::String& name)
    {
        screen.tab->favButton->triggerClick();
        Mouse::settle (30);
        auto* window = dynamic_cast<FavoriteWindow*> (screen.tab->favoriteWindow.getComponent());
        EXPECT_NE (window, nullptr);

        if (window == nullptr)
            return {};

        window->content->nameEditor->setText (name);
        window->content->buttonClicked (window->content->saveButton.get());
        Mouse::settle (30);

        // The dialog itself is modal too: only the alerts above it are answered here.
        juce::StringArray titles;

        while (auto* alert = dynamic_cast<MyAlertWindow*> (juce::Component::getCurrentlyModalComponent()))
        {
            titles.add (alert->getAlertContent().titleLabel.getText());
            alert->exitModalState (1);
            Mouse::settle (30);
        }

        const auto open = screen.tab->favoriteWindow != nullptr;

        if (open)
        {
            screen.tab->favoriteWindow->exitModalState (0);
            Mouse::settle (30);
        }

        return { titles, open };
    }
}

TEST (FavoritePresets, TheFileHoldsTheResetRootWithTheVisibleControls)
{
    DefaultReset reset;
    Learner learner;
    Favourites favourites;
    FavouriteLesson lesson;
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    screen.click (*screen.tab->nextButton);   // start: the hidden patch on the panel
    auto& panel = screen.panel();
    ASSERT_EQ (panel.getSlider (P::osc2Fine)->lockState, 2);

    const auto [titles, open] = saveAs (screen, "My Lead");
    EXPECT_EQ (titles, juce::StringArray ("Preset saved!"));
    EXPECT_FALSE (open);

    const auto file = favourites.folder.getChildFile ("My Lead");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.isAChildOf (juce::File (PresetFolders::local())));
    EXPECT_TRUE (file.loadFileAsString().contains ("\r\n"));
    const auto saved = juce::parseXML (file);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getTagName(), "Kelvora");
    EXPECT_EQ (saved->getIntAttribute ("version"), AppStats::getMajorVersion());
    EXPECT_EQ (saved->getIntAttribute ("version"), 2);
    EXPECT_EQ (saved->getDoubleAttribute ("osc2Fine"), -9.0);   // hidden: the reset's value
    // The hidden patch is on the controls: the favourite holds the learner's own patch.
    EXPECT_EQ ((float) saved->getDoubleAttribute ("cutoff"), panel.visibleValues[P::cutoff]);
    EXPECT_NE ((float) saved->getDoubleAttribute ("cutoff"), (float) panel.getSlider (P::cutoff)->getValue());
    EXPECT_EQ (saved->getIntAttribute ("osc1Wave"), (int) panel.visibleValues[P::osc1Wave]);
    EXPECT_EQ (saved->getIntAttribute ("osc1On"), (int) panel.visibleValues[P::osc1On]);

    // A name in use: refused, the first file untouched byte for byte.
    juce::MemoryBlock before;
    file.loadFileAsData (before);
    const auto [again, stillOpen] = saveAs (screen, "My Lead");
    EXPECT_EQ (again, juce::StringArray ("Preset with that name already exists"));
    EXPECT_TRUE (stillOpen);
    juce::MemoryBlock after;
    file.loadFileAsData (after);
    EXPECT_EQ (before, after);

    // A slash names a sub-folder; a blank is a name.
    EXPECT_EQ (saveAs (screen, "Leads/Bright").first, juce::StringArray ("Preset saved!"));
    EXPECT_TRUE (favourites.folder.getChildFile ("Leads/Bright").existsAsFile());
    EXPECT_EQ (saveAs (screen, " ").first, juce::StringArray ("Preset saved!"));
    EXPECT_TRUE (favourites.folder.getChildFile (" ").existsAsFile());
}

TEST (FavoritePresets, NamesOutsideTheFolderOrEmptyAreRefused)
{
    DefaultReset reset;
    Favourites favourites;
    Lesson lesson;
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);

    const struct { const char* name; const char* title; } cases[] = {
        { "", "Please enter a name" },
        { "../x", "That name can't be used for a preset" },
        { "/x", "That name can't be used for a preset" },
        { "a/../../x", "That name can't be used for a preset" },
        { "a//b", "That name can't be used for a preset" },
        { "a/", "That name can't be used for a preset" },
        { ".", "That name can't be used for a preset" },
        { "what?", "That name can't be used for a preset" },
    };

    for (const auto& c : cases)
    {
        const auto [titles, open] = saveAs (screen, c.name);
        EXPECT_EQ (titles, juce::StringArray (c.title)) << c.name;
        EXPECT_TRUE (open) << c.name;
    }

    const auto parent = favourites.folder.getParentDirectory();
    EXPECT_FALSE (parent.getChildFile ("x").exists());
    EXPECT_FALSE (juce::File ("/x").exists());
    EXPECT_TRUE (favourites.folder.findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
}

TEST (FavoritePresets, AFolderThatCannotBeWrittenIsReportedAndTheDialogStays)
{
    DefaultReset reset;
    Favourites favourites;
    Lesson lesson;
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);

    // A file where the folder should be: the folder cannot be made.
    favourites.folder.getParentDirectory().createDirectory();
    ASSERT_TRUE (favourites.folder.replaceWithText ("in the way"));
    const auto [titles, open] = saveAs (screen, "Pad");
    EXPECT_EQ (titles, juce::StringArray ("The preset could not be saved"));
    EXPECT_TRUE (open);
    favourites.folder.deleteFile();

    // A read-only folder (the superuser writes anyway).
    if (::geteuid() != 0)
    {
        favourites.folder.createDirectory();
        favourites.folder.setReadOnly (true, false);
        const auto [roTitles, roOpen] = saveAs (screen, "Pad");
        EXPECT_EQ (roTitles, juce::StringArray ("The preset could not be saved"));
        EXPECT_TRUE (roOpen);
        EXPECT_FALSE (favourites.folder.getChildFile ("Pad").exists());
    }
}

TEST (FavoritePresets, WithoutAReadableResetFileAPatchAtTheDefaultsIsTheTemplate)
{
    DefaultReset reset;
    Favourites favourites;
    FavouriteLesson lesson;
    lesson.folder().getChildFile ("Presets/Reset").replaceWithText ("<Kelvora");
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);
    dismissAlerts();

    EXPECT_EQ (saveAs (screen, "Plain").first, juce::StringArray ("Preset saved!"));
    const auto saved = juce::parseXML (favourites.folder.getChildFile ("Plain"));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getNumAttributes(), SynthParams::numParams + 1);
    EXPECT_EQ ((float) saved->getDoubleAttribute ("osc2Fine"), SynthParams::defaultPatch()[(size_t) P::osc2Fine]);
}

TEST (FavoritePresets, EscapeClosesWithoutSaving)
{
    DefaultReset reset;
    Favourites favourites;
    Lesson lesson;
    Screen screen (lesson);
    ASSERT_TRUE (screen.loaded);

    screen.tab->favButton->triggerClick();
    Mouse::settle (30);
    auto* window = dynamic_cast<FavoriteWindow*> (screen.tab->favoriteWindow.getComponent());
    ASSERT_NE (window, nullptr);
    // Typed in the field, as a learner would, so the field holds the keyboard.
    window->content->nameEditor->grabKeyboardFocus();
    window->content->nameEditor->setText ("Kept");
    ASSERT_TRUE (window->content->nameEditor->hasKeyboardFocus (false));
    EXPECT_TRUE (pressOnDesktop (*window, juce::KeyPress (juce::KeyPress::escapeKey)));
    Mouse::settle (30);

    EXPECT_EQ (screen.tab->favoriteWindow, nullptr);
    EXPECT_TRUE (dismissAlerts().isEmpty());
    EXPECT_FALSE (favourites.folder.getChildFile ("Kept").exists());
}

TEST (FavoritePresets, ClosingTheTabWithTheDialogOpenIsClean)
{
    DefaultReset reset;
    Lesson lesson;
    auto screen = std::make_unique<Screen> (lesson);
    ASSERT_TRUE (screen->loaded);

    screen->tab->favButton->triggerClick();
    Mouse::settle (30);
    ASSERT_NE (screen->tab->favoriteWindow, nullptr);
    screen.reset();
    Mouse::settle (30);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}
