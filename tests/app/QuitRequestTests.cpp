// A quit asked for while dialogs are open: they go as a cancel, and the request
// comes back once, as soon as they have gone. The window going with dialogs still
// open deletes them before the controller they hold.
#include "app/AboutWindow.h"
#include "app/AudioPrefsWindow.h"
#include "app/PrefsWindow.h"
#include "app/QuitRequest.h"
#include "app/ControllerRig.h"
#include "controls/MyAlertWindow.h"

#include <gtest/gtest.h>

namespace
{
    void runFor (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    int openDialogs()
    {
        return juce::ModalComponentManager::getInstance()->getNumModalComponents();
    }
}

TEST (ShellQuit, OpenAlertsAreCancelledAndTheQuitIsAskedAgainOnceTheyHaveGone)
{
    for (int alerts : { 1, 2 })
    {
        std::vector<int> results;
        for (int i = 0; i < alerts; ++i)
            MyAlertWindow::show (1, "Quit", "Yes", "Leave this lesson?", "No",
                                 [&results] (int result) { results.push_back (result); });
        runFor (50);
        ASSERT_EQ (openDialogs(), alerts);

        int askedAgain = 0;
        std::vector<int> resultsWhenAsked;
        int dialogsWhenAsked = -1;

        EXPECT_TRUE (QuitRequest::dismissOpenDialogs ([&]
        {
            ++askedAgain;
            resultsWhenAsked = results;
            dialogsWhenAsked = openDialogs();
        }));

        EXPECT_EQ (askedAgain, 0) << "asked again before the alerts' callbacks ran";

        // No fixed wait: the alerts go in the next turns of the message loop, and so does the quit.
        runFor (300);
        ASSERT_EQ (askedAgain, 1) << alerts << " alert(s)";
        EXPECT_EQ (resultsWhenAsked, std::vector<int> (alerts, 0)) << alerts << " alert(s): each answered as a cancel first";
        EXPECT_EQ (dialogsWhenAsked, 0);

        runFor (300);
        EXPECT_EQ (askedAgain, 1);
    }
}

TEST (ShellQuit, WithNoDialogOpenTheQuitGoesOnAtOnce)
{
    ASSERT_EQ (openDialogs(), 0);

    int askedAgain = 0;
    EXPECT_FALSE (QuitRequest::dismissOpenDialogs ([&askedAgain] { ++askedAgain; }));

    runFor (700);
    EXPECT_EQ (askedAgain, 0);
}

TEST (ShellQuit, ADialogOpenedByACancelledOneIsCancelledInTheNextRound)
{
    std::vector<int> results;
    std::function<void (int)> record = [&results] (int result) { results.push_back (result); };

    // Cancelling the first alert opens a second, as "are you sure?" flows do.
    MyAlertWindow::show (1, "Save", "Yes", "Save your patch?", "No", [&] (int result)
    {
        record (result);
        MyAlertWindow::show (1, "Quit", "Yes", "Quit without saving?", "No", record);
    });
    runFor (50);

    int rounds = 0;
    std::function<void()> askAgain = [&]
    {
        ++rounds;
        QuitRequest::dismissOpenDialogs (askAgain);
    };
    ASSERT_TRUE (QuitRequest::dismissOpenDialogs (askAgain));

    // Each round comes once the last one's alert has gone; a loaded machine runs them late.
    for (const auto end = juce::Time::getMillisecondCounter() + 10000;
         rounds < 2 && juce::Time::getMillisecondCounter() < end;)
        runFor (20);

    runFor (700);   // long enough for a third round, which must not come
    EXPECT_EQ (results, std::vector<int> ({ 0, 0 }));
    EXPECT_EQ (openDialogs(), 0);
    EXPECT_EQ (rounds, 2) << "the first retry found the new alert, the second none";
}

TEST (ShellQuit, ARetryStillWaitingWhenTheProgramEndsGoesWithIt)
{
    MyAlertWindow::show (1, "Quit", "Yes", "Leave this lesson?", "No", nullptr);
    runFor (50);

    // The request's continuation holds this; it is freed with the retry that holds it.
    auto held = std::make_shared<int> (0);
    int askedAgain = 0;
    ASSERT_TRUE (QuitRequest::dismissOpenDialogs ([held, &askedAgain] { ++askedAgain; }));
    EXPECT_EQ (held.use_count(), 2);

    QuitRequest::cancelPendingRetry();
    EXPECT_EQ (held.use_count(), 1) << "the waiting retry was not freed";

    runFor (700);
    EXPECT_EQ (askedAgain, 0);
    EXPECT_EQ (openDialogs(), 0);
}

TEST (ShellQuit, TheWindowGoingWithDialogsOpenDeletesThemBeforeTheController)
{
    ControllerRig::Controller rig;
    rig.loadDemoUser();

    // Each of these holds the controller's mixer, device manager or stores.
    rig.top().showPreferences();
    rig.top().showAudioSettings ({});
    rig.top().showAbout();
    runFor (50);
    ASSERT_EQ (openDialogs(), 3);

    std::vector<juce::Component::SafePointer<juce::Component>> dialogs;
    for (int i = 0; i < openDialogs(); ++i)
        dialogs.emplace_back (juce::ModalComponentManager::getInstance()->getModalComponent (i));

    // As the application's shutdown does once the message loop has ended: no round of
    // the loop lets the dialogs go first.
    rig.window = nullptr;

    for (auto& dialog : dialogs)
        EXPECT_EQ (dialog.getComponent(), nullptr);

    EXPECT_EQ (openDialogs(), 0);
}

namespace
{
    /** A window manager sends its close once, during a screen's load that ends after
        loadMs: answers how long the quit took to go on, or -1 when it was lost. */
    int closeDuringALoadOf (int loadMs)
    {
        ControllerRig::Controller rig;
        rig.loadDemoUser();
        auto stopped = [] { return juce::MessageManager::getInstance()->hasStopMessageBeenSent(); };

        ShellGlobals::moduleLoading = true;
        const auto asked = juce::Time::getMillisecondCounter();
        rig.window->closeButtonPressed();
        runFor (200);
        EXPECT_FALSE (stopped()) << "the quit did not wait for the screen";

        while (! stopped() && juce::Time::getMillisecondCounter() - asked < 5000u)
        {
            if (juce::Time::getMillisecondCounter() - asked >= (juce::uint32) loadMs)
                ShellGlobals::moduleLoading = false;

            runFor (20);
        }

        ShellGlobals::moduleLoading = false;
        return stopped() ? (int) (juce::Time::getMillisecondCounter() - asked) : -1;
    }
}

TEST (ShellQuit, ACloseRequestDuringAScreensLoadWaitsForTheScreen)
{
    const auto took = closeDuringALoadOf (400);
    EXPECT_GE (took, 400) << "the request was lost, or went on in the middle of the load";
    EXPECT_LT (took, 400 + QuitRequest::retryDelayMs + 300);
}

TEST (ShellQuit, ACloseRequestDuringAScreensLoadDoesNotWaitForAScreenThatNeverComes)
{
    // A launch waiting for an audio device that never opens.
    const auto took = closeDuringALoadOf (100000);
    EXPECT_GE (took, QuitRequest::loadWaitLimitMs) << "the request was lost, or did not wait for the screen";
    EXPECT_LT (took, QuitRequest::loadWaitLimitMs + QuitRequest::retryDelayMs + 300);
}

TEST (ShellQuit, AQuitAtAStartUpPromptEndsAtOnceAndLeavesThePromptUnanswered)
{
    // A cancelled start-up prompt asks the next question: "...is missing" answered "new"
    // opens the name page, whose cancel ends in the chooser, and so on.
    ControllerRig::Controller rig;
    ASSERT_TRUE (rig.top().isStartingUp());
    auto stopped = [] { return juce::MessageManager::getInstance()->hasStopMessageBeenSent(); };

    ASSERT_TRUE (AppStats::loadUsersMaster());
    usersMasterXml->setAttribute ("lastUser", rig.folder.file ("Gone.syn").getFullPathName());
    rig.top().firstTime = false;
    rig.top().loadLastUserPending = true;
    rig.top().handleAsyncUpdate();
    runFor (50);
    ASSERT_EQ (openDialogs(), 1) << "no prompt for the missing learner";

    rig.window->requestQuit (true);
    EXPECT_TRUE (stopped()) << "the quit waited for the prompt";
    EXPECT_EQ (openDialogs(), 0);

    runFor (100);
    EXPECT_EQ (openDialogs(), 0) << "the prompt was answered, and the next one came";
}
