// The standalone synth screen, launched through the real controller onto the null sink:
// its start-up, the preset row, the random buttons, saving, the MIDI file and the layout.
#include "app/ControllerRig.h"
#include "controls/FileChoosers.h"
#include "controls/Screenshots.h"
#include "engine/SynthAudioSource.h"
#include "navigation/PresetStepping.h"
#include "navigation/StandaloneComponent.h"
#include "panel/PatchManager.h"
#include "panel/PatchRender.h"
#include "panel/SynthComponent.h"
#include "patch/PresetFolders.h"
#include "support/SourceTree.h"

using namespace ControllerRig;
using namespace ShellGlobals;

TEST (PresetStepping, PreviousAndNextWrapAndFallBack)
{
    using Direction = PresetStepping::Direction;
    const std::vector<PresetStepping::Entry> menu { { "A", "/p/A.xml" }, { "LEAD", "/p/LEAD.xml" }, { "C", "/p/C.xml" } };
    const std::vector<PresetStepping::Entry> none;

    struct Case
    {
        const std::vector<PresetStepping::Entry>* entries;
        juce::String current;
        Direction direction;
        PresetStepping::Entry expected;
    };

    const Case cases[] = {
        { &menu, "",            Direction::next,     { "A", "/p/A.xml" } },         // after Random or a reset
        { &menu, "",            Direction::previous, { "C", "/p/C.xml" } },
        { &menu, "/p/A.xml",    Direction::next,     { "LEAD", "/p/LEAD.xml" } },
        { &menu, "/p/LEAD.xml", Direction::previous, { "A", "/p/A.xml" } },
        { &menu, "/p/C.xml",    Direction::next,     { "A", "/p/A.xml" } },         // wraps at the end
        { &menu, "/p/A.xml",    Direction::previous, { "C", "/p/C.xml" } },         // and at the start
        { &menu, "/p/a.xml",    Direction::next,     { "LEAD", "/p/LEAD.xml" } },   // paths match exactly
        { &menu, "/elsewhere",  Direction::previous, { "LEAD", "/p/LEAD.xml" } },
        { &none, "",            Direction::next,     {} },                          // loads nothing
        { &none, "",            Direction::previous, {} },
        { &none, "/p/A.xml",    Direction::next,     { "LEAD", "" } },
    };

    for (const auto& c : cases)
    {
        const auto target = PresetStepping::step (*c.entries, c.current, c.direction, "LEAD");
        EXPECT_EQ (target, c.expected) << c.current << (c.direction == Direction::next ? " next" : " previous");
    }
}

namespace
{
    juce::File shippedPresets() { return SourceTree::content().getChildFile ("presets"); }

    /** The demo learner on the standalone synth, with the shipped presets in the global folder. */
    struct StandaloneRig
    {
        explicit StandaloneRig (bool withPresets = true)
        {
            globalFolder.deleteRecursively();
            localFolder.deleteRecursively();

            if (withPresets)
                shippedPresets().copyDirectoryTo (globalFolder);

            rig.loadDemoUser();
        }

        ~StandaloneRig()
        {
            FileChoosers::setResponder ({});
            dismissAllAlerts();
            globalFolder.deleteRecursively();
            localFolder.deleteRecursively();
            uiScale = 1.0f;
            sidebarClosed = false;
        }

        /** Launches the screen and waits until it is shown; null when there is no output device. */
        StandaloneComponent* launch()
        {
            if (! rig.openOutputDevice())
                return nullptr;

            auto& top = rig.top();
            top.headerShown = true;
            top.setSize (1000, 700);
            top.launchModule (5);

            for (int i = 0; i < 200 && moduleLoading; ++i)
                runFor (50);

            EXPECT_FALSE (moduleLoading) << "the synth was never built";
            return dynamic_cast<StandaloneComponent*> (top.currentModule.get());
        }

        static void click (juce::Button& button)    { button.triggerClick(); runFor (30); }

        const juce::File globalFolder { PresetFolders::global() };
        const juce::File localFolder { PresetFolders::local() };
        Controller rig;
    };

    PatchValues panelValues (StandaloneComponent& synth) { return synth.host->patchManager->currentPanelValues(); }

    PatchValues fileValues (const juce::File& file)
    {
        PatchValues values {};
        EXPECT_EQ (PatchFile::read (file, values), PatchFile::ReadResult::ok) << file.getFullPathName();
        return values;
    }

    /** The largest sample difference between two renderings. */
    float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        float largest = 0.0f;
        for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
            largest = std::max (largest, std::abs (a[i] - b[i]));

        return largest;
    }
}

TEST (Standalone, StartsReadyWithTheDefaultPresetItsAuthorAndTheHintOnce)
{
    StandaloneRig stage;
    auto* synth = stage.launch();
    if (synth == nullptr)
        GTEST_SKIP() << "no audio output device";

    auto& top = stage.rig.top();
    EXPECT_TRUE (synth->isContentReady());
    EXPECT_TRUE (synth->isVisible());
    EXPECT_EQ (synth->presetBox->getText(), "LEAD Cascading Sync");
    EXPECT_EQ (synth->presetBox->currentPresetPath, stage.globalFolder.getChildFile ("LEAD Cascading Sync.xml").getFullPathName());
    EXPECT_EQ (panelValues (*synth), fileValues (stage.globalFolder.getChildFile ("LEAD Cascading Sync.xml")));
    EXPECT_TRUE (synth->authorLabel->isVisible());
    EXPECT_EQ (synth->authorLabel->getText(), "Patch by Kelvora");
    EXPECT_EQ (top.statusLabel->getText(), "Synth Loaded");
    EXPECT_NE (top.statusText, "Synth Loaded") << "a passing status";
    EXPECT_TRUE (synth->host->panel->fixedValuesEnabled == (synth->fixedButton->getActiveState() == 3));
    EXPECT_TRUE (alertTitles().isEmpty());

    ASSERT_EQ (synth->helpHint->getParentComponent(), synth);
    EXPECT_TRUE (synth->helpHint->isVisible());
    EXPECT_TRUE (stage.rig.user().wasHintShown ("synth"));

    Screenshots::save (Screenshots::of (top), "standalone-synth-1.0");

    // A later visit has no hint.
    top.launchModule (5);
    for (int i = 0; i < 200 && moduleLoading; ++i)
        runFor (50);

    auto* again = dynamic_cast<StandaloneComponent*> (top.currentModule.get());
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->helpHint->getParentComponent(), nullptr);
}

TEST (Standalone, WithoutTheDefaultPresetShowsInitAndKeepsTheBuiltInPatchQuietly)
{
    StandaloneRig stage (false);
    auto* synth = stage.launch();
    if (synth == nullptr)
        GTEST_SKIP() << "no audio output device";

    EXPECT_TRUE (synth->isContentReady());
    EXPECT_EQ (synth->presetBox->getText(), "Init");
    EXPECT_FALSE (synth->authorLabel->isVisible());
    EXPECT_TRUE (alertTitles().isEmpty());

    // No presets at all: previous and next load nothing and name nothing.
    const auto before = panelValues (*synth);
    StandaloneRig::click (*synth->downButton);
    EXPECT_EQ (synth->presetBox->getText(), "");
    StandaloneRig::click (*synth->updownButton);
    EXPECT_EQ (panelValues (*synth), before);
    EXPECT_TRUE (alertTitles().isEmpty());
}

TEST (Standalone, PreviousAndNextLoadTheNeighboursAndTheirAuthors)
{
    StandaloneRig stage;
    auto* synth = stage.launch();
    if (synth == nullptr)
        GTEST_SKIP() << "no audio output device";

    const auto& menu = synth->presetBox->presets;
    ASSERT_GE (menu.size(), 3u);

    auto position = [&] { return std::find_if (menu.begin(), menu.end(), [&] (auto& e) { return e.second == synth->presetBox->currentPresetPath; }) - menu.begin(); };
    const auto start = position();

    StandaloneRig::click (*synth->downButton);
    ASSERT_EQ (position(), (start + 1) % (long) menu.size());
    EXPECT_EQ (synth->presetBox->getText(), menu[(size_t) position()].first);
    EXPECT_EQ (panelValues (*synth), fileValues (juce::File (synth->presetBox->currentPresetPath)));
    EXPECT_EQ (synth->authorLabel->getText(), "Patch by Kelvora");

    StandaloneRig::click (*synth->updownButton);
    StandaloneRig::click (*synth->updownButton);
    EXPECT_EQ (position(), (start + (long) menu.size() - 1) % (long) menu.size());

    // From a random patch, next starts at the top of the menu.
    StandaloneRig::click (*synth->randomThreeButton);
    StandaloneRig::click (*synth->downButton);
    EXPECT_EQ (position(), 0);
    EXPECT_EQ (panelValues (*synth), fileValues (juce::File (menu.front().second)));
}

TEST (Standalone, EachRandomButtonChangesTheSoundAndTheLabelsAndResetReturnsToInit)
{
    StandaloneRig stage;
    auto* synth = stage.launch();
    if (synth == nullptr)
        GTEST_SKIP() << "no audio output device";

    for (auto* button : { synth->randomThreeButton.get(), synth->randomSixButton.get() })
    {
        const auto before = PatchRender::playPatch (panelValues (*synth), 57, 1.0, 1.2);
        StandaloneRig::click (*button);
        const auto after = PatchRender::playPatch (panelValues (*synth), 57, 1.0, 1.2);

        EXPECT_GT (largestDifference (before, after), 0.01f) << button->getName() << ": the sound must change";
        EXPECT_EQ (synth->presetBox->getText(), "Random") << button->getName();
        EXPECT_TRUE (synth->presetBox->currentPresetPath.isEmpty());
        EXPECT_TRUE (synth->authorLabel->isVisible());
        EXPECT_EQ (synth->authorLabel->getText(), "Patch by Kelvora");
    }

    // Reset asks first; going back changes nothing, confirming gives the init patch.
    StandaloneRig::click (*synth->eraseButton);
    ASSERT_EQ (alertTitles(), juce::StringArray ("Are you sure you'd like to reset?"));
    answerAlert (0);
    EXPECT_EQ (synth->presetBox->getText(), "Random");

    StandaloneRig::click (*synth->eraseButton);
    answerAlert (1);
    EXPECT_EQ (synth->presetBox->getText(), "Init");
    EXPECT_TRUE (synth->presetBox->currentPresetPath.isEmpty());
    EXPECT_FALSE (synth->authorLabel->isVisible());
    EXPECT_EQ (panelValues (*synth), fileValues (synth->host->patchManager->resetFile));
}

TEST (Standalone, SavingWritesThePresetAndListsItAndAReadOnlyFolderAlerts)
{
    StandaloneRig stage;
    auto* synth = stage.launch();
    if (synth == nullptr)
        GTEST_SKIP() << "no audio output device";

    StandaloneRig::click (*synth->randomSixButton);
    const auto sound = panelValues (*synth);
    const auto target = stage.localFolder.getChildFile ("User Presets/My Sound.xml");

    // The dialog is the framework's; its answer reaches the patch manager's handler.
    auto& manager = *synth->host->patchManager;
    auto save = [&] (const juce::File& file)
    {
        manager.saveChosenFile (file, [synth] (juce::File saved) { synth->presetSaved (saved); });
        runFor (30);
    };

    EXPECT_EQ (manager.userPresetFolder, PresetFolders::userPresets()) << "where the chooser starts";

    save (target);
    ASSERT_TRUE (target.existsAsFile());
    EXPECT_EQ (fileValues (target), sound);
    EXPECT_EQ (synth->presetBox->getText(), "My Sound");
    EXPECT_EQ (synth->presetBox->currentPresetPath, target.getFullPathName());
    EXPECT_EQ (synth->presetBox->findPreset ("My Sound"), target.getFullPathName()) << "listed in the menu";

    // A cancelled save writes nothing and changes nothing.
    save ({});
    EXPECT_TRUE (alertTitles().isEmpty());
    EXPECT_EQ (synth->presetBox->getText(), "My Sound");

    const auto locked = stage.localFolder.getChildFile ("Locked");
    ASSERT_TRUE (locked.createDirectory());
    locked.setReadOnly (true);
    save (locked.getChildFile ("No.xml"));
    locked.setReadOnly (false);

    if (! locked.getChildFile ("No.xml").existsAsFile())   // root may write anywhere
    {
        EXPECT_EQ (alertTitles(), juce::StringArray ("The preset was not saved"));
        EXPECT_EQ (synth->presetBox->getText(), "My Sound");
        EXPECT_EQ (synth->presetBox->findPreset ("No"), "");
    }
}

TEST (Standalone, LoadingAChosenFileTakesItAndACancelOrAMissingFileKeepsTheBox)
{
    StandaloneRig stage;
    auto* synth = stage.launch();
    if (synth == nullptr)
        GTEST_SKIP() << "no audio output device";

    auto& manager = *synth->host->patchManager;
    auto open = [&] (const juce::File& file)
    {
        manager.openChosenFile (file, [synth] (juce::File chosen) { synth->presetChosen (chosen); });
        runFor (30);
    };

    TemporaryFolder folder;
    const auto pad = folder.file ("Somewhere Pad.xml");
    ASSERT_TRUE (stage.globalFolder.getChildFile ("PAD Wide Strings.xml").copyFileTo (pad));

    for (const auto& file : { juce::File(), folder.file ("Gone.xml") })
    {
        open (file);
        dismissAllAlerts();
        EXPECT_EQ (synth->presetBox->getText(), "LEAD Cascading Sync") << file.getFullPathName();
    }

    open (pad);
    EXPECT_EQ (synth->presetBox->getText(), "Somewhere Pad");
    EXPECT_EQ (synth->presetBox->currentPresetPath, pad.getFullPathName());
    EXPECT_EQ (panelValues (*synth), fileValues (pad));
    EXPECT_EQ (synth->authorLabel->getText(), "Patch by Kelvora");

    // The preset's author follows the file; none hides the line.
    auto xml = juce::parseXML (pad);
    xml->removeAttribute ("author");
    ASSERT_TRUE (xml->writeTo (pad));
    open (pad);
    EXPECT_FALSE (synth->authorLabel->isVisible());
}

TEST (Standalone, OnlyAFileEndingInDotMidLoadsAndSpaceWaitsForIt)
{
    StandaloneRig stage;
    auto* synth = stage.launch();
    if (synth == nullptr)
        GTEST_SKIP() << "no audio output device";

    auto* source = synth->host->getAudioSource();
    ASSERT_NE (source, nullptr);
    const juce::KeyPress space (juce::KeyPress::spaceKey);

    EXPECT_FALSE (synth->keyPressed (space)) << "inert before a MIDI file";
    EXPECT_FALSE (source->isPlaying());

    // A real phrase: one bar of quarter notes.
    juce::MidiMessageSequence notes;
    for (int beat = 0; beat < 4; ++beat)
    {
        notes.addEvent (juce::MidiMessage::noteOn (1, 60 + beat, (juce::uint8) 100), beat * 96);
        notes.addEvent (juce::MidiMessage::noteOff (1, 60 + beat), beat * 96 + 90);
    }
    notes.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (96);
    midi.addTrack (notes);

    TemporaryFolder folder;
    auto write = [&] (const juce::String& name)
    {
        auto file = folder.file (name);
        juce::FileOutputStream out (file);
        midi.writeTo (out);
        return file;
    };

    struct Case { juce::File file; bool loads; juce::StringArray alerts; };
    const Case cases[] = {
        { {},                       false, {} },                                 // cancelled
        { write ("Phrase.MID"),     false, { "Invalid File Choice" } },
        { write ("Phrase"),         false, { "Invalid File Choice" } },
        { write ("Phrase.mid.txt"), false, { "Invalid File Choice" } },
        { write ("Phrase.mid"),     true,  {} },
    };

    juce::String askedTitle;
    juce::File askedStart;

    for (const auto& c : cases)
    {
        FileChoosers::setResponder ([&] (const FileChoosers::Request& request, FileChoosers::Answer answer)
        {
            askedTitle = request.title;
            askedStart = request.start;
            answer (c.file);
        });

        EXPECT_TRUE (synth->keyPressed (juce::KeyPress ('m', juce::ModifierKeys::commandModifier, 0)));
        runFor (30);
        EXPECT_EQ (askedTitle, "Select Midi File...");
        EXPECT_EQ (askedStart, juce::File::getSpecialLocation (juce::File::userDesktopDirectory));
        EXPECT_EQ (synth->midiFileLoaded, c.loads) << c.file.getFileName();
        EXPECT_EQ (alertTitles(), c.alerts) << c.file.getFileName();
        dismissAllAlerts();
    }

    EXPECT_TRUE (synth->keyPressed (space));
    EXPECT_TRUE (source->isPlaying());
    EXPECT_TRUE (synth->keyPressed (space));
    EXPECT_FALSE (source->isPlaying());
}

TEST (Standalone, KeysVisualizerAndTooltipsTravelOn)
{
    StandaloneRig stage;
    auto* synth = stage.launch();
    if (synth == nullptr)
        GTEST_SKIP() << "no audio output device";

    auto& user = stage.rig.user();
    const bool tooltips = user.getBoolPreference ("showStandaloneTooltipsEnabled");

    EXPECT_FALSE (synth->keyPressed (juce::KeyPress ('n', {}, 'n'))) << "not consumed";
    EXPECT_NE (user.getBoolPreference ("showStandaloneTooltipsEnabled"), tooltips);
    EXPECT_EQ (stage.rig.top().tooltipWindow == nullptr, tooltips);
    EXPECT_FALSE (synth->keyPressed (juce::KeyPress ('N', juce::ModifierKeys::shiftModifier, 'N')));
    EXPECT_EQ (user.getBoolPreference ("showStandaloneTooltipsEnabled"), tooltips);

    EXPECT_TRUE (synth->keyPressed (juce::KeyPress ('v', {}, 'v')));
    EXPECT_FALSE (synth->keyPressed (juce::KeyPress ('x', {}, 'x')));
}

TEST (Standalone, TheControlRowSitsAt561UnitsAndPreviousMovesWithTheSidebar)
{
    for (float scale : { 1.0f, 1.5f })
    {
        StandaloneRig stage;
        auto* synth = stage.launch();
        if (synth == nullptr)
            GTEST_SKIP() << "no audio output device";

        for (bool narrowed : { false, true })
        {
            uiScale = scale;
            sidebarClosed = narrowed;
            synthAreaMargin = (int) (40 * scale);
            synth->setSize ((int) (760 * scale), (int) (597 * scale));
            synth->resized();

            const auto u = [scale] (int units) { return (int) ((float) units * scale); };
            const auto row = u (561);
            SCOPED_TRACE (juce::String (scale) + (narrowed ? " narrowed" : " open"));

            for (auto* button : { synth->eraseButton.get(), synth->fixedButton.get(), synth->updownButton.get(),
                                  synth->downButton.get(), synth->loadButton.get(), synth->saveButton.get(),
                                  synth->randomThreeButton.get(), synth->randomSixButton.get() })
                EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (button->getX(), row, u (28), u (28))) << button->getName();

            EXPECT_EQ (synth->presetBox->getY(), row);
            EXPECT_EQ (synth->authorLabel->getY(), row - u (18));
            EXPECT_EQ (synth->updownButton->getX(), synthAreaMargin + u (narrowed ? 161 : 191));
            EXPECT_EQ (synth->downButton->getX(), synth->updownButton->getX() + u (38));
            EXPECT_EQ (synth->randomSixButton->getRight(), synthAreaMargin + synth->host->getWidth());
            EXPECT_EQ (synth->host->getBounds(), juce::Rectangle<int> (synthAreaMargin, u (48), u (672), u (493)));
        }

        if (scale > 1.0f)
            Screenshots::save (Screenshots::of (*synth), "standalone-synth-1.5-narrowed");
    }
}

TEST (Standalone, ClosingAsksFirstAndCancelGivesTheButtonBack)
{
    StandaloneRig stage;
    auto* synth = stage.launch();
    if (synth == nullptr)
        GTEST_SKIP() << "no audio output device";

    auto& top = stage.rig.top();
    StandaloneRig::click (*synth->xButton);
    ASSERT_EQ (alertTitles(), juce::StringArray ("Are you sure you want to close the synth?"));
    answerAlert (0);
    EXPECT_EQ (top.currentModule.get(), synth);
    EXPECT_EQ (synth->xButton->getActiveState(), 0);

    StandaloneRig::click (*synth->xButton);
    answerAlert (1);
    runFor (100);
    EXPECT_EQ (top.currentModuleType, 1) << "home";
}
