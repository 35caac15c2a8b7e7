// Reading the challenge file into the screen, the panel, the scorer and the randomizer.
#include "challenge/ChallengeComponent.h"
#include "panel/PatchManager.h"
#include "panel/SynthComponent.h"
#include "platform/Folders.h"
#include "platform/XmlFiles.h"
#include "randomizer/PatchRandomizer.h"
#include "users/UserStats.h"

void ChallengeComponent::loadChallengeFile (std::function<void (bool)> done)
{
    if (isRandomizer())
        assembleRandomizerFile();
    else
        challengeRoot = XmlFiles::parse (juce::File (challengeFolder).getChildFile ("Index.xml"), ChallengeFile::maxBytes);

    fileContents = ChallengeFile::read (challengeRoot.get(), isRandomizer(), topComponent.isBonusRoundActive());
    applyChallengeFile (std::move (done));
}

bool ChallengeComponent::assembleRandomizerFile()
{
    challengeRoot.reset();

    if (currentUserStats == nullptr || currentUserStats->userXml == nullptr || currentSectionElement == nullptr)
        return false;

    const auto currentLesson = currentUserStats->userXml->getStringAttribute ("currentLesson");
    const auto finished = ChallengeFile::finishedLessons (*currentSectionElement, currentLesson);
    juce::String indexFile;

    {
        // The randomizer borrows a challenge lesson's settings; the learner stays on
        // their own lesson, in memory and in every later save.
        const UserStats::KeptCurrentLesson kept (*currentUserStats);
        currentUserStats->selectFirstUnfinishedLesson (true);
        indexFile = topComponent.getChallengesFolder();
    }

    // An empty path is a lesson that is not there; as a folder it would name "/".
    const auto baseFolder = juce::File (indexFile).getParentDirectory();
    auto base = indexFile.isNotEmpty() ? XmlFiles::parse (baseFolder.getChildFile ("Index.xml"), ChallengeFile::maxBytes) : nullptr;
    auto* baseControls = base != nullptr ? base->getFirstChildElement() : nullptr;

    // Its patches, resets and phrases are named by that lesson's file: they are read there.
    if (indexFile.isNotEmpty())
        challengeFolder = baseFolder.getFullPathName() + "/";

    if (baseControls != nullptr && ! currentUserStats->randomizerFromSidebar)
    {
        const juce::File challenges (Folders::sharedDataFolder() + "Challenges");

        for (const auto& entry : finished)
        {
            const auto folder = ChallengeFile::resolveInside (challenges, entry.upToFirstOccurrenceOf ("|", false, false));

            if (folder == juce::File())
                continue;

            const auto lesson = XmlFiles::parse (folder.getChildFile ("Index.xml"), ChallengeFile::maxBytes);

            if (lesson != nullptr && lesson->getFirstChildElement() != nullptr)
                ChallengeFile::mergeFinishedControls (*baseControls, *lesson->getFirstChildElement());
        }

        ChallengeFile::removeRandomizerSettings (*base);
    }

    challengeRoot = std::move (base);
    return challengeRoot != nullptr;
}

void ChallengeComponent::rejectChallengeFile (std::function<void (bool)> done)
{
    challengeValid = false;
    topComponent.cancelLesson ("The Challenge file is corrupt", [done = std::move (done)]
    {
        if (done)
            done (false);
    });
}

void ChallengeComponent::applyChallengeFile (std::function<void (bool)> done)
{
    using Problem = ChallengeFile::Problem;
    const auto& c = fileContents;

    if (c.problem == Problem::noRoot || c.problem == Problem::noControls || c.problem == Problem::weightsTooLarge)
    {
        rejectChallengeFile (std::move (done));
        return;
    }

    auto& panel = *synthHost->panel;
    auto& strip = *synthHost->controllerStrip;
    panel.applyLessonControls (*c.controls, scorer->controlFlags);

    const auto modWheel = c.controls->getIntAttribute ("modWheel") != 0;
    const auto pitchWheel = c.controls->getIntAttribute ("pitchWheel") != 0;
    strip.modWheel.setVisible (modWheel);
    strip.mwLabel.setVisible (modWheel);
    strip.pitchWheel.setVisible (pitchWheel);
    strip.pbLabel.setVisible (pitchWheel);
    strip.keyboard.setVelocityColours (c.controls->getIntAttribute ("velColor") != 0);

    if (isRandomizer())
    {
        auto& randomizer = *synthHost->tameRandomizer;

        if (c.randomizerWeights != nullptr)
            randomizer.applyRandomizerWeights (*c.randomizerWeights);

        if (c.randomizerExcludedRules != nullptr)
            randomizer.applyExcludedRules (*c.randomizerExcludedRules);

        randomizer.buildOscModeDeck();
    }

    if (c.problem == Problem::noPresets || c.problem == Problem::emptyPresets || c.problem == Problem::tooManyPatches)
    {
        rejectChallengeFile (std::move (done));
        return;
    }

    patchCount = c.presetNames.size();

    for (int i = 0; i < patchCount; ++i)
    {
        presetNames.push_back (c.presetNames[i]);
        randInts.push_back (i);
    }

    currentPatch = 0;
    bestStars.assign ((size_t) patchCount, 0.0f);

    if (c.customReset)
    {
        for (const auto& name : c.resetNames)
            resetNames.push_back (name);

        synthHost->patchManager->resetFile
            = ChallengeFile::resolveInside (juce::File (challengeFolder).getChildFile ("Presets"), c.resetToApply);
    }

    if (c.metroOn)
        metroButton->triggerClick();

    scorer->primaryControls.addArray (c.primaryControls);

    if (c.problem == Problem::noMidiSeqs)
    {
        setButtonActive (*nextButton, true);
        rejectChallengeFile (std::move (done));
        return;
    }

    for (const auto& name : c.midiNames)
        midiNames.push_back (name);

    if (! isRandomizer() || c.presetNames[0].isNotEmpty())
        loadMidi (false);

    setButtonActive (*nextButton, true);

    if (done)
        done (true);
}
