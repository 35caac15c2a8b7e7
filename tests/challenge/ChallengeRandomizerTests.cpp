// The randomizer challenge's file (merged from the finished lessons when launched from the
// menu, the lesson's own settings when launched from its row), its random patches and
// retries; the analytics events of a start; and a tab closed mid-step or mid-load.
#include "ChallengeRig.h"
#include "engine/SynthAudioSourceLoader.h"
#include "randomizer/PatchRandomizer.h"

using namespace ChallengeRig;

namespace
{
    const char* const randomizerIndex =
        "<challenge sameNames='1'>"
        "  <controls cutoff='0' res='1' osc1Wave='1' lfoTriOnly='0'/>"
        "  <presets p0='One'/>"
        "  <randomizerWeights><entry name='guaranteedEffect'><e name='reverb'/></entry></randomizerWeights>"
        "  <randomizerExcludedRules><rule id='r012'/></randomizerExcludedRules>"
        "</challenge>";

    /** The current lesson's folder below the shared "Challenges" folder, with a control element. */
    juce::File writeFinishedLesson (const juce::String& controls)
    {
        auto* level = currentLevelElement;
        auto* lesson = currentLessonElement;
        const auto folder = juce::File (Folders::sharedDataFolder() + "Challenges")
                                .getChildFile (currentSectionElement->getStringAttribute ("name"))
                                .getChildFile (level->getStringAttribute ("path"))
                                .getChildFile (lesson->getStringAttribute ("path"));
        folder.createDirectory();
        folder.getChildFile ("Index.xml").replaceWithText ("<challenge><controls " + controls + "/></challenge>");
        return folder;
    }
}

TEST (ChallengeRandomizer, FromTheMenuTheFinishedLessonsControlsMergeAndItsSettingsGo)
{
    DefaultReset reset;
    Learner learner;
    ASSERT_NE (learner.user, nullptr);
    const auto finished = writeFinishedLesson ("cutoff='1' lfoTriOnly='1'");
    Lesson lesson (randomizerIndex);

    for (const bool fromSidebar : { false, true })
    {
        learner.user->randomizerFromSidebar = fromSidebar;
        Screen screen (lesson, 6, false, false);
        screen.host.challengesFolder = lesson.folder().getChildFile ("Index.xml").getFullPathName();
        ASSERT_TRUE (waitFor ([&] { return screen.tab->fileLoaded; })) << fromSidebar;
        auto& tab = *screen.tab;
        auto& randomizer = *tab.synthHost->tameRandomizer;

        EXPECT_EQ (tab.scorer->controlFlags[(size_t) P::cutoff], fromSidebar ? 0 : 1);
        EXPECT_EQ (tab.challengeRoot->getFirstChildElement()->getStringAttribute ("lfoTriOnly"), "0");
        EXPECT_EQ (randomizer.guaranteedEffect, fromSidebar ? P::reverbMix : -1);
        EXPECT_EQ (randomizer.excludedRules.contains ("r012"), fromSidebar);
        EXPECT_FALSE (randomizer.oscModeDeck.empty());
        EXPECT_FALSE (tab.playButton->isVisible());
    }

    finished.deleteRecursively();
}

TEST (ChallengeRandomizer, EveryLoadButARetryTakesANewPatch)
{
    DefaultReset reset;
    Learner learner;
    // Two positions: the randomizer goes back to the first after every result and never ends.
    Lesson lesson (juce::String (randomizerIndex).replace ("<presets p0='One'/>", "<presets p0='One' p1='Two'/>"));
    Screen screen (lesson, 6, false, false);
    screen.host.challengesFolder = lesson.folder().getChildFile ("Index.xml").getFullPathName();
    ASSERT_TRUE (waitFor ([&] { return screen.tab->fileLoaded; }));
    auto& tab = *screen.tab;
    auto& randomizer = *tab.synthHost->tameRandomizer;

    screen.click (*tab.nextButton);                 // start
    EXPECT_EQ (screen.host.statuses.strings.getLast(), "Random Patch ");
    const auto first = screen.panel().hiddenValues;
    auto generation = randomizer.generation;
    EXPECT_FALSE (screen.source().isPlaying());     // no auto-play in the randomizer

    screen.click (*tab.nextButton);                 // submit
    screen.click (*tab.tryAgainButton);             // retry: the same patch
    EXPECT_EQ (screen.panel().hiddenValues, first);
    EXPECT_EQ (randomizer.generation, generation);

    for (int round = 1; round <= 3; ++round)
    {
        screen.click (*tab.nextButton);             // submit
        screen.click (*tab.nextButton);             // next: a new patch at the second position
        EXPECT_EQ (tab.currentPatch, 1);
        EXPECT_GT (randomizer.generation, generation);
        generation = randomizer.generation;
        EXPECT_EQ (screen.panel().hiddenValues, SynthParams::sanitisePatch (randomizer.values));
    }

    EXPECT_NE (screen.host.statuses.strings.getLast(), "Challenge Finished");

    const auto starts = screen.host.eventsNamed ("patchStart");
    ASSERT_EQ (starts.size(), 5u);
    EXPECT_EQ (starts[0].parameters["name"], "randomCHallenge");
    EXPECT_EQ (starts[0].parameters["pack"], "Random Challenge");
    EXPECT_EQ (starts[0].parameters["patch"], "patch");
    EXPECT_EQ (starts[1].parameters["retrying"], "true");
}

TEST (ChallengeRandomizer, AnUntouchedSubmitNeverEarnsThreeStars)
{
    // A lesson that scores one switch: half the random patches would leave it where the
    // panel starts, and a learner who touched nothing would be told "Perfect!".
    DefaultReset reset;
    Learner learner;
    learner.user->randomizerFromSidebar = true;   // the lesson's own controls are scored
    Lesson lesson (juce::String (randomizerIndex).replace ("cutoff='0' res='1' osc1Wave='1' lfoTriOnly='0'", "unisonOn='1'")
                                                 .replace ("<presets p0='One'/>", "<presets p0='One' p1='Two'/>"));
    Screen screen (lesson, 6, false, false);
    screen.host.challengesFolder = lesson.folder().getChildFile ("Index.xml").getFullPathName();
    ASSERT_TRUE (waitFor ([&] { return screen.tab->fileLoaded; })) << screen.host.cancelled.joinIntoString (" / ");
    auto& tab = *screen.tab;
    auto& randomizer = *tab.synthHost->tameRandomizer;

    screen.click (*tab.nextButton);                 // start

    for (int round = 0; round < 24; ++round)
    {
        SCOPED_TRACE (round);
        screen.click (*tab.nextButton);             // submit, untouched
        dismissAlerts();                            // the test folder has no response sounds
        EXPECT_LT (ShellGlobals::headerPatchStars, 3.0f) << "nothing was changed";
        EXPECT_EQ (screen.panel().hiddenValues, SynthParams::sanitisePatch (randomizer.values))
            << "the hidden patch is the last one drawn";
        screen.click (*tab.nextButton);             // next
    }
}

TEST (ChallengeRandomizer, AFileNamingNoPatchRunsOnRandomPatchesAlone)
{
    DefaultReset reset;
    Learner learner;
    Lesson lesson ("<challenge><controls cutoff='1' res='1'/></challenge>");
    Screen screen (lesson, 6, false, false);
    screen.host.challengesFolder = lesson.folder().getChildFile ("Index.xml").getFullPathName();
    ASSERT_TRUE (waitFor ([&] { return screen.tab->fileLoaded; }));
    auto& tab = *screen.tab;

    EXPECT_EQ (tab.patchCount, 1);
    screen.click (*tab.nextButton);
    EXPECT_TRUE (dismissAlerts().isEmpty());
    EXPECT_EQ (tab.mainButtonMode, 1);
    EXPECT_EQ (screen.panel().hiddenPatchShown, 1);
}

TEST (ChallengeRandomizer, WeightsPastTheBoundEndInTheCorruptAlertWithNothingApplied)
{
    DefaultReset reset;
    Learner learner;
    Lesson lesson (juce::String (randomizerIndex).replace ("</randomizerWeights>",
                                                           "<entry name='voiceMode'><m name='2' weight='2000000000/4'/></entry></randomizerWeights>"));
    learner.user->randomizerFromSidebar = true;   // the lesson's own weights apply
    Screen screen (lesson, 6, false, false);
    screen.host.challengesFolder = lesson.folder().getChildFile ("Index.xml").getFullPathName();
    ASSERT_TRUE (waitFor ([&] { return ! screen.host.cancelled.isEmpty(); }));
    auto& tab = *screen.tab;

    EXPECT_EQ (screen.host.cancelled, juce::StringArray ("The Challenge file is corrupt"));
    EXPECT_FALSE (tab.challengeValid);
    EXPECT_FALSE (tab.fileLoaded);
    EXPECT_EQ (tab.synthHost->tameRandomizer->guaranteedEffect, -1) << "nothing of the file was applied";
    EXPECT_TRUE (tab.synthHost->tameRandomizer->excludedRules.isEmpty());
}

//==============================================================================
TEST (ChallengeAnalytics, StartAndPatchEventsCarryTheirKeysOnlyWithConsent)
{
    DefaultReset reset;
    Learner learner;
    Lesson lesson;

    for (const bool allowed : { true, false })
    {
        Screen screen (lesson);
        ASSERT_TRUE (screen.loaded);
        screen.host.analyticsAllowed = allowed;
        screen.click (*screen.tab->nextButton);

        if (! allowed)
        {
            EXPECT_TRUE (screen.host.events.empty());
            continue;
        }

        ASSERT_EQ (screen.host.events.size(), 2u);
        const auto& start = screen.host.events[0];
        const auto& patch = screen.host.events[1];

        EXPECT_EQ (start.name, "challengeStart");
        EXPECT_EQ (start.marker, "challenge");
        EXPECT_EQ (start.parameters.getAllKeys(),
                   juce::StringArray ({ "pack", "name", "section", "type", "presets", "dateAndTime" }));
        EXPECT_EQ (start.parameters["pack"], "The Orlimar");
        EXPECT_EQ (start.parameters["name"], learner.user->userXml->getStringAttribute ("currentLesson"));
        EXPECT_EQ (start.parameters["section"], learner.user->lessonFolderPath);
        EXPECT_EQ (start.parameters["presets"], "0");
        EXPECT_TRUE (juce::Time::fromISO8601 (start.parameters["dateAndTime"]).toMilliseconds() > 0);

        EXPECT_EQ (patch.name, "patchStart");
        EXPECT_EQ (patch.parameters.getAllKeys(),
                   juce::StringArray ({ "pack", "name", "section", "type", "patch", "currentPreset", "totalPresets",
                                        "retrying", "dateAndTime" }));
        EXPECT_EQ (patch.parameters["patch"], "One");
        EXPECT_EQ (patch.parameters["currentPreset"], "1");
        EXPECT_EQ (patch.parameters["totalPresets"], "3");
        EXPECT_EQ (patch.parameters["retrying"], "false");
        // Milliseconds and the zone offset.
        const auto stamp = patch.parameters["dateAndTime"];
        const auto fraction = stamp.fromLastOccurrenceOf (".", false, false);
        EXPECT_TRUE (fraction.substring (0, 3).containsOnly ("0123456789")) << stamp;
        EXPECT_TRUE (fraction.length() == 9 || fraction.endsWith ("Z")) << stamp;
    }
}

//==============================================================================
// Each case first makes sure the tab is at the moment it names when it closes; otherwise
// the case would close an idle tab and prove nothing. Once it is gone nothing of it may
// reach the host or sound through the shell's mixer, over longer than its step or its
// auto-play delay would have taken. A loader thread still running at the close, or an
// engine still held by a host being destroyed, trips JUCE's own assertions, which fail
// the test here. A freed source left in the mixer is a read of freed memory: here it
// crashes when it happens to, the address sanitizer's run names it every time.
TEST (ChallengeLifetime, ClosingMidLoadOrMidStepIsClean)
{
    DefaultReset reset;
    Lesson lesson;

    struct Case
    {
        const char* moment;
        bool withDevice, waitForFile;
        std::function<void (Screen&)> reach;
        std::function<bool (Screen&)> reached;
    };

    // Heard through the null sink where there is one.
    auto sounding = [] (Screen& s) { return s.source().isPlaying() && (! s.hasDevice || s.host.tap.peak > 0.01f); };

    auto startAndWaitForTheStep = [] (Screen& s)
    {
        s.tab->buttonClicked (s.tab->nextButton.get());
        waitFor ([&s] { return s.tab->stepIdle; });
    };

    const Case cases[] = {
        { "the engine loading", false, false, [] (Screen&) {},
          [] (Screen& s) { return s.tab->synthHost->loader->isThreadRunning() && ! s.tab->synthHost->isLoaded(); } },
        { "a step running", false, true,
          [] (Screen& s) { s.tab->spinnerDurationMs = 300; s.tab->buttonClicked (s.tab->nextButton.get()); Mouse::settle (60); },
          [] (Screen& s) { return ! s.tab->stepIdle && s.tab->loadCover->isVisible(); } },
        { "the auto-play pending", true, true, startAndWaitForTheStep,
          [] (Screen& s) { return s.tab->isTimerRunning (ChallengeComponent::autoPlayTimer) && ! s.source().isPlaying(); } },
        { "the phrase playing", true, true,
          [&] (Screen& s) { startAndWaitForTheStep (s); waitFor ([&] { return sounding (s); }); },
          sounding },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.moment);
        bool closedAtTheMoment = false;

        // The engine may be ready before the first look; a few tries catch it loading.
        for (int attempt = 0; attempt < 5 && ! closedAtTheMoment; ++attempt)
        {
            Screen screen (lesson, 2, c.withDevice, c.waitForFile);
            ASSERT_TRUE (! c.waitForFile || screen.loaded);
            auto& host = screen.host;
            c.reach (screen);
            closedAtTheMoment = c.reached (screen);

            auto heard = [&host]
            {
                return host.statuses.joinIntoString ("|") + "/" + host.cancelled.joinIntoString ("|") + "/"
                       + juce::String ((int) host.events.size()) + "/" + juce::String (host.scoreResets) + "/"
                       + juce::String (host.nextModules) + "/" + juce::String (host.patchResult) + "/"
                       + juce::String (host.headerScoreStars) + "/" + juce::String ((int) host.submittedDisplay);
            };

            screen.tab.reset();
            const auto atTheClose = heard();
            host.tap.peak = 0.0f;
            Mouse::settle (400);

            EXPECT_EQ (heard(), atTheClose) << "the host heard from a closed tab";
            EXPECT_EQ (host.tap.peak.load(), 0.0f) << "a closed tab still sounds";
        }

        EXPECT_TRUE (closedAtTheMoment) << "the tab never closed at this moment";
    }
}
