#include "app/MainWindow.h"
#include "app/TopComponent.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "navigation/SidebarComponent.h"
#include "platform/Folders.h"
#include "platform/ServiceSettings.h"
#include "platform/XmlFiles.h"

#include <juce_analytics/juce_analytics.h>

using namespace ShellGlobals;

namespace
{
    /** The ready poll that waits for each type of screen. */
    int readyTimerFor (ModuleType type)
    {
        switch (type)
        {
            case 1:  return 5;
            case 2:
            case 7:  return 6;
            case 3:  return 8;
            case 4:  return 9;
            case 5:  return 7;
            case 6:  return 10;
            default: return -1;
        }
    }

    bool isPresent (const juce::String& path)
    {
        return path.isNotEmpty() && juce::File (path).exists();
    }

    juce::String elementAttribute (const juce::XmlElement* element, const juce::String& name)
    {
        return element != nullptr ? element->getStringAttribute (name) : juce::String();
    }

    /** Exactly the name of a folder in the shared "Challenges" folder. The name is compared
        with the listing, never joined first, so no name reaches a folder that is not there. */
    bool isPackFolder (const juce::String& pack)
    {
        if (pack.isEmpty() || pack.containsChar ('/') || ! Folders::staysInside (pack))
            return false;

        const juce::File challenges (Folders::sharedDataFolder() + "Challenges");

        for (const auto& entry : juce::RangedDirectoryIterator (challenges, false, "*", juce::File::findDirectories))
            if (entry.getFile().getFileName() == pack)
                return true;

        return false;
    }
}

//==============================================================================
bool TopComponent::isInstalledPack (const juce::String& pack)
{
    return pack.equalsIgnoreCase ("remakes") || isPackFolder (pack);
}

juce::String TopComponent::resolveLessonPackFolder (const juce::XmlElement* userTree, bool redirect)
{
    auto pack = UserStats::getCurrentSection (userTree);

    if (redirect)
        if (auto master = XmlFiles::parse (juce::File (getLessonPackMasterFile (pack))))
            if (auto host = master->getStringAttribute ("trueLessonPack"); host.isNotEmpty())
                pack = host;

    return pack;
}

juce::String TopComponent::getLessonPackMasterFile (const juce::String& pack)
{
    const auto shared = Folders::sharedDataFolder();

    if (pack.toLowerCase() == "remakes")
    {
        // Linux tells "index.xml" from "Index.xml"; the content ships the second.
        const auto lower = shared + "Remakes/index.xml";
        return juce::File (lower).existsAsFile() ? lower : shared + "Remakes/Index.xml";
    }

    if (! isPackFolder (pack))
        return {};

    return shared + "Challenges/" + pack + "/Master.xml";
}

juce::String TopComponent::getLessonIndexFile()
{
    const auto shared = Folders::sharedDataFolder();

    if (isRemakesSection)
        return Folders::joinInside (shared + "Remakes/", userStats->lessonFolderPath + "/Index.xml");

    const auto pack = resolveLessonPackFolder (userStats->userXml.get(), true);

    if (! isPackFolder (pack))
        return {};

    return Folders::joinInside (shared + "Challenges/" + pack + "/", userStats->lessonFolderPath + "Index.xml");
}

juce::String TopComponent::getDemonstrationFile (bool redirect)
{
    const auto pack = resolveLessonPackFolder (userStats->userXml.get(), redirect);

    if (! isPackFolder (pack))
        return {};

    return Folders::joinInside (Folders::sharedDataFolder() + "Demonstrations/" + pack + "/",
                                userStats->lessonFolderPath + "Demo" + videoFileExtension);
}

juce::String TopComponent::getChallengeIndexFile (const juce::String& folder)
{
    return folder + "/Challenge/Index.xml";
}

void TopComponent::unlockCurrentLesson()
{
    if (currentLessonElement != nullptr)
        currentLessonElement->setAttribute ("ul", "true");
}

//==============================================================================
void TopComponent::launchModule (ModuleType type, bool helpVideoFlag, juce::File folder)
{
    // Every screen but home plays through the devices: while they are being opened the
    // launch waits for them, so that it is never refused for want of an output device.
    if (type != 1 && waitsForAudioDevices ([this, type, helpVideoFlag, folder]
                                           {
                                               moduleLoading = false;
                                               spinner->stop();
                                               launchModule (type, helpVideoFlag, folder);
                                           }))
    {
        moduleLoading = true;
        setStatusText (juce::translate ("Loading"), false, false);
        spinner->start (-1, nullptr, -1);
        return;
    }

    auto& stats = *userStats;
    const auto sectionName = UserStats::getCurrentSection (stats.userXml.get());
    const bool lessonRetry = elementAttribute (currentLessonElement, "finished") == "true";

    juce::String lessonFile;

    if (type == 4)
    {
        lessonFile = getDemonstrationFile (false);
    }
    else if (type == 7)
    {
        currentLessonFolder = folder.getFullPathName();
        lessonFile = getChallengeIndexFile (currentLessonFolder);
    }
    else
    {
        lessonFile = getLessonIndexFile();
    }

    juce::String refusal;

    if (type != 1 && type != 5 && type != 6 && ! isPresent (lessonFile))
        refusal = "no lesson";

    if (type != 1 && launchDevices->getAudioDeviceSetup().outputDeviceName.isEmpty())
        refusal = "no audio";

    const auto eventParameters = [&] (const juce::String& moduleName, bool refused)
    {
        juce::StringPairArray parameters;
        parameters.set ("moduleType", juce::String (type));

        if (type == 6 && ! refused)
        {
            parameters.set ("pack", "Random Challenge");
            parameters.set ("name", "randomChallenge");
            parameters.set ("type", "chal");
        }
        else
        {
            parameters.set ("moduleName", moduleName);
            parameters.set ("pack", sectionName);
            parameters.set ("name", elementAttribute (stats.userXml.get(), "currentLesson"));
            parameters.set ("type", elementAttribute (currentLessonElement, "type"));
            parameters.set ("section", stats.lessonFolderPath);
        }

        if (refused)
        {
            parameters.set ("reason", refusal);
            return parameters;
        }

        if (type != 6)
        {
            parameters.set ("helpVideo", helpVideoFlag ? "true" : "false");
            parameters.set ("lessonRetry", lessonRetry ? "true" : "false");
        }

        parameters.set ("dateAndTime", juce::Time::getCurrentTime().toISO8601 (true));
        return parameters;
    };

    juce::Component::SafePointer<TopComponent> self (this);

    if (refusal.isEmpty())
    {
        if (type == 4 && elementAttribute (currentLessonElement, "useHelpVideoPlayer") == "true")
        {
            // The help-video player shows this task over the screen, which stays.
            const auto task = elementAttribute (stats.userXml.get(), "currentLesson");
            launchExternalVideo (lessonFile, task, true,
                                 [self] (int reason) { if (self != nullptr) self->helpVideoTaskClosed (reason); });
            helpVideoTask = task;
            helpVideoTaskSerial = screenSerial;
        }
        else
        {
            // Nothing of the screen it replaces outlives it: its poll, its pause, its score.
            endScreenState();
            currentModule = nullptr;

            if (type == 1)
            {
                stats.selectFirstUnfinishedLesson (false);
                stats.updateScoreTotals();
            }
            else
            {
                setStatusText (juce::translate ("Loading"), false, false);
            }

            currentModule = createModule (type);

            if (currentModule != nullptr)
                addChildComponent (*currentModule);

            moduleLoading = moduleStarting = true;

            if (type != 1 && analyticsAllowed)
            {
                const auto parameters = eventParameters (currentModule != nullptr ? currentModule->getName() : juce::String(), false);

                if (type == 5)
                    juce::Analytics::getInstance()->logEvent ("startSynth", parameters);
                else
                    stats.bufferEvent ("startLesson", parameters, "start");
            }

            if (type == 1)
            {
                lessonInProgress = false;

                if (! lessonLaunchedFromSidebar && ! sidebarTreeCollapsed && sideComp != nullptr)
                    sideComp->openCurrentLevel();
            }
            else if (type == 2 || type == 3 || type == 4)
            {
                unlockCurrentLesson();
            }

            if (type == 2 || type == 3 || type == 4 || type == 7)
                lessonInProgress = true;

            if (const auto timer = readyTimerFor (type); timer >= 0 && currentModule != nullptr)
                startReadyPoll (timer);
        }
    }
    else
    {
        if (type != 1 && analyticsAllowed)
            juce::Analytics::getInstance()->logEvent ("invalidLesson",
                                                      eventParameters (currentModule != nullptr ? currentModule->getName() : juce::String(), true));

        if (currentModuleType != 1)
            launchModule (1, true, {});

        if (refusal == "no lesson")
        {
            MyAlertWindow::show (1, juce::translate ("You haven't downloaded this lesson yet"), juce::translate ("Yes"),
                                 juce::translate ("Would you like to download it now?"), juce::translate ("Cancel"),
                                 [self, sectionName] (int result)
                                 {
                                     if (result == 1 && self != nullptr)
                                         self->requestLessonPackDownloadInfo (true, sectionName);
                                 });
            stats.selectFirstUnfinishedLesson (false);
        }
        else
        {
            MyAlertWindow::show (0, juce::translate ("You have no audio output device selected!"), juce::translate ("close"),
                                 juce::translate ("You must enable an audio output device before you launch a lesson"), {},
                                 [self, type] (int)
                                 {
                                     if (self != nullptr)
                                         self->showAudioSettings ([self]
                                         {
                                             if (self != nullptr)
                                                 self->updateMenuState();
                                         });
                                 });
        }
    }

    updateMenuState();
}

void TopComponent::helpVideoTaskClosed (int reason)
{
    auto& stats = *userStats;

    // Only while the task is still what the learner is on: a screen launched since, or
    // another lesson made current, has taken its place.
    const auto task = std::exchange (helpVideoTask, juce::String());

    if (helpVideoTaskSerial != screenSerial || task.isEmpty() || elementAttribute (stats.userXml.get(), "currentLesson") != task)
    {
        log ("helpVideoTaskClosed: " + task + " was replaced");
        return;
    }

    unlockCurrentLesson();
    stats.finishLesson();
    stats.updateScoreTotals();
    finishedLessonName = elementAttribute (stats.userXml.get(), "currentLesson");
    lessonInProgress = true;

    if (reason == 1)
    {
        juce::String levelName;

        if (currentSectionElement != nullptr)
            for (auto* level : currentSectionElement->getChildIterator())
            {
                if (level->getStringAttribute ("name").isEmpty())
                    continue;

                for (auto* lesson : level->getChildIterator())
                    if (lesson->getStringAttribute ("name") == finishedLessonName)
                        levelName = level->getStringAttribute ("name");

                if (levelName.isNotEmpty())
                    break;
            }

        if (levelName.isNotEmpty())
            stats.setCurrentLevelAndLesson (levelName, finishedLessonName);
        else
            MyAlertWindow::show (0, juce::translate ("Level for ") + finishedLessonName + juce::translate (" not found"),
                                 juce::translate ("close"),
                                 juce::translate ("Please contact us at") + " " + ServiceSettings::value (ServiceSettings::supportEmail),
                                 {}, nullptr);

        stats.goToNextLesson();
        launchNextModule();
    }
    else if (reason == 0)
    {
        launchModule (1, true, {});
    }
}

void TopComponent::launchNextModule()
{
    auto& stats = *userStats;

    if (stats.milestone == 0)
        stats.computeMilestone();

    ModuleType type = 2;

    if (UserStats::getLastMilestoneNotified (stats.userXml.get()) < stats.milestone)
        type = 1;
    else if (const auto lessonType = elementAttribute (currentLessonElement, "type"); lessonType == "quiz")
        type = 3;
    else if (lessonType == "task")
        type = 4;

    launchModule (type, true, {});
}
