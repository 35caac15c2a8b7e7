// The help-video window over the content: launching, its two continuations, the
// relaunch of a request that came while one was showing, and the Help menu's videos.
#include "app/MainWindow.h"
#include "app/TopComponent.h"
#include "controls/ShellGlobals.h"
#include "platform/Folders.h"
#include "platform/WebPages.h"
#include "users/AppStats.h"

#include <juce_analytics/juce_analytics.h>

namespace
{
    struct HelpMenuVideo
    {
        int commandId;
        const char* name;
        const char* watchedFlag;
    };

    const HelpMenuVideo helpMenuVideos[] {
        { 8208, "Overview",                    "overviewVidWatched" },
        { 8209, "Lessons",                     "lessonsVidWatched" },
        { 8210, "Standalone Synth and Ostrel", "synthVidWatched" },
        { 8243, "What's New in V2",            "migrationVidWatched" },
    };
}

void TopComponent::launchExternalVideo (juce::String path, juce::String title, bool showNextLesson,
                                        std::function<void (int)> onClosed)
{
    // The video plays on the application's output device, which may still be opening.
    if (waitsForAudioDevices ([this, path, title, showNextLesson, onClosed] { launchExternalVideo (path, title, showNextLesson, onClosed); }))
        return;

    log ("launchExternalVideo " + title + ": " + path);

    if (deviceManager.getAudioDeviceSetup().outputDeviceName.isEmpty())
        deviceManager.initialiseWithDefaultDevices (0, 2);   // the video still loads when this fails

    // One still pre-rolling has put "Loading" up: the status to come back to is the one before it.
    const auto statusBefore = helpVideo != nullptr && helpVideoPreRolling ? helpVideoStatusBefore : statusLabel->getText();

    if (helpVideo != nullptr)
    {
        if (helpVideo->isVisible())
            helpVideo->close (HelpVideoComponent::closed);

        helpVideo = nullptr;
    }

    helpVideoTask = {};   // a task's launch names itself once the player is made
    helpVideo = std::make_unique<HelpVideoComponent> (getVideoHost(), title, showNextLesson);
    addChildComponent (*helpVideo);
    helpVideo->setBounds (getLocalBounds());
    helpVideo->onDismissed = [this]
    {
        helpVideoPreRolling = false;
        helpVideoCommandsBack();
    };

    helpVideoStatusBefore = statusBefore;
    helpVideoPreRolling = true;
    setStatusText (TRANS ("Loading"), false, false);
    spinner->start (-1, nullptr, -1);

    helpVideo->setup (path, [this, statusBefore, onClosed]
    {
        helpVideoPreRolling = false;
        helpVideoHoldsMenus = true;
        updateMenuState();

        spinner->stop();

        if (currentModule != nullptr)
            currentModule->setVideoVisible (false);

        helpVideo->addSpaceBarShortcut();
        helpVideo->onClose = [this, statusBefore, onClosed] (int reason)
        {
            if (currentModule != nullptr)
                currentModule->setVideoVisible (true);

            setStatusText (TRANS (statusBefore), false, false);
            helpVideoCommandsBack();
            updateScaleFactor();

            if (onClosed)
                onClosed (reason);
        };

        helpVideo->startVideo (true);
        helpVideo->setVisible (true);
        updateScaleFactor();
    });
}

void TopComponent::helpVideoCommandsBack()
{
    helpVideoHoldsMenus = false;
    helpVideoCommand = 0;
    updateMenuState();
}

void TopComponent::launchHelpVideo (const juce::String& name, const juce::String& watchedFlag, std::function<void (int)> done)
{
    if (currentModule != nullptr)
    {
        if (ShellGlobals::lessonInProgress)
            currentModule->stopPlayback();
        else
            currentModule->setKeyboardWantsFocus (false);
    }

    if (isUp (helpVideo))
    {
        helpVideoRelaunchName = name;
        helpVideoRelaunchFlag = watchedFlag;
        helpVideoRelaunch = std::move (done);
        startTimer (helpVideoRelaunchTimer, 300);
        return;
    }

    log ("launchHelpVideo " + name);
    const auto& separator = Folders::pathSeparator;
    launchExternalVideo (Folders::sharedDataFolder() + "Help Videos" + separator + name + separator + name + videoFileExtension,
                         TRANS ("Help Video"), false, std::move (done));

    // Watched as soon as asked for, even when the file turns out to be missing.
    if (userStats->userXml != nullptr)
    {
        userStats->userXml->setAttribute (watchedFlag, "true");

        if (! userStats->save())
            reportSaveFailure (userStats->userFile);
    }
}

void TopComponent::relaunchHelpVideo()
{
    stopTimer (helpVideoRelaunchTimer);

    // A window the learner closed meanwhile has told its opener already.
    if (isUp (helpVideo))
        helpVideo->close (HelpVideoComponent::closed);

    helpVideo = nullptr;
    launchHelpVideo (helpVideoRelaunchName, helpVideoRelaunchFlag, helpVideoRelaunch);
}

void TopComponent::launchVideoIfAllowed (const juce::String& name, const juce::String& watchedFlag, std::function<void (int)> done)
{
    if (! userStats->autoLaunchHelpVideos && name != tabletVelocityVideo)
    {
        if (done)
            done (0);

        return;
    }

    launchHelpVideo (name, watchedFlag, std::move (done));
}

bool TopComponent::launchHelpVideoCommand (int commandId)
{
    for (const auto& video : helpMenuVideos)
    {
        if (video.commandId != commandId)
            continue;

        // Greyed at once, not only once the video shows.
        helpVideoHoldsMenus = true;
        helpVideoCommand = commandId;
        updateMenuState();

        launchHelpVideo (video.name, video.watchedFlag, nullptr);

        helpVideoHoldsMenus = true;
        helpVideoCommand = commandId;
        updateMenuState();
        return true;
    }

    return false;
}

//==============================================================================
namespace
{
    /** What the video players need of the controller. */
    struct ControllerVideoHost : public VideoHost
    {
        explicit ControllerVideoHost (TopComponent& ownerToUse) : owner (ownerToUse) {}

        void setStatusText (const juce::String& text) override   { owner.setStatusText (text, false, false); }
        juce::String getAudioOutputDeviceName() override          { return owner.deviceManager.getAudioDeviceSetup().outputDeviceName; }
        bool isUsageAnalyticsAllowed() override                   { return analyticsAllowed; }
        void openWebPage (const juce::URL& address) override      { WebPages::open (address.toString (true)); }
        void stopSpinner() override                               { owner.spinner->stop(); }

        void recordAnalyticsEvent (const juce::String& name, const juce::StringPairArray& parameters) override
        {
            juce::Analytics::getInstance()->logEvent (name, parameters);
        }

        TopComponent& owner;
    };
}

VideoHost* TopComponent::getVideoHost()
{
    if (videoHost == nullptr)
        videoHost = std::make_unique<ControllerVideoHost> (*this);

    return videoHost.get();
}
