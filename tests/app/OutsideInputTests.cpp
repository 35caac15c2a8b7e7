// Names and links from outside in the real controller: a pack, level or lesson name read from
// a progress file or a link becomes a path only when it names what is installed, so a
// planted file outside the content folder stays unread; a link longer than the bound is
// dropped at once, and alert texts made from outside input stay short.
#include "ControllerRig.h"
#include "app/DemoContent.h"
#include "support/DemoUser.h"
#include "users/AppStats.h"
#include "video/VLCComponent.h"

#include <sys/stat.h>

using namespace ControllerRig;
using namespace ShellGlobals;

namespace
{
    const juce::String corePack ("The Orlimar");

    /** A file outside the content folder that nothing may read: its access time lies
        before its modification time, so any read moves it (even under relatime). */
    struct PlantedFile
    {
        PlantedFile (const juce::File& f, const juce::String& text) : file (f)
        {
            EXPECT_TRUE (file.getParentDirectory().createDirectory());
            EXPECT_TRUE (file.replaceWithText (text));
            EXPECT_TRUE (file.setLastAccessTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (2)));
            accessed = accessTime();
        }

        ~PlantedFile()   { file.getParentDirectory().deleteRecursively(); }

        juce::int64 accessTime() const
        {
            struct stat info {};
            return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (juce::int64) info.st_atim.tv_sec : -1;
        }

        bool wasRead() const   { return accessTime() != accessed; }

        juce::File file;
        juce::int64 accessed = 0;
    };

    /** Outside the content folder, where "Challenges/" + "../../x" leads. */
    juce::File outsideFolder()
    {
        return juce::File (Folders::sharedDataFolder()).getParentDirectory().getChildFile ("x");
    }

    juce::File settingsFile()   { return juce::File (AppStats::getUsersMasterFile (AppStats::getMajorVersion(), true)); }

    /** The demo course's learner, brought up to date as the program leaves a file, with
        its "currentSection" (and perhaps its record of loaded packs) naming another pack. */
    juce::File writeLearner (const juce::File& file, const juce::String& section, bool listedAsLoaded)
    {
        {
            auto user = DemoUser::create (file, "Ada");
            EXPECT_NE (user, nullptr);
            EXPECT_TRUE (user != nullptr && user->save());
        }

        auto props = juce::parseXML (file);
        props->setAttribute ("currentSection", section);
        props->setAttribute ("migrationVidWatched", "true");

        if (listedAsLoaded)
            props->getChildByName ("loadedPacks")->createNewChildElement ("pack")->setAttribute ("name", section);

        EXPECT_TRUE (props->writeTo (file));
        return file;
    }
}

TEST (OutsideNames, AProgressFileNamingAPackThatIsNotInstalledStartsOnTheCorePackReadingNothingOutside)
{
    const struct { const char* section; bool listedAsLoaded; } cases[] = {
        { "../../x", false },
        { "../../x", true },
        { "The Orlimar/../../../x", true },
        { "Night Drive", true },      // a plain name, just not installed here
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.section) + (c.listedAsLoaded ? " (listed as loaded)" : ""));
        TemporaryFolder folder;
        DemoContent::installMissing (SourceTree::content().getChildFile ("shared"), juce::File (Folders::sharedDataFolder()));
        VLCComponent::extraArguments = { "--aout=dummy" };
        Controller::resetGlobals();

        // Read, it would switch to a pack named "Planted" or ask for a program update.
        const PlantedFile planted (outsideFolder().getChildFile ("Master.xml"),
                                   "<master name=\"Planted\" minimumKelvoraVersion=\"99.0.000\"/>");
        const auto learner = writeLearner (folder.file ("Ada.syn"), c.section, c.listedAsLoaded);
        settingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (settingsFile().replaceWithText ("<users analyticsOK=\"false\" lastUser=\"" + learner.getFullPathName() + "\"/>"));

        auto window = std::make_unique<MainWindow>();
        auto& top = *window->topComponent;

        // However the set-up tells the learner, it ends on the core pack's home screen.
        EXPECT_TRUE (runUntilHolds ([&]
        {
            dismissAllAlerts();
            return top.hasUser() && top.currentModuleType == 1 && top.currentModule != nullptr && ! moduleLoading
                && top.userStats->userXml->getStringAttribute ("currentSection") == corePack;
        }, 20000));

        EXPECT_FALSE (planted.wasRead());
        EXPECT_EQ (top.lessonPackBox->getName(), corePack);
        ASSERT_NE (currentSectionElement, nullptr);
        EXPECT_EQ (currentSectionElement->getStringAttribute ("name"), corePack);
        EXPECT_FALSE (UserStats::isPackLoaded (top.userStats->userXml.get(), "Planted"));

        dismissAllAlerts();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        runFor (30);
        window = nullptr;
        runFor (20);
        settingsFile().deleteFile();
        usersMasterXml = nullptr;
        usersMasterPath = {};
        Controller::resetGlobals();
    }
}

TEST (OutsideNames, PathFunctionsAnswerMissingForNamesThatLeaveTheContentFolder)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    auto& user = rig.user();
    const PlantedFile planted (outsideFolder().getChildFile ("Index.xml"), "<challenge><controls/></challenge>");

    const auto shared = juce::File (Folders::sharedDataFolder());
    const auto redirector = shared.getChildFile ("Challenges/Redirector/Master.xml");
    ASSERT_TRUE (redirector.getParentDirectory().createDirectory());
    ASSERT_TRUE (redirector.replaceWithText ("<master name=\"Redirector\" trueLessonPack=\"../../x\"/>"));

    struct Case { const char* name; const char* section; const char* levelPath; const char* lessonPath; bool remakes; bool found; };
    const Case cases[] = {
        { "the course's own lesson",      "The Orlimar", "01 Your Basic Sound", "01 Saw and Pulse Waveforms", false, true },
        { "a pack that is not installed", "../../x",     "01 Your Basic Sound", "01 Saw and Pulse Waveforms", false, false },
        { "a level path that climbs out", "The Orlimar", "../../../x",          "",                           false, false },
        { "a lesson path that climbs out", "The Orlimar", "01 Your Basic Sound", "../../../../x",             false, false },
        { "an absolute lesson path",      "The Orlimar", "01 Your Basic Sound", "/tmp",                       false, false },
        { "a host pack that climbs out",  "Redirector",  "",                    "",                           false, false },
        { "a remake that climbs out",     "Remakes",     "",                    "../../x",                    true,  false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        user.userXml->setAttribute ("currentSection", c.section);
        isRemakesSection = c.remakes;
        currentLevelElement->setAttribute ("path", c.levelPath);
        currentLessonElement->setAttribute ("path", c.lessonPath);
        currentLessonElement->setAttribute ("name", c.remakes ? c.lessonPath : "Saw and Pulse Waveforms");
        user.updateLessonPath();

        const auto index = top.getLessonIndexFile();
        EXPECT_EQ (index.isNotEmpty() && juce::File (index).existsAsFile(), c.found) << index;

        if (index.isNotEmpty())
        {
            EXPECT_TRUE (juce::File (index).isAChildOf (shared)) << index;
            EXPECT_FALSE (index.contains ("..")) << index;
        }

        const auto demonstration = top.getDemonstrationFile (true);
        EXPECT_FALSE (demonstration.contains ("..")) << demonstration;
    }

    EXPECT_EQ (top.getLessonPackMasterFile ("../../x"), juce::String());
    EXPECT_EQ (top.getLessonPackMasterFile ("Night Drive"), juce::String());
    EXPECT_EQ (top.getLessonPackMasterFile (corePack), Folders::sharedDataFolder() + "Challenges/The Orlimar/Master.xml");
    EXPECT_TRUE (TopComponent::isInstalledPack ("remakes"));
    EXPECT_FALSE (TopComponent::isInstalledPack ("."));
    EXPECT_FALSE (TopComponent::isInstalledPack ("The Orlimar/01 Your Basic Sound"));
    EXPECT_FALSE (TopComponent::isInstalledPack ("the orlimar")) << "exact names only";

    // Launching such a lesson is refused as one not downloaded; nothing outside is read.
    if (rig.openOutputDevice())
    {
        user.userXml->setAttribute ("currentSection", corePack);
        isRemakesSection = false;
        currentLevelElement->setAttribute ("path", "../../../x");
        currentLessonElement->setAttribute ("path", "");
        user.updateLessonPath();
        top.launchModule (2, true, {});
        runFor (50);
        EXPECT_EQ (alertTitles(), juce::StringArray ("You haven't downloaded this lesson yet"));
        dismissAllAlerts();
    }

    EXPECT_FALSE (planted.wasRead());
    redirector.getParentDirectory().deleteRecursively();
}

TEST (OutsideNames, ALinkPastTheBoundIsDroppedAtOnceAndTheAppAnswersOn)
{
    Controller rig;
    rig.loadDemoUser();
    auto& top = rig.top();
    const auto log = [] { return Folders::userDocuments().getChildFile ("Kelvora/Log.txt").loadFileAsString(); };
    const auto linkOfBytes = [] (int bytes)
    {
        const juce::String start ("kelvora://lesson?lessonPack=The%20Orlimar&lesson=Nope&level=");
        return start + juce::String::repeatedString ("L", bytes - start.length());
    };

    // A 60,000-character level: gone before any other use (it used to hold the message
    // thread for over ten minutes; the bound is generous for a loaded machine).
    const auto started = juce::Time::getMillisecondCounterHiRes();
    top.processDeepLink (juce::URL (linkOfBytes (60000)), false);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0);
    EXPECT_TRUE (openAlerts().empty());
    EXPECT_TRUE (log().contains ("Deeplink Dropped: 60000 bytes"));
    EXPECT_FALSE (log().contains ("LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL")) << "the link itself is not logged";

    bool answered = false;
    juce::MessageManager::callAsync ([&] { answered = true; });
    EXPECT_TRUE (runUntilHolds ([&] { return answered; }, 1000)) << "the message thread answers on";

    // One byte past the bound is dropped; at the bound the link is read, and its alert's
    // message keeps only what the alert can lay out at once.
    top.processDeepLink (juce::URL (linkOfBytes ((int) TopComponent::maxLinkBytes + 1)), false);
    runFor (30);
    EXPECT_TRUE (openAlerts().empty());

    const auto atBound = juce::Time::getMillisecondCounterHiRes();
    top.processDeepLink (juce::URL (linkOfBytes ((int) TopComponent::maxLinkBytes)), false);
    runFor (30);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - atBound, 2000.0);
    ASSERT_EQ (alertTitles(), juce::StringArray ("Lesson Not Found"));
    const auto message = openAlerts().back()->getAlertContent().messageText.getText();
    EXPECT_LE (message.length(), MyAlertComponent::maxMessageLength);
    EXPECT_TRUE (message.startsWith ("Missing lesson: The Orlimar -> LLL"));
    EXPECT_TRUE (message.contains ("LLL...LLL") && message.endsWith ("LLL -> Nope"))
        << message << ": the word too long for a line keeps its ends, the rest stays";
}

TEST (OutsideNames, APackOfMoreLessonsThanAnyCourseIsRefusedAsCorrupt)
{
    for (int lessons : { 2000, 2001 })
    {
        SCOPED_TRACE (lessons);
        Controller rig;
        rig.loadDemoUser();
        const auto master = juce::File (Folders::sharedDataFolder() + "Challenges/Crowded/Master.xml");
        ASSERT_TRUE (master.getParentDirectory().createDirectory());
        ASSERT_TRUE (master.replaceWithText ("<master name=\"Crowded\" trueLessonPack=\"The Orlimar\"><level id=\"999\">"
                                             + juce::String::repeatedString ("<lesson id=\"5\"/>", lessons) + "</level></master>"));
        const auto treeBefore = rig.user().userXml->getChildByName ("master")->toString();

        EXPECT_EQ (rig.top().launchLessonPack ("Crowded", false, false), lessons == 2000);
        runFor (30);

        if (lessons > 2000)
        {
            EXPECT_EQ (alertTitles(), juce::StringArray ("Crowded is missing or corrupt"));
            EXPECT_EQ (rig.user().userXml->getChildByName ("master")->toString(), treeBefore);
            EXPECT_FALSE (UserStats::isPackLoaded (rig.user().userXml.get(), "Crowded"));
        }

        master.getParentDirectory().deleteRecursively();
    }
}
