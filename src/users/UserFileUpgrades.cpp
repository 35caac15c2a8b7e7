// The numbered upgrades that bring old user files up to the current core lesson
// list, each applied once and recorded in "updates", and the dated backups taken
// before them.
#include "platform/AtomicFile.h"
#include "users/AppStats.h"
#include "users/UserStats.h"

namespace
{
    const juce::String corePack { "The Orlimar" };
    constexpr int numberOfSteps = 18;

    const juce::String level18 { "18. Smearing, Pulsating and Widening" };
    const juce::String level26 { "26. A Different Kind of Metallic" };

    // Levels that gained an "On Your Own" lesson, with its two-digit place in the level.
    const std::pair<const char*, int> onYourOwnLevels[] {
        { "5. Brightness, Press and Release", 9 },     { "6. Echos", 7 },
        { "7. Changing Volume While Holding", 6 },     { "8. Smearing and Pulsating", 7 },
        { "9. Changing Brightness While Holding", 6 }, { "10. Bottom End", 8 },
        { "11. Repeating Movement", 7 },               { "12. Point", 6 },
        { "13. So Many Notes!", 5 },                   { "14. Bigger Is Better", 7 },
        { "15. Putting Your Sound in a Room", 6 },     { "16. Smooth and Connected", 6 },
        { "17. Expanding Your Pallete", 6 },           { "18. Smearing, Pulsating and Widening", 6 },
        { "19. Changing Pitch Over Time", 5 },         { "20. Grinding Your Sound", 6 },
        { "21. Cutting Lows and Highs", 7 },           { "22. Making Your Sound Metallic", 7 },
        { "23. Noise", 4 },                            { "24. Highs and Lows Over Time", 6 },
        { "25. Dirtying Up Your Sound", 6 },           { "26. A Different Kind of Metallic", 6 },
        { "27. Trippy Swirl", 7 },                     { "28. Repeating with More Control", 4 },
        { "29. The Mod Wheel", 6 },                    { "30. Balancing Brightness", 5 },
        { "31. How Hard You Hit The Key", 5 },         { "32. The Pitch Wheel", 3 },
    };

    // Steps 4 to 7: new folder numbers for a level's "Group" and "On Your Own", and a quiz moved in.
    struct QuizMove
    {
        const char* level;
        const char* group;
        const char* groupPath;
        const char* onYourOwn;
        const char* onYourOwnPath;
        const char* quiz;
        const char* quizPath;
        int quizPosition;
    };

    const QuizMove quizMoves[] {
        { "28. Repeating with More Control", "Group 27", "04 Group", "On Your Own 28", "05 On Your Own", "Quiz 34", "03 Quiz", 2 },
        { "29. The Mod Wheel",               "Group 28", "06 Group", "On Your Own 29", "07 On Your Own", "Quiz 35", "05 Quiz", 4 },
        { "30. Balancing Brightness",        "Group 29", "05 Group", "On Your Own 30", "06 On Your Own", "Quiz 36", "04 Quiz", 3 },
        { "31. How Hard You Hit The Key",    "Group 30", "05 Group", "On Your Own 31", "06 On Your Own", "Quiz 37", "04 Quiz", 3 },
    };

    void forEachNamed (juce::XmlElement* level, const juce::String& name, const std::function<void (juce::XmlElement&)>& change)
    {
        if (level != nullptr)
            for (auto* lesson : level->getChildIterator())
                if (lesson->getStringAttribute ("name") == name)
                    change (*lesson);
    }

    void setPath (juce::XmlElement* level, const juce::String& lessonName, const juce::String& path)
    {
        forEachNamed (level, lessonName, [&] (juce::XmlElement& lesson) { lesson.setAttribute ("path", path); });
    }

    void deleteNamed (juce::XmlElement* level, const juce::String& lessonName)
    {
        if (level == nullptr)
            return;

        for (auto* lesson = level->getFirstChildElement(); lesson != nullptr;)
        {
            auto* next = lesson->getNextElement();

            if (lesson->getStringAttribute ("name") == lessonName)
                level->removeChildElement (lesson, true);

            lesson = next;
        }
    }

    juce::XmlElement* makeLesson (const juce::String& name, const juce::String& path, const juce::String& type)
    {
        auto* lesson = new juce::XmlElement ("lesson");
        lesson->setAttribute ("name", name);
        lesson->setAttribute ("path", path);
        lesson->setAttribute ("type", type);

        if (type == "task")
        {
            lesson->setAttribute ("launched", "false");
            lesson->setAttribute ("ul", "false");
            return lesson;
        }

        lesson->setAttribute ("score", "0");
        lesson->setAttribute ("ul", "false");

        if (type == "chal")
            lesson->setAttribute ("launched", "false");

        return lesson;
    }

    // insertChildElement appends when the level is shorter than the position.
    void insertAt (juce::XmlElement* level, juce::XmlElement* lesson, int position)
    {
        level->insertChildElement (lesson, position);
    }

    juce::XmlElement* oscillatorMutations()
    {
        return makeLesson ("Oscillator Mutations", "05 Oscillator Mutations", "chal");
    }

    // A lesson without "finished" gets it from whether the lesson after it was opened.
    void deriveFinished (juce::XmlElement& section)
    {
        for (auto* level = section.getFirstChildElement(); level != nullptr; level = level->getNextElement())
        {
            for (auto* lesson = level->getFirstChildElement(); lesson != nullptr; lesson = lesson->getNextElement())
            {
                if (lesson->hasAttribute ("finished"))
                    continue;

                bool finished;

                if (lesson->getStringAttribute ("ul") == "false")
                    finished = false;
                else if (auto* next = lesson->getNextElement())
                    finished = next->getStringAttribute ("ul") == "true";
                else if (auto* nextLevel = level->getNextElement())
                    finished = nextLevel->getFirstChildElement() != nullptr
                            && nextLevel->getFirstChildElement()->getStringAttribute ("ul") == "true";
                else
                    finished = true;

                lesson->setAttribute ("finished", finished ? "true" : "false");
            }
        }
    }

    juce::XmlElement* addLoadedPacks (juce::XmlElement& root)
    {
        auto* packs = root.createNewChildElement ("loadedPacks");
        packs->createNewChildElement ("pack")->setAttribute ("name", corePack);
        return packs;
    }
}

//==============================================================================
juce::File UserStats::backupFileFor (juce::Time when) const
{
    return userFile.getSiblingFile ("User Backups")
                   .getChildFile (userFile.getFileNameWithoutExtension() + "_backup_" + StoreFiles::dateStamp (when) + ".syn");
}

bool UserStats::backupUserFile()
{
    if (! userFile.existsAsFile())
        return false;

    auto backup = backupFileFor (juce::Time::getCurrentTime());

    if (! backup.getParentDirectory().createDirectory())
        return false;

    // Copy beside the target first, so a failed copy leaves the day's earlier backup in place.
    juce::MemoryBlock bytes;
    return userFile.loadFileAsData (bytes) && AtomicFile::save (backup, bytes);
}

UserStats::UpgradeResult UserStats::updateUserFile (bool newUser)
{
    UpgradeResult result;

    if (userXml == nullptr)
        return result;

    auto& root = *userXml;
    auto* updates = StoreFiles::findChild (&root, "updates");

    if (updates == nullptr)
    {
        updates = root.createNewChildElement ("updates");
        result.changed = true;
    }

    if (StoreFiles::findChild (&root, "loadedPacks") == nullptr)
    {
        addLoadedPacks (root);
        result.changed = true;
    }

    auto finish = [&]
    {
        if (result.changed)
        {
            result.saved = save();
            resetPointers();   // lessons may have gone: no cached pointer may keep one
        }

        return result;
    };

    if (updates->getNumChildElements() >= numberOfSteps)
        return finish();

    result.backupTaken = backupUserFile();

    auto* master = StoreFiles::findChild (&root, "master");
    auto* section = StoreFiles::findChild (master, "section");
    auto level = [&] (const juce::String& name) { return StoreFiles::findNamed (section, name); };

    auto recount = [&]
    {
        int lessons = 0;

        if (section != nullptr)
            for (auto* each : section->getChildIterator())
                lessons += each->getNumChildElements();

        if (master != nullptr)
            master->setAttribute ("totalLessons", lessons);
    };

    auto record = [&] (int step)
    {
        updates->createNewChildElement ("update")->setAttribute ("updateID", step);
        result.changed = true;
    };

    for (int step = 0; step < numberOfSteps; ++step)
    {
        auto* recorded = updates->getChildElement (step);

        if (recorded != nullptr && recorded->getIntAttribute ("updateID") == step)
            continue;

        switch (step)
        {
            case 0:
                for (auto& [name, place] : onYourOwnLevels)
                {
                    auto lessonName = "On Your Own " + juce::String (StoreFiles::leadingNumber (name));

                    if (auto* target = level (name); target != nullptr && StoreFiles::findNamed (target, lessonName) == nullptr)
                        target->addChildElement (makeLesson (lessonName, "0" + juce::String (place) + " On Your Own", "task"));
                }

                recount();
                break;

            case 1:
                forEachNamed (level ("25. Dirtying Up Your Sound"), "Distortion and Waveforms", [] (juce::XmlElement& lesson)
                {
                    lesson.setAttribute ("name", "Distortion and Oscillators");
                    lesson.setAttribute ("path", "02 Distortion and Oscillators");
                });
                break;

            case 2:
                deleteNamed (level ("27. Trippy Swirl"), "Quiz 34");
                recount();
                break;

            case 3:
                setPath (level ("27. Trippy Swirl"), "On Your Own 27", "06 On Your Own");
                break;

            case 4: case 5: case 6: case 7:
            {
                auto& move = quizMoves[step - 4];

                if (auto* target = level (move.level))
                {
                    setPath (target, move.group, move.groupPath);
                    setPath (target, move.onYourOwn, move.onYourOwnPath);

                    if (StoreFiles::findNamed (target, move.quiz) == nullptr)
                        insertAt (target, makeLesson (move.quiz, move.quizPath, "quiz"), move.quizPosition);
                }

                recount();
                break;
            }

            case 8:
                if (auto* target = level ("33. Final Challenges"); target != nullptr && StoreFiles::findNamed (target, "On Your Own 33") == nullptr)
                {
                    auto* lesson = makeLesson ("On Your Own 33", "05 On Your Own", "task");
                    lesson->setAttribute ("score", "0");
                    insertAt (target, lesson, 4);
                }

                recount();
                break;

            case 9:
                if (usersMasterXml != nullptr
                    && usersMasterXml->getStringAttribute ("lastUser") == root.getStringAttribute ("username"))
                    AppStats::setLastUser (userFile.getFullPathName());
                break;

            case 10:
                if (section != nullptr)
                    deriveFinished (*section);
                break;

            case 11:
                root.setAttribute ("currentSection", corePack);

                if (auto* shouting = StoreFiles::findNamed (master, "THE ORLIMAR"))
                    shouting->setAttribute ("name", corePack);
                break;

            case 12:
            {
                auto* core = StoreFiles::findNamed (master, corePack);

                if (core == nullptr)
                    continue;   // not recorded: tried again at the next load

                assignLevelIds (core, corePack);

                for (auto* each : core->getChildIterator())
                    assignLevelIds (each, corePack);
                break;
            }

            case 13:
                if (StoreFiles::findChild (&root, "loadedPacks") == nullptr)
                    addLoadedPacks (root);
                break;

            case 14:
                if (auto* core = StoreFiles::findNamed (master, corePack))
                    for (int n = 3; n <= 31; ++n)
                        forEachNamed (core->getChildElement (n), "Group " + juce::String (n), [] (juce::XmlElement& lesson)
                        {
                            if (lesson.getStringAttribute ("finished") == "true")
                                lesson.setAttribute ("finishBonus", "true");
                        });
                break;

            case 15:
            {
                deleteNamed (level (level18), "Chorus Rate");
                auto* target = level (level26);
                deleteNamed (target, "Ring Mod and Waveforms");
                deleteNamed (target, "Quiz 32");

                if (target != nullptr && StoreFiles::findNamed (target, "Oscillator Mutations") == nullptr)
                    insertAt (target, oscillatorMutations(), 3);

                recount();
                break;
            }

            case 16:
                if (! newUser)
                    root.setAttribute ("upgradedV2", "true");
                break;

            case 17:
            {
                auto* from = level (level18);
                auto* moving = StoreFiles::findNamed (from, "Oscillator Mutations");

                if (moving == nullptr)
                    continue;   // not recorded

                from->removeChildElement (moving, true);

                // Moved, never doubled: level 26 may have it from step 15 already.
                if (auto* target = level (level26); target != nullptr && StoreFiles::findNamed (target, "Oscillator Mutations") == nullptr)
                    insertAt (target, oscillatorMutations(), 3);

                record (step);
                return finish();
            }

            default:
                break;
        }

        record (step);
    }

    return finish();
}
