// Stand-in until the saved-progress reader lands: asks the resume question with its rules
// and starts the challenge; "Resume" restores nothing yet.
#include "challenge/ChallengeComponent.h"
#include "controls/ControllerComponent.h"
#include "controls/MyAlertWindow.h"
#include "users/UserStats.h"

void ChallengeComponent::checkForResume()
{
    if (resumeAsked || isRandomizer())
        return;

    resumeAsked = true;

    if (topComponent.isBonusRoundActive() || currentLessonElement == nullptr
        || currentLessonElement->getNumChildElements() == 0 || patchCount <= 1)
        return;

    auto& keyboard = synthHost->controllerStrip->keyboard;
    keyboard.setWantsKeyboardFocus (false);

    juce::Component::SafePointer<ChallengeComponent> self (this);
    MyAlertWindow::show (1, TRANS ("This challenge was previously ended mid-progress"), TRANS ("Resume"),
                         TRANS ("Would you like to resume from where you left off, or start from the beginning?"),
                         TRANS ("Restart"),
                         [self] (int result)
                         {
                             if (self == nullptr)
                                 return;

                             auto& strip = self->synthHost->controllerStrip->keyboard;
                             strip.setWantsKeyboardFocus (true);
                             grabFocusIfWanted (strip);

                             if (result != 1 && currentUserStats != nullptr)
                                 currentUserStats->clearProgress();

                             if (self->currentPatch < self->patchCount || self->isRetrying)
                                 self->buttonClicked (self->nextButton.get());
                             else
                                 self->finishChallenge();
                         });
}
