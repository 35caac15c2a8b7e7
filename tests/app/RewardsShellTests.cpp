// Milestones, the certificate and the review question in the real controller, with a
// learner of the demo course whose progress each test sets.
#include "ControllerRig.h"
#include "controls/Screenshots.h"
#include "lessons/Certificate.h"
#include "lessons/MilestonePopup.h"
#include "lessons/ReviewPrompt.h"
#include "navigation/HomeOrlimarComponent.h"
#include "navigation/HomeRemakesComponent.h"
#include "users/MilestoneDates.h"

using namespace ControllerRig;
using namespace ShellGlobals;

namespace
{
    /** Finishes every core lesson up to and including `lastLesson` and none after it
        (an empty name: none), and forgets the milestones celebrated. */
    void setProgress (UserStats& user, const juce::String& lastLesson)
    {
        auto* section = StoreFiles::findChild (StoreFiles::findChild (user.userXml.get(), "master"), "section");
        ASSERT_NE (section, nullptr);
        bool finishing = lastLesson.isNotEmpty();

        for (auto* level : section->getChildIterator())
            for (auto* lesson : level->getChildIterator())
            {
                lesson->setAttribute ("finished", finishing ? "true" : "false");

                if (finishing)
                    lesson->setAttribute ("score", 3);

                if (lesson->getStringAttribute ("name") == lastLesson)
                    finishing = false;
            }

        if (auto* record = StoreFiles::findChild (user.userXml.get(), "lastMilestoneNotified"))
            user.userXml->removeChildElement (record, true);

        user.milestone = 0;
        ASSERT_TRUE (user.save());
    }

    struct FixedDay
    {
        FixedDay()   { MilestoneDates::clock = [] { return juce::Time (2024, 2, 5, 10, 0); }; }
        ~FixedDay()  { MilestoneDates::clock = [] { return juce::Time::getCurrentTime(); }; }
    };

    HomeOrlimarComponent* corePageOf (TopComponent& top)
    {
        auto* home = dynamic_cast<HomeComponent*> (top.currentModule.get());
        return home != nullptr ? dynamic_cast<HomeOrlimarComponent*> (home->page.get()) : nullptr;
    }

    CertificateWindow* certificateOf (TopComponent& top)
    {
        return dynamic_cast<CertificateWindow*> (top.certificateWindow.get());
    }
}

TEST (Rewards, ANewMilestoneIsCelebratedOnTheNextHomeScreenOnlyAndHeardOnTheDevice)
{
    FixedDay day;
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    const bool device = rig.openOutputDevice();
    setProgress (rig.user(), "Group 3");

    top.launchModule (1);
    runFor (300);

    auto* page = corePageOf (top);
    ASSERT_NE (page, nullptr);
    auto* popup = dynamic_cast<MileStonePopup*> (page->milestonePopup.get());
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->milestoneNumber, 2);
    EXPECT_TRUE (popup->isVisible());
    EXPECT_FALSE (top.statusLabel->isVisible()) << "the header's status waits behind the popup";

    auto saved = juce::parseXML (rig.user().userFile);
    ASSERT_NE (saved, nullptr);
    auto* record = StoreFiles::findChild (saved.get(), "lastMilestoneNotified");
    ASSERT_NE (record, nullptr);
    EXPECT_EQ (record->getIntAttribute ("level"), 2);
    EXPECT_EQ (record->getStringAttribute ("dateAccomplished"), "March-5-2024");

    Screenshots::save (Screenshots::of (top), "home-milestone-2-popup");   // its first paint
    EXPECT_TRUE (popup->soundStarted);
    // The device pulls from its own thread; a busy machine can keep it waiting a while.
    for (int waited = 0; waited < 3000 && ! (device && popup->milestonePlayer->getNextReadPosition() > 0); waited += 50)
        runFor (50);

    if (device)
    {
        EXPECT_GT (popup->milestonePlayer->getNextReadPosition(), 0) << "the device has pulled the fanfare";
    }

    popup->continueButton->triggerClick();
    runFor (30);
    EXPECT_FALSE (popup->isVisible());
    EXPECT_TRUE (top.statusLabel->isVisible());

    top.launchModule (1);
    runFor (300);
    ASSERT_NE (corePageOf (top), nullptr);
    EXPECT_FALSE (corePageOf (top)->milestonePopup->isVisible()) << "celebrated once";
    EXPECT_TRUE (top.statusLabel->isVisible());
}

TEST (Rewards, TheCertificateOpensFromTheLastMilestoneAndPlaysItsFanfareTheFirstTimeOnly)
{
    FixedDay day;
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    setProgress (rig.user(), "Quiz 2");

    top.launchModule (1);
    runFor (300);
    auto* page = corePageOf (top);
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->milestone, 4);
    EXPECT_EQ (page->startLessonButton->text.current, "Certificate");

    auto* popup = dynamic_cast<MileStonePopup*> (page->milestonePopup.get());
    ASSERT_NE (popup, nullptr);
    popup->continueButton->triggerClick();    // the last milestone's popup leads to the certificate
    runFor (30);

    auto* certificate = certificateOf (top);
    ASSERT_NE (certificate, nullptr);
    EXPECT_TRUE (certificate->isVisible());
    EXPECT_EQ (certificate->getBounds(), top.getLocalBounds());
    EXPECT_EQ (certificate->certificate->graphic->dateText, "March-5-2024");
    ASSERT_NE (certificate->certificate->sound, nullptr);
    EXPECT_TRUE (certificate->certificate->sound->isPlaying());
    Screenshots::save (Screenshots::of (top), "certificate");

    auto countDisplayed = [&rig]
    {
        auto saved = juce::parseXML (rig.user().userFile);
        int count = 0;
        for (auto* child : saved->getChildIterator())
            count += child->getTagName().equalsIgnoreCase ("certificateDisplayed") ? 1 : 0;
        return count;
    };

    EXPECT_EQ (countDisplayed(), 1);

    certificate->certificate->sound->stop();
    certificate->closeButton->triggerClick();
    runFor (30);
    EXPECT_FALSE (certificate->isVisible());

    page->startLessonButton->triggerClick();
    runFor (30);
    EXPECT_EQ (certificateOf (top), certificate) << "built once";
    EXPECT_TRUE (certificate->isVisible());
    EXPECT_FALSE (certificate->certificate->sound->isPlaying()) << "silent the second time";
    EXPECT_EQ (countDisplayed(), 1);

    // The founder's message plays in the help-video player and brings the certificate back.
    juce::StringArray launched;
    std::function<void (int)> videoEnded;
    top.externalVideoLauncher = [&] (juce::String path, juce::String title, bool nextLesson, std::function<void (int)> ended)
    {
        launched.add (path + "|" + title + "|" + (nextLesson ? "next" : "no next"));
        videoEnded = std::move (ended);
    };

    certificate->messageButton->triggerClick();
    runFor (30);
    EXPECT_FALSE (certificate->isVisible());
    EXPECT_EQ (launched.joinIntoString ("\n"),
               Folders::sharedDataFolder() + "Misc Videos/certificate.mp4|Message from Arlen|no next");
    ASSERT_TRUE (videoEnded != nullptr);
    videoEnded (0);
    EXPECT_TRUE (certificate->isVisible());
}

TEST (Rewards, TheReviewQuestionCountsTheCurrentSectionsPassedLessons)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    ASSERT_NE (currentSectionElement, nullptr);

    usersMasterXml = juce::parseXML (R"(<users><review doPrompt="1" lessonMinimum="5" lastScore="2" promptcount="0"/></users>)");
    currentSectionElement->setAttribute ("lessonsPassed", 4);
    top.showReviewPrompt();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    currentSectionElement->setAttribute ("lessonsPassed", 7);
    top.showReviewPrompt();
    auto* window = dynamic_cast<ReviewPromptWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->prompt->lessonsPassed, 7);
    Screenshots::save (Screenshots::of (*window), "review-prompt");

    window->prompt->laterButton->triggerClick();
    runFor (50);
    EXPECT_EQ (StoreFiles::findChild (usersMasterXml.get(), "review")->getIntAttribute ("lessonMinimum"), 12);
}

TEST (Rewards, PagesAndPopupsAtScaleOneAndOneAndAHalf)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    HomeComponent home;

    for (float scale : { 1.0f, 1.5f })
    {
        uiScale = scale;
        synthAreaMargin = (int) (40.0f * scale);
        home.updateContentOrigin();
        const auto width = (int) (760.0f * scale), height = (int) (641.0f * scale);
        const auto suffix = scale == 1.0f ? "-s1" : "-s1.5";

        for (auto [lesson, name] : { std::pair { "", "home-core-milestone-1" }, { "Group 3", "home-core-milestone-2" },
                                     { "Quiz 2", "home-core-milestone-4" } })
        {
            setProgress (rig.user(), lesson);
            MilestoneDates::recordNotified (*rig.user().userXml, 4);   // no popup over the page
            HomeOrlimarComponent page (&top, &top, &home);
            page.setSize (width, height);
            Screenshots::save (Screenshots::of (page), juce::String (name) + suffix);
        }

        HomeRemakesComponent remakes (&top, &top, &home);
        remakes.setSize (width, height);
        Screenshots::save (Screenshots::of (remakes), juce::String ("home-remakes") + suffix);

        juce::Array<juce::Image> popups;

        for (int milestone : { 2, 3, 4 })
        {
            MileStonePopup popup (&top, milestone);
            popup.setSize ((int) (420.0f * scale), (int) (520.0f * scale));
            popups.add (Screenshots::of (popup));
            popup.milestonePlayer->stop();
        }

        Screenshots::save (Screenshots::row (popups), juce::String ("milestone-popups") + suffix);

        CertificateWindow certificate (&top, "April-21-2025");
        certificate.setSize ((int) (1000.0f * scale), (int) (641.0f * scale));
        Screenshots::save (Screenshots::of (certificate), juce::String ("certificate") + suffix);

        ReviewPrompt prompt (9);
        prompt.setSize ((int) (580.0f * scale), (int) (410.0f * scale));
        Screenshots::save (Screenshots::of (prompt), juce::String ("review-prompt") + suffix);

        EXPECT_EQ (remakes.orlimarButton->getY(), (int) (358.0f * scale));
        EXPECT_EQ (prompt.laterButton->getBounds(), juce::Rectangle<int> ((int) (290.0f * scale - 90.0f * scale), (int) (250.0f * scale),
                                                                          (int) (180.0f * scale), (int) (50.0f * scale)));
    }

    uiScale = 1.0f;
    synthAreaMargin = 0;
}
