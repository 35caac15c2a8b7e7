// The controller's side of the rewards: the milestone popup's header and sidebar
// hooks, the certificate overlay and the review question.
#include "app/TopComponent.h"
#include "lessons/Certificate.h"
#include "lessons/MilestonePopup.h"
#include "lessons/ReviewPrompt.h"
#include "navigation/SidebarComponent.h"
#include "platform/Folders.h"
#include "users/MilestoneDates.h"

void TopComponent::setHeaderStatusVisible (bool visible)
{
    if (statusLabel != nullptr)
        statusLabel->setVisible (visible);

    repaint();
}

void TopComponent::repaintSidebar()
{
    if (sideComp != nullptr)
        sideComp->repaint();
}

std::unique_ptr<juce::Component> TopComponent::createMilestonePopup (int milestone)
{
    return std::make_unique<MileStonePopup> (this, milestone);
}

void TopComponent::finishedCertificate()
{
    auto* root = userStats != nullptr ? userStats->userXml.get() : nullptr;

    if (certificateWindow == nullptr)
    {
        certificateWindow = std::make_unique<CertificateWindow> (this, MilestoneDates::certificateDate (root));
        addChildComponent (*certificateWindow);
    }

    auto& window = static_cast<CertificateWindow&> (*certificateWindow);
    window.setBounds (getLocalBounds());

    juce::Component::SafePointer<TopComponent> self (this);
    window.onClose = [self] (bool messageChosen)
    {
        if (self != nullptr)
            self->certificateClosed (messageChosen);
    };

    window.setVisible (true);
    window.setAlwaysOnTop (true);
    window.toFront (false);

    // The fanfare belongs to the first display for each learner.
    if (root != nullptr && StoreFiles::findChild (root, "certificateDisplayed") == nullptr)
    {
        root->createNewChildElement ("certificateDisplayed");
        userStats->save();
        window.certificate->playSound();
    }

    updateScaleFactor();
}

void TopComponent::certificateClosed (bool messageChosen)
{
    updateScaleFactor();

    if (! messageChosen)
        return;

    const auto path = Folders::sharedDataFolder() + "Misc Videos" + Folders::pathSeparator + "certificate" + ".mp4";
    juce::Component::SafePointer<TopComponent> self (this);
    auto reopen = [self] (int)
    {
        if (self != nullptr)
            self->finishedCertificate();
    };

    if (externalVideoLauncher != nullptr)
        externalVideoLauncher (path, "Message from Arlen", false, reopen);
    else
        launchExternalVideo (path, "Message from Arlen", false, reopen);
}

void TopComponent::showReviewPrompt()
{
    const auto passed = currentSectionElement != nullptr ? currentSectionElement->getIntAttribute ("lessonsPassed") : 0;

    if (ReviewPrompt::isDue (passed))
        ReviewPromptWindow::open (passed, this);
}
