#pragma once

// The real window and controller with the demo content installed and a learner made
// from the demo course, for tests of launching, packs, links and folder lessons.

#include "app/DemoContent.h"
#include "app/MainWindow.h"
#include "controls/MyAlertWindow.h"
#include "controls/ShellGlobals.h"
#include "navigation/LessonPackBox.h"
#include "platform/Folders.h"
#include "support/DemoUser.h"
#include "support/DesktopKeys.h"
#include "support/SourceTree.h"
#include "support/TemporaryFolder.h"
#include "users/TranslationUtility.h"

#include <juce_analytics/juce_analytics.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ControllerRig
{
    inline void runFor (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    /** Runs the message loop until `done` or the time is up; answers `done`. A loaded
        machine runs timers late, so tests wait on what they check rather than a time. */
    inline bool runUntilHolds (const std::function<bool()>& done, int timeoutMs = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! done() && juce::Time::getMillisecondCounter() < end)
            runFor (20);

        return done();
    }

    /** Every analytics event logged while it lives. */
    struct RecordedAnalytics
    {
        struct Destination : public juce::AnalyticsDestination
        {
            explicit Destination (std::vector<AnalyticsEvent>& toFill) : events (toFill) {}
            void logEvent (const AnalyticsEvent& event) override { events.push_back (event); }
            std::vector<AnalyticsEvent>& events;
        };

        RecordedAnalytics()  { juce::Analytics::getInstance()->addDestination (new Destination (events)); }
        ~RecordedAnalytics() { juce::Analytics::deleteInstance(); }

        juce::StringArray names() const
        {
            juce::StringArray result;
            for (const auto& event : events)
                result.add (event.name);
            return result;
        }

        std::vector<juce::AnalyticsDestination::AnalyticsEvent> events;
    };

    /** The newest modal window of that kind; null when none is open. */
    template <typename Window>
    Window* openModal()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();

        for (int i = modal.getNumModalComponents(); --i >= 0;)
            if (auto* window = dynamic_cast<Window*> (modal.getModalComponent (i)))
                return window;

        return nullptr;
    }

    inline bool pressEscape (juce::Component& window)
    {
        return pressOnDesktop (window, juce::KeyPress (juce::KeyPress::escapeKey));
    }

    /** The alerts open now, first shown first. */
    inline std::vector<MyAlertWindow*> openAlerts()
    {
        std::vector<MyAlertWindow*> alerts;
        auto& modal = *juce::ModalComponentManager::getInstance();

        for (int i = modal.getNumModalComponents(); --i >= 0;)
            if (auto* alert = dynamic_cast<MyAlertWindow*> (modal.getModalComponent (i)))
                alerts.push_back (alert);

        return alerts;
    }

    inline juce::StringArray alertTitles()
    {
        juce::StringArray titles;
        for (auto* alert : openAlerts())
            titles.add (alert->getAlertContent().titleLabel.getText());
        return titles;
    }

    /** Answers the newest alert: 1 the first button, 0 the other way out. */
    inline void answerAlert (int result)
    {
        auto alerts = openAlerts();
        ASSERT_FALSE (alerts.empty());
        alerts.back()->exitModalState (result);
        runFor (30);
    }

    inline void dismissAllAlerts()
    {
        for (int i = 0; i < 20 && ! openAlerts().empty(); ++i)
            answerAlert (0);
    }

    /** The controller lists the MIDI inputs (and opens the devices) on a thread of its
        own, and a launch waits for that: tests that launch at once wait for it first. */
    inline void waitForAudioDevices (TopComponent& top)
    {
        runUntilHolds ([&top] { return ! top.audioDevices->isBusy(); });
    }

    struct Controller
    {
        Controller()
        {
            using namespace ShellGlobals;
            resetGlobals();
            DemoContent::installMissing (SourceTree::content().getChildFile ("shared"),
                                         juce::File (Folders::sharedDataFolder()));
            window = std::make_unique<MainWindow>();
            top().cancelPendingUpdate();
            top().headerShown = true;
            waitForAudioDevices (top());
            top().lessonPackBox->refreshPackList();
        }

        ~Controller()
        {
            dismissAllAlerts();

            // A dialog an alert led to (the audio settings after the no-device alert)
            // must not outlive the controller it points at.
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            runFor (30);
            window = nullptr;
            runFor (20);
            usersMasterXml = nullptr;
            usersMasterPath = {};
            resetGlobals();
        }

        static void resetGlobals()
        {
            using namespace ShellGlobals;
            TranslationUtility::currentLanguage = {};
            moduleLoading = moduleStarting = false;
            headerScoreStars = -1.0f;
            lessonInProgress = bonusRoundActive = lessonLaunchedFromSidebar = sidebarTreeCollapsed = false;
            isRemakesSection = false;
            analyticsAllowed = false;
        }

        TopComponent& top() { return *window->topComponent; }
        UserStats& user()   { return *top().userStats; }

        /** The demo learner, set up as a loaded user. */
        void loadDemoUser()
        {
            auto stats = DemoUser::create (folder.file ("Demo Learner.syn"));
            ASSERT_NE (stats, nullptr);
            stats->topComponent = &top();
            top().userStats = std::move (stats);   // the old store's end cleared the lesson pointers
            top().watchProgressSaves (user());
            currentUserStats = top().userStats.get();
            user().resetPointers();
            user().findCurrentLesson();
        }

        /** Opens the output device a launch needs; false when this machine has none. */
        bool openOutputDevice()
        {
            waitForAudioDevices (top());
            top().deviceManager.initialiseWithDefaultDevices (0, 2);
            return top().deviceManager.getAudioDeviceSetup().outputDeviceName.isNotEmpty();
        }

        /** Makes a lesson of the demo course current. */
        void selectLesson (const juce::String& level, const juce::String& lesson)
        {
            ASSERT_TRUE (user().setCurrentLevelAndLesson (level, lesson)) << lesson;
        }

        /** The lines the controller wrote to its start-up log. */
        static juce::String startupLog()
        {
            return Folders::userDocuments().getChildFile ("Kelvora/StartupLog.txt").loadFileAsString();
        }

        TemporaryFolder folder;
        std::unique_ptr<MainWindow> window;
    };
}
