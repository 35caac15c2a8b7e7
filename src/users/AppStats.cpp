#include "users/AppStats.h"

#include "platform/Folders.h"
#include "platform/Sha1.h"
#include "platform/StartupTimeline.h"
#include "users/TranslationUtility.h"
#include "users/UsageAnalytics.h"

juce::String usersMasterPath;
std::unique_ptr<juce::XmlElement> usersMasterXml;
bool analyticsAllowed = false;

juce::File AppStats::setAsideFile;

void grantAnalyticsConsent()
{
    if (usersMasterXml != nullptr)
        usersMasterXml->setAttribute ("analyticsOK", "true");
}

void refuseAnalyticsConsent()
{
    if (usersMasterXml != nullptr)
        usersMasterXml->setAttribute ("analyticsOK", "false");
}

AppStats::~AppStats()
{
    usersMasterXml.reset();
}

juce::String AppStats::getVersionString()
{
    return KELVORA_VERSION_STRING;
}

int AppStats::getMajorVersion()
{
    return getVersionString().substring (0, 1).getIntValue();
}

int AppStats::getVersionNumber()
{
    return versionToNumber (getVersionString());
}

int AppStats::versionToNumber (const juce::String& version)
{
    return StoreFiles::leadingNumber (version.removeCharacters ("."));
}

juce::String AppStats::makeUsersMasterPath (const juce::String& folder, int majorVersion)
{
    return folder + "/Application Support/Kelvora/UsersMaster"
         + (majorVersion > 1 ? juce::String (majorVersion) : juce::String()) + ".xml";
}

juce::String AppStats::getUsersMasterFile (int majorVersion, bool accountOnly)
{
    auto path = makeUsersMasterPath (Folders::userApplicationData().getFullPathName(), majorVersion);

    if (! accountOnly && (path.isEmpty() || ! juce::File (path).exists()))
        path = makeUsersMasterPath (Folders::commonApplicationData().getFullPathName(), majorVersion);

    return path;
}

void AppStats::holdTree (std::unique_ptr<juce::XmlElement> tree)
{
    usersMasterXml = std::move (tree);
}

AppStats::OpenResult AppStats::openUsersMaster()
{
    usersMasterPath = getUsersMasterFile (getMajorVersion(), false);
    setAsideFile = juce::File();

    auto read = StoreFiles::readOwnXml (juce::File (usersMasterPath));

    if (read.damaged())
    {
        setAsideFile = read.setAsideFile;
        return OpenResult::setAside;
    }

    if (read.xml == nullptr)
        return OpenResult::noFile;

    holdTree (std::move (read.xml));
    const auto language = usersMasterXml->getStringAttribute ("appLanguage");
    TranslationUtility::currentLanguage = TranslationUtility::isLanguageName (language) ? language : juce::String();
    return OpenResult::opened;
}

bool AppStats::loadUsersMaster()
{
    if (usersMasterPath.isEmpty())
        usersMasterPath = getUsersMasterFile (getMajorVersion(), false);

    juce::File file (usersMasterPath);
    auto read = StoreFiles::readOwnXml (file);

    if (read.xml != nullptr)
    {
        holdTree (std::move (read.xml));
        return saveUsersMaster();
    }

    if (read.damaged())
        setAsideFile = read.setAsideFile;

    if (getMajorVersion() >= 2 && usersMasterXml == nullptr)
    {
        // An earlier version's file is only read, never changed: it stays for that version.
        for (int version = getMajorVersion() - 1; version >= 1 && usersMasterXml == nullptr; --version)
            if (auto tree = StoreFiles::parseOwnXml (juce::File (getUsersMasterFile (version, true))))
                holdTree (std::move (tree));
    }

    if (usersMasterXml == nullptr)
        holdTree (std::make_unique<juce::XmlElement> ("users"));

    usersMasterXml->setAttribute ("firstChosenLanguage", TranslationUtility::currentLanguage);

    // A damaged file that could not be moved stays where it is: run from memory.
    if (read.status == StoreFiles::ReadResult::Status::notSetAside)
        return false;

    if (! file.getParentDirectory().createDirectory())
        return false;

    return saveUsersMaster();
}

bool AppStats::saveUsersMaster()
{
    if (usersMasterXml == nullptr || usersMasterPath.isEmpty())
        return false;

    return StoreFiles::writeXml (*usersMasterXml, juce::File (usersMasterPath));
}

void AppStats::setupDeviceManager (juce::AudioDeviceManager& deviceManager)
{
    auto setup = DeviceSetup::begin();
    setup->open (deviceManager);
    setup->finish();
}

AppStats::DeviceSetup::DeviceSetup()
    : logger (Folders::userDocuments().getChildFile ("Kelvora").getChildFile ("StartupLog.txt"), "AppStats::setupDeviceManager")
{
}

std::unique_ptr<AppStats::DeviceSetup> AppStats::DeviceSetup::begin()
{
    std::unique_ptr<DeviceSetup> setup (new DeviceSetup());

    const auto log = [&setup] (const juce::String& line)
    {
        StartupTimeline::mark (line);
        setup->logger.logMessage (line);
    };

    auto* stored = StoreFiles::findChild (usersMasterXml.get(), "DEVICESETUP");

    if (stored != nullptr && stored->getNumAttributes() > 0)
    {
        log ("AppStats::xml exists, initialise device");
        setup->stored = std::make_unique<juce::XmlElement> (*stored);
        return setup;
    }

    log ("AppStats::xml does not exist");

    if (stored != nullptr)
        usersMasterXml->removeChildElement (stored, true);

    log ("AppStats::initialise device");
    return setup;
}

namespace
{
    /** Whether the manager's open device is already what initialising it with `wanted`
        (null: the defaults) would open. Such a device is left running: reopening an
        output that has only just started can wait seconds for the sound server, and
        everything waiting for the devices (a lesson, quitting) waits with it. */
    bool isOpenAs (juce::AudioDeviceManager& deviceManager, const juce::XmlElement* wanted)
    {
        auto* device = deviceManager.getCurrentAudioDevice();

        if (device == nullptr || ! device->isOpen())
            return false;

        const auto current = deviceManager.createStateXml();

        if (wanted == nullptr)
            return current == nullptr;

        if (current == nullptr || current->getNumChildElements() != wanted->getNumChildElements())
            return false;

        // The manager writes out every setting of the open device; a stored state may
        // name fewer. What it names must be what is open.
        for (int i = 0; i < wanted->getNumAttributes(); ++i)
            if (current->getStringAttribute (wanted->getAttributeName (i)) != wanted->getAttributeValue (i))
                return false;

        for (int i = 0; i < wanted->getNumChildElements(); ++i)
            if (! current->getChildElement (i)->isEquivalentTo (wanted->getChildElement (i), false))
                return false;

        return true;
    }
}

void AppStats::DeviceSetup::open (juce::AudioDeviceManager& deviceManager)
{
    if (stored != nullptr)
    {
        if (! isOpenAs (deviceManager, stored.get()))
            deviceManager.initialise (0, 2, stored.get(), true, {});

        return;
    }

    if (! isOpenAs (deviceManager, nullptr))
        deviceManager.initialise (0, 2, nullptr, true, {});

    linesAfterOpening.add ("AppStats::deviceManager.createStateXml");
    state = deviceManager.createStateXml();

    if (state == nullptr)
    {
        linesAfterOpening.add ("AppStats::initialiseWithDefaultDevices");

        if (! isOpenAs (deviceManager, nullptr))
            deviceManager.initialiseWithDefaultDevices (0, 2);

        state = deviceManager.createStateXml();

        if (state == nullptr)
            return;
    }

    linesAfterOpening.add ("AppStats::saveUsersMaster");
}

void AppStats::DeviceSetup::finish()
{
    for (const auto& line : linesAfterOpening)
    {
        StartupTimeline::mark (line);
        logger.logMessage (line);
    }

    if (state != nullptr && usersMasterXml != nullptr)
    {
        usersMasterXml->addChildElement (state.release());
        saveUsersMaster();
    }
}

void AppStats::isAnalyticsAllowed()
{
    analyticsAllowed = usersMasterXml != nullptr
                    && usersMasterXml->getStringAttribute ("analyticsOK") == "true";
}

juce::String AppStats::getDeviceFingerprint()
{
    return getDeviceFingerprint (UsageAnalytics::hardwareAddresses());
}

juce::String AppStats::getDeviceFingerprint (const juce::Array<juce::MACAddress>& addresses)
{
    juce::StringArray written;

    for (const auto& address : addresses)
        written.add (address.toString());

    // Already lower case: hashed as it stands.
    const auto joined = written.joinIntoString (", ");
    return sha1HexOfBytes (joined.toRawUTF8(), (int) joined.getNumBytesAsUTF8());
}

void AppStats::setLastUser (const juce::String& userFilePath)
{
    if (usersMasterXml != nullptr)
        usersMasterXml->setAttribute ("lastUser", userFilePath);
}

bool AppStats::setLastUserAndSave (const juce::String& userFilePath)
{
    setLastUser (userFilePath);
    return saveUsersMaster();
}

juce::String AppStats::getLastSavedDirectory()
{
    return usersMasterXml != nullptr ? usersMasterXml->getStringAttribute ("lastSavedDirectory") : juce::String();
}

bool AppStats::addCrashReportsElement()
{
    if (usersMasterXml == nullptr)
        return false;

    usersMasterXml->addChildElement (new juce::XmlElement ("crashReports"));
    return saveUsersMaster();
}

bool AppStats::disableReviewPrompt()
{
    auto* review = StoreFiles::findChild (usersMasterXml.get(), "review");

    if (review == nullptr)
        return false;

    review->setAttribute ("doPrompt", 0);
    return saveUsersMaster();
}
