// The hidden and the visible patch: loading a step's patch and phrase, switching the synth
// between the two, and playback.
#include "challenge/ChallengeComponent.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "engine/MidiPhrase.h"
#include "engine/SynthAudioSource.h"
#include "panel/PatchManager.h"
#include "panel/SynthComponent.h"
#include "patch/PatchFile.h"
#include "randomizer/PatchRandomizer.h"
#include "users/UserStats.h"

#include <thread>

namespace
{
    void showCloseAlert (const juce::String& title, const juce::String& message)
    {
        MyAlertWindow::show (0, title, TRANS ("close"), message, {}, {});
    }
}

int ChallengeComponent::positionToLoad (bool retryCurrent) const
{
    return isRetrying && ! retryCurrent && ! retries.empty() ? retries.front() : currentPatch;
}

void ChallengeComponent::loadPatch (bool retryCurrent)
{
    hiddenPatchCover->setAlpha (1.0f);
    hiddenPatchCover->setVisible (true);

    const auto position = positionToLoad (retryCurrent);
    const auto index = juce::isPositiveAndBelow (position, (int) randInts.size()) ? randInts[(size_t) position] : -1;
    const auto name = juce::isPositiveAndBelow (index, (int) presetNames.size()) ? presetNames[(size_t) index] : juce::String();
    const auto presets = juce::File (challengeFolder).getChildFile ("Presets");
    const auto file = ChallengeFile::resolveInside (presets, name);

    // A randomizer file that names no patch has one position that only the randomizer feeds.
    const auto randomOnly = isRandomizer() && name.isEmpty();

    currentPatchFile = file != juce::File() ? file.getFullPathName() : challengeFolder + "Presets/" + name;

    juce::String status;

    if (isRetrying && ! retryCurrent && ! retries.empty())
        status = TRANS ("Retry Patch ") + juce::String (position + 1);
    else if (isRandomizer())
        status = TRANS ("Random Patch ");
    else if (challengeRoot != nullptr && ChallengeFile::readBool (*challengeRoot, "displayPatchFileName"))
        status = currentPatchFile.fromLastOccurrenceOf ("/", false, false)
                 + (patchCount > 1 ? " (" + juce::String (currentPatch + 1) + "/" + juce::String (patchCount) + ")" : juce::String());
    else
        status = TRANS ("Patch") + " " + juce::String (currentPatch + 1) + " / " + juce::String (patchCount);

    topComponent.setStatusText (status);

    if (! randomOnly)
    {
        const auto fileName = currentPatchFile.fromLastOccurrenceOf ("/", false, false);

        if (file == juce::File() || ! file.existsAsFile())
        {
            skipMissingPatch (TRANS ("Uh Oh! Patch ") + fileName + TRANS (" is missing"));
            return;
        }

        if (PatchFile::load (file).element == nullptr)
        {
            skipMissingPatch (TRANS ("Uh Oh! Patch ") + fileName + TRANS (" is corrupt"));
            return;
        }
    }

    if (auto reset = ChallengeFile::resetNameFor (fileContents, index); reset.isNotEmpty())
    {
        // A reset name that leaves the lesson folder names no file: the reset alert tells.
        synthHost->patchManager->resetFile = ChallengeFile::resolveInside (presets, reset);
    }

    if (! isRandomizer())
        loadMidi (retryCurrent);

    auto& panel = *synthHost->panel;
    switchPatch (0, false);
    synthHost->resetSynth ({});
    switchPatch (1, false);
    panel.hiddenPatchShown = 1;

    if (panel.visualizer != nullptr)
        panel.visualizer->setVisibleFlag (false);

    // A randomizer retry keeps the patch the switch has just applied.
    if (isRandomizer() && ! retryCurrent)
    {
        panel.hiddenValues = drawRandomPatch();
        synthHost->patchManager->applyValues (panel.hiddenValues);
    }
    else if (! isRandomizer())
    {
        synthHost->patchManager->loadHiddenPatchFile (file);
    }

    holdSlidersAt (true);

    if (hiddenPatchButton->getActiveState() != 3)
        hiddenPatchButton->toggleActiveState (true);

    recordPatchStart (retryCurrent);

    if (autoPlay)
        startTimer (autoPlayTimer, 100);
}

PatchValues ChallengeComponent::drawRandomPatch()
{
    auto& panel = *synthHost->panel;
    PatchValues patch {};

    for (int draw = 0; draw < maxRandomDraws; ++draw)
    {
        patch = synthHost->tameRandomizer->generate();

        // Locked controls show the hidden value, so the start depends on the draw.
        panel.hiddenValues = patch;
        PatchValues start = panel.visibleValues;
        panel.getVisiblePatchValues (start);

        if (scorer == nullptr || scorer->scoreSubmission (patch, start).stars < 3)
            break;
    }

    return patch;
}

void ChallengeComponent::skipMissingPatch (const juce::String& title)
{
    showCloseAlert (title, TRANS ("Sorry, but we'll have to skip to the next one. Please contact ") + supportAddress() + ".");

    if (juce::isPositiveAndBelow (currentPatch, (int) bestStars.size()))
        bestStars[(size_t) currentPatch] = 1.0f;

    // The skip is a step of its own, chained to the one that loaded this patch.
    showCover (nextStep, currentPatch + 1 < patchCount || isRetrying ? "Loading" : "Finishing");
}

void ChallengeComponent::loadMidi (bool retryCurrent)
{
    auto* source = synthHost->getAudioSource();

    if (source == nullptr)
        return;

    const auto position = positionToLoad (retryCurrent);
    const auto index = juce::isPositiveAndBelow (position, (int) randInts.size()) ? randInts[(size_t) position] : -1;
    const auto name = juce::isPositiveAndBelow (index, (int) midiNames.size()) ? midiNames[(size_t) index] : juce::String();
    const auto file = name.isEmpty() ? juce::File()
                                     : ChallengeFile::resolveInside (juce::File (challengeFolder).getChildFile ("Midi"), name + ".mid");

    if (file == juce::File() || ! file.existsAsFile())
    {
        // Named by its preset: before the first load there is no current patch file yet.
        const auto patchName = juce::isPositiveAndBelow (index, (int) presetNames.size())
                                   ? presetNames[(size_t) index].fromLastOccurrenceOf ("/", false, false)
                                   : currentPatchFile.fromLastOccurrenceOf ("/", false, false);

        if (! ShellGlobals::moduleLoading)
            showCloseAlert (TRANS ("Uh Oh! The MIDI for patch ") + patchName + TRANS (" is missing"),
                            TRANS ("Playback will be disabled for this Patch. Please contact ") + supportAddress() + ".");

        source->setPlayable (false);
        return;
    }

    source->setPlayable (true);
    synthHost->loadMidiFile (MidiPhrase::readInSeconds (file));
}

//==============================================================================
bool ChallengeComponent::waitForSilence()
{
    auto* source = synthHost->getAudioSource();
    auto* device = topComponent.getSynthHostShell().getAudioDeviceManager().getCurrentAudioDevice();

    // Without a running device no block will ever release the voices.
    if (source == nullptr || device == nullptr || ! device->isPlaying())
        return source == nullptr || source->getSynth().getSoundingVoiceCount() == 0;

    // Silence counts once a whole block has rendered after the request. A key released in
    // the same block may have started a slow release after the fast one: ask again.
    auto nextWholeBlock = [source]
    {
        const auto count = source->getBlockCount();
        return count + 2 + (count & 1);
    };

    auto settled = nextWholeBlock();
    const auto deadline = clock() + silenceWaitMs;

    for (;;)
    {
        if ((juce::int32) (source->getBlockCount() - settled) >= 0)
        {
            if (source->getSynth().getSoundingVoiceCount() == 0)
                return true;

            source->releaseAllVoicesFast();
            settled = nextWholeBlock();
        }

        if (clock() >= deadline)
            return false;

        std::this_thread::yield();
    }
}

void ChallengeComponent::switchPatch (int showHidden, bool updateCover)
{
    auto& panel = *synthHost->panel;
    auto* source = synthHost->getAudioSource();

    if (panel.hiddenPatchShown == showHidden || source == nullptr)
        return;

    auto& synth = source->getSynth();
    synth.setEnvelopesEnabled (false);
    synthHost->keyboardState.allNotesOff (0);

    const auto wasPlaying = source->isPlaying();

    if (wasPlaying)
        setPlaying (false);
    else if (synth.getSoundingVoiceCount() > 0)
        source->releaseAllVoicesFast();

    if (showHidden == 1)
    {
        panel.hiddenPatchShown = 1;

        if (panel.visualizer != nullptr)
            panel.visualizer->setVisibleFlag (mainButtonMode == 2);
    }

    lastSwitchWasSilent = waitForSilence();
    synth.clearEffectTails();

    if (showHidden == 1)
    {
        synthHost->patchManager->applyValues (panel.hiddenValues);
    }
    else
    {
        PatchValues visible {};
        panel.getVisiblePatchValues (visible);
        synthHost->patchManager->applyValues (visible);
    }

    holdSlidersAt (showHidden == 1);

    if (showHidden == 0 && panel.visualizer != nullptr)
        panel.visualizer->repaint();

    setButtonActive (*eraseButton, showHidden == 0);
    synth.setEnvelopesEnabled (true);

    if (wasPlaying)
    {
        source->requestAllNotesOff();

        if (autoPlay)
            setPlaying (true);
    }

    if (updateCover)
    {
        if (showHidden == 1)
        {
            hiddenPatchCover->setAlpha (mainButtonMode == 2 ? 127.0f / 255.0f : 1.0f);
            hiddenPatchCover->setVisible (true);
        }
        else
        {
            hiddenPatchCover->setVisible (false);
        }
    }

    for (auto* slider : panel.sliders)
    {
        if (slider->popup == nullptr)
            continue;

        slider->popup->setVisible (false);

        if (slider->popup->isOnDesktop())
            slider->popup->removeFromDesktop();
    }

    if (showHidden == 1)
    {
        setButtonActive (*hintButton, false);
        return;
    }

    updateHintButton();
    panel.hiddenPatchShown = 0;

    if (panel.visualizer != nullptr)
        panel.visualizer->setVisibleFlag (true);

    triggerHints ("firstShown", -1, -1.0f);
    setButtonActive (*hintButton, true);
}

void ChallengeComponent::holdSlidersAt (bool hiddenShown)
{
    // While the hidden patch shows, a drag on a free slider leaves it where it is.
    for (auto* slider : synthHost->panel->sliders)
    {
        if (slider->lockState != 0)
            continue;

        slider->dragEnabled = ! hiddenShown;
        slider->restoreValue = (float) slider->getValue();
    }
}

void ChallengeComponent::setPlaying (bool play)
{
    auto* source = synthHost->getAudioSource();

    if (isRandomizer() || source == nullptr || source->isPlaying() == play)
        return;

    source->togglePlayback (true);
    setPlayButtonState (play ? PlayButtonHost::playing : PlayButtonHost::stopped);
}

void ChallengeComponent::stopPlayback()
{
    if (auto* source = synthHost->getAudioSource())
    {
        source->releaseAllVoicesFast();
        source->getSynth().clearEffectTails();
    }
}
