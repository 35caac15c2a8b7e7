// The lesson screen over fixture lesson folders: the demonstration decision, readiness and
// start, titles, the tabs and the resume question, and the hidden patch for a report.
#include "LessonRig.h"
#include "controls/Screenshots.h"
#include "engine/SynthAudioSource.h"
#include "panel/SynthComponent.h"
#include "support/ScreenWaits.h"

using namespace LessonRig;
using ChallengeRig::DefaultReset;
using ChallengeRig::Learner;
using ChallengeRig::Lesson;

namespace
{
    /** A lesson screen over the fixture lesson, built as the factory builds it. */
    struct LessonScreen
    {
        LessonScreen (const Lesson& lesson, ModuleType type, const juce::String& video, const juce::String& folder = {})
        {
            host.indexFile = lesson.folder().getChildFile ("Index.xml").getFullPathName();
            host.videoFile = video;
            host.openedFolder = folder;
            screen = std::make_unique<LessonComponent> (host, type);
            screen->challenge->spinnerDurationMs = 40;
            screen->setSize (872, 640);
        }

        ~LessonScreen()   { destroy (screen); }

        bool becomesReady (int milliseconds = videoScreenWaitMs)
        {
            return waitFor ([this] { return screen->isContentReady(); }, milliseconds);
        }

        /** As the controller's ready poll does before it starts a screen. */
        bool start()
        {
            screen->setVisible (true);
            screen->resized();
            return screen->start();
        }

        Host host;
        std::unique_ptr<LessonComponent> screen;
    };

    MySynth& synthOf (LessonComponent& screen)
    {
        return screen.challenge->synthHost->getAudioSource()->getSynth();
    }

    /** The fixture's description, with "noVid" and with the bonus round's patches. */
    juce::String index (bool noVid, bool bonusPatches = false)
    {
        juce::String text (Lesson::standardIndex);

        if (noVid)
            text = text.replace ("<challenge ", "<challenge noVid='1' ");

        if (bonusPatches)
            text = text.replace ("<resets", "<presetsBonus p0='Two' p1='Three'/><resets");

        return text;
    }

}

TEST (LessonScreen, TheDemonstrationDecisionGivesVideoTabStatusCancelAndEvent)
{
    const auto clip = demonstrationClip();

    if (clip == juce::File())
        GTEST_SKIP() << "ffmpeg could not make a clip";

    enum Video { none, clipFile, corrupt };
    struct Row
    {
        const char* name;
        ModuleType type;
        Video video;
        bool noVid, bonus, remakes, consent;
        bool hasVideo, cancelled;
        int tab;
        const char* lastStatus;
        bool event;
    };

    const Row rows[] = {
        { "video",                 2, clipFile, false, false, false, true,  true,  false, 0, "",                  false },
        { "noVid",                 2, none,     true,  false, false, true,  false, false, 0, "No Demonstration",  true },
        { "noVid, no consent",     2, none,     true,  false, false, false, false, false, 0, "No Demonstration",  false },
        { "missing",               2, none,     false, false, false, true,  true,  true,  0, "",                  false },
        { "unplayable",            2, corrupt,  false, false, false, true,  true,  true,  0, "",                  false },
        { "bonus round",           2, clipFile, false, true,  false, true,  false, false, 1, "Challenge Ready",   false },
        { "Remakes",               2, clipFile, false, false, true,  true,  false, false, 1, "Challenge Ready",   false },
        { "randomizer",            6, clipFile, false, false, false, true,  false, false, 1, "No Demonstration",  true },
        { "folder with video",     7, clipFile, false, false, false, true,  true,  false, 0, "",                  false },
        { "folder, noVid",         7, none,     true,  false, false, true,  false, false, 1, "No Demonstration",  true },
    };

    DefaultReset reset;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ShellFlags flags;
        Learner learner;
        Lesson lesson (index (row.noVid, row.bonus));
        ShellGlobals::bonusRoundActive = row.bonus;
        isRemakesSection = row.remakes;

        // A lesson from a folder keeps its challenge and demonstration in sub-folders.
        const auto folder = lesson.temporary.file ("Opened");
        auto video = lesson.temporary.file ("Demo.mp4");

        if (row.type == 7)
        {
            ASSERT_TRUE (lesson.folder().copyDirectoryTo (folder.getChildFile ("Challenge")));
            video = folder.getChildFile ("Demonstration/Demo.mp4");
        }

        video.getParentDirectory().createDirectory();

        if (row.video == clipFile)
        {
            ASSERT_TRUE (clip.copyFileTo (video));
        }
        else if (row.video == corrupt)
        {
            ASSERT_TRUE (video.replaceWithText ("not a video at all"));
        }

        LessonScreen rig (lesson, row.type, row.type == 7 ? juce::String() : video.getFullPathName(),
                          row.type == 7 ? folder.getFullPathName() : juce::String());
        rig.host.analyticsAllowed = row.consent;
        auto& screen = *rig.screen;

        EXPECT_EQ (screen.video != nullptr, row.hasVideo);
        ASSERT_TRUE (rig.becomesReady());

        if (! row.cancelled)
        {
            EXPECT_TRUE (screen.challenge->fileLoaded);
        }

        if (screen.video != nullptr && ! row.cancelled)
        {
            EXPECT_TRUE (screen.video->isVideoReady()) << "ready only once the pre-roll is done";
        }

        EXPECT_EQ (rig.start(), ! row.cancelled);
        EXPECT_EQ (rig.host.cancelled, row.cancelled ? juce::StringArray ("Demonstration is missing") : juce::StringArray());

        if (row.cancelled)
        {
            EXPECT_TRUE (rig.host.statuses.isEmpty()) << "a cancelled start does nothing else";
            EXPECT_EQ (screen.finishPanel, nullptr);
            continue;
        }

        EXPECT_EQ (screen.getCurrentTab(), row.tab);
        EXPECT_EQ (screen.challenge->isVisible(), row.tab == 1);
        EXPECT_EQ (rig.host.statuses.isEmpty() ? juce::String() : rig.host.statuses[rig.host.statuses.size() - 1],
                   juce::String (row.lastStatus));
        EXPECT_EQ (rig.host.events.contains ("lessonNoVideo"), row.event);
        EXPECT_EQ (screen.noVidLabel.isVisible(), ! row.hasVideo && ! row.bonus && ! row.remakes);
        EXPECT_TRUE (screen.chalButton.isEnabled() == (row.tab == 0));
        ASSERT_NE (screen.finishPanel, nullptr);
        EXPECT_FALSE (screen.finishPanel->isVisible());
        EXPECT_EQ (screen.challenge->finishPanel == screen.finishPanel.get(), row.type != 6) << "a randomizer never shows it";

        if (row.event)
        {
            EXPECT_EQ (rig.host.lastEvent["name"], learner.user->userXml->getStringAttribute ("currentLesson"));
            EXPECT_EQ (rig.host.lastEvent.getAllKeys(), juce::StringArray ({ "pack", "name", "section", "type", "dateAndTime" }));
        }

        if (screen.video != nullptr)
        {
            // A lesson plays its demonstration, one opened from a folder as well.
            EXPECT_TRUE (waitFor ([&] { return screen.video->hasPlayed; }, 1500));
            EXPECT_TRUE (rig.host.videoHost.statuses.contains ("Demonstration Playing"));
            EXPECT_TRUE (screen.video->isVisible());
        }
    }
}

TEST (LessonScreen, TitlesNameTheLessonTheBonusRoundTheRandomizerAndTheFolder)
{
    ShellFlags flags;
    Learner learner;
    TemporaryFolder temporary;
    const auto opened = temporary.file ("My Lesson");
    opened.createDirectory();

    auto* level = currentSectionElement->getFirstChildElement();
    ASSERT_NE (level, nullptr);
    auto* lesson = level->getFirstChildElement();
    ASSERT_NE (lesson, nullptr);
    const auto current = learner.user->userXml->getStringAttribute ("currentLesson");
    const auto lessonIndex = "/content/" + level->getStringAttribute ("path") + "/" + lesson->getStringAttribute ("path") + "/Index.xml";

    struct Row { const char* name; ModuleType type; bool bonus, fromLesson; juce::String folder, index, title; };
    const Row rows[] = {
        { "lesson",                  2, false, false, {}, {}, current },
        { "bonus round",             2, true,  false, {}, {}, current + " (Bonus)" },
        { "randomizer",              6, false, false, {}, lessonIndex, "Randomizer" },
        { "randomizer from a row",   6, false, true,  {}, lessonIndex, lesson->getStringAttribute ("name") + " (Randomizer)" },
        { "row matching no lesson",  6, false, true,  {}, "/content/x/y/Index.xml", " (Randomizer)" },
        { "folder",                  7, false, false, opened.getFullPathName(), {}, "My Lesson" },
        { "folder removed",          7, false, false, temporary.file ("Gone").getFullPathName(), {}, "" },
    };

    for (const auto& row : rows)
    {
        ShellGlobals::bonusRoundActive = row.bonus;
        learner.user->randomizerFromSidebar = row.fromLesson;
        EXPECT_EQ (LessonComponent::lessonTitle (row.type, row.folder, row.index), row.title) << row.name;
    }
}

TEST (LessonScreen, TheResumeQuestionComesOnceOnlyWithSavedProgressOutsideBonusAndRandomizer)
{
    struct Row { const char* name; ModuleType type; bool progress, bonus; int alerts; };
    const Row rows[] = {
        { "saved progress",     2, true,  false, 1 },
        { "nothing saved",      2, false, false, 0 },
        { "bonus round",        2, true,  true,  0 },
        { "randomizer",         6, true,  false, 0 },
    };

    DefaultReset reset;

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ShellFlags flags;
        Learner learner;
        Lesson lesson (index (true, row.bonus));
        ShellGlobals::bonusRoundActive = row.bonus;

        if (row.progress)
            currentLessonElement->createNewChildElement ("progress")->setAttribute ("presetCount", 1);

        LessonScreen rig (lesson, row.type, {});
        ASSERT_TRUE (rig.becomesReady());
        ASSERT_TRUE (rig.start());
        auto& screen = *rig.screen;

        if (screen.getCurrentTab() == 0)
            screen.chalButton.triggerClick();

        Mouse::settle (30);
        EXPECT_EQ (screen.getCurrentTab(), 1);
        EXPECT_EQ (ChallengeRig::dismissAlerts().size(), row.alerts) << "first entry";
        EXPECT_TRUE (screen.challenge->shortcutsEnabled);
        EXPECT_TRUE (synthOf (screen).repeatedNoteFilterOn);

        // Resume starts a step, and a running step holds the tab: let it end.
        EXPECT_TRUE (waitFor ([&screen] { return screen.challenge->stepIdle; }));

        // The tab showing does nothing; back and forth asks no more.
        screen.chalButton.triggerClick();
        screen.vidButton.triggerClick();
        Mouse::settle (30);
        EXPECT_EQ (screen.getCurrentTab(), 0);
        EXPECT_FALSE (screen.challenge->isVisible());
        EXPECT_FALSE (screen.challenge->shortcutsEnabled);
        EXPECT_FALSE (synthOf (screen).repeatedNoteFilterOn);

        screen.chalButton.triggerClick();
        Mouse::settle (30);
        EXPECT_EQ (screen.getCurrentTab(), 1);
        EXPECT_TRUE (ChallengeRig::dismissAlerts().isEmpty()) << "second entry";
    }
}

TEST (LessonScreen, ARandomizersHiddenPatchIsWrittenForAReportAndAFailedWriteGivesNoPath)
{
    DefaultReset reset;
    ShellFlags flags;
    Learner learner;
    Lesson lesson (index (true));
    LessonScreen rig (lesson, 6, {});
    ASSERT_TRUE (waitFor ([&] { return rig.screen->challenge->fileLoaded; }));

    const auto file = LessonComponent::hiddenPatchFile();
    file.deleteFile();
    juce::String hidden, user;
    float score = 0.0f;

    rig.screen->saveHiddenPatch (hidden, user, score);
    EXPECT_EQ (hidden, file.getFullPathName());
    auto written = juce::parseXML (file);
    ASSERT_NE (written, nullptr);
    EXPECT_EQ (written->getTagName(), "Kelvora");
    EXPECT_EQ (written->getStringAttribute ("version"), "2");
    EXPECT_TRUE (written->hasAttribute ("cutoff"));
    EXPECT_EQ (score, -1.0f) << "nothing submitted";
    EXPECT_TRUE (juce::File (user).existsAsFile()) << "the visible patch is written now";

    // A folder where the file should be: no path, so no stale or missing file is attached.
    file.deleteFile();
    ASSERT_TRUE (file.createDirectory());
    rig.screen->saveHiddenPatch (hidden, user, score);
    EXPECT_TRUE (hidden.isEmpty());
    file.deleteRecursively();
}

TEST (LessonScreen, TheDescriptionGivesVideoPlacementAndTheBonusOfferOrElseTheDefaults)
{
    const auto clip = demonstrationClip();

    if (clip == juce::File())
        GTEST_SKIP() << "ffmpeg could not make a clip";

    const juce::String group ("<challenge vidY='5' vidH='900' subtitlePosition='1' isGroup='1'><controls cutoff='1'/>"
                              "<presets p0='One'/><presetsBonus p0='Two'/></challenge>");

    struct Row { const char* name; juce::String text; int vidY; float vidH; int subtitles; bool bonus; };
    const Row rows[] = {
        { "group with bonus patches", group,                                                          5, 900.0f,  1, true },
        { "tag in other case",        group.replace ("presetsBonus", "PRESETSBONUS"),                 5, 900.0f,  1, true },
        { "group without them",       "<challenge isGroup='1'><presets p0='One'/></challenge>",      0, 1854.0f, 3, false },
        { "missing",                  {},                                                             1, 1854.0f, 3, false },
        { "not XML",                  "<challenge isGroup='1'><presetsBonus/>",                       1, 1854.0f, 3, false },
        { "another root",             group.replace ("challenge", "lesson"),                          1, 1854.0f, 3, false },
        { "too large",                group.replace ("<presets", juce::String::repeatedString ("<x/>", 1200000) + "<presets"),
                                                                                                      1, 1854.0f, 3, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        ShellFlags flags;
        Learner learner;
        Lesson lesson;
        const auto indexFile = lesson.folder().getChildFile ("Index.xml");

        if (row.text.isEmpty())
            indexFile.deleteFile();
        else
            indexFile.replaceWithText (row.text);

        const auto video = lesson.temporary.file ("Demo.mp4");
        ASSERT_TRUE (clip.copyFileTo (video));

        LessonScreen rig (lesson, 2, video.getFullPathName());
        ASSERT_NE (rig.screen->video, nullptr);
        EXPECT_EQ (rig.screen->video->params.vidY, row.vidY);
        EXPECT_EQ (rig.screen->video->params.vidH, row.vidH);
        EXPECT_EQ (rig.screen->video->params.subtitlePosition, row.subtitles);

        ASSERT_TRUE (rig.start());
        ASSERT_NE (rig.screen->finishPanel, nullptr);
        EXPECT_EQ (rig.screen->finishPanel->bonusAvailable, row.bonus);
    }
}
