// The submit's result and the end of a challenge. Until grading is built, a submit only
// moves the challenge on to its result-shown state, so the steps keep their order.
#include "challenge/ChallengeComponent.h"

void ChallengeComponent::showResult()
{
    hiddenPatchCover->setAlpha (127.0f / 255.0f);
    isRetrying = false;

    if (isRandomizer())
        currentPatch = 0;

    updateMainButton (isRandomizer() || currentPatch + 1 < patchCount ? TRANS ("Next") : TRANS ("Finish"));
    mainButtonMode = 2;
}

void ChallengeComponent::saveProgress()
{
}

void ChallengeComponent::finishChallenge()
{
    topComponent.setStatusText (TRANS ("Challenge Finished"));
}
