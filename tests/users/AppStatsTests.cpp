// The app-wide settings store: versions, where the file lives, first run,
// migration from the version-1 file, damaged files and single settings.
#include "patch/PatchFile.h"
#include "users/StoreTestSupport.h"
#include "app/SlowAudioDevice.h"

using namespace StoreTest;

namespace
{
    const juce::String kelvoraFolder { "Application Support/Kelvora/" };
    const juce::String declaration { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n" };

    juce::File writeSettings (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }
}

TEST (AppStats, VersionNumbersComeFromTheOneVersionString)
{
    EXPECT_EQ (AppStats::getVersionString(), "2.3.000");
    EXPECT_EQ (AppStats::getMajorVersion(), 2);
    EXPECT_EQ (AppStats::getMajorVersion(), PatchFile::majorVersion());
    EXPECT_EQ (AppStats::getVersionNumber(), 23000);

    struct Case { const char* text; int number; };
    const Case cases[] { { "2.3.000", 23000 }, { "131", 131 }, { "1.3.1", 131 }, { "2.3.0b7", 230 }, { "beta", 0 }, { "", 0 } };

    for (auto& c : cases)
        EXPECT_EQ (AppStats::versionToNumber (c.text), c.number) << c.text;
}

TEST (AppStats, TheAccountsFileWinsOverTheSharedOne)
{
    IsolatedStores stores;
    auto accountFile = stores.account (kelvoraFolder + "UsersMaster2.xml");
    auto sharedFile = stores.shared (kelvoraFolder + "UsersMaster2.xml");

    struct Case { bool inAccount; bool inShared; bool expectAccount; };
    const Case cases[] { { true, true, true }, { true, false, true }, { false, true, false }, { false, false, false } };

    for (auto& c : cases)
    {
        accountFile.deleteFile();
        sharedFile.deleteFile();

        if (c.inAccount) writeSettings (accountFile, "<users appLanguage=\"French\"/>");
        if (c.inShared)  writeSettings (sharedFile, "<users appLanguage=\"German\"/>");

        auto expected = c.expectAccount ? accountFile : sharedFile;
        EXPECT_EQ (AppStats::getUsersMasterFile (2, false), expected.getFullPathName());
        EXPECT_EQ (AppStats::getUsersMasterFile (2, true), accountFile.getFullPathName());

        EXPECT_EQ (AppStats::openUsersMaster(), c.inAccount || c.inShared ? AppStats::OpenResult::opened
                                                                         : AppStats::OpenResult::noFile);
        EXPECT_EQ (usersMasterPath, expected.getFullPathName());
        EXPECT_EQ (TranslationUtility::currentLanguage, c.inAccount ? "French" : c.inShared ? "German" : "");
        IsolatedStores::resetGlobals();
    }

    EXPECT_EQ (AppStats::makeUsersMasterPath ("/x", 1), "/x/Application Support/Kelvora/UsersMaster.xml");
    EXPECT_EQ (AppStats::makeUsersMasterPath ("/x", 3), "/x/Application Support/Kelvora/UsersMaster3.xml");
}

TEST (AppStats, FirstRunCreatesTheFileWithTheChosenLanguageOnly)
{
    IsolatedStores stores;
    ASSERT_EQ (AppStats::openUsersMaster(), AppStats::OpenResult::noFile);
    TranslationUtility::currentLanguage = "Spanish";

    ASSERT_TRUE (AppStats::loadUsersMaster());

    auto file = stores.shared (kelvoraFolder + "UsersMaster2.xml");
    EXPECT_EQ (usersMasterPath, file.getFullPathName());
    EXPECT_EQ (bytesOf (file), declaration + "<users firstChosenLanguage=\"Spanish\"/>\r\n");
}

TEST (AppStats, TheVersionOneFileIsTakenOverAndLeftAsItWas)
{
    IsolatedStores stores;
    auto old = copyFixture ("UsersMaster-v1.xml", stores.account (kelvoraFolder + "UsersMaster.xml"));
    auto oldBytes = bytesOf (old);
    AppStats::openUsersMaster();
    TranslationUtility::currentLanguage = "Japanese";

    ASSERT_TRUE (AppStats::loadUsersMaster());

    // The account has no version-2 file, so the shared path was chosen and is written.
    auto file = stores.shared (kelvoraFolder + "UsersMaster2.xml");
    ASSERT_EQ (usersMasterPath, file.getFullPathName());
    auto migrated = juce::parseXML (file);
    ASSERT_NE (migrated, nullptr);
    EXPECT_EQ (migrated->getStringAttribute ("firstChosenLanguage"), "Japanese");
    EXPECT_EQ (migrated->getStringAttribute ("lastUser"), "/home/ada/Kelvora/Ada.syn");
    EXPECT_EQ (migrated->getStringAttribute ("analyticsOK"), "true");
    EXPECT_NE (StoreFiles::findChild (migrated.get(), "midiAssignments"), nullptr);
    EXPECT_EQ (bytesOf (old), oldBytes);

    // Read back, a second load changes nothing.
    auto written = bytesOf (file);
    IsolatedStores::resetGlobals();
    AppStats::openUsersMaster();
    ASSERT_TRUE (AppStats::loadUsersMaster());
    EXPECT_EQ (bytesOf (file), written);
}

TEST (AppStats, ADamagedSettingsFileIsKeptAsideAndTheStoreStartsAfresh)
{
    IsolatedStores stores;
    auto file = writeSettings (stores.account (kelvoraFolder + "UsersMaster2.xml"), "<users lastUser=\"/a/b.syn\"><review");
    auto damaged = bytesOf (file);

    EXPECT_EQ (AppStats::openUsersMaster(), AppStats::OpenResult::setAside);
    EXPECT_EQ (usersMasterXml, nullptr);
    EXPECT_EQ (AppStats::setAsideFile.getParentDirectory(), file.getParentDirectory());
    EXPECT_EQ (AppStats::setAsideFile.getFileName(), "UsersMaster2_" + StoreFiles::dateStamp() + ".bad");
    EXPECT_EQ (bytesOf (AppStats::setAsideFile), damaged);

    // The first run that follows writes a fresh file where the damaged one was.
    ASSERT_TRUE (AppStats::loadUsersMaster());
    EXPECT_EQ (usersMasterXml->getStringAttribute ("lastUser"), "");
    EXPECT_TRUE (bytesOf (file).contains ("<users firstChosenLanguage"));
    auto firstAside = AppStats::setAsideFile;

    // Damaged while running: moved aside the same way before anything is written.
    writeSettings (file, "garbage");
    ASSERT_TRUE (AppStats::loadUsersMaster());
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.bad").size(), 2);
    EXPECT_EQ (bytesOf (AppStats::setAsideFile), "garbage");
    EXPECT_EQ (bytesOf (firstAside), damaged);
    EXPECT_TRUE (bytesOf (file).contains ("<users firstChosenLanguage"));
}

TEST (AppStats, ADamagedVersionOneFileIsNotTakenOverNorTouched)
{
    IsolatedStores stores;
    auto old = writeSettings (stores.account (kelvoraFolder + "UsersMaster.xml"), "<users lastUser=");
    AppStats::openUsersMaster();

    ASSERT_TRUE (AppStats::loadUsersMaster());
    EXPECT_EQ (usersMasterXml->getNumAttributes(), 1);
    EXPECT_EQ (bytesOf (old), "<users lastUser=");
}

TEST (AppStats, OnlyTheExactTextTrueAllowsAnalytics)
{
    IsolatedStores stores;
    struct Case { const char* stored; bool allowed; };
    const Case cases[] { { nullptr, false }, { "true", true }, { "True", false }, { "1", false }, { "false", false }, { " true", false } };

    for (auto& c : cases)
    {
        usersMasterXml = std::make_unique<juce::XmlElement> ("users");

        if (c.stored != nullptr)
            usersMasterXml->setAttribute ("analyticsOK", c.stored);

        analyticsAllowed = ! c.allowed;
        AppStats::isAnalyticsAllowed();
        EXPECT_EQ (analyticsAllowed, c.allowed) << (c.stored ? c.stored : "(absent)");
    }

    grantAnalyticsConsent();
    AppStats::isAnalyticsAllowed();
    EXPECT_TRUE (analyticsAllowed);
    refuseAnalyticsConsent();
    AppStats::isAnalyticsAllowed();
    EXPECT_FALSE (analyticsAllowed);
}

TEST (AppStats, SingleSettingsAreWrittenAtOnceAndFailuresReported)
{
    IsolatedStores stores;
    AppStats::openUsersMaster();
    ASSERT_TRUE (AppStats::loadUsersMaster());
    juce::File file (usersMasterPath);
    auto before = bytesOf (file);

    EXPECT_FALSE (AppStats::disableReviewPrompt()) << "no review element: nothing to do";
    EXPECT_EQ (bytesOf (file), before);

    auto* review = usersMasterXml->createNewChildElement ("Review");
    review->setAttribute ("doPrompt", 1);
    EXPECT_TRUE (AppStats::disableReviewPrompt());
    EXPECT_TRUE (bytesOf (file).contains ("<Review doPrompt=\"0\"/>"));

    EXPECT_TRUE (AppStats::setLastUserAndSave ("/home/ada/Ada.syn"));
    EXPECT_TRUE (AppStats::addCrashReportsElement());
    auto saved = juce::parseXML (file);
    EXPECT_EQ (saved->getStringAttribute ("lastUser"), "/home/ada/Ada.syn");
    EXPECT_NE (saved->getChildByName ("crashReports"), nullptr);

    usersMasterXml->setAttribute ("lastSavedDirectory", "/home/ada");
    EXPECT_EQ (AppStats::getLastSavedDirectory(), "/home/ada");

    // Where the file should be is a folder: the save fails and says so.
    usersMasterPath = stores.file ("folder.xml").getFullPathName();
    stores.file ("folder.xml/keep").create();
    EXPECT_FALSE (AppStats::saveUsersMaster());
    EXPECT_FALSE (AppStats::setLastUserAndSave ("/x.syn"));
}

TEST (AppStats, DeviceSetupDropsAnEmptyStoredStateAndKeepsAFilledOne)
{
    IsolatedStores stores;
    AppStats::openUsersMaster();
    ASSERT_TRUE (AppStats::loadUsersMaster());

    {
        juce::AudioDeviceManager devices;
        usersMasterXml->createNewChildElement ("DEVICESETUP");
        AppStats::setupDeviceManager (devices);
        EXPECT_EQ (StoreFiles::findChild (usersMasterXml.get(), "DEVICESETUP"), nullptr);
        devices.closeAudioDevice();
    }

    {
        juce::AudioDeviceManager devices;
        auto* stored = usersMasterXml->createNewChildElement ("DEVICESETUP");
        stored->setAttribute ("audioOutputDeviceName", "No Such Device");
        AppStats::setupDeviceManager (devices);
        EXPECT_EQ (StoreFiles::findChild (usersMasterXml.get(), "DEVICESETUP"), stored);
        devices.closeAudioDevice();
    }

    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    auto log = stores.file ("documents/Kelvora/StartupLog.txt").loadFileAsString();
    EXPECT_TRUE (log.contains ("AppStats::setupDeviceManager"));
    EXPECT_TRUE (log.contains ("AppStats::xml does not exist"));
    EXPECT_TRUE (log.contains ("AppStats::xml exists, initialise device"));
}

// A learner's set-up runs at start and again when the learner is loaded: the second
// must leave the running device alone, since reopening an output that has just started
// can keep everything that waits for the devices (a lesson, quitting) waiting seconds.
TEST (AppStats, ASetUpOfADeviceAlreadyOpenAsAskedLeavesItRunning)
{
    IsolatedStores stores;
    AppStats::openUsersMaster();
    ASSERT_TRUE (AppStats::loadUsersMaster());

    struct Case { const char* name; bool storedState; };

    for (const auto& c : { Case { "defaults", false }, Case { "a stored state", true } })
    {
        SCOPED_TRACE (c.name);
        juce::AudioDeviceManager devices;
        auto* type = new SlowAudioDeviceType (0);
        devices.addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (type));

        if (auto* old = StoreFiles::findChild (usersMasterXml.get(), "DEVICESETUP"))
            usersMasterXml->removeChildElement (old, true);

        if (c.storedState)
        {
            auto* stored = usersMasterXml->createNewChildElement ("DEVICESETUP");
            stored->setAttribute ("deviceType", "Slow");
            stored->setAttribute ("audioOutputDeviceName", "Slow Output");
        }

        AppStats::setupDeviceManager (devices);
        ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);
        const auto opens = type->opensDone.load();
        auto* device = devices.getCurrentAudioDevice();

        AppStats::setupDeviceManager (devices);
        EXPECT_EQ (type->opensDone.load(), opens) << "the open device was opened again";
        EXPECT_EQ (devices.getCurrentAudioDevice(), device);
        EXPECT_TRUE (device->isOpen());

        // A stored state that differs still reaches the device manager.
        if (c.storedState)
        {
            StoreFiles::findChild (usersMasterXml.get(), "DEVICESETUP")->setAttribute ("audioDeviceBufferSize", 1024);
            AppStats::setupDeviceManager (devices);
            EXPECT_GT (type->opensDone.load(), opens);
        }

        devices.closeAudioDevice();
    }
}

TEST (AppStats, DestroyingTheStoreReleasesTheTree)
{
    IsolatedStores stores;
    usersMasterXml = std::make_unique<juce::XmlElement> ("users");
    usersMasterPath = "/somewhere/UsersMaster2.xml";
    {
        AppStats store;
    }
    EXPECT_EQ (usersMasterXml, nullptr);
    EXPECT_EQ (usersMasterPath, "/somewhere/UsersMaster2.xml");
}
