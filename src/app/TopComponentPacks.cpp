#include "app/TopComponent.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "navigation/LessonPackBox.h"
#include "navigation/SidebarComponent.h"
#include "platform/Folders.h"
#include "platform/ServiceSettings.h"
#include "platform/XmlFiles.h"
#include "users/StoreFiles.h"

using namespace ShellGlobals;

namespace
{
    const juce::String carryOn ("continue");

    /** Far more lessons than any pack brings; a master file with more is corrupt. */
    constexpr int maxPackLessons = 2000;

    juce::String supportLine()
    {
        return "Please contact us at " + ServiceSettings::value (ServiceSettings::supportEmail) + ".";
    }

    /** The host lesson a pack lesson goes after: for a swap the host lesson it replaces,
        otherwise the last lesson with a smaller id. */
    juce::XmlElement* findPlace (juce::XmlElement& hostLevel, const juce::XmlElement& packLesson,
                                 int id, const juce::String& hostPack)
    {
        const bool swap = packLesson.getStringAttribute ("integration") == "swap";

        for (int i = hostLevel.getNumChildElements(); --i >= 0;)
        {
            auto* hostLesson = hostLevel.getChildElement (i);
            const int hostId = hostLesson->getIntAttribute ("id", -1);

            if (swap)
            {
                const auto owner = hostLesson->getStringAttribute ("lessonPack");

                if ((owner.isEmpty() || owner == hostPack) && hostId == id)
                    return hostLesson;
            }
            else if (hostId >= 0 && hostId < id)
            {
                return hostLesson;
            }
        }

        return nullptr;
    }

    /** Merges a pack's lessons into its host pack's section of the user's tree, after a
        backup, and records the pack as loaded. Answers "continue" or what went wrong;
        a failure changes nothing in the tree. */
    juce::String mergeLessonPack (UserStats& stats, const juce::File& masterFile)
    {
        if (! masterFile.existsAsFile())
            return "Master file missing";

        auto master = XmlFiles::parse (masterFile);

        if (master == nullptr || stats.userXml == nullptr)
            return "Element missing or corrupt";

        // Each lesson merged is a save of the whole file: a pack of more than any course
        // holds would keep the learner waiting for minutes.
        int lessons = 0;

        for (auto* level : master->getChildIterator())
            lessons += level->getNumChildElements();

        if (lessons > maxPackLessons)
            return "Element missing or corrupt";

        stats.backupUserFile();

        const auto packName = master->getStringAttribute ("name");
        const auto hostPack = master->getStringAttribute ("trueLessonPack");

        if (hostPack.isNotEmpty())
        {
            auto* hostSection = StoreFiles::findNamed (StoreFiles::findChild (stats.userXml.get(), "master"), hostPack);

            if (hostSection == nullptr)
                return "Host pack missing";

            for (auto* packLevel : master->getChildIterator())
            {
                const int levelId = packLevel->getIntAttribute ("id", -1);
                juce::XmlElement* hostLevel = nullptr;

                for (auto* level : hostSection->getChildIterator())
                    if (level->getIntAttribute ("id", 0) == levelId)
                    {
                        hostLevel = level;
                        break;
                    }

                if (hostLevel == nullptr)
                    continue;

                for (auto* packLesson : packLevel->getChildIterator())
                {
                    const int id = packLesson->getIntAttribute ("id", -1);

                    if (id == -1)
                        continue;

                    auto* matched = findPlace (*hostLevel, *packLesson, id, hostPack);

                    if (matched == nullptr)
                        continue;

                    const bool swap = packLesson->getStringAttribute ("integration") == "swap";
                    auto added = std::make_unique<juce::XmlElement> ("lesson");

                    for (int i = 0; i < packLesson->getNumAttributes(); ++i)
                        added->setAttribute (packLesson->getAttributeName (i), packLesson->getAttributeValue (i));

                    added->setAttribute ("lessonPack", packName);

                    if (matched->getStringAttribute (swap ? "ul" : "finished") == "true")
                        added->setAttribute ("ul", "true");

                    int after = 0;
                    for (auto* lesson : hostLevel->getChildIterator())
                    {
                        ++after;
                        if (lesson == matched)
                            break;
                    }

                    hostLevel->insertChildElement (added.release(), after);

                    if (swap)
                    {
                        matched->setAttribute ("integration", "swap");
                        matched->setAttribute ("lessonPack", hostPack);
                    }

                    stats.save();
                }
            }
        }

        auto* loaded = StoreFiles::findChild (stats.userXml.get(), "loadedPacks");

        if (loaded == nullptr)
            loaded = stats.userXml->createNewChildElement ("loadedPacks");

        loaded->createNewChildElement ("pack")->setAttribute ("name", packName);
        stats.save();
        return carryOn;
    }

    int countPackLessons (const juce::XmlElement* section, const juce::String& pack)
    {
        int count = 0;

        if (section != nullptr)
            for (auto* level : section->getChildIterator())
                for (auto* lesson : level->getChildIterator())
                    if (! lesson->hasAttribute ("integration") || lesson->getStringAttribute ("lessonPack") == pack)
                        ++count;

        return count;
    }
}

//==============================================================================
void TopComponent::switchLessonPack (const juce::String& pack, bool showLoading, bool checkRemakes,
                                     std::function<void (bool)> done, std::function<bool()> proceed)
{
    // Whatever waited before is superseded by this request.
    deferredPackSwitch = nullptr;

    if (! (checkRemakes && pack.toLowerCase() == "remakes"
           && ServiceSettings::address (ServiceSettings::contentServer).isNotEmpty()))
    {
        if (proceed && ! proceed())
            return;

        const bool switched = launchLessonPack (pack, showLoading, false);

        if (done)
            done (switched);

        return;
    }

    // The check runs in the background; the learner stays where they are until it ends.
    const auto id = ++deferredPackSwitches;
    deferredPackSwitch = std::make_unique<DeferredPackSwitch> (DeferredPackSwitch { pack, showLoading, screenSerial, id, std::move (done),
                                                                                  std::move (proceed) });
    log ("switchLessonPack " + pack + ": waiting for the Remakes check");
    setStatusText (juce::translate ("Loading"), false, true);
    spinner->start (-1, nullptr, -1);

    juce::Component::SafePointer<TopComponent> self (this);
    downloadRemakes ([self, id]
    {
        if (self == nullptr || self->deferredPackSwitch == nullptr || self->deferredPackSwitch->id != id)
            return;

        auto request = std::move (self->deferredPackSwitch);
        self->spinner->stop();
        self->restoreStatusText();

        if (request->serial != self->screenSerial || (request->proceed && ! request->proceed()))
            return;

        const bool switched = self->launchLessonPack (request->pack, request->showLoading, false);

        if (request->done)
            request->done (switched);
    });
}

bool TopComponent::launchLessonPack (const juce::String& pack, bool showLoading, bool)
{
    auto& stats = *userStats;
    auto status = carryOn;
    const bool wasRemakes = isRemakesSection;

    // A name from a progress file or a link that names no installed pack is a missing pack.
    if (! isInstalledPack (pack))
        status = "Master file missing";

    bool newlyMerged = false;

    // The test runs only when the section being left is not Remakes.
    if (! wasRemakes)
        if (auto master = XmlFiles::parse (juce::File (getLessonPackMasterFile (pack))))
            if (AppStats::getVersionNumber() < AppStats::versionToNumber (master->getStringAttribute ("minimumKelvoraVersion", "131")))
                status = "Update Kelvora";

    isRemakesSection = pack.toLowerCase() == "remakes";

    if (! isRemakesSection)
    {
        if (wasRemakes)
            stats.resetPointers();
    }
    else
    {
        status = carryOn;

        if (! stats.mergeRemakes (appStats.get()))
            status = "Element missing or corrupt";
    }

    if (status == carryOn && ! isRemakesSection && ! UserStats::isPackLoaded (stats.userXml.get(), pack))
    {
        status = mergeLessonPack (stats, juce::File (getLessonPackMasterFile (pack)));
        newlyMerged = true;
    }

    if (status == carryOn)
    {
        stats.userXml->setAttribute ("currentSection", pack);

        if (currentSectionElement != nullptr)
            currentSectionElement->setAttribute ("totalLessons", countPackLessons (currentSectionElement, pack));

        if (! stats.save())
            reportSaveFailure (stats.userFile);

        stats.selectFirstUnfinishedLesson (false);
        refreshSidebar();

        if (sideComp != nullptr)
            sideComp->openCurrentLevel();

        lessonPackBox->setName (pack);
        lessonPackBox->label->setText (juce::translate (pack), juce::sendNotification);

        if (! showLoading)
        {
            launchModule (1, true, {});
        }
        else
        {
            startLoadingPause (4);
        }
    }
    else
    {
        const auto close = juce::translate ("close");

        if (status == "Update Kelvora")
            MyAlertWindow::show (0, juce::translate ("Please update Kelvora"), close,
                                 juce::translate ("You'll need the latest version of Kelvora to launch ") + pack + ". "
                                     + juce::translate ("Sign in to your account and download the link labelled \"App Only\"."),
                                 {}, nullptr);
        else if (status == "Host pack missing")
            MyAlertWindow::show (0, juce::translate ("The host pack is missing"), close,
                                 juce::translate ("The host pack for ") + pack + juce::translate (" is missing. ")
                                     + juce::translate (supportLine()),
                                 {}, nullptr);
        else if (status == "Master file missing")
            MyAlertWindow::show (0, juce::translate ("The master file is missing"), close,
                                 juce::translate ("The Master.xml file for ") + pack + juce::translate (" is missing. ") + supportLine(),
                                 {}, nullptr);
        else
            MyAlertWindow::show (0, pack + juce::translate (" is missing or corrupt"), close, juce::translate (supportLine()), {}, nullptr);

        // A failed switch leaves the learner where they were: the section's kind and,
        // when the switch moved them, the pointers into it.
        if (isRemakesSection != wasRemakes)
        {
            isRemakesSection = wasRemakes;
            stats.resetPointers();

            if (wasRemakes)
            {
                stats.masterElement = StoreFiles::findChild (StoreFiles::findChild (stats.userXml.get(), "masterRemakes"), "Master");
                stats.selectCurrentSection();
            }

            stats.findCurrentLesson();
        }
    }

    if (newlyMerged && status == carryOn)
        launchExternalVideo (Folders::sharedDataFolder() + "Demonstrations/" + pack + "/Launch.mp4", pack, false, [] (int) {});

    return status == carryOn;
}

void TopComponent::selectLessonPack (const juce::String& pack)
{
    lessonPackBox->loadLessonPack (pack, true, true);
}

void TopComponent::refreshSidebar()
{
    if (sideComp == nullptr)
        return;

    userStats->setSidebarVisible (! sidebarClosed);
    sideComp->setUserStats (userStats.get());
    resized();
}

bool TopComponent::hasBonusRound (juce::String lessonName)
{
    if (lessonName.isEmpty() && userStats->userXml != nullptr)
        lessonName = userStats->userXml->getStringAttribute ("currentLesson");

    return (lessonName.startsWith ("Group") && ! lessonName.endsWith (" 1") && ! lessonName.endsWith (" 2")
            && ! lessonName.endsWith (" 31"))
        || lessonName.startsWith ("Final Challenge");
}

void TopComponent::cancelLesson (const juce::String& message, std::function<void()> onClosed)
{
    // A screen still loading must never be shown.
    stopReadyPolls();

    spinner->stop();   // its poll may have started it before the screen found the fault

    juce::Component::SafePointer<TopComponent> self (this);
    MyAlertWindow::show (0, juce::translate (message), juce::translate ("close"), {}, {},
                         [self, onClosed] (int)
                         {
                             if (onClosed)
                                 onClosed();

                             if (self != nullptr)
                                 self->launchModule (1, true, {});
                         });
}

void TopComponent::setScoreDisplay (float stars)
{
    headerScoreStars = stars;
    headerPatchStars = -1.0f;

    if (stars > 0.0f)
        repaint();
}

void TopComponent::resetScoreDisplay()
{
    headerScoreStars = -1.0f;
    statusLabel->setVisible (true);
    repaint();
}
