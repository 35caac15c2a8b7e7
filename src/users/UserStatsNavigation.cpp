// Moving the learner through the lesson tree: current section, level and lesson,
// unlocking, score totals and milestones.
#include "users/UserStats.h"
#include "users/RemakesRecord.h"

namespace
{
    // The sidebar's milestone markers and old "levelTopMargin" leftovers sit between
    // levels; they hold no lessons, so stepping and totals pass over them.
    bool isTransientRow (const juce::XmlElement* position)
    {
        return position != nullptr
            && (position->getTagName().equalsIgnoreCase ("milestone") || position->getTagName().equalsIgnoreCase ("levelTopMargin"));
    }

    juce::XmlElement* lastPosition (const juce::XmlElement* section)
    {
        juce::XmlElement* last = nullptr;

        if (section != nullptr)
            for (auto* position : section->getChildIterator())
                if (! isTransientRow (position))
                    last = position;

        return last;
    }

    int firstTwoDigits (const juce::String& path)
    {
        return StoreFiles::leadingNumber (path.substring (0, 2));
    }
}

bool UserStats::belongsToCurrentPack (const juce::XmlElement& lesson) const
{
    return ! lesson.hasAttribute ("integration")
        || lesson.getStringAttribute ("lessonPack") == getCurrentSection (userXml.get());
}

juce::XmlElement* UserStats::nextLevelAfter (const juce::XmlElement* level) const
{
    for (auto* next = level != nullptr ? level->getNextElement() : nullptr; next != nullptr; next = next->getNextElement())
        if (! isTransientRow (next))
            return next;

    return nullptr;
}

std::pair<juce::XmlElement*, juce::XmlElement*> UserStats::followingLesson() const
{
    if (auto* next = findNextLesson())
        return { currentLevelElement, next };

    auto* level = nextLevelAfter (currentLevelElement);
    return { level, level != nullptr ? level->getFirstChildElement() : nullptr };
}

int UserStats::positionOf (const juce::XmlElement* level) const
{
    if (currentSectionElement == nullptr || level == nullptr)
        return 0;

    int index = 1;

    for (auto* position : currentSectionElement->getChildIterator())
    {
        if (position == level)
            return index;

        ++index;
    }

    return 0;
}

void UserStats::makeCurrent (juce::XmlElement* level, juce::XmlElement* lesson)
{
    currentLevelElement = level;
    currentLessonElement = lesson;
    levelIndex = positionOf (level);

    if (level != nullptr)
        userXml->setAttribute ("currentLevel", level->getStringAttribute ("name"));

    if (lesson != nullptr)
        userXml->setAttribute ("currentLesson", lesson->getStringAttribute ("name"));
}

//==============================================================================
void UserStats::resetPointers()
{
    unlinkMarkers();
    clearPointers();

    if (userXml == nullptr)
        return;

    masterElement = StoreFiles::findChild (userXml.get(), "master");
    selectCurrentSection();
    userName = userXml->getStringAttribute ("username");
    computeMilestone();
}

void UserStats::selectCurrentSection()
{
    if (masterElement == nullptr || userXml == nullptr)
        return;

    currentSectionElement = StoreFiles::findNamed (masterElement, userXml->getStringAttribute ("currentSection"));

    if (currentSectionElement == nullptr)
        currentSectionElement = masterElement->getFirstChildElement();
}

bool UserStats::findCurrentLesson()
{
    if (userXml == nullptr || currentSectionElement == nullptr)
        return false;

    auto [level, lesson] = findLesson (userXml->getStringAttribute ("currentLevel"), userXml->getStringAttribute ("currentLesson"));
    const bool found = lesson != nullptr;

    if (! found)
    {
        level = currentSectionElement->getFirstChildElement();
        lesson = level != nullptr ? level->getFirstChildElement() : nullptr;
    }
    else if (isRemakesSection)
    {
        // Remake titles are unique across the pack; the level follows the sort order.
        userXml->setAttribute ("currentLevel", level->getStringAttribute ("name"));
    }

    currentLevelElement = level;
    currentLessonElement = lesson;
    levelIndex = positionOf (currentLevelElement);
    updateLessonPath();
    return found;
}

std::pair<juce::XmlElement*, juce::XmlElement*> UserStats::findLesson (const juce::String& levelName, const juce::String& lessonName) const
{
    if (currentSectionElement == nullptr)
        return {};

    if (isRemakesSection)
    {
        for (auto* position : currentSectionElement->getChildIterator())
            if (auto* lesson = StoreFiles::findNamed (position, lessonName))
                return { position, lesson };

        return {};
    }

    auto* level = StoreFiles::findNamed (currentSectionElement, levelName);

    if (auto* lesson = StoreFiles::findNamed (level, lessonName))
        return { level, lesson };

    return {};
}

bool UserStats::isLessonOfType (const juce::XmlElement& lesson, const juce::String& type)
{
    if (type.isEmpty())
        return true;

    const auto own = lesson.getStringAttribute ("type");
    return type == (own == "quiz" || own == "task" ? own : juce::String ("chal"));
}

void UserStats::updateLessonPath()
{
    if (currentLevelElement == nullptr || currentLessonElement == nullptr)
    {
        lessonFolderPath = {};
        return;
    }

    if (isRemakesSection)
        lessonFolderPath = currentLessonElement->getStringAttribute ("name") + "/Challenge";
    else
        lessonFolderPath = currentLevelElement->getStringAttribute ("path") + "/"
                         + currentLessonElement->getStringAttribute ("path") + "/";
}

bool UserStats::setCurrentLevelAndLesson (const juce::String& levelName, const juce::String& lessonName)
{
    if (userXml == nullptr)
        return false;

    const auto [level, lesson] = findLesson (levelName, lessonName);

    if (lesson != nullptr)
    {
        makeCurrent (level, lesson);
        updateLessonPath();
    }

    save();
    return lesson != nullptr;
}

bool UserStats::packHoldsLesson (const juce::String& pack, const juce::String& levelName, const juce::String& lessonName,
                                 const juce::String& type) const
{
    if (userXml == nullptr)
        return false;

    const auto fits = [&type] (const juce::XmlElement* lesson) { return lesson != nullptr && isLessonOfType (*lesson, type); };

    if (pack.toLowerCase() == "remakes")
    {
        // The tree entering the Remakes would build, from the pack as it is installed.
        const auto tree = RemakesRecord (nullptr).buildTree (RemakesRecord::sortOrderSetting());
        const auto* master = StoreFiles::findChild (tree.get(), "Master");

        for (auto* section : master->getChildIterator())
            for (auto* level : section->getChildIterator())
                if (const auto* lesson = StoreFiles::findNamed (level, lessonName))
                    return fits (lesson);

        return false;
    }

    // As selectCurrentSection does: a pack merged into its host has no section of its own.
    const auto* master = StoreFiles::findChild (userXml.get(), "master");
    const auto* section = StoreFiles::findNamed (master, pack);

    if (section == nullptr && master != nullptr)
        section = master->getFirstChildElement();

    return fits (StoreFiles::findNamed (StoreFiles::findNamed (section, levelName), lessonName));
}

void UserStats::selectFirstUnfinishedLesson (bool challengesOnly)
{
    if (userXml == nullptr || currentSectionElement == nullptr)
        return;

    juce::String levelFilter, lessonFilter;

    if (challengesOnly && randomizerLessonFilter.isNotEmpty())
    {
        levelFilter = randomizerLessonFilter.upToFirstOccurrenceOf (":", false, false);
        lessonFilter = randomizerLessonFilter.fromFirstOccurrenceOf (":", false, false);
    }

    juce::XmlElement* lastChallenge = nullptr;
    juce::XmlElement* lastChallengeLevel = nullptr;
    juce::XmlElement* lastLesson = nullptr;
    juce::XmlElement* lastLevel = nullptr;

    for (auto* position : currentSectionElement->getChildIterator())
    {
        if (position->getTagName() == "milestone")
            continue;

        if (levelFilter.isNotEmpty() && position->getStringAttribute ("name") != levelFilter)
            continue;

        for (auto* lesson : position->getChildIterator())
        {
            bool isChallenge = lesson->getStringAttribute ("type") == "chal";

            if (challengesOnly && ! (isChallenge && (lessonFilter.isEmpty() || lesson->getStringAttribute ("name") == lessonFilter)))
                continue;

            lastLesson = lesson;
            lastLevel = position;
            auto finished = lesson->getStringAttribute ("finished");

            if (finished != "false")
            {
                if (isChallenge)
                {
                    lastChallenge = lesson;
                    lastChallengeLevel = position;
                }
            }
            else if (belongsToCurrentPack (*lesson))
            {
                makeCurrent (position, lesson);

                if (! challengesOnly)
                    save();

                updateLessonPath();
                return;
            }
        }
    }

    auto* level = challengesOnly ? lastChallengeLevel : lastLevel;
    auto* lesson = challengesOnly ? lastChallenge : lastLesson;

    // Nothing matched at all (a filter naming no challenge): keep the current lesson.
    if (level != nullptr && lesson != nullptr)
    {
        makeCurrent (level, lesson);
        currentSectionElement->setAttribute ("finished", "true");

        if (! challengesOnly)
            save();
    }

    updateLessonPath();
}

UserStats::KeptCurrentLesson::KeptCurrentLesson (UserStats& s)
    : store (s),
      section (currentSectionElement),
      level (currentLevelElement),
      lesson (currentLessonElement),
      levelName (s.userXml != nullptr ? s.userXml->getStringAttribute ("currentLevel") : juce::String()),
      lessonName (s.userXml != nullptr ? s.userXml->getStringAttribute ("currentLesson") : juce::String()),
      folderPath (s.lessonFolderPath),
      sectionFinished (section != nullptr ? section->getStringAttribute ("finished") : juce::String()),
      sectionHadFinished (section != nullptr && section->hasAttribute ("finished")),
      index (s.levelIndex)
{
}

UserStats::KeptCurrentLesson::~KeptCurrentLesson()
{
    if (store.userXml != nullptr)
    {
        store.userXml->setAttribute ("currentLevel", levelName);
        store.userXml->setAttribute ("currentLesson", lessonName);
    }

    if (section != nullptr && section == currentSectionElement)
    {
        if (sectionHadFinished)
            section->setAttribute ("finished", sectionFinished);
        else
            section->removeAttribute ("finished");
    }

    currentLevelElement = level;
    currentLessonElement = lesson;
    store.levelIndex = index;
    store.lessonFolderPath = folderPath;
}

bool UserStats::isLastLesson (const juce::String& lessonName) const
{
    const juce::XmlElement* last = nullptr;

    if (auto* level = lastPosition (currentSectionElement))
        for (auto* lesson : level->getChildIterator())
            if (belongsToCurrentPack (*lesson))
                last = lesson;

    return last != nullptr && last->getStringAttribute ("name") == lessonName;
}

juce::XmlElement* UserStats::findNextLesson() const
{
    if (currentLevelElement == nullptr || currentLessonElement == nullptr)
        return nullptr;

    auto name = currentLessonElement->getStringAttribute ("name");
    juce::XmlElement* current = nullptr;

    for (auto* lesson : currentLevelElement->getChildIterator())
        if (lesson->getStringAttribute ("name") == name)
            current = lesson;

    if (current != nullptr)
        for (auto* next = current->getNextElement(); next != nullptr; next = next->getNextElement())
            if (belongsToCurrentPack (*next))
                return next;

    return nullptr;
}

void UserStats::goToNextLesson()
{
    if (userXml == nullptr || isLastLesson (userXml->getStringAttribute ("currentLesson")))
        return;

    auto [level, lesson] = followingLesson();

    // Neither this level nor a later one offers a lesson: stay where we are.
    if (lesson == nullptr)
        return;

    makeCurrent (level, lesson);
    save();

    if (onCurrentLevelChanged)
        onCurrentLevelChanged();

    updateLessonPath();
}

void UserStats::markLessonFinished()
{
    if (currentLessonElement != nullptr)
        currentLessonElement->setAttribute ("finished", "true");
}

juce::String UserStats::finishLesson()
{
    markLessonFinished();
    computeMilestone();

    auto [level, next] = followingLesson();

    if (next == nullptr)
    {
        save();
        return {};
    }

    next->setAttribute ("ul", "true");

    // Alternatives that another pack put in the same slot open together with it.
    auto slot = next->getIntAttribute ("id");

    for (auto* lesson : level->getChildIterator())
        if (lesson->getIntAttribute ("id") == slot && lesson->getStringAttribute ("integration") == "swap")
            lesson->setAttribute ("ul", "true");

    save();
    return next->getStringAttribute ("name");
}

void UserStats::updateScoreTotals()
{
    if (currentSectionElement == nullptr)
        return;

    int sectionScore = 0, sectionPassed = 0;

    for (auto* position : currentSectionElement->getChildIterator())
    {
        if (isTransientRow (position))
            continue;

        int score = 0, passed = 0;

        for (auto* lesson : position->getChildIterator())
        {
            if (! belongsToCurrentPack (*lesson))
                continue;

            score += lesson->getIntAttribute ("score");
            passed += lesson->getBoolAttribute ("finished") ? 1 : 0;
        }

        position->setAttribute ("score", score);
        sectionScore += score;
        sectionPassed += passed;
    }

    currentSectionElement->setAttribute ("score", sectionScore);
    currentSectionElement->setAttribute ("lessonsPassed", sectionPassed);

    if (masterElement != nullptr)
    {
        int allPassed = 0;

        for (auto* section : masterElement->getChildIterator())
            allPassed += section->getIntAttribute ("lessonsPassed");

        masterElement->setAttribute ("lessonsPassed", allPassed);
    }

    save();
}

void UserStats::computeMilestone()
{
    auto pack = getCurrentSection (userXml.get());

    if (currentSectionElement == nullptr)
        currentSectionElement = StoreFiles::findChild (StoreFiles::findChild (userXml.get(), "master"), "section");

    if (currentSectionElement != nullptr)
    {
        bool stopped = false;

        for (auto* position : currentSectionElement->getChildIterator())
        {
            for (auto* lesson : position->getChildIterator())
            {
                auto lessonPack = lesson->getStringAttribute ("lessonPack");

                if (lesson->getStringAttribute ("type") == "task" && lessonPack.isNotEmpty() && lessonPack != pack)
                    continue;

                if (lesson->getStringAttribute ("finished") == "false")
                {
                    stopped = true;
                    break;
                }

                lastFinishedLevel = position;
                lastFinishedLesson = lesson;
            }

            if (stopped)
                break;
        }
    }

    milestone = 1;

    if (lastFinishedLevel == nullptr || lastFinishedLesson == nullptr)
        return;

    auto levelNumber = firstTwoDigits (lastFinishedLevel->getStringAttribute ("path"));
    auto id = lastFinishedLesson->getIntAttribute ("id");

    if (levelNumber < 11)
        milestone = 1;
    else if (levelNumber == 11)
        milestone = id == 700 ? 2 : 1;
    else if (levelNumber <= 21)
        milestone = 2;
    else if (levelNumber == 22)
        milestone = id == 700 ? 3 : 2;
    else if (levelNumber <= 32)
        milestone = 3;
    else
        milestone = firstTwoDigits (lastFinishedLesson->getStringAttribute ("path")) >= 5 ? 4 : 3;
}

juce::XmlElement* UserStats::findCoreLevel (const juce::XmlElement* root, const juce::String& levelName)
{
    return StoreFiles::findNamed (StoreFiles::findChild (StoreFiles::findChild (root, "master"), "section"), levelName);
}

void UserStats::assignLevelIds (juce::XmlElement* section, const juce::String& pack)
{
    if (section == nullptr)
        return;

    int index = 0;

    for (auto* child : section->getChildIterator())
    {
        auto owner = child->getStringAttribute ("lessonPack");

        if ((owner == pack || owner.isEmpty()) && ! child->hasAttribute ("id"))
            child->setAttribute ("id", (index + 1) * 100);

        ++index;
    }
}
