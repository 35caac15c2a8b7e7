// kelvora:// lesson links: kept until a learner is loaded, parsed, matched against the
// installed packs, and for an unknown pack looked up on a loopback web site.
#include "ControllerRig.h"
#include "platform/ServiceSettings.h"
#include "support/LoopbackHttpServer.h"

using namespace ControllerRig;
using namespace ShellGlobals;

namespace
{
    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    juce::String linkLog()
    {
        return Folders::userDocuments().getChildFile ("Kelvora/Log.txt").loadFileAsString();
    }

    const juce::String demoPackList ("<download><item name=\"Night Drive\" version=\"1\"/><item name=\"Bright Corners\"/>"
                                     "<item/><other name=\"Elsewhere\"/></download>");
}

TEST (LessonLinks, ALinkBeforeAnyLearnerWaitsAndIsReplayedOnce)
{
    Controller rig;
    auto& top = rig.top();

    if (! rig.openOutputDevice())
        GTEST_SKIP() << "no audio output device";

    top.processDeepLink (juce::URL ("kelvora://lesson?lessonPack=The%20Orlimar&level=1.%20Your%20Basic%20Sound&lesson=Quiz%201"), false);
    top.processDeepLink (juce::URL ("kelvora://lesson?lessonPack=The%20Orlimar&level=1.%20Your%20Basic%20Sound&lesson=On%20Your%20Own%201"), false);
    EXPECT_EQ (top.currentModule, nullptr);
    EXPECT_TRUE (linkLog().contains ("Deeplink Pending lesson"));
    EXPECT_TRUE (top.pendingDeepLink.toString (true).contains ("On%20Your%20Own%201")) << "the later link replaced the first";

    rig.loadDemoUser();
    top.processPendingDeepLink();
    EXPECT_TRUE (top.pendingDeepLink.isEmpty());
    EXPECT_EQ (top.currentModuleType, 4) << "the kept link opened its task";
    EXPECT_EQ (rig.user().userXml->getStringAttribute ("currentLesson"), "On Your Own 1");
    EXPECT_TRUE (linkLog().contains ("pendingDeepLink not empty"));
    EXPECT_TRUE (linkLog().contains ("Deeplink Processing lesson"));

    // Nothing left to replay.
    top.currentModuleType = 2;
    top.processPendingDeepLink();
    EXPECT_EQ (top.currentModuleType, 2);
}

TEST (LessonLinks, ALinksItemsChooseTheLessonAndTheScreen)
{
    const struct { const char* name; const char* link; int type; const char* lesson; } cases[] = {
        { "quiz by its name",        "kelvora://lesson?lessonPack=The+Orlimar&level=1.+Your+Basic+Sound&lesson=Quiz+1", 3, "Quiz 1" },
        { "task by its name",        "kelvora://lesson?lessonPack=The%20Orlimar&level=1.%20Your%20Basic%20Sound&lesson=On%20Your%20Own%201", 4, "On Your Own 1" },
        { "core pack challenge",     "kelvora://lesson?lessonPack=The%20Orlimar&level=11.%20Moving%20the%20Filter&lesson=Group%203", 2, "Group 3" },
        { "keys ignore case",        "kelvora://lesson?LESSONPACK=The%20Orlimar&Level=11.%20Moving%20the%20Filter&LESSON=Group%203", 2, "Group 3" },
        { "last repeat wins",        "kelvora://lesson?level=1.%20Your%20Basic%20Sound&lesson=Quiz%201&lesson=Saw%20and%20Pulse%20Waveforms&lessonPack=The%20Orlimar", 2, "Saw and Pulse Waveforms" },
        { "moduleType decides",      "kelvora://lesson?level=1.%20Your%20Basic%20Sound&lesson=Saw%20and%20Pulse%20Waveforms&moduleType=chal", 2, "Saw and Pulse Waveforms" },
        { "other packs mean tasks",  "kelvora://lesson?level=1.%20Your%20Basic%20Sound&lesson=Saw%20and%20Pulse%20Waveforms", 4, "Saw and Pulse Waveforms" },
        { "empty pack is absent",    "kelvora://lesson?lessonPack=&level=1.%20Your%20Basic%20Sound&lesson=Saw%20and%20Pulse%20Waveforms&&=x", 4, "Saw and Pulse Waveforms" },
        { "unknown action",          "kelvora://quiz?lessonPack=The%20Orlimar&level=1.%20Your%20Basic%20Sound&lesson=Quiz%201", -1, nullptr },
        { "no parameters",           "kelvora://lesson", -1, nullptr },
        { "not our scheme",          "https://example.com/lesson?level=1.%20Your%20Basic%20Sound&lesson=Quiz%201", -1, nullptr },
        { "bad escapes",             "kelvora://lesson?lessonPack=The%2&level=%ZZ&lesson=%", -1, nullptr },
    };

    for (const auto& c : cases)
    {
        Controller rig;
        rig.loadDemoUser();
        auto& top = rig.top();

        if (! rig.openOutputDevice())
            GTEST_SKIP() << "no audio output device";

        top.currentModuleType = -1;
        top.processDeepLink (juce::URL (c.link), false);
        runFor (30);

        EXPECT_EQ (top.currentModuleType, c.type) << c.name;

        if (c.lesson != nullptr)
        {
            EXPECT_EQ (rig.user().userXml->getStringAttribute ("currentLesson"), juce::String (c.lesson)) << c.name;
            EXPECT_TRUE (openAlerts().empty()) << c.name;
        }
        else
        {
            EXPECT_TRUE (openAlerts().empty() || alertTitles()[0] == "Lesson Not Found") << c.name << ": at worst an alert";
        }
    }
}

TEST (LessonLinks, ALinkAsksBeforeLeavingWorkAndResetsTheScore)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();

    struct Started : public Module
    {
        bool isChallengeStarted() override { return true; }
    };

    top.currentModule = std::make_unique<Started>();
    top.currentModuleType = 2;
    headerScoreStars = 2.0f;

    top.processDeepLink (juce::URL ("kelvora://lesson?lessonPack=The%20Orlimar&level=1.%20Your%20Basic%20Sound&lesson=Quiz%201"), false);
    runFor (30);
    EXPECT_EQ (alertTitles().joinIntoString (" / "), "Are you sure you want to launch this lesson?");
    answerAlert (0);

    EXPECT_EQ (top.currentModuleType, 2) << "cancelled: the lesson stays";
    EXPECT_EQ (headerScoreStars, -1.0f) << "reset whatever the answer";
}

TEST (LessonLinks, APackThatIsNotInstalledIsLookedUpAndOfferedForDownload)
{
    LoopbackHttpServer server;
    ASSERT_GT (server.port(), 0);

    const auto nightDrive = juce::String ("kelvora://lesson?lessonPack=Night%20Drive&level=23.%20Echo%20Space&lesson=Slow%20Echo");

    const struct
    {
        const char* name;
        LoopbackHttpServer::Mode mode;
        juce::String body;
        const char* language;
        const char* alerts;
    } cases[] = {
        { "listed",          LoopbackHttpServer::Mode::body, demoPackList, "", "Please download Night Drive lesson pack" },
        { "listed, Japanese", LoopbackHttpServer::Mode::body, demoPackList, "Japanese", "Night Drive" },
        { "not listed",      LoopbackHttpServer::Mode::body, "<download><item name=\"Other\"/></download>", "", "Lesson Not Found" },
        { "error",           LoopbackHttpServer::Mode::body, "error", "", "There was a problem obtaining the download info / Lesson Not Found" },
        { "garbage",         LoopbackHttpServer::Mode::body, "<download><item name=\"Night Drive\"", "", "Lesson Not Found" },
        { "endless",         LoopbackHttpServer::Mode::endless, {}, "", "Lesson Not Found" },
        { "silence",         LoopbackHttpServer::Mode::silence, {}, "", "Lesson Not Found" },
    };

    for (const auto& c : cases)
    {
        Controller rig;
        rig.loadDemoUser();
        auto& top = rig.top();
        ServiceSettings::set ({ { ServiceSettings::productSite, server.address() } });
        TranslationUtility::currentLanguage = c.language;

        if (c.mode == LoopbackHttpServer::Mode::body)
            server.answer (c.body);
        else
            server.answerWith (c.mode);

        const auto asked = server.requests().size();
        top.processDeepLink (juce::URL (nightDrive), false);
        EXPECT_TRUE (runUntilHolds ([&] { return ! top.isHandlingLink(); }, 20000)) << c.name << ": the look-up gives up";
        runFor (30);

        ASSERT_EQ (server.requests().size(), asked + 1) << c.name;
        const auto request = server.requests()[asked];
        EXPECT_TRUE (request.startsWith ("POST /scripts/app/infoRetriever.php")) << c.name;
        EXPECT_TRUE (request.endsWith ("filePrefix=downloadAll")) << c.name;

        const auto titles = alertTitles().joinIntoString (" / ");
        if (juce::String (c.language) == "Japanese")
            EXPECT_TRUE (titles.startsWith ("Night Drive")) << c.name << ": " << titles;
        else
            EXPECT_EQ (titles, juce::String (c.alerts)) << c.name;

        if (juce::String (c.name) == "listed")
        {
            answerAlert (1);
            EXPECT_TRUE (Controller::startupLog().contains ("requestLessonPackDownloadInfo launchDownload###Night Drive"));
        }

        if (juce::String (c.name) == "not listed")
        {
            EXPECT_EQ (openAlerts()[0]->getAlertContent().messageText.getText(),
                       "Missing lesson: Night Drive -> 23. Echo Space -> Slow Echo");
        }

        EXPECT_EQ (rig.user().userXml->getStringAttribute ("currentSection"), "The Orlimar") << c.name;
        server.answer ({});
    }

    ServiceSettings::set ({});
}

TEST (LessonLinks, WithoutASiteOrForAnInstalledPackAMissingLessonIsNotFound)
{
    LoopbackHttpServer server;
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();

    // No site configured: nobody is asked.
    ServiceSettings::set ({});
    top.processDeepLink (juce::URL ("kelvora://lesson?lessonPack=Night%20Drive&level=1&lesson=2"), false);
    runFor (30);
    EXPECT_EQ (alertTitles().joinIntoString (" / "), "Lesson Not Found");
    dismissAllAlerts();

    // An installed pack without that lesson: not asked either.
    ServiceSettings::set ({ { ServiceSettings::productSite, server.address() } });
    top.processDeepLink (juce::URL ("kelvora://lesson?lessonPack=The%20Orlimar&level=1.%20Your%20Basic%20Sound&lesson=Nope"), false);
    runFor (30);
    EXPECT_EQ (alertTitles().joinIntoString (" / "), "Lesson Not Found");
    EXPECT_TRUE (server.requests().isEmpty());

    // Path-like pack names never switch packs.
    dismissAllAlerts();
    top.processDeepLink (juce::URL ("kelvora://lesson?lessonPack=..%2F..%2Fetc&level=1.%20Your%20Basic%20Sound&lesson=Quiz%201"), false);
    runFor (30);
    EXPECT_EQ (rig.user().userXml->getStringAttribute ("currentSection"), "The Orlimar");
    ServiceSettings::set ({});
}

TEST (LessonLinks, ALinkToALoadedPackSwitchesToItFirst)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();

    if (! rig.openOutputDevice())
        GTEST_SKIP() << "no audio output device";

    ASSERT_TRUE (top.launchLessonPack ("Bright Corners", false, false));
    ASSERT_TRUE (top.launchLessonPack ("The Orlimar", false, false));

    // A lesson of another kind than the link says is not switched to.
    top.processDeepLink (juce::URL ("kelvora://lesson?lessonPack=Bright%20Corners&level=11.%20Moving%20the%20Filter"
                                    "&lesson=Bright%20Sweep&moduleType=quiz"), false);
    runFor (30);
    EXPECT_TRUE (alertTitles().contains ("Lesson Not Found")) << alertTitles().joinIntoString (" / ");   // beside a late help-video alert of the switches above
    EXPECT_EQ (rig.user().userXml->getStringAttribute ("currentSection"), "The Orlimar");
    dismissAllAlerts();

    top.processDeepLink (juce::URL ("kelvora://lesson?lessonPack=Bright%20Corners&level=11.%20Moving%20the%20Filter"
                                    "&lesson=Bright%20Sweep&moduleType=chal"), false);
    runFor (30);
    EXPECT_EQ (rig.user().userXml->getStringAttribute ("currentSection"), "Bright Corners");
    EXPECT_EQ (rig.user().userXml->getStringAttribute ("currentLesson"), "Bright Sweep");
    EXPECT_EQ (top.currentModuleType, 2);
    EXPECT_TRUE (openAlerts().empty());
}

TEST (LessonLinks, ALinkThatCannotOpenItsLessonChangesNothing)
{
    const juce::String level1 ("kelvora://lesson?lessonPack=The%20Orlimar&level=1.%20Your%20Basic%20Sound&lesson=");
    const juce::String quiz (level1 + "Quiz%201");

    // A pack name that is not installed leaves the lookup in the current pack, where
    // "Quiz 1" is: so a malformed pack name would still open it.
    const auto inPack = [] (const char* escapes)
    {
        return "kelvora://lesson?lessonPack=The%20Orlimar" + juce::String (escapes) + "&level=1.%20Your%20Basic%20Sound&lesson=Quiz%201";
    };

    const struct { const char* name; juce::String link; const char* alert; } cases[] = {
        { "a module type that is a path", quiz + "&moduleType=../../x", "Lesson Not Found" },
        { "a module type of another kind", quiz + "&moduleType=lesson", "Lesson Not Found" },
        { "a pack that holds no such lesson", "kelvora://lesson?lessonPack=Remakes&level=..", "Lesson Not Found" },
        { "a lesson the level does not hold", level1 + "Nope", "Lesson Not Found" },
        { "a quiz that is a locked challenge", "kelvora://lesson?lessonPack=The%20Orlimar&level=11.%20Moving%20the%20Filter"
                                               "&lesson=Cutoff%20and%20Resonance&moduleType=quiz", "Lesson Not Found" },
        { "a challenge that is a quiz", quiz + "&moduleType=chal", "Lesson Not Found" },
        { "a NUL in the lesson", quiz + "%00evil", "Lesson Not Found" },
        { "an overlong NUL in the lesson", quiz + "%C0%80junk", "Lesson Not Found" },
        { "a line break in the level", "kelvora://lesson?lessonPack=The%20Orlimar&level=1.%20Your%20Basic%20Sound%0A&lesson=Quiz%201", "Lesson Not Found" },
        { "a control character in the pack", inPack ("%1B"), "Lesson Not Found" },
        { "a byte UTF-8 never uses", inPack ("%FF"), "Lesson Not Found" },
        { "a surrogate", inPack ("%ED%A0%80"), "Lesson Not Found" },
        { "a code point past U+10FFFF", inPack ("%F4%90%80%80"), "Lesson Not Found" },
        { "an overlong slash", inPack ("%E0%80%AF"), "Lesson Not Found" },
        { "a sequence cut short", inPack ("%E2%82"), "Lesson Not Found" },
        { "our scheme after another", "javascript:" + quiz, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Controller rig;
        rig.loadDemoUser();
        auto& top = rig.top();

        if (! rig.openOutputDevice())
            GTEST_SKIP() << "no audio output device";

        // "Saw and Pulse Waveforms" and "Quiz 1" finished: the home's next lesson is the task.
        auto& user = *rig.user().userXml;
        auto* level = currentSectionElement->getChildByAttribute ("name", "1. Your Basic Sound");
        ASSERT_NE (level, nullptr);

        for (auto* lesson : level->getChildIterator())
        {
            lesson->setAttribute ("ul", "true");
            lesson->setAttribute ("finished", lesson->getStringAttribute ("type") == "task" ? "false" : "true");
        }

        auto* notified = user.getChildByName ("lastMilestoneNotified");
        (notified != nullptr ? notified : user.createNewChildElement ("lastMilestoneNotified"))->setAttribute ("level", 1);
        rig.user().selectFirstUnfinishedLesson (false);
        ASSERT_EQ (currentLessonElement->getStringAttribute ("name"), "On Your Own 1");
        ASSERT_TRUE (rig.user().save());

        const auto* levelBefore = currentLevelElement;
        const auto* lessonBefore = currentLessonElement;
        const auto pathBefore = rig.user().lessonFolderPath;
        const auto treeBefore = user.toString();
        const auto fileBefore = bytesOf (rig.user().userFile);
        top.currentModuleType = -1;

        top.processDeepLink (TopComponent::linkFromText (c.link), false);
        runFor (30);

        EXPECT_EQ (alertTitles().joinIntoString (" / "), juce::String (c.alert));
        EXPECT_EQ (top.currentModuleType, -1) << "no screen was launched";
        EXPECT_TRUE (user.toString() == treeBefore) << "the progress in memory changed";
        EXPECT_TRUE (bytesOf (rig.user().userFile) == fileBefore) << "the progress file changed";
        EXPECT_EQ (currentLevelElement, levelBefore);
        EXPECT_EQ (currentLessonElement, lessonBefore);
        EXPECT_EQ (rig.user().lessonFolderPath, pathBefore);

        // The home's Launch opens what it opened before the link.
        dismissAllAlerts();
        top.launchNextModule();
        EXPECT_EQ (top.currentModuleType, 4);
        EXPECT_EQ (user.getStringAttribute ("currentLesson"), "On Your Own 1");
    }
}

TEST (LessonLinks, OnlyACommandLineThatStartsWithTheSchemeHoldsALink)
{
    const juce::String link ("kelvora://lesson?lessonPack=The Orlimar&level=1. Your Basic Sound&lesson=Quiz 1");

    const struct { juce::String commandLine; juce::String expected; } cases[] = {
        { link, link },
        { "\"" + link + "\"", link },   // an argument with a blank comes quoted
        { "javascript:" + link, {} },
        { "--open " + link, {} },
        { "https://example.com/?next=" + link, {} },
        { "", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TopComponent::linkInCommandLine (c.commandLine), c.expected) << c.commandLine;
}

TEST (LessonLinks, ALinkToARemakeSwitchesToTheRemakesAndOpensIt)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();

    if (! rig.openOutputDevice())
        GTEST_SKIP() << "no audio output device";

    top.processDeepLink (juce::URL ("kelvora://lesson?lessonPack=Remakes&level=All&lesson=Rubber%20Bass"), false);
    runFor (30);
    EXPECT_TRUE (openAlerts().empty());
    EXPECT_EQ (rig.user().userXml->getStringAttribute ("currentSection"), "Remakes");
    EXPECT_EQ (rig.user().userXml->getStringAttribute ("currentLesson"), "Rubber Bass");
    EXPECT_EQ (top.currentModuleType, 2);
}
