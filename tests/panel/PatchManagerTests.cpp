// Patches between files, the panel and the engine: whole-patch application with its
// voice-mode rules, the reset patch, hidden patches, presets saved and loaded, the
// alerts for files that are not patches, and the preset folders.
#include "PanelRig.h"
#include "PatchRender.h"
#include "controls/MyAlertWindow.h"
#include "panel/PatchManager.h"
#include "patch/PatchFile.h"
#include "patch/PresetFolders.h"
#include "platform/Folders.h"
#include "support/SourceTree.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <functional>
#include <optional>

using namespace PanelRig;

namespace
{
    /** Answers the alert on screen (1: first button) and returns its title; empty when none shows. */
    juce::String answerAlert (int answer)
    {
        Mouse::settle (20);
        auto* alert = dynamic_cast<MyAlertWindow*> (juce::Component::getCurrentlyModalComponent());

        if (alert == nullptr)
            return {};

        const auto title = alert->getAlertContent().titleLabel.getText();
        alert->exitModalState (answer);
        Mouse::settle (40);
        return title;
    }

    struct ManagerRig : Rig
    {
        ManagerRig()   { manager.resetFile = folder.file ("Challenges/Reset"); }

        juce::File writePatch (const juce::String& name, const PatchValues& values)
        {
            const auto file = folder.file (name);
            EXPECT_TRUE (PatchFile::writePreset (values, file));
            return file;
        }

        TemporaryFolder folder;
        PatchManager manager { panel, owner };
    };

    PatchValues patchWith (std::initializer_list<std::pair<int, float>> changes)
    {
        auto values = SynthParams::defaultPatch();

        for (auto [index, value] : changes)
            values[(size_t) index] = value;

        return values;
    }
}

TEST (PatchManagerApply, VoiceModeButtonsAreOnlyEverSwitchedOn)
{
    struct Case
    {
        const char* what;
        int onBefore;                                   // the voice mode on the panel before
        std::array<float, 3> patch;                     // mono, legato, poly in the patch
        std::array<bool, 3> after;
    };

    const Case cases[] = {
        { "poly alone turns poly on and the others off", P::mono,   { 0, 0, 1 }, { false, false, true } },
        { "all three off leaves the panel as it was",    P::legato, { 0, 0, 0 }, { false, true, false } },
        { "mono alone",                                  P::poly,   { 1, 0, 0 }, { true, false, false } },
        { "two on: the later one in the list wins",      P::mono,   { 1, 1, 0 }, { false, true, false } },
    };

    for (const auto& c : cases)
    {
        ManagerRig rig;
        rig.panel.getButton (c.onBefore)->setToggleState (true, juce::dontSendNotification);

        const auto patch = patchWith ({ { P::mono, c.patch[0] }, { P::legato, c.patch[1] }, { P::poly, c.patch[2] } });
        rig.manager.applyValues (patch);

        EXPECT_EQ (rig.panel.getButton (P::mono)->getToggleState(), c.after[0]) << c.what;
        EXPECT_EQ (rig.panel.getButton (P::legato)->getToggleState(), c.after[1]) << c.what;
        EXPECT_EQ (rig.panel.getButton (P::poly)->getToggleState(), c.after[2]) << c.what;

        // The engine receives the patch as given, whatever the buttons show.
        EXPECT_EQ (rig.owner.allParameters, patch) << c.what;
    }
}

TEST (PatchManagerApply, ControlsShowThePatchAndHiddenOnesTheHiddenPatch)
{
    ManagerRig rig;
    rig.panel.getSlider (P::cutoff)->lockState = 2;
    rig.panel.hiddenValues[P::cutoff] = 0.25f;

    const auto patch = patchWith ({ { P::cutoff, 0.85f }, { P::filterType, 3 }, { P::sync, 1 }, { P::lfoMono, 0 },
                                    { P::lfoPoly, 1 }, { P::mono, 0 }, { P::poly, 1 }, { P::voiceCount, 4 },
                                    { P::fm, 280 }, { P::osc1PW, 0.25f } });
    rig.manager.applyValues (patch);

    EXPECT_FLOAT_EQ ((float) rig.panel.getSlider (P::cutoff)->getValue(), 0.25f);
    EXPECT_EQ (rig.owner.allParameters[P::cutoff], 0.85f);
    EXPECT_EQ (rig.panel.getComboBox (P::filterType)->getSelectedId(), 3);
    EXPECT_TRUE (rig.panel.getButton (P::sync)->getToggleState());
    EXPECT_TRUE (rig.panel.getButton (P::lfoPoly)->getToggleState());
    EXPECT_FALSE (rig.panel.getButton (P::lfoMono)->getToggleState());
    EXPECT_EQ (rig.panel.getComboBox (P::voiceCount)->getSelectedId(), 4);
    EXPECT_EQ (rig.panel.polyVoiceCount, 4);

    // The dependent looks follow: captions, the pulse icon.
    EXPECT_EQ (rig.panel.getLabel ("oscMix1Label")->getText(), "FM 1");
    EXPECT_EQ (rig.panel.getLabel ("oscMix2Label")->getText(), "2 Sync");
    EXPECT_EQ (dynamic_cast<ComboImageBox*> (rig.panel.getComboBox (P::osc1Wave))->pulseIconWidth, 0.25f);

    // Voices released first, the device restarted, one whole patch, no single parameters.
    EXPECT_EQ (rig.owner.voiceReleases, 1);
    EXPECT_EQ (rig.owner.deviceRestarts, 1);
    EXPECT_EQ (rig.owner.wholePatches, 1);
    EXPECT_TRUE (rig.owner.changes.empty());
}

TEST (PatchManagerApply, AWholePatchIsNoLearnersEditYetTheEngineHearsAllOfIt)
{
    // Every way a whole patch reaches the learner's own patch on the panel; each flips the
    // voice mode, so the radio group's own notifications run inside the load too.
    const auto patch = patchWith ({ { P::cutoff, 0.38f }, { P::osc1PW, 0.25f }, { P::sync, 1 }, { P::filterType, 3 },
                                    { P::mono, 0 }, { P::legato, 1 }, { P::poly, 0 } });

    const struct { const char* how; std::function<void (ManagerRig&)> load; } cases[] = {
        { "values applied", [&] (ManagerRig& rig) { rig.manager.applyValues (patch); } },
        { "reset patch",    [&] (ManagerRig& rig) { rig.writePatch ("Challenges/Reset", patch);
                                                    rig.manager.loadResetPreset (false, {}); } },
        { "preset file",    [&] (ManagerRig& rig) { EXPECT_TRUE (rig.manager.loadPresetFile (rig.writePatch ("Lead.xml", patch))); } },
        { "opened file",    [&] (ManagerRig& rig) { rig.manager.openChosenFileDebugging (rig.writePatch ("Mine.xml", patch)); } },
    };

    for (const auto& c : cases)
    {
        ManagerRig rig;
        ASSERT_EQ (rig.panel.hiddenPatchShown, 0);
        c.load (rig);
        rig.settle();

        EXPECT_TRUE (rig.screen.reported.empty()) << c.how << ": " << rig.screen.reported.size() << " changes reported";
        EXPECT_EQ (rig.owner.allParameters, patch) << c.how;
        EXPECT_TRUE (rig.panel.getButton (P::legato)->getToggleState()) << c.how;

        // The learner's own turn of a control is still told, once.
        rig.screen.reported.clear();
        rig.move (P::osc1PW, 0.5f);
        EXPECT_EQ (rig.screen.reported, (std::vector<std::pair<int, float>> { { P::osc1PW, 0.5f } })) << c.how;
    }
}

//==============================================================================
TEST (PatchManagerReset, LoadsTheResetPatchIntoTheLearnersPatchWithTwoPolyVoices)
{
    ManagerRig rig;
    rig.writePatch ("Challenges/Reset", patchWith ({ { P::mono, 0 }, { P::poly, 1 }, { P::voiceCount, 5 }, { P::cutoff, 0.5f } }));
    rig.panel.hiddenPatchShown = 1;

    std::optional<bool> result;
    rig.manager.loadResetPreset (false, [&] (bool ok) { result = ok; });

    EXPECT_EQ (result, true);
    EXPECT_EQ (rig.panel.polyVoiceCount, 2);
    EXPECT_EQ (rig.panel.visibleValues[P::cutoff], 0.5f);
    EXPECT_EQ (rig.panel.visibleValues[P::voiceCount], 5.0f);
    EXPECT_FLOAT_EQ ((float) rig.panel.getSlider (P::cutoff)->getValue(), 0.5f);
}

TEST (PatchManagerReset, AQuestionAMissingAndACorruptResetFileEachAnswerFalse)
{
    struct Case { const char* fileText; bool ask; int answer; const char* alertTitle; };
    const Case cases[] = {
        { nullptr, false, 1, "Uh Oh! The reset file is missing" },
        { "<kelvora version=\"2\"/>", false, 1, "Cannot reset synth. Reset file is corrupt." },
        { "not xml at all", false, 1, "Cannot reset synth. Reset file is corrupt." },
        { "<Kelvora cutoff=\"0.5\"/>", true, 0, "Are you sure you'd like to reset?" },
    };

    for (const auto& c : cases)
    {
        ManagerRig rig;

        if (c.fileText != nullptr)
        {
            const auto reset = rig.folder.file ("Challenges/Reset");
            reset.getParentDirectory().createDirectory();
            reset.replaceWithText (c.fileText);
        }

        const auto before = rig.panel.visibleValues;
        std::optional<bool> result;
        rig.manager.loadResetPreset (c.ask, [&] (bool ok) { result = ok; });

        EXPECT_FALSE (result.has_value()) << c.alertTitle;
        EXPECT_EQ (answerAlert (c.answer), c.alertTitle);
        EXPECT_EQ (result, false) << c.alertTitle;
        EXPECT_EQ (rig.panel.visibleValues, before);
        EXPECT_EQ (rig.owner.wholePatches, 0);
    }

    // Answering "Reset" goes on to load it.
    ManagerRig rig;
    rig.writePatch ("Challenges/Reset", patchWith ({ { P::cutoff, 0.5f } }));
    std::optional<bool> result;
    rig.manager.loadResetPreset (true, [&] (bool ok) { result = ok; });
    EXPECT_EQ (answerAlert (1), "Are you sure you'd like to reset?");
    EXPECT_EQ (result, true);
    EXPECT_EQ (rig.panel.visibleValues[P::cutoff], 0.5f);
}

TEST (PatchManagerReset, TheDefaultResetPatchIsTheSharedOneAndShipsWithTheDefaults)
{
    ManagerRig rig;
    PatchManager fresh (rig.panel, rig.owner);
    EXPECT_EQ (fresh.resetFile.getFullPathName(), Folders::sharedDataFolder() + "Challenges/Reset");

    PatchValues shipped {};
    ASSERT_EQ (PatchFile::read (SourceTree::content().getChildFile ("shared/Challenges/Reset"), shipped),
               PatchFile::ReadResult::ok);
    EXPECT_EQ (shipped, SynthParams::defaultPatch());
}

//==============================================================================
TEST (PatchManagerFiles, APresetLoadsAndAnythingElseIsRefusedWithAnAlert)
{
    ManagerRig rig;
    const auto good = rig.writePatch ("Lead.xml", patchWith ({ { P::cutoff, 0.5f }, { P::sync, 1 } }));
    const auto wrongTag = rig.folder.file ("Other.xml");
    wrongTag.replaceWithText ("<kelvora cutoff=\"0.1\"/>");

    EXPECT_FALSE (rig.manager.loadPresetFile ({}));
    EXPECT_EQ (answerAlert (0), "");

    EXPECT_FALSE (rig.manager.loadPresetFile (wrongTag));
    EXPECT_EQ (answerAlert (0), "Invalid File Choice");
    EXPECT_EQ (rig.owner.wholePatches, 0);

    EXPECT_TRUE (rig.manager.loadPresetFile (good));
    EXPECT_EQ (rig.owner.allParameters[P::cutoff], 0.5f);
    EXPECT_TRUE (rig.panel.getButton (P::sync)->getToggleState());
    EXPECT_EQ (rig.panel.visibleValues[P::cutoff], SynthParams::defaultPatch()[P::cutoff]);   // a load is not an edit
}

TEST (PatchManagerFiles, AHiddenPatchIsPlayedAndKeptButNotTheLearners)
{
    ManagerRig rig;
    const auto learners = rig.panel.visibleValues;
    const auto hidden = patchWith ({ { P::cutoff, 0.38f }, { P::lfoDest, 9 } });
    rig.manager.loadHiddenPatchFile (rig.writePatch ("Hidden.xml", hidden));

    EXPECT_EQ (rig.panel.hiddenValues, hidden);
    EXPECT_EQ (rig.owner.allParameters, hidden);
    EXPECT_FLOAT_EQ ((float) rig.panel.getSlider (P::cutoff)->getValue(), 0.38f);
    EXPECT_EQ (rig.panel.visibleValues, learners);

    const auto notAPatch = rig.folder.file ("notes.txt");
    notAPatch.replaceWithText ("remember the cutoff");
    rig.manager.loadHiddenPatchFile (notAPatch);
    EXPECT_EQ (answerAlert (0), "Invalid File Choice");
    EXPECT_EQ (rig.panel.hiddenValues, hidden);
}

TEST (PatchManagerFiles, SavedPresetsLoadBackAndAFailedWriteIsReported)
{
    ManagerRig rig;
    rig.move (P::distAmt, 12.3456789f);
    rig.move (P::lfoDest, 9);
    rig.move (P::ring, 1);

    std::vector<juce::File> saved;
    auto onSaved = [&] (juce::File f) { saved.push_back (f); };
    const auto target = rig.folder.file ("User Presets/Mine.xml");

    rig.manager.saveChosenFile (target, onSaved);
    ASSERT_EQ (saved, std::vector<juce::File> { target });

    PatchValues back {};
    ASSERT_EQ (PatchFile::read (target, back), PatchFile::ReadResult::ok);
    EXPECT_EQ (back[P::lfoDest], 9.0f);
    EXPECT_EQ (back[P::ring], 1.0f);
    EXPECT_NEAR (back[P::distAmt], 12.3457f, 1e-4f);
    EXPECT_EQ (juce::parseXML (target)->getStringAttribute ("version"), "2");

    // A dismissed chooser writes and calls nothing.
    rig.manager.saveChosenFile ({}, onSaved);
    EXPECT_EQ (saved.size(), 1u);

    // A file that cannot be written: the user is told, the screen is not.
    const auto blocked = rig.folder.file ("Mine.xml/inside.xml");
    rig.folder.file ("Mine.xml").replaceWithText ("a file, not a folder");
    rig.manager.saveChosenFile (blocked, onSaved);
    EXPECT_EQ (answerAlert (0), "The preset was not saved");
    EXPECT_EQ (saved.size(), 1u);
}

TEST (PatchManagerFiles, TheOpenChoosersRememberTheFolderOrForgetItWhenDismissed)
{
    ManagerRig rig;
    EXPECT_EQ (rig.manager.lastFolder, rig.manager.userPresetFolder);
    const auto file = rig.writePatch ("Leads/Bright.xml", patchWith ({ { P::cutoff, 0.67f } }));

    std::vector<juce::File> chosen;
    rig.manager.openChosenFile (file, [&] (juce::File f) { chosen.push_back (f); });
    EXPECT_EQ (rig.manager.lastFolder, file.getParentDirectory());
    EXPECT_EQ (rig.owner.allParameters[P::cutoff], 0.67f);

    rig.manager.openChosenFile ({}, [&] (juce::File f) { chosen.push_back (f); });
    EXPECT_EQ (rig.manager.lastFolder, juce::File());
    EXPECT_EQ (chosen, (std::vector<juce::File> { file, juce::File() }));

    // The lesson screen's open: the learner's patch, or the hidden one while it is shown.
    rig.manager.openChosenFileDebugging ({});
    EXPECT_EQ (answerAlert (0), "");

    rig.manager.openChosenFileDebugging (file);
    EXPECT_EQ (rig.panel.visibleValues[P::cutoff], 0.67f);

    rig.panel.hiddenPatchShown = 1;
    const auto other = rig.writePatch ("Leads/Dark.xml", patchWith ({ { P::cutoff, 0.25f } }));
    rig.manager.openChosenFileDebugging (other);
    EXPECT_EQ (rig.panel.hiddenValues[P::cutoff], 0.25f);
    EXPECT_EQ (rig.panel.visibleValues[P::cutoff], 0.67f);
}

//==============================================================================
TEST (PresetFolders, GlobalLocalAndTheSandboxCut)
{
    EXPECT_EQ (PatchManager::getGlobalPresetsFolder(),
               Folders::commonApplicationData().getFullPathName() + "/Application Support/Ostrel/Presets/");
    EXPECT_EQ (PatchManager::getLocalPresetsFolder(),
               Folders::userApplicationData().getFullPathName() + "/Application Support/Ostrel/Presets/");
    EXPECT_EQ (PresetFolders::userPresets().getFullPathName(),
               Folders::userApplicationData().getFullPathName() + "/Application Support/Ostrel/Presets/User Presets");

    struct Case { const char* appData; const char* local; };
    const Case cases[] = {
        { "/Users/a/Library/Containers/b/Data/Library", "/Users/a/Library/Application Support/Ostrel/Presets/" },
        { "/Users/a/library/containers/b/data/Library", "/Users/a/library/Application Support/Ostrel/Presets/" },
        // A Linux home that merely contains the word keeps its whole path.
        { "/home/container/.config", "/home/container/.config/Application Support/Ostrel/Presets/" },
        { "/srv/containers/ann/.config", "/srv/containers/ann/.config/Application Support/Ostrel/Presets/" },
        { "/home/ann/Library/Containers", "/home/ann/Library/Containers/Application Support/Ostrel/Presets/" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PresetFolders::localFor (c.appData), c.local) << c.appData;
}

//==============================================================================
TEST (PatchManagerSound, LoadingAPresetChangesWhatTheEngineRenders)
{
    auto& source = PatchRender::sharedSource();
    SynthComponent panel (source);
    PatchManager manager (panel, source);

    manager.applyValues (SynthParams::defaultPatch());
    const auto plain = PatchRender::slice (PatchRender::playNote (source, 60, 1.0, 1.0), 0.3, 1.0);

    source.releaseAllVoicesFast();
    ASSERT_TRUE (manager.loadPresetFile (SourceTree::content().getChildFile ("presets/LEAD Cascading Sync.xml")));
    const auto lead = PatchRender::slice (PatchRender::playNote (source, 60, 1.0, 1.0), 0.3, 1.0);

    // The synced lead is brighter and louder than the plain default saw.
    EXPECT_GT (PatchRender::spectralCentroid (lead), 1.5 * PatchRender::spectralCentroid (plain));
    EXPECT_GT (PatchRender::powerAbove (lead, 2000.0), 3.0 * PatchRender::powerAbove (plain, 2000.0));
    EXPECT_GT (AudioMeasure::rms (lead), AudioMeasure::rms (plain));
    EXPECT_EQ (panel.getComboBox (P::mEnvDest)->getSelectedId(), 3);
}
