#pragma once

#include "users/StoreFiles.h"

#include <functional>

class AppStats;
class RemakesRecord;
class TopComponent;
class UserStats;

/** The loaded user's store; null until a user has been set up. */
extern UserStats* currentUserStats;

/** The current "section" (lesson pack), "level" and "lesson" inside the user's tree.
    Raw pointers into UserStats::userXml, null whenever that tree is replaced. */
extern juce::XmlElement* currentSectionElement;
extern juce::XmlElement* currentLevelElement;
extern juce::XmlElement* currentLessonElement;

/** The user's current section is the Remakes pack. */
extern bool isRemakesSection;

/** The progress store of the learner using the program: the ".syn" file (root
    "props") held as one tree, the lesson navigation over it, the Remakes record,
    the upgrades of old files and the buffer of a screen's analytics events.
    Every change to the tree is followed by save(). Message thread only. */
class UserStats
{
public:
    explicit UserStats (TopComponent* owner = nullptr);
    ~UserStats();

    //==============================================================================
    // The file

    /** Chooses the file; `report`, when given, is called at once with whether it exists. */
    void setUserFile (const juce::File& file, std::function<void (bool)> report = {});

    using ReadStatus = StoreFiles::ReadResult::Status;

    /** Replaces the tree with the user file's contents (old numeric progress
        attributes renamed first). A file that does not parse is moved aside to a
        dated ".bad" file (setAsideFile) and the tree stays empty, so nothing can be
        saved over it. */
    ReadStatus readUserFile();

    /** Where readUserFile moved a file that did not parse. */
    juce::File setAsideFile;

    /** Root "props" with a "master" child. */
    static bool isUserFile (const juce::XmlElement* root);

    /** Reads the chosen file into a new tree (old numeric progress attributes renamed)
        and, only when it is a user file, makes it this store's tree: the Remakes
        record merged in, or the pointers reset and the upgrades applied. The file is
        never moved or changed when it is refused, and the previous tree and file stay.
        Then the consent question (analyticStartSession); `done` gets whether the file
        became the store's. */
    void setupUser (AppStats* settings, bool newUser, std::function<void (bool)> done);

    /** The file that the tree in memory was set up from; empty before the first set-up. */
    juce::File setUpFile;

    /** The name of a new user's file for a typed name: made legal for file names and
        short enough for the file system, with ".syn". Empty when nothing usable is left. */
    static juce::String fileNameForUser (const juce::String& userName);

    /** The file a save dialog's answer names, with ".syn" added when its name does not
        end in it (in any letter case): Load User lists ".syn" files only. */
    static juce::File withUserFileExtension (const juce::File& chosen);

    /** Takes the transient elements out (see stripMilestones) and writes the whole
        tree atomically. False when there is no tree or the write failed; the file
        on disk is then the one of the last good save. */
    bool save();

    /** Whether the most recent save() wrote the file. */
    bool lastSaveSucceeded() const noexcept { return lastSaveOk; }

    /** Called by save() with the file when a save of a loaded tree fails and the saves
        before it did not (the first failure of a failing streak); the controller shows
        its one alert from here, so no caller can let a failed save pass unseen. */
    std::function<void (const juce::File&)> onSaveFailed;

    /** Whether the failing streak under way has been handed to onSaveFailed. A successful
        save ends the streak, and so does choosing another file. */
    bool isSaveFailureReported() const noexcept { return saveFailureReported; }

    /** Unlinks the "milestone" elements of the current section (the store's own
        markers stay owned here, any read from a file are deleted) and deletes its
        "levelTopMargin" children. */
    void stripMilestones();

    /** Links the three markers into the current section for the sidebar: Apprentice
        after the level named "11.…", Artisan after "22.…", Alchemist last. Not in
        the Remakes section, nor when the section already holds a "milestone". */
    void insertMilestoneMarkers();

    //==============================================================================
    // Root attributes

    /** "currentSection", "The Orlimar" when absent. */
    static juce::String getCurrentSection (const juce::XmlElement* root);

    juce::String getCurrentAppLanguage() const;
    int getCurrentScreenWidth() const;
    int getCurrentScreenHeight() const;
    bool shouldSidebarBeVisible() const;
    bool setSidebarVisible (bool visible);
    bool setScreenSize (int width, int height);

    /** Only the exact text "true" is on; absent means "false" for "tryAgainEnabled"
        and "true" for every other name. */
    bool getBoolPreference (const juce::String& name) const;

    /** Writes "true" / "false"; does not save. */
    static void setBoolAttribute (juce::XmlElement* element, const juce::String& name, bool value);

    /** A help-video flag; "finishVidWatched" is derived once from older flags. */
    bool isVideoWatched (const juce::String& flag);

    /** Records a hint as shown and saves. Names that could not be stored as an XML
        attribute are ignored (false), so a lesson file cannot damage the user file. */
    bool setHintShown (const juce::String& name);

    static bool wasHintShown (const juce::XmlElement* root, const juce::String& name);
    bool wasHintShown (const juce::String& name) const;

    static bool isPackLoaded (const juce::XmlElement* root, const juce::String& pack);

    /** Removes the current lesson's saved challenge state and saves. */
    bool clearProgress();

    /** "level" of "lastMilestoneNotified": 0 without the attribute, 1 without the element. */
    static int getLastMilestoneNotified (const juce::XmlElement* root);

    //==============================================================================
    // Navigation, unlocking and milestones

    void resetPointers();
    void selectCurrentSection();
    bool findCurrentLesson();
    void updateLessonPath();

    /** Makes the named lesson current and saves. A lesson that is not there leaves the
        current one as it was, its names, pointers and path alike, and answers false. */
    bool setCurrentLevelAndLesson (const juce::String& levelName, const juce::String& lessonName);

    /** The named level and lesson in the current section (in the Remakes the lesson's
        title alone counts); both null when the lesson is not there. Looks only. */
    std::pair<juce::XmlElement*, juce::XmlElement*> findLesson (const juce::String& levelName, const juce::String& lessonName) const;

    /** Whether the lesson is of that kind: "quiz", "task" or "chal" (any lesson of
        neither other kind); an empty kind fits every lesson. */
    static bool isLessonOfType (const juce::XmlElement& lesson, const juce::String& type);

    /** Whether entering `pack` would find the named level and lesson there, of that
        type (see isLessonOfType): in the learner's tree of the pack, or for the Remakes in
        the installed Remakes catalogue, where the lesson's title alone counts. Looks
        only; nothing changes. */
    bool packHoldsLesson (const juce::String& pack, const juce::String& levelName, const juce::String& lessonName,
                          const juce::String& type = {}) const;
    void selectFirstUnfinishedLesson (bool challengesOnly);
    bool isLastLesson (const juce::String& lessonName) const;
    juce::XmlElement* findNextLesson() const;
    void goToNextLesson();
    void markLessonFinished();

    /** Marks the current lesson finished, unlocks the next one (and its "swap"
        alternatives) and saves; answers the unlocked lesson's name, empty when none. */
    juce::String finishLesson();

    void updateScoreTotals();
    void computeMilestone();

    /** Does the lesson belong to the current pack (not placed here by another pack)? */
    bool belongsToCurrentPack (const juce::XmlElement& lesson) const;

    static juce::XmlElement* findCoreLevel (const juce::XmlElement* root, const juce::String& levelName);
    static void assignLevelIds (juce::XmlElement* section, const juce::String& pack);

    /** While it lives the navigation may look at another lesson (the randomizer's choice
        through selectFirstUnfinishedLesson); at its end the learner's current level and
        lesson, the pointers, the lesson path and the section's "finished" are back. */
    class KeptCurrentLesson
    {
    public:
        explicit KeptCurrentLesson (UserStats& store);
        ~KeptCurrentLesson();

    private:
        UserStats& store;
        juce::XmlElement *section, *level, *lesson;
        juce::String levelName, lessonName, folderPath, sectionFinished;
        bool sectionHadFinished;
        int index;

        JUCE_DECLARE_NON_COPYABLE (KeptCurrentLesson)
    };

    /** Called when goToNextLesson has moved on, so the sidebar can open the current level. */
    std::function<void()> onCurrentLevelChanged;

    //==============================================================================
    // Remakes

    /** Rebuilds "masterRemakes" from the Remakes catalogue in the order chosen in
        the settings, carries the learner's results over, saves and makes its
        section current. False without a user tree. */
    bool mergeRemakes (AppStats* appStats);

    //==============================================================================
    // Upgrades and backups

    struct UpgradeResult
    {
        bool changed = false;      ///< the tree was changed
        bool backupTaken = false;  ///< a dated backup was written first
        bool saved = true;         ///< false when a needed save failed
    };

    /** Applies the numbered upgrade steps that the file has not recorded yet. */
    UpgradeResult updateUserFile (bool newUser);

    /** Copies the user file to "User Backups/<name>_backup_MMDDYYYY.syn" beside it. */
    bool backupUserFile();

    juce::File backupFileFor (juce::Time when) const;

    //==============================================================================
    // A screen's analytics events

    struct BufferedEvent
    {
        juce::String name;
        juce::StringPairArray parameters;
    };

    /** Queues an event; the marker "start" sends what is queued first, "end" sends
        the queue including this event. */
    void bufferEvent (const juce::String& name, const juce::StringPairArray& parameters, const juce::String& marker);
    void flushEvents();
    void clearEvents();

    /** Asks for consent when it was never answered (through askConsent), then starts
        analytics when allowed; continuation runs after the answer. */
    void analyticStartSession (AppStats* settings, std::function<void()> continuation);

    /** When analytics are allowed: makes the upload destination once per process (only
        with a configured endpoint), sets this user's id and properties, records
        "startup" and marks the session active. Then the continuation. */
    void startAnalytics (std::function<void()> continuation);

    /** Shows the consent question and calls back with whether the learner said yes.
        The application sets it (the question is a dialog); without it nothing is asked. */
    std::function<void (std::function<void (bool)>)> askConsent;

    /** Records "shutdown" when active. */
    void logShutdown (bool active);

    /** Delivers a flushed batch; logBufferedEvents unless a test replaces it. */
    std::function<void (const juce::Array<BufferedEvent>&)> sendEvents;

    /** Logs the events together: the dispatcher is held off while they are queued and
        sends them as one batch at its next check. Dropped without a destination. */
    static void logBufferedEvents (const juce::Array<BufferedEvent>& events);

    //==============================================================================
    /** Analytics run for this user; when set at destruction the framework's analytics
        object goes with the store (the destination saves what it could not send). */
    bool analyticsSessionActive = false;

    /** Whether help videos may open by themselves (a new user's intro, the upgrade
        video). Nothing turns it on yet. */
    bool autoLaunchHelpVideos = false;
    TopComponent* topComponent = nullptr;
    juce::File userFile;
    juce::XmlElement* lastFinishedLevel = nullptr;
    juce::XmlElement* lastFinishedLesson = nullptr;
    juce::XmlElement* masterElement = nullptr;
    std::unique_ptr<juce::XmlElement> userXml;
    std::unique_ptr<juce::XmlElement> apprenticeMarker, artisanMarker, alchemistMarker;
    juce::String userName;
    juce::String lessonFolderPath;
    juce::String randomizerLessonFilter;
    int levelIndex = 0;
    int milestone = 0;
    bool randomizerFromSidebar = false;
    juce::Array<BufferedEvent> bufferedEvents;

    /** The Remakes catalogue, read by the first merge; lives as long as the store. */
    std::unique_ptr<RemakesRecord> remakesRecord;

private:
    void clearPointers();
    void unlinkMarkers();
    bool isMarker (const juce::XmlElement* element) const;
    juce::XmlElement* nextLevelAfter (const juce::XmlElement* level) const;

    /** The lesson after the current one and its level: later in this level, else the next level's first. */
    std::pair<juce::XmlElement*, juce::XmlElement*> followingLesson() const;
    int positionOf (const juce::XmlElement* level) const;
    void makeCurrent (juce::XmlElement* level, juce::XmlElement* lesson);

    bool lastSaveOk = true;
    bool saveFailureReported = false;

    JUCE_DECLARE_NON_COPYABLE (UserStats)
};
