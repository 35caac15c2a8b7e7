// The submit's result, the end of a challenge and the response sounds; the saved progress
// and the question that resumes it.
#include "challenge/ChallengeComponent.h"
#include "challenge/ChallengeProgress.h"
#include "challenge/ChallengeResults.h"
#include "controls/ControlLooks.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "panel/SynthComponent.h"
#include "platform/Folders.h"
#include "platform/ServiceSettings.h"
#include "scoring/ChallengeStars.h"
#include "users/UserStats.h"

namespace
{
    juce::String userAttribute (const juce::String& name)
    {
        if (currentUserStats == nullptr || currentUserStats->userXml == nullptr)
            return {};

        return currentUserStats->userXml->getStringAttribute (name);
    }

    juce::File audioFolder()
    {
        return juce::File (Folders::sharedDataFolder() + "Audio");
    }
}

juce::String ChallengeComponent::supportAddress()
{
    return ServiceSettings::value (ServiceSettings::supportEmail);
}

bool ChallengeComponent::isV1ClappingEnabled (const juce::XmlElement& user)
{
    return user.getStringAttribute ("showV1ClappingEnabled") == "true";
}

//==============================================================================
void ChallengeComponent::showResult()
{
    auto& panel = *synthHost->panel;
    hiddenPatchCover->setAlpha (127.0f / 255.0f);

    PatchValues visible = panel.visibleValues;
    panel.getVisiblePatchValues (visible);
    panel.liveMarking = true;

    const auto result = scorer->scoreSubmission (panel.hiddenValues, visible);

    for (int i = 0; i < SynthParams::numParams; ++i)
    {
        if (scorer->controlFlags[(size_t) i] != 1)
            continue;

        if (result.verdicts[(size_t) i] != 0)
            panel.setControlMark (i, result.verdicts[(size_t) i]);
        else
            lockInaudibleControl (i);
    }

    lastScore = result.score;
    panel.updateHiddenMarkIndicator();

    const auto stars = result.stars;
    ShellGlobals::headerPatchStars = (float) stars;
    topComponent.showPatchResult (stars);
    topComponent.setStatusText (TRANS (ChallengeResults::verdictFor (stars)));

    const auto* user = currentUserStats != nullptr ? currentUserStats->userXml.get() : nullptr;
    const auto older = user != nullptr && isV1ClappingEnabled (*user);
    playResponse (audioFolder().getChildFile (ChallengeResults::patchSoundName (stars, older)));

    const auto position = currentPatch < patchCount ? currentPatch
                                                    : (isRetrying && ! retries.empty() ? retries.front() : 0);

    if (juce::isPositiveAndBelow (position, (int) bestStars.size()))
    {
        auto& best = bestStars[(size_t) position];
        best = juce::jmax (best, (float) stars);
        recordPatchScore (position, stars);
        ChallengeResults::updateRetries (retries, position, stars, isRetrying, isRandomizer(), best);
    }

    isRetrying = false;

    if (isRandomizer())
        currentPatch = 0;

    updateMainButton (isRandomizer() || currentPatch + 1 < patchCount ? TRANS ("Next") : TRANS ("Finish"));
    mainButtonMode = 2;
}

void ChallengeComponent::lockInaudibleControl (int index)
{
    // A control the hidden patch cannot sound is greyed out: no verdict to give on it.
    auto& panel = *synthHost->panel;
    juce::Component* caption = nullptr;
    controlsLockedByResult = true;

    if (auto* slider = panel.getSlider (index))
    {
        if (slider->lockState == 2)
            return;

        slider->lockState = 1;
        slider->setActive (false);
        caption = slider->caption;
    }
    else if (auto* box = panel.getComboBox (index))
    {
        if (box->lockState == 2)
            return;

        box->lockState = 1;
        box->setActive (false);
        caption = box->caption;
    }
    else if (auto* button = panel.getButton (index))
    {
        if (button->lockState == 2)
            return;

        button->lockState = 1;
        setControlActive (*button, false, button->lockState, button->activeAlpha);
        caption = button->caption;
    }

    // The velocity and mod-wheel captions also name the controller strip's own controls.
    const auto id = SynthParams::ids[(size_t) index];

    if (caption != nullptr && id != juce::String ("velAmt") && id != juce::String ("mwAmt"))
        caption->setEnabled (false);
}

void ChallengeComponent::recordPatchScore (int position, int stars)
{
    if (! topComponent.isUsageAnalyticsAllowed())
        return;

    auto keys = patchEventKeys();

    keys.set ("patchNumber", juce::String (position));
    keys.set ("score", juce::String (stars));
    keys.set ("dateAndTime", juce::Time::getCurrentTime().toISO8601 (true));
    topComponent.bufferEvent ("patchScore", keys, "challenge");
}

//==============================================================================
void ChallengeComponent::finishChallenge()
{
    if (! isRandomizer() && ! isRemakesSection && currentUserStats != nullptr)
        currentUserStats->clearProgress();

    topComponent.setStatusText (TRANS ("Challenge Finished"));

    float sum = 0.0f;

    for (int i = 0; i < juce::jmin (patchCount, (int) bestStars.size()); ++i)
        sum += bestStars[(size_t) i];

    const auto stars = ChallengeStars::forChallenge (bestStars, patchCount);

    if (topComponent.isUsageAnalyticsAllowed())
    {
        auto keys = challengeEventKeys();
        keys.set ("totalScore", juce::String (sum));
        keys.set ("averageScore", juce::String (stars));
        keys.set ("dateAndTime", juce::Time::getCurrentTime().toISO8601 (true));
        topComponent.bufferEvent ("challengeFinish", keys, "end");
    }

    playResponse (audioFolder().getChildFile (ChallengeResults::finishSoundName (stars)));

    if (isRandomizer())
        return;

    if (finishPanel != nullptr)
    {
        finishPanel->setScore (stars);
        finishPanel->showPanel();
    }

    currentPatch = 0;
    topComponent.setScoreDisplay ((float) stars);
}

void ChallengeComponent::playResponse (const juce::File& file)
{
    responseFile = file;
    responsePlayer->stop();
    responsePlayer->setSource (nullptr);
    responseReader.reset();

    if (file.existsAsFile())
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();

        // A file that no format reads plays nothing.
        if (auto* reader = formats.createReaderFor (file))
        {
            const auto rate = reader->sampleRate;
            responseReader = std::make_unique<juce::AudioFormatReaderSource> (reader, true);
            responsePlayer->setSource (responseReader.get(), 0, nullptr, rate);
            responsePlayer->setLevel (ChallengeResults::responseGain (userAttribute ("responseVolume")));
        }
    }
    else
    {
        MyAlertWindow::show (0, TRANS ("The audio response file is missing"), TRANS ("close"),
                             TRANS ("Please contact ") + supportAddress(), {}, {});
    }

    responsePlayer->setPosition (0.0);
    responsePlayer->start();
}

//==============================================================================
void ChallengeComponent::saveProgress()
{
    if (isRandomizer() || topComponent.isBonusRoundActive() || ! ShellGlobals::lessonInProgress
        || mainButtonMode == 0 || patchCount <= 1)
        return;

    if (currentUserStats == nullptr || currentLessonElement == nullptr)
        return;

    ChallengeProgress::State state;
    state.presetCount = currentPatch + 1;
    state.isRetrying = isRetrying;
    state.randInts = randInts;
    state.retries = retries;
    state.bestStars = bestStars;
    auto element = ChallengeProgress::toXml (state);

    if (currentLessonElement->getNumChildElements() > 0)
        currentUserStats->clearProgress();

    currentLessonElement->addChildElement (element.release());
    currentUserStats->save();
}

void ChallengeComponent::checkForResume()
{
    if (resumeAsked || isRandomizer())
        return;

    resumeAsked = true;

    if (topComponent.isBonusRoundActive() || currentLessonElement == nullptr
        || currentLessonElement->getNumChildElements() == 0 || patchCount <= 1)
        return;

    synthHost->controllerStrip->keyboard.setWantsKeyboardFocus (false);

    juce::Component::SafePointer<ChallengeComponent> safe (this);
    MyAlertWindow::show (1, TRANS ("This challenge was previously ended mid-progress"), TRANS ("Resume"),
                         TRANS ("Would you like to resume from where you left off, or start from the beginning?"),
                         TRANS ("Restart"),
                         [safe] (int result)
                         {
                             if (safe != nullptr)
                                 safe->resumeAnswered (result);
                         });
}

void ChallengeComponent::resumeAnswered (int result)
{
    auto& keyboard = synthHost->controllerStrip->keyboard;
    keyboard.setWantsKeyboardFocus (true);
    grabFocusIfWanted (keyboard);

    const auto* saved = currentLessonElement != nullptr ? currentLessonElement->getFirstChildElement() : nullptr;
    const auto state = result == 1 && saved != nullptr ? ChallengeProgress::fromXml (*saved, patchCount)
                                                       : std::optional<ChallengeProgress::State>();

    if (state.has_value())
    {
        currentPatch = state->presetCount;
        isRetrying = state->isRetrying;
        randInts = state->randInts;
        retries = state->retries;
        bestStars = state->bestStars;
    }
    else if (currentUserStats != nullptr)
    {
        // Restart, or a saved state that does not fit this challenge (a pack update, a
        // damaged file): from the first patch.
        currentUserStats->clearProgress();
    }

    if (currentPatch < patchCount || isRetrying)
        buttonClicked (nextButton.get());
    else
        finishChallenge();
}
