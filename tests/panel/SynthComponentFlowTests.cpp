// One path for every control change: the engine hears it, the learner's patch records it
// (only while the learner's own patch is on the synth), the challenge screen is told, and
// dependent controls (voice modes, voice count, oscillator captions) follow. MIDI
// controllers take the same path; the learner's patch file is written from the record.
#include "PanelRig.h"
#include "controls/PeerInput.h"
#include "controls/PixelProbes.h"
#include "controls/Screenshots.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace PanelRig;

TEST (SynthPanelFlow, AnEditReachesTheEngineThePatchAndTheChallengeOnce)
{
    Rig rig;
    rig.move (P::cutoff, 0.5f);
    rig.move (P::filterType, 3);
    rig.move (P::unisonOn, 1);
    rig.settle();

    for (auto [param, value] : { std::pair<int, float> { P::cutoff, 0.5f }, { P::filterType, 3.0f }, { P::unisonOn, 1.0f } })
    {
        EXPECT_EQ (rig.owner.valuesFor (param), std::vector<float> { value }) << SynthParams::ids[(size_t) param];
        EXPECT_EQ (rig.panel.visibleValues[(size_t) param], value);
        EXPECT_EQ (std::count (rig.screen.reported.begin(), rig.screen.reported.end(), std::pair<int, float> { param, value }), 1)
            << SynthParams::ids[(size_t) param];
    }
}

TEST (SynthPanelFlow, EditsWhileTheHiddenPatchIsShownNeverReachTheLearnersPatch)
{
    Rig rig;
    const auto learners = rig.panel.visibleValues;
    rig.panel.hiddenPatchShown = 1;

    rig.move (P::cutoff, 0.25f);
    rig.move (P::lfoDest, 9);
    rig.move (P::sync, 1);
    rig.move (P::poly, 1);
    rig.settle();

    // The synth plays what the controls show ...
    EXPECT_EQ (rig.owner.valuesFor (P::cutoff), std::vector<float> { 0.25f });
    EXPECT_EQ (rig.owner.valuesFor (P::lfoDest), std::vector<float> { 9.0f });
    EXPECT_TRUE (rig.owner.received (P::sync));

    // ... but the learner's patch, the voice count memory and the challenge screen never hear of it.
    EXPECT_EQ (rig.panel.visibleValues, learners);
    EXPECT_TRUE (rig.screen.reported.empty());
    EXPECT_EQ (rig.panel.polyVoiceCount, 2);

    juce::String path;
    ASSERT_TRUE (rig.panel.saveUserPatchFile (path));
    auto saved = juce::parseXML (juce::File (path));
    EXPECT_EQ (saved->getDoubleAttribute ("cutoff"), (double) learners[P::cutoff]);
}

TEST (SynthPanelFlow, VoiceModesKeepTheVoiceCountConsistent)
{
    Rig rig;
    auto* voiceCount = rig.panel.getComboBox (P::voiceCount);

    // Poly on a fresh panel restores 2 voices and offers 2 to 6.
    rig.move (P::poly, 1);
    rig.settle();
    EXPECT_EQ (voiceCount->getSelectedId(), 2);
    EXPECT_FALSE (voiceCount->isItemEnabled (1));
    EXPECT_TRUE (voiceCount->isItemEnabled (6));

    rig.move (P::voiceCount, 5);
    EXPECT_EQ (rig.panel.polyVoiceCount, 5);

    // Mono forces one voice; poly again brings back the five chosen while it was on.
    rig.move (P::mono, 1);
    rig.settle();
    EXPECT_EQ (voiceCount->getSelectedId(), 1);
    EXPECT_TRUE (voiceCount->isItemEnabled (1));
    EXPECT_FALSE (voiceCount->isItemEnabled (2));
    EXPECT_EQ (rig.owner.valuesFor (P::voiceCount).back(), 1.0f);

    rig.move (P::poly, 1);
    rig.settle();
    EXPECT_EQ (voiceCount->getSelectedId(), 5);
}

TEST (SynthPanelFlow, RadioGroupsSwitchTheOthersOffLoudlyOrSilently)
{
    Rig rig;

    // The LFO pair: the other member goes off without its parameter being set.
    rig.panel.getButton (P::lfoPoly)->setToggleState (true, juce::dontSendNotification);
    rig.panel.applyRadioGroups (rig.panel.getButton (P::lfoPoly));
    EXPECT_FALSE (rig.panel.getButton (P::lfoMono)->getToggleState());
    EXPECT_FALSE (rig.owner.received (P::lfoMono));

    // The voice modes: the others go off with notifications, so their parameters become 0.
    rig.panel.getButton (P::poly)->setToggleState (true, juce::dontSendNotification);
    rig.panel.applyRadioGroups (rig.panel.getButton (P::legato));
    EXPECT_FALSE (rig.panel.getButton (P::poly)->getToggleState());
    EXPECT_EQ (rig.owner.valuesFor (P::poly), std::vector<float> { 0.0f });
    EXPECT_FALSE (rig.owner.received (P::legato));
}

TEST (SynthPanelFlow, ClickingLegatoSwitchesMonoAndPolyOffAndZeroesThem)
{
    Rig rig;
    rig.move (P::poly, 1);
    rig.settle();
    rig.owner.changes.clear();

    PeerInput::Window window (rig.screen, { 40, 40, SynthComponent::designWidth, SynthComponent::designHeight });
    PeerInput::click (*rig.panel.getButton (P::legato));
    rig.settle();

    EXPECT_TRUE (rig.panel.getButton (P::legato)->getToggleState());
    EXPECT_FALSE (rig.panel.getButton (P::poly)->getToggleState());
    EXPECT_FALSE (rig.panel.getButton (P::mono)->getToggleState());
    EXPECT_EQ (rig.owner.valuesFor (P::legato), std::vector<float> { 1.0f });
    EXPECT_EQ (rig.owner.valuesFor (P::poly), std::vector<float> { 0.0f });
    EXPECT_EQ (rig.panel.visibleValues[P::poly], 0.0f);
    EXPECT_EQ (rig.panel.getComboBox (P::voiceCount)->getSelectedId(), 1);
}

TEST (SynthPanelFlow, ClickingLfoPolyRecordsLfoMonoOffSoTheLearnersPatchHoldsOneMode)
{
    // The learner's patch is what gets scored: it must never hold both LFO modes on.
    Rig rig;
    PeerInput::Window window (rig.screen, { 40, 40, SynthComponent::designWidth, SynthComponent::designHeight });
    PeerInput::click (*rig.panel.getButton (P::lfoPoly));
    rig.settle();

    EXPECT_TRUE (rig.panel.getButton (P::lfoPoly)->getToggleState());
    EXPECT_FALSE (rig.panel.getButton (P::lfoMono)->getToggleState());
    EXPECT_EQ (rig.panel.visibleValues[P::lfoPoly], 1.0f);
    EXPECT_EQ (rig.panel.visibleValues[P::lfoMono], 0.0f);
    EXPECT_EQ (rig.owner.valuesFor (P::lfoPoly), std::vector<float> { 1.0f });

    PatchValues learners {};
    rig.panel.getVisiblePatchValues (learners);
    EXPECT_EQ (learners[P::lfoMono] + learners[P::lfoPoly], 1.0f);
}

TEST (SynthPanelFlow, OscillatorCaptionsNameFmSyncAndRing)
{
    Rig rig;
    auto* left = rig.panel.getLabel ("oscMix1Label");
    auto* right = rig.panel.getLabel ("oscMix2Label");

    struct Case { float fm; bool sync, ring; const char* left; const char* right; };
    const Case cases[] = {
        { 0.0f, false, false, "1", "2" },
        { 280.0f, false, false, "FM 1", "2" },
        { 0.0f, true, false, "1", "2 Sync" },
        { 0.0f, false, true, "1", "2 Ring" },
        { 560.0f, true, true, "FM 1", "2 S+R" },
    };

    for (const auto& c : cases)
    {
        rig.move (P::fm, c.fm);
        rig.move (P::sync, c.sync ? 1.0f : 0.0f);
        rig.move (P::ring, c.ring ? 1.0f : 0.0f);
        EXPECT_EQ (left->getText(), c.left);
        EXPECT_EQ (right->getText(), c.right);
    }
}

TEST (SynthPanelFlow, VelocityDestinationSwitchesTheKeyboardsVelocityColours)
{
    Rig rig;
    rig.move (P::velDest, 3);
    rig.move (P::velDest, 1);
    EXPECT_EQ (rig.owner.velocityColours, (std::vector<bool> { true, false }));
}

//==============================================================================
namespace
{
    /** A controller bound to a parameter, sent as the audio thread would, then applied. */
    void sendController (Rig& rig, int param, int cc, int value)
    {
        MidiLearn::startLearning (param);
        MidiLearn::assignLearnedCc (cc, false);
        rig.panel.handleMidiController (cc, value);
        rig.settle();
    }
}

TEST (SynthPanelFlow, MidiControllersMoveTheirControlsThroughTheSamePath)
{
    Rig rig;

    // A toggle: 64 is off, 65 on.
    sendController (rig, P::unisonOn, 20, 65);
    EXPECT_TRUE (rig.panel.getButton (P::unisonOn)->getToggleState());
    sendController (rig, P::unisonOn, 20, 64);
    EXPECT_FALSE (rig.panel.getButton (P::unisonOn)->getToggleState());
    EXPECT_EQ (rig.owner.valuesFor (P::unisonOn), (std::vector<float> { 1.0f, 0.0f }));
    EXPECT_EQ (rig.panel.visibleValues[P::unisonOn], 0.0f);

    // A radio member is switched on by any value.
    sendController (rig, P::legato, 21, 0);
    EXPECT_TRUE (rig.panel.getButton (P::legato)->getToggleState());

    // A slider lands on its fixed values; a combo box on an item by band.
    sendController (rig, P::cutoff, 22, 127);
    EXPECT_FLOAT_EQ ((float) rig.panel.getSlider (P::cutoff)->getValue(), 0.96f);
    sendController (rig, P::filterType, 23, 127);
    EXPECT_EQ (rig.panel.getComboBox (P::filterType)->getSelectedId(), 4);
    EXPECT_EQ (rig.owner.valuesFor (P::filterType), std::vector<float> { 4.0f });
}

TEST (SynthPanelFlow, ControllersForHiddenOrLockedControlsOrWhileTheHiddenPatchPlaysAreIgnored)
{
    Rig rig;
    rig.panel.getButton (P::ring)->setVisible (false);
    rig.panel.getButton (P::sync)->lockState = 1;

    sendController (rig, P::ring, 30, 127);
    sendController (rig, P::sync, 31, 127);
    EXPECT_FALSE (rig.panel.getButton (P::ring)->getToggleState());
    EXPECT_FALSE (rig.panel.getButton (P::sync)->getToggleState());

    rig.panel.hiddenPatchShown = 1;
    sendController (rig, P::start, 32, 0);
    EXPECT_TRUE (rig.owner.changes.empty());

    // CC 1 is the mod wheel: never learned, never applied to a control.
    MidiLearn::startLearning (P::cutoff);
    rig.panel.handleMidiController (1, 100);
    EXPECT_EQ (MidiLearn::paramForController (1), -1);
}

//==============================================================================
TEST (SynthPanelFlow, TheVisiblePatchTakesHiddenValuesForControlsTheLessonHides)
{
    Rig rig;
    rig.panel.hiddenValues[P::cutoff] = 0.25f;
    rig.panel.visibleValues[P::cutoff] = 0.85f;
    rig.panel.hiddenValues[P::res] = 0.5f;
    rig.panel.visibleValues[P::res] = 0.1f;
    rig.panel.getSlider (P::cutoff)->lockState = 2;
    rig.panel.getSlider (P::res)->lockState = 1;

    PatchValues out {};
    out[P::osc1Semi] = 7.0f;
    rig.panel.getVisiblePatchValues (out);

    EXPECT_EQ (out[P::cutoff], 0.25f);
    EXPECT_EQ (out[P::res], 0.1f);
    EXPECT_EQ (out[P::osc1Semi], 7.0f);   // no control: left as it was
}

TEST (SynthPanelFlow, UnlockingFreesEveryControlTheLessonDoesNotHide)
{
    Rig rig;
    auto& view = rig.panel.getRandomizerPanel();

    for (auto param : { P::cutoff, P::filterType, P::sync })
    {
        view.setLockState (param, 1);
        view.setActive (param, false);
        view.setCaptionEnabled (param, false);
    }

    view.setLockState (P::res, 2);
    rig.panel.unlockAllControls();

    for (auto param : { P::cutoff, P::filterType, P::sync })
    {
        EXPECT_EQ (view.lockState (param), 0);
        EXPECT_TRUE (view.isControlEnabled (param)) << SynthParams::ids[(size_t) param];
        EXPECT_EQ (rig.panel.getControl (param)->getAlpha(), 1.0f);
    }

    EXPECT_TRUE (rig.panel.getLabel ("oscSyncLabel")->isEnabled());
    EXPECT_EQ (view.lockState (P::res), 2);
}

TEST (SynthPanelFlow, TheShownVisualizerRedrawsTheEnvelopeACurveEditChanges)
{
    Rig rig;
    rig.move (P::aAmpEnv, 0.0f);
    rig.settle();
    rig.panel.toggleVisualizer();

    auto graphOf = [&rig]
    {
        auto image = Screenshots::of (rig.panel);
        return image.getClippedImage (rig.panel.visualizer->getBounds()).createCopy();
    };

    const auto shortAttack = graphOf();
    rig.move (P::aAmpEnv, (float) rig.panel.getSlider (P::aAmpEnv)->getMaximum());
    rig.settle();
    const auto longAttack = graphOf();
    Screenshots::save (Screenshots::of (rig.panel), "panel-with-visualizer");

    int changed = 0;

    for (int y = 0; y < shortAttack.getHeight(); ++y)
        for (int x = 0; x < shortAttack.getWidth(); ++x)
            if (! PixelProbes::near (shortAttack.getPixelAt (x, y), longAttack.getPixelAt (x, y), 24))
                ++changed;

    // The attack's rise now spans its whole segment: a good part of the curve moved.
    EXPECT_GT (changed, 200);
}

TEST (SynthPanelFlow, TheVisualizerCoversTheEffectSectionsButKeepsHiddenControlsHidden)
{
    Rig rig;
    rig.panel.getSlider (P::delayMix)->lockState = 2;
    rig.panel.getSlider (P::delayMix)->setVisible (false);

    rig.panel.toggleVisualizer();
    EXPECT_TRUE (rig.panel.isVisualizerShown());
    EXPECT_TRUE (rig.panel.visualizerLabel->isVisible());
    EXPECT_EQ (rig.panel.visualizerButton->getActiveState(), 3);

    for (auto param : SynthComponent::visualizerCoveredParams)
        EXPECT_FALSE (rig.panel.getControl (param)->isVisible()) << SynthParams::ids[(size_t) param];

    EXPECT_FALSE (rig.panel.getLabel ("reverbLabel")->isVisible());
    EXPECT_FALSE (rig.panel.getLabel ("reverbMixLabel")->isVisible());

    rig.panel.toggleVisualizer();
    EXPECT_FALSE (rig.panel.isVisualizerShown());
    EXPECT_EQ (rig.panel.visualizerButton->getActiveState(), 2);
    EXPECT_TRUE (rig.panel.getSlider (P::reverbMix)->isVisible());
    EXPECT_TRUE (rig.panel.getLabel ("reverbLabel")->isVisible());
    EXPECT_FALSE (rig.panel.getSlider (P::delayMix)->isVisible());

    // Without its toggle (a lesson without graphs) the V key does nothing.
    rig.panel.visualizerButton->setVisible (false);
    rig.panel.toggleVisualizer();
    EXPECT_FALSE (rig.panel.isVisualizerShown());
}

//==============================================================================
TEST (SynthPanelFlow, TheLearnersPatchFileHoldsTheRecordedPatch)
{
    Rig rig;
    rig.move (P::sync, 1);
    rig.move (P::filterType, 3);
    rig.move (P::dAmpEnv, 1890);

    juce::String path;
    ASSERT_TRUE (rig.panel.saveUserPatchFile (path));
    EXPECT_EQ (path, SynthComponent::userPatchFile().getFullPathName());
    EXPECT_TRUE (path.endsWith ("/Application Support/Kelvora/userPre.xml"));

    const auto text = juce::File (path).loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Kelvora "));
    EXPECT_TRUE (text.contains ("sync=\"1.0\""));
    EXPECT_TRUE (text.contains ("filterType=\"3.0\""));
    EXPECT_TRUE (text.contains ("dAmpEnv=\"1890.0\""));
    EXPECT_TRUE (text.contains ("version=\"2\""));
    EXPECT_FALSE (text.contains ("osc1Semi"));

    // Attribute order: sliders, combo boxes, buttons, version.
    auto xml = juce::parseXML (text);
    EXPECT_EQ (xml->getAttributeName (0), "osc1Fine");
    EXPECT_EQ (xml->getAttributeName (43), "osc1Wave");
    EXPECT_EQ (xml->getAttributeName (55), "osc1On");
    EXPECT_EQ (xml->getAttributeName (68), "version");

    rig.move (P::sync, 0);
    ASSERT_TRUE (rig.panel.saveUserPatchFile (path));
    EXPECT_EQ (juce::parseXML (juce::File (path))->getStringAttribute ("sync"), "0.0");
}

TEST (SynthPanelFlow, AFailedWriteOfTheLearnersPatchIsReported)
{
    Rig rig;
    TemporaryFolder folder;

    // The folder the file belongs in is a file: nothing can be written there.
    const auto blocker = folder.file ("appdata");
    blocker.replaceWithText ("in the way");
    const auto saved = juce::SystemStats::getEnvironmentVariable ("KELVORA_APPDATA_DIR", {});
    setenv ("KELVORA_APPDATA_DIR", blocker.getFullPathName().toRawUTF8(), 1);

    juce::String path;
    const bool written = rig.panel.saveUserPatchFile (path);
    setenv ("KELVORA_APPDATA_DIR", saved.toRawUTF8(), 1);

    EXPECT_FALSE (written);
    EXPECT_TRUE (path.endsWith ("userPre.xml"));
}
