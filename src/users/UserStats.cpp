#include "users/UserStats.h"

#include "platform/AtomicFile.h"
#include "users/AppStats.h"
#include "users/RemakesRecord.h"
#include "users/TranslationUtility.h"

#include <juce_analytics/juce_analytics.h>

UserStats* currentUserStats = nullptr;
juce::XmlElement* currentSectionElement = nullptr;
juce::XmlElement* currentLevelElement = nullptr;
juce::XmlElement* currentLessonElement = nullptr;
bool isRemakesSection = false;

namespace
{
    std::unique_ptr<juce::XmlElement> makeMarker (const char* name)
    {
        auto marker = std::make_unique<juce::XmlElement> ("milestone");
        marker->setAttribute ("name", name);
        return marker;
    }

    // First-generation files wrote saved-progress attributes as bare numbers.
    juce::String renameLegacyProgressAttributes (juce::String text)
    {
        if (! text.contains ("<progress"))
            return text;

        for (int i = 0; i < 100; ++i)
            text = text.replace (" " + juce::String (i) + "=", " p" + juce::String (i) + "=");

        return text;
    }
}

UserStats::UserStats (TopComponent* owner)
    : topComponent (owner),
      apprenticeMarker (makeMarker ("Apprentice")),
      artisanMarker (makeMarker ("Artisan")),
      alchemistMarker (makeMarker ("Alchemist"))
{
    sendEvents = logBufferedEvents;
    currentSectionElement = currentLevelElement = currentLessonElement = nullptr;
}

UserStats::~UserStats()
{
    stripMilestones();
    unlinkMarkers();
    clearPointers();

    if (currentUserStats == this)
        currentUserStats = nullptr;

    if (analyticsSessionActive)
        juce::Analytics::deleteInstance();
}

void UserStats::clearPointers()
{
    lastFinishedLevel = lastFinishedLesson = masterElement = nullptr;
    currentSectionElement = currentLevelElement = currentLessonElement = nullptr;
}

bool UserStats::isMarker (const juce::XmlElement* element) const
{
    return element == apprenticeMarker.get() || element == artisanMarker.get() || element == alchemistMarker.get();
}

void UserStats::unlinkMarkers()
{
    // The tree would delete a marker still linked in; wherever the sidebar left one, take it out.
    std::function<void (juce::XmlElement&)> unlinkFrom = [&] (juce::XmlElement& parent)
    {
        for (auto* child = parent.getFirstChildElement(); child != nullptr;)
        {
            auto* next = child->getNextElement();

            if (isMarker (child))
                parent.removeChildElement (child, false);
            else
                unlinkFrom (*child);

            child = next;
        }
    };

    if (userXml != nullptr)
        unlinkFrom (*userXml);
}

//==============================================================================
void UserStats::setUserFile (const juce::File& file, std::function<void (bool)> report)
{
    userFile = file;
    saveFailureReported = false;

    if (report)
        report (file != juce::File() && file.existsAsFile());
}

UserStats::ReadStatus UserStats::readUserFile()
{
    unlinkMarkers();
    clearPointers();
    userXml.reset();
    setAsideFile = juce::File();

    auto read = StoreFiles::readOwnXml (userFile, renameLegacyProgressAttributes);
    userXml = std::move (read.xml);
    setAsideFile = read.setAsideFile;
    return read.status;
}

bool UserStats::isUserFile (const juce::XmlElement* root)
{
    return root != nullptr && root->getTagName() == "props" && StoreFiles::findChild (root, "master") != nullptr;
}

bool UserStats::save()
{
    if (StoreFiles::findChild (currentSectionElement, "milestone") != nullptr)
        stripMilestones();

    unlinkMarkers();

    lastSaveOk = userXml != nullptr && StoreFiles::writeXml (*userXml, userFile);

    if (lastSaveOk)
    {
        saveFailureReported = false;
    }
    else if (userXml != nullptr && ! saveFailureReported)
    {
        saveFailureReported = true;

        if (onSaveFailed)
            onSaveFailed (userFile);
    }

    return lastSaveOk;
}

void UserStats::stripMilestones()
{
    if (currentSectionElement == nullptr)
        return;

    for (auto* child = currentSectionElement->getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        auto tag = child->getTagName();

        if (tag.equalsIgnoreCase ("milestone"))
            currentSectionElement->removeChildElement (child, ! isMarker (child));
        else if (tag.equalsIgnoreCase ("levelTopMargin"))
            currentSectionElement->removeChildElement (child, true);

        child = next;
    }
}

void UserStats::insertMilestoneMarkers()
{
    if (currentSectionElement == nullptr || isRemakesSection
        || StoreFiles::findChild (currentSectionElement, "milestone") != nullptr)
        return;

    unlinkMarkers();

    auto insertAfterLevel = [this] (const juce::String& prefix, juce::XmlElement* marker)
    {
        int index = 0;

        for (auto* level : currentSectionElement->getChildIterator())
        {
            ++index;

            if (level->getStringAttribute ("name").startsWith (prefix))
            {
                currentSectionElement->insertChildElement (marker, index);
                return;
            }
        }
    };

    insertAfterLevel ("11.", apprenticeMarker.get());
    insertAfterLevel ("22.", artisanMarker.get());
    currentSectionElement->addChildElement (alchemistMarker.get());
}

//==============================================================================
juce::String UserStats::getCurrentSection (const juce::XmlElement* root)
{
    return root != nullptr ? root->getStringAttribute ("currentSection", "The Orlimar") : juce::String ("The Orlimar");
}

juce::String UserStats::getCurrentAppLanguage() const
{
    if (userXml == nullptr || ! userXml->hasAttribute ("currentAppLanguage"))
        return TranslationUtility::currentLanguage;

    // Empty is English; a name that could lead out of a folder counts as no choice at all.
    const auto stored = userXml->getStringAttribute ("currentAppLanguage");
    return stored.isEmpty() || TranslationUtility::isLanguageName (stored) ? stored : TranslationUtility::currentLanguage;
}

int UserStats::getCurrentScreenWidth() const
{
    return userXml != nullptr ? userXml->getIntAttribute ("currentScreenWidth") : 0;
}

int UserStats::getCurrentScreenHeight() const
{
    return userXml != nullptr ? userXml->getIntAttribute ("currentScreenHeight") : 0;
}

bool UserStats::shouldSidebarBeVisible() const
{
    return userXml != nullptr && userXml->getBoolAttribute ("sidebarIsVisible", false);
}

bool UserStats::setSidebarVisible (bool visible)
{
    setBoolAttribute (userXml.get(), "sidebarIsVisible", visible);
    return save();
}

bool UserStats::setScreenSize (int width, int height)
{
    if (userXml == nullptr)
        return false;

    userXml->setAttribute ("currentScreenWidth", width);
    userXml->setAttribute ("currentScreenHeight", height);
    return save();
}

bool UserStats::getBoolPreference (const juce::String& name) const
{
    auto fallback = name == "tryAgainEnabled" ? "false" : "true";
    auto value = userXml != nullptr ? userXml->getStringAttribute (name, fallback) : juce::String (fallback);
    return value == "true";
}

void UserStats::setBoolAttribute (juce::XmlElement* element, const juce::String& name, bool value)
{
    if (element != nullptr)
        element->setAttribute (name, value ? "true" : "false");
}

bool UserStats::isVideoWatched (const juce::String& flag)
{
    if (userXml == nullptr)
        return false;

    if (userXml->getStringAttribute (flag) == "true")
        return true;

    if (flag != "finishVidWatched" || userXml->hasAttribute ("finishVidWatched"))
        return false;

    // Older files had no finish flag: the misc and quiz videos stood for it.
    bool watched = userXml->getStringAttribute ("miscVidWatched") != "false"
                && userXml->getStringAttribute ("quizVidWatched") != "false";
    setBoolAttribute (userXml.get(), "finishVidWatched", watched);
    return watched;
}

bool UserStats::setHintShown (const juce::String& name)
{
    if (userXml == nullptr || ! StoreFiles::isSafeAttributeName (name))
        return false;

    auto* hints = StoreFiles::findChild (userXml.get(), "hints");

    if (hints == nullptr)
        hints = userXml->createNewChildElement ("hints");

    hints->setAttribute (name, "1");
    return save();
}

bool UserStats::wasHintShown (const juce::XmlElement* root, const juce::String& name)
{
    auto* hints = StoreFiles::findChild (root, "hints");
    return hints != nullptr && name.isNotEmpty() && hints->getBoolAttribute (name, false);
}

bool UserStats::wasHintShown (const juce::String& name) const
{
    return wasHintShown (userXml.get(), name);
}

bool UserStats::isPackLoaded (const juce::XmlElement* root, const juce::String& pack)
{
    if (auto* packs = StoreFiles::findChild (root, "loadedPacks"))
        for (auto* child : packs->getChildIterator())
            if (child->getTagName().equalsIgnoreCase ("pack") && child->getStringAttribute ("name") == pack)
                return true;

    return false;
}

bool UserStats::clearProgress()
{
    if (currentLessonElement == nullptr)
        return false;

    for (int i = currentLessonElement->getNumChildElements(); --i >= 0;)
        if (auto* child = currentLessonElement->getChildElement (i); child->getTagName() == "progress")
            currentLessonElement->removeChildElement (child, true);

    return save();
}

int UserStats::getLastMilestoneNotified (const juce::XmlElement* root)
{
    if (auto* notified = StoreFiles::findChild (root, "lastMilestoneNotified"))
        return notified->getIntAttribute ("level");

    return 1;
}

//==============================================================================
void UserStats::bufferEvent (const juce::String& name, const juce::StringPairArray& parameters, const juce::String& marker)
{
    if (marker == "start" && ! bufferedEvents.isEmpty())
        flushEvents();

    bufferedEvents.add ({ name, parameters });

    if (marker == "end")
        flushEvents();
}

void UserStats::flushEvents()
{
    if (bufferedEvents.isEmpty())
        return;

    if (sendEvents)
        sendEvents (bufferedEvents);

    clearEvents();
}

void UserStats::clearEvents()
{
    bufferedEvents.clear();
}

//==============================================================================
namespace
{
    const juce::String userFileExtension (".syn");

    /** The name, shortened until it fits the file system with the extension: names count
        characters, the file system counts bytes. */
    juce::String fittedWithExtension (juce::String name)
    {
        constexpr size_t maxFileNameBytes = 255;

        while (name.isNotEmpty() && (name + userFileExtension).getNumBytesAsUTF8() > maxFileNameBytes)
            name = name.dropLastCharacters (1);

        return name;
    }
}

juce::String UserStats::fileNameForUser (const juce::String& userName)
{
    auto legal = juce::File::createLegalFileName (userName);

    // Nothing but dots (or nothing at all) names no file of its own.
    if (legal.containsOnly ("."))
        return {};

    legal = fittedWithExtension (legal);
    return legal.containsOnly (".") ? juce::String() : legal + userFileExtension;
}

juce::File UserStats::withUserFileExtension (const juce::File& chosen)
{
    if (chosen == juce::File() || chosen.hasFileExtension (userFileExtension))
        return chosen;

    return chosen.getSiblingFile (fittedWithExtension (chosen.getFileName()) + userFileExtension);
}

void UserStats::setupUser (AppStats* settings, bool newUser, std::function<void (bool)> done)
{
    // Another program's file may be chosen here: it is only ever read.
    auto root = StoreFiles::parseOwnXml (userFile, renameLegacyProgressAttributes);
    bool success = isUserFile (root.get());

    if (success)
    {
        unlinkMarkers();
        clearPointers();
        userXml = std::move (root);
        setUpFile = userFile;

        // The file is this store's now: what saves in its folder (of any learner: a new one
        // killed in its first save is never loaded) or of its backups cut short left goes.
        AtomicFile::removeLeftoversIn (userFile.getParentDirectory());
        AtomicFile::removeLeftoversIn (backupFileFor (juce::Time::getCurrentTime()).getParentDirectory());

        isRemakesSection = getCurrentSection (userXml.get()).toLowerCase() == "remakes";

        if (isRemakesSection)
        {
            success = mergeRemakes (settings);
        }
        else
        {
            resetPointers();
            updateUserFile (newUser);
        }
    }
    else if (userXml != nullptr)
    {
        // The running user stays, and so does the file its saves go to.
        userFile = setUpFile;
    }

    analyticStartSession (settings, [done = std::move (done), success]
    {
        if (done)
            done (success);
    });
}
