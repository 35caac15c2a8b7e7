#pragma once

// The demo content as the tests walk it: the committed content/ folder, its packs'
// master files and every challenge with its hidden patches, resets and phrases, read
// through the program's own readers.

#include "engine/MidiPhrase.h"
#include "patch/PatchFile.h"
#include "platform/XmlFiles.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>
#include <vector>

namespace DemoCourse
{
    inline juce::File content()                       { return SourceTree::content(); }
    inline juce::File shared (const juce::String& p)  { return content().getChildFile ("shared").getChildFile (p); }

    inline const juce::String corePack { "The Orlimar" };

    inline std::unique_ptr<juce::XmlElement> parse (const juce::File& file)
    {
        return XmlFiles::parse (file);
    }

    /** One lesson of a pack's master file, with where its files lie. */
    struct Lesson
    {
        juce::String pack, level, name, type;
        int id = 0;
        juce::File challengeFolder;      ///< holds Index.xml (challenges and quizzes)
        juce::File demonstrationFolder;  ///< holds Demo.mp4 and the texts beside it
    };

    /** The lessons of a master file below `top` (content/shared or content/online); an
        add-on pack's lessons lie in its host's level folders. */
    inline std::vector<Lesson> lessonsOf (const juce::File& top, const juce::String& pack)
    {
        std::vector<Lesson> lessons;
        auto master = parse (top.getChildFile ("Challenges/" + pack + "/Master.xml"));
        auto coreMaster = parse (shared ("Challenges/" + corePack + "/Master.xml"));

        if (master == nullptr || coreMaster == nullptr)
            return lessons;

        const auto host = master->getStringAttribute ("trueLessonPack", pack);
        auto* coreSection = coreMaster->getChildByName ("section");
        auto* levels = master->getChildByName ("section") != nullptr ? master->getChildByName ("section") : master.get();

        for (auto* level : levels->getChildIterator())
        {
            juce::String levelPath = level->getStringAttribute ("path");

            for (auto* coreLevel : coreSection->getChildIterator())
                if (levelPath.isEmpty() && coreLevel->getIntAttribute ("id") == level->getIntAttribute ("id"))
                    levelPath = coreLevel->getStringAttribute ("path");

            for (auto* lesson : level->getChildIterator())
            {
                const auto relative = host + "/" + levelPath + "/" + lesson->getStringAttribute ("path");
                lessons.push_back ({ pack, level->getStringAttribute ("name"), lesson->getStringAttribute ("name"),
                                     lesson->getStringAttribute ("type"), lesson->getIntAttribute ("id"),
                                     top.getChildFile ("Challenges/" + relative),
                                     top.getChildFile ("Demonstrations/" + relative) });
            }
        }

        return lessons;
    }

    inline std::vector<Lesson> allPackLessons()
    {
        auto lessons = lessonsOf (content().getChildFile ("shared"), corePack);

        for (auto& more : { lessonsOf (content().getChildFile ("shared"), "Bright Corners"),
                            lessonsOf (content().getChildFile ("online"), "Night Drive") })
            lessons.insert (lessons.end(), more.begin(), more.end());

        return lessons;
    }

    /** One hidden patch of a challenge with what the challenge says about it. */
    struct HiddenPatch
    {
        juce::String challenge, name;
        juce::File patch, reset, phrase;
        bool bonus = false;
    };

    /** A challenge file and the folder it lies in. */
    struct Challenge
    {
        juce::String name;
        juce::File folder;
        std::unique_ptr<juce::XmlElement> root;

        const juce::XmlElement* controls() const   { return root != nullptr ? root->getFirstChildElement() : nullptr; }

        /** The element with `tag` among the elements after `after` (the reader's rule). */
        const juce::XmlElement* childAfter (const juce::XmlElement* after, const juce::String& tag) const
        {
            for (auto* e = after != nullptr ? after->getNextElement() : nullptr; e != nullptr; e = e->getNextElement())
                if (e->hasTagName (tag))
                    return e;

            return nullptr;
        }

        static juce::StringArray valuesOf (const juce::XmlElement* element)
        {
            juce::StringArray values;

            for (int i = 0; element != nullptr && i < element->getNumAttributes(); ++i)
                values.add (element->getAttributeValue (i));

            return values;
        }

        juce::StringArray presets() const   { return valuesOf (childAfter (controls(), "presets")); }
        juce::StringArray bonus() const     { return valuesOf (childAfter (controls(), "presetsBonus")); }
        juce::StringArray resets() const    { return valuesOf (root->getChildByName ("resets")); }
        juce::StringArray primary() const   { return valuesOf (root->getChildByName ("primary")); }

        juce::StringArray midiNames() const
        {
            if (root->getBoolAttribute ("sameNames"))
                return presets();

            return valuesOf (childAfter (childAfter (controls(), "presets"), "midiseqs"));
        }

        std::vector<HiddenPatch> hiddenPatches() const
        {
            std::vector<HiddenPatch> patches;
            const auto names = presets(), extra = bonus(), resetNames = resets(), midi = midiNames();
            const bool custom = root->getBoolAttribute ("customReset");

            for (int i = 0; i < names.size() + extra.size(); ++i)
            {
                const bool isBonus = i >= names.size();
                const int position = isBonus ? i - names.size() : i;
                HiddenPatch p { name, isBonus ? extra[position] : names[position], {}, {}, {}, isBonus };
                p.patch = folder.getChildFile ("Presets/" + p.name);
                p.reset = custom ? folder.getChildFile ("Presets/" + resetNames[position])
                                 : shared ("Challenges/Reset");
                p.phrase = folder.getChildFile ("Midi/" + midi[position] + ".mid");
                patches.push_back (p);
            }

            return patches;
        }
    };

    inline Challenge challengeIn (const juce::String& name, const juce::File& folder)
    {
        return { name, folder, parse (folder.getChildFile ("Index.xml")) };
    }

    /** Every challenge: the packs' challenge lessons, the Remakes and the open-lesson sample. */
    inline std::vector<Challenge> allChallenges()
    {
        std::vector<Challenge> challenges;

        for (const auto& lesson : allPackLessons())
            if (lesson.type == "chal")
                challenges.push_back (challengeIn (lesson.name, lesson.challengeFolder));

        for (const auto& entry : juce::RangedDirectoryIterator (shared ("Remakes"), false, "*", juce::File::findDirectories))
            challenges.push_back (challengeIn ("Remake " + entry.getFile().getFileName(), entry.getFile().getChildFile ("Challenge")));

        challenges.push_back (challengeIn ("Sample Lesson", content().getChildFile ("open-lesson/Sample Lesson/Challenge")));
        return challenges;
    }

    inline PatchValues readPatch (const juce::File& file)
    {
        PatchValues values {};
        EXPECT_EQ (PatchFile::read (file, values), PatchFile::ReadResult::ok) << file.getFullPathName();
        return values;
    }

    /** A MIDI file as the players read it: timestamps in seconds. */
    inline bool readMidi (const juce::File& file, juce::MidiFile& midi)
    {
        juce::FileInputStream stream (file);

        if (! stream.openedOk() || ! midi.readFrom (stream))
            return false;

        midi.convertTimestampTicksToSeconds();
        return true;
    }
}
