#pragma once

#include "users/StoreFiles.h"

#include <juce_audio_devices/juce_audio_devices.h>

/** Full path of the app-wide settings file; empty until the store is opened. */
extern juce::String usersMasterPath;

/** The app-wide settings tree, root "users"; null until read or created. */
extern std::unique_ptr<juce::XmlElement> usersMasterXml;

/** Whether analytics may be recorded; set only by AppStats::isAnalyticsAllowed. */
extern bool analyticsAllowed;

/** Set "analyticsOK" to "true" / "false". They do not save: the caller does. */
void grantAnalyticsConsent();
void refuseAnalyticsConsent();

/** The app-wide settings store ("UsersMaster2.xml", root "users"). Its state is
    process-wide (the globals above), so every operation is static; the object the
    controller owns only releases the tree when it goes. Message thread only. */
class AppStats
{
public:
    AppStats() = default;
    ~AppStats();

    /** The application's version text, e.g. "2.3.000". */
    static juce::String getVersionString();

    /** First character of the version string as a number (2). */
    static int getMajorVersion();

    /** The version string as a number (23000). */
    static int getVersionNumber();

    /** The text without its dots, its leading digits as an integer; 0 when none. */
    static int versionToNumber (const juce::String& version);

    /** folder + "/Application Support/Kelvora/UsersMaster" [+ version when above 1] + ".xml". */
    static juce::String makeUsersMasterPath (const juce::String& folder, int majorVersion);

    /** The account's file when it exists there (or accountOnly); otherwise the shared one. */
    static juce::String getUsersMasterFile (int majorVersion, bool accountOnly);

    enum class OpenResult
    {
        opened,     ///< the file was read: the tree is held and "appLanguage" applied
        noFile,     ///< first run: no tree until loadUsersMaster
        setAside    ///< the file did not parse and was moved aside (see setAsideFile): first run
    };

    /** Start-up: chooses usersMasterPath and reads the file there when it exists. */
    static OpenResult openUsersMaster();

    /** Makes sure a tree is held and written to usersMasterPath: reads the file, or
        takes over an earlier major version's file from the account's folder, or
        creates an empty "users". False when the file could not be written. */
    static bool loadUsersMaster();

    /** Writes the tree to usersMasterPath; false when nothing was written. */
    static bool saveUsersMaster();

    /** Opens the audio device from the stored "DEVICESETUP" or with defaults. */
    static void setupDeviceManager (juce::AudioDeviceManager& deviceManager);

    /** setupDeviceManager in three parts, so that the device can be opened away from the
        message thread: `begin` and `finish` read and write the settings and the start-up
        log on the message thread, `open` works the device manager on any one thread and
        touches nothing else. The log keeps its lines and their order. */
    class DeviceSetup
    {
    public:
        static std::unique_ptr<DeviceSetup> begin();
        void open (juce::AudioDeviceManager& deviceManager);
        void finish();

    private:
        DeviceSetup();

        juce::FileLogger logger;
        std::unique_ptr<juce::XmlElement> stored;
        juce::StringArray linesAfterOpening;
        std::unique_ptr<juce::XmlElement> state;
    };

    /** Sets analyticsAllowed to whether "analyticsOK" is exactly "true". */
    static void isAnalyticsAllowed();

    /** The lowercase SHA-1 (40 digits) of the machine's network hardware addresses,
        each "xx-xx-xx-xx-xx-xx", joined with ", " in the order the system lists them. */
    static juce::String getDeviceFingerprint();
    static juce::String getDeviceFingerprint (const juce::Array<juce::MACAddress>& addresses);

    static void setLastUser (const juce::String& userFilePath);
    static bool setLastUserAndSave (const juce::String& userFilePath);
    static juce::String getLastSavedDirectory();

    /** Appends an empty "crashReports" and saves. */
    static bool addCrashReportsElement();

    /** "doPrompt" = 0 on "review" and saves; without "review" nothing happens. */
    static bool disableReviewPrompt();

    /** Where a settings file that did not parse was moved by the last open or load. */
    static juce::File setAsideFile;

private:
    static void holdTree (std::unique_ptr<juce::XmlElement> tree);

    JUCE_DECLARE_NON_COPYABLE (AppStats)
};
