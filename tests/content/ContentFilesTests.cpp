// The demo content's files, through the readers the program uses: every lesson has what
// its type needs, patches are byte for byte what the preset writer writes, phrases load
// and hold notes, subtitles run forward, summaries parse.

#include "DemoCourse.h"

#include <juce_audio_formats/juce_audio_formats.h>

using namespace DemoCourse;

namespace
{
    bool exists (const juce::File& f)   { return f.existsAsFile(); }

    std::vector<juce::File> filesBelow (const juce::File& folder, const juce::String& pattern)
    {
        std::vector<juce::File> files;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, pattern, juce::File::findFiles))
            files.push_back (entry.getFile());

        std::sort (files.begin(), files.end());
        return files;
    }
}

TEST (DemoContentFiles, TheCourseHasItsLevelsAndLessonsInOrder)
{
    std::vector<juce::String> seen;

    for (const auto& lesson : lessonsOf (content().getChildFile ("shared"), corePack))
        seen.push_back (lesson.level + " | " + juce::String (lesson.id) + " " + lesson.name + " (" + lesson.type + ")");

    EXPECT_EQ (seen, (std::vector<juce::String> {
        "1. Your Basic Sound | 100 Saw and Pulse Waveforms (chal)",
        "1. Your Basic Sound | 200 Quiz 1 (quiz)",
        "1. Your Basic Sound | 300 On Your Own 1 (task)",
        "11. Moving the Filter | 100 Cutoff and Resonance (chal)",
        "11. Moving the Filter | 700 Group 3 (chal)",
        "12. Shaping the Attack | 100 Attack and Release (chal)",
        "12. Shaping the Attack | 200 On Your Own 12 (task)",
        "22. Wide and Detuned | 100 Unison Width (chal)",
        "22. Wide and Detuned | 700 Detune and Chorus (chal)",
        "23. Echo Space | 100 Delay Time (chal)",
        "33. Final Round | 400 Last Patch (chal)",
        "33. Final Round | 500 Quiz 2 (quiz)" }));

    auto master = parse (shared ("Challenges/The Orlimar/Master.xml"));
    ASSERT_NE (master, nullptr);
    int levelId = 100;

    for (auto* level : master->getChildByName ("section")->getChildIterator())
    {
        EXPECT_EQ (level->getIntAttribute ("id"), levelId) << level->getStringAttribute ("name");
        levelId += 100;
        const auto name = level->getStringAttribute ("name");
        EXPECT_EQ (level->getStringAttribute ("path"),
                   juce::String (name.getIntValue()).paddedLeft ('0', 2) + " " + name.fromFirstOccurrenceOf (". ", false, false));

        for (auto* lesson : level->getChildIterator())
        {
            const bool first = levelId == 200 && lesson == level->getFirstChildElement();
            EXPECT_EQ (lesson->getStringAttribute ("finished"), "false");
            EXPECT_EQ (lesson->getStringAttribute ("score"), "0");
            EXPECT_EQ (lesson->getStringAttribute ("ul"), first ? "true" : "false") << lesson->getStringAttribute ("name");
            EXPECT_EQ (lesson->getStringAttribute ("path"),
                       juce::String (lesson->getIntAttribute ("id") / 100).paddedLeft ('0', 2) + " " + lesson->getStringAttribute ("name"));
        }
    }
}

TEST (DemoContentFiles, EveryLessonHasTheFilesItsTypeNeeds)
{
    const auto lessons = allPackLessons();
    ASSERT_EQ (lessons.size(), 15u);

    for (const auto& lesson : lessons)
    {
        SCOPED_TRACE ((lesson.pack + " / " + lesson.name).toStdString());
        const auto index = lesson.challengeFolder.getChildFile ("Index.xml");
        const auto demo = lesson.demonstrationFolder.getChildFile ("Demo.mp4");

        if (lesson.type == "task")
        {
            EXPECT_TRUE (exists (demo));
            EXPECT_TRUE (exists (lesson.demonstrationFolder.getChildFile ("English.srt")));
            EXPECT_TRUE (exists (lesson.demonstrationFolder.getChildFile ("EnglishSummary.xml")));
            EXPECT_EQ (lesson.pack, corePack) << "a task's video is checked in its own pack's folder";
            continue;
        }

        auto root = parse (index);
        ASSERT_NE (root, nullptr);

        if (lesson.type == "quiz")
        {
            EXPECT_EQ (root->getTagName(), "quiz");
            continue;
        }

        ASSERT_EQ (lesson.type, "chal");
        EXPECT_EQ (exists (demo), ! root->hasAttribute ("noVid"));

        if (exists (demo))
        {
            EXPECT_TRUE (exists (lesson.demonstrationFolder.getChildFile ("English.srt")));
            EXPECT_TRUE (exists (lesson.demonstrationFolder.getChildFile ("EnglishSummary.xml")));
            EXPECT_FALSE (exists (demo.withFileExtension ("mp3"))) << "an .mp3 beside the video marks an old pack";
        }
    }

    EXPECT_TRUE (exists (shared ("Demonstrations/Bright Corners/Launch.mp4")));
    EXPECT_TRUE (exists (content().getChildFile ("online/Demonstrations/Night Drive/Launch.mp4")));
}

TEST (DemoContentFiles, ChallengeFilesKeepClearOfTheReadersFaults)
{
    const auto challenges = allChallenges();
    ASSERT_EQ (challenges.size(), 16u);

    for (const auto& challenge : challenges)
    {
        SCOPED_TRACE (challenge.name.toStdString());
        ASSERT_NE (challenge.root, nullptr);
        ASSERT_NE (challenge.controls(), nullptr);

        const auto presets = challenge.presets();
        EXPECT_FALSE (presets.isEmpty()) << "presets after the control element, at least one";
        EXPECT_EQ (challenge.midiNames().size(), presets.size()) << "midiseqs after presets, as many";

        if (challenge.root->getBoolAttribute ("customReset"))
        {
            EXPECT_EQ (challenge.resets().size(), presets.size());
        }

        if (! challenge.bonus().isEmpty())
        {
            EXPECT_EQ (challenge.bonus().size(), presets.size());
        }

        for (const auto& patch : challenge.hiddenPatches())
        {
            EXPECT_TRUE (exists (patch.patch)) << patch.name;
            EXPECT_TRUE (exists (patch.reset)) << patch.name;
            EXPECT_TRUE (exists (patch.phrase)) << patch.name;
        }

        const juce::StringArray lessonKeys { "osc2SemiBetween", "aAmp2", "osc1Tri", "osc1Sine", "osc2Tri", "osc2Sine",
                                             "highPass", "bandPass", "lfoTriOnly", "modWheel", "pitchWheel", "velColor" };

        for (int i = 0; i < challenge.controls()->getNumAttributes(); ++i)
        {
            const auto key = challenge.controls()->getAttributeName (i);
            EXPECT_TRUE (SynthParams::isKnownId (key) || key.endsWith ("Label") || lessonKeys.contains (key)) << key;
        }

        for (const auto& id : challenge.primary())
            EXPECT_TRUE (SynthParams::isKnownId (id)) << id;

        if (auto* hints = challenge.root->getChildByName ("hints"))
            for (auto* hint : hints->getChildIterator())
            {
                EXPECT_TRUE (juce::XmlElement::isValidXmlName (hint->getStringAttribute ("name")));

                for (auto* bubble : hint->getChildIterator())
                    EXPECT_TRUE (juce::XmlElement::isValidXmlName (bubble->getStringAttribute ("name", "bubble")));
            }
    }
}

TEST (DemoContentFiles, QuizzesNameFilesThatExist)
{
    int questions = 0;

    for (const auto& lesson : allPackLessons())
    {
        if (lesson.type != "quiz")
            continue;

        auto quiz = parse (lesson.challengeFolder.getChildFile ("Index.xml"));
        ASSERT_NE (quiz, nullptr);

        for (auto* q : quiz->getChildIterator())
        {
            SCOPED_TRACE ((lesson.name + ": " + q->getStringAttribute ("question")).toStdString());
            ++questions;
            const auto answer = q->getStringAttribute ("answer");
            ASSERT_TRUE (juce::StringArray ({ "a", "b", "c", "d" }).contains (answer));
            EXPECT_TRUE (q->getStringAttribute (answer).isNotEmpty());

            if (q->getStringAttribute ("type") != "audio")
                continue;

            for (auto letter : { "a", "b", "c", "d" })
            {
                if (q->getStringAttribute (letter).isEmpty())
                    continue;

                const auto patchName = q->getStringAttribute (letter).replace ("/", " ") + q->getStringAttribute ("pSuffix");
                readPatch (lesson.challengeFolder.getChildFile ("Presets/" + patchName));

                const auto midiName = "Midi" + (q->getBoolAttribute ("addLetterToMidiPath") ? juce::String (" ") + letter : juce::String())
                                      + q->getStringAttribute ("mSuffix") + ".mid";
                EXPECT_TRUE (exists (lesson.challengeFolder.getChildFile ("Midi/" + midiName))) << midiName;
            }
        }
    }

    EXPECT_EQ (questions, 7);
}

TEST (DemoContentFiles, PatchesRoundTripByteForByteThroughThePresetWriter)
{
    auto patches = filesBelow (content(), "*");
    int checked = 0;

    for (const auto& file : patches)
    {
        const bool isPatch = file.getParentDirectory().getFileName() == "Presets"
                             || file.getParentDirectory().getFileName() == "patches"
                             || file == shared ("Challenges/Reset");

        if (! isPatch)
            continue;

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        auto values = readPatch (file);
        juce::MemoryOutputStream written;
        PatchFile::createPresetElement (values)->writeTo (written);

        EXPECT_EQ (written.getMemoryBlock(), bytes) << file.getFullPathName();
        ++checked;
    }

    EXPECT_GE (checked, 60);
}

TEST (DemoContentFiles, PhrasesLoadAsFormatOneFilesAndHoldNotes)
{
    const auto phrases = filesBelow (content(), "*.mid");
    ASSERT_GE (phrases.size(), 25u);

    for (const auto& file : phrases)
    {
        SCOPED_TRACE (file.getFullPathName().toStdString());
        juce::MidiFile midi;
        ASSERT_TRUE (readMidi (file, midi));
        EXPECT_EQ (midi.getNumTracks(), 2) << "a tempo track and one note track";

        const auto phrase = MidiPhrase::fromFile (midi);
        int notes = 0;

        for (const auto& e : phrase.events)
            notes += (e.size == 3 && (e.bytes[0] & 0xf0) == 0x90 && e.bytes[2] > 0) ? 1 : 0;

        EXPECT_GT (notes, 0);
        EXPECT_GE (phrase.tempo, 90.0 - 0.01) << "tempo events hold whole microseconds";
        EXPECT_LE (phrase.tempo, 120.0 + 0.01);

        const double bars = phrase.lastEventSeconds() * phrase.tempo / 60.0 / 4.0;
        EXPECT_GT (bars, 0.0);
        EXPECT_LE (bars, 4.0 + 1e-6);
    }
}

TEST (DemoContentFiles, SubtitleCuesRunForward)
{
    const auto files = filesBelow (content(), "*.srt");
    ASSERT_GE (files.size(), 14u);

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFullPathName().toStdString());
        auto text = file.loadFileAsString();
        EXPECT_FALSE (text.startsWithChar ((juce::juce_wchar) 0xfeff));
        double lastEnd = 0.0;
        int cues = 0;

        auto seconds = [] (juce::String stamp)
        {
            auto parts = juce::StringArray::fromTokens (stamp.trim().replaceCharacter (',', ':'), ":", {});
            return parts[0].getIntValue() * 3600.0 + parts[1].getIntValue() * 60.0 + parts[2].getIntValue() + parts[3].getIntValue() / 1000.0;
        };

        for (const auto& line : juce::StringArray::fromLines (text))
        {
            if (! line.contains ("-->"))
                continue;

            const double start = seconds (line.upToFirstOccurrenceOf ("-->", false, false));
            const double end = seconds (line.fromFirstOccurrenceOf ("-->", false, false));
            EXPECT_LT (start, end) << line;
            EXPECT_GE (start, lastEnd) << line;
            EXPECT_LE (end, 3.0) << "within the video";
            lastEnd = end;
            ++cues;
        }

        EXPECT_GE (cues, 2);
    }
}

TEST (DemoContentFiles, SummariesParseIntoTitledGroupsWithALink)
{
    const auto files = filesBelow (content(), "*Summary.xml");
    ASSERT_GE (files.size(), 13u);

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFullPathName().toStdString());
        auto summary = parse (file);
        ASSERT_NE (summary, nullptr);
        EXPECT_GE (summary->getNumChildElements(), 2);
        EXPECT_LE (summary->getNumChildElements(), 3);
        bool link = false, longLine = false;

        for (auto* group : summary->getChildIterator())
        {
            const auto lines = juce::StringArray::fromLines (group->getAllSubText());
            EXPECT_GE (lines.size(), 2) << "a title and at least one bullet";

            for (const auto& line : lines)
            {
                link = link || line.contains ("[url=\"https://example.com/");
                longLine = longLine || line.length() > 70;
            }
        }

        EXPECT_TRUE (link);
        EXPECT_TRUE (longLine) << "a line the panel has to wrap";

        if (file.getFileName().startsWith ("Japanese"))
        {
            const auto text = summary->getFirstChildElement()->getAllSubText();
            const auto longest = juce::StringArray::fromLines (text)[1];
            EXPECT_GT (longest.length(), 60);
            EXPECT_FALSE (longest.containsChar (' ')) << "broken only by the ideographic comma";
            EXPECT_TRUE (longest.containsChar ((juce::juce_wchar) 0x3001));
        }
    }
}

TEST (DemoContentFiles, SoundsAndVideosAreWhereThePlayersLook)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (auto name : { "stars0.wav", "stars1.wav", "stars2.wav", "stars3.wav", "Response0Stars.mp3", "Response1Stars.mp3",
                       "Response2Stars.mp3", "Response3Stars.mp3", "quizCorrect.wav", "quizIncorrect.wav", "finishFail.wav",
                       "finishPass.wav", "finish100.wav", "milestone.wav", "certificate.wav", "Woodblock.wav" })
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (shared ("Audio").getChildFile (name)));
        ASSERT_NE (reader, nullptr) << name;
        EXPECT_GT (reader->lengthInSamples, 1000) << name;
        EXPECT_EQ (reader->numChannels, 1u) << name;
    }

    for (auto name : { "Overview", "Lessons", "Standalone Synth and Ostrel", "What's New in V2", "Intro" })
        EXPECT_TRUE (exists (shared ("Help Videos").getChildFile (name).getChildFile (juce::String (name) + ".mp4"))) << name;

    EXPECT_TRUE (exists (shared ("Help Videos/Overview/English.srt")));
    EXPECT_TRUE (exists (shared ("Misc Videos/certificate.mp4")));
    EXPECT_TRUE (exists (content().getChildFile ("open-lesson/Sample Lesson/Demonstration/Demo.mp4")));
}

TEST (DemoContentFiles, TheJapaneseFileTranslatesOurTitles)
{
    juce::LocalisedStrings japanese (shared ("Languages/Japanese.txt"), true);

    EXPECT_EQ (japanese.getLanguageName(), "Japanese");
    EXPECT_EQ (japanese.translate ("Quiz"), juce::String (juce::CharPointer_UTF8 ("\xe3\x82\xaf\xe3\x82\xa4\xe3\x82\xba")));
    EXPECT_NE (japanese.translate ("Saw and Pulse Waveforms"), "Saw and Pulse Waveforms");
}

TEST (DemoContentFiles, RemakesCatalogueListsOurFourRemakes)
{
    auto index = parse (shared ("Remakes/Index.xml"));
    ASSERT_NE (index, nullptr);
    EXPECT_FALSE (shared ("Remakes/index.xml").exists() && shared ("Remakes/index.xml") != shared ("Remakes/Index.xml"));
    EXPECT_EQ (shared ("RemakesVersion.txt").loadFileAsString().trim(), "1");

    auto master = parse (shared ("Challenges/The Orlimar/Master.xml"));
    juce::StringArray levels;

    for (auto* level : master->getChildByName ("section")->getChildIterator())
        levels.add (level->getStringAttribute ("name"));

    auto* items = index->getChildByName ("Items");
    ASSERT_NE (items, nullptr);
    EXPECT_EQ (items->getNumChildElements(), 4);
    int withoutPatchType = 0;

    for (auto* item : items->getChildIterator())
    {
        const auto name = item->getChildByName ("Name")->getAllSubText();
        EXPECT_TRUE (exists (shared ("Remakes/" + name + "/Challenge/Index.xml"))) << name;
        EXPECT_TRUE (item->getChildByName ("WebPage")->getAllSubText().startsWith ("https://example.com/"));
        EXPECT_TRUE (levels.contains (item->getChildByName ("OrlimarLevel")->getAllSubText())) << name;
        withoutPatchType += item->getChildByName ("PatchType") == nullptr ? 1 : 0;
    }

    EXPECT_EQ (withoutPatchType, 1);
}

TEST (DemoContentFiles, AddOnPacksPointIntoTheirHostsLevels)
{
    auto core = parse (shared ("Challenges/The Orlimar/Master.xml"));

    for (auto pack : { shared ("Challenges/Bright Corners/Master.xml"),
                       content().getChildFile ("online/Challenges/Night Drive/Master.xml") })
    {
        auto master = parse (pack);
        ASSERT_NE (master, nullptr) << pack.getFullPathName();
        EXPECT_EQ (master->getStringAttribute ("trueLessonPack"), corePack);
        EXPECT_TRUE (master->hasAttribute ("minimumKelvoraVersion"));
        EXPECT_TRUE (master->hasAttribute ("version"));

        for (auto* level : master->getChildIterator())
        {
            juce::XmlElement* host = nullptr;

            for (auto* l : core->getChildByName ("section")->getChildIterator())
                if (l->getIntAttribute ("id") == level->getIntAttribute ("id"))
                    host = l;

            ASSERT_NE (host, nullptr) << "every level id names a host level";

            for (auto* lesson : level->getChildIterator())
            {
                EXPECT_NE (lesson->getStringAttribute ("type"), "task");
                EXPECT_EQ (lesson->getStringAttribute ("ul"), "false");
                EXPECT_EQ (lesson->getStringAttribute ("finished"), "false");

                if (lesson->getStringAttribute ("integration") == "swap")
                {
                    bool sameId = false;

                    for (auto* l : host->getChildIterator())
                        sameId = sameId || l->getIntAttribute ("id") == lesson->getIntAttribute ("id");

                    EXPECT_TRUE (sameId) << "a swap stands for a host lesson with its id";
                }
            }
        }
    }
}
