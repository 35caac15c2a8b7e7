// The challenge file as the reader sees it: booleans, the corrupt cases in the order the
// reader meets them, where "presets" and "midiseqs" may stand, reset and MIDI names, names
// that try to leave their folder, and the randomizer challenge's merge of finished lessons.
#include "challenge/ChallengeFile.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    using Problem = ChallengeFile::Problem;

    std::unique_ptr<juce::XmlElement> xml (const juce::String& text)
    {
        return juce::parseXML (text);
    }

    /** A parsed file with what the reader found in it (which points into the file). */
    struct Read
    {
        Read (const juce::String& text, bool randomizer = false, bool bonus = false)
            : root (xml (text)), contents (ChallengeFile::read (root.get(), randomizer, bonus)) {}

        std::unique_ptr<juce::XmlElement> root;
        ChallengeFile::Contents contents;
    };
}

TEST (ChallengeFile, BooleansFollowTheFrameworksFirstCharacterRule)
{
    const struct { const char* value; bool expected; } cases[] = {
        { "true", true }, { "True", true }, { "yes", true }, { "Y", true }, { "1", true }, { " 1", true }, { "t", true },
        { "false", false }, { "0", false }, { "no", false }, { "", false }, { " ", false }, { "on", false },
    };

    for (const auto& c : cases)
    {
        juce::XmlElement root ("challenge");
        root.setAttribute ("sameNames", c.value);
        EXPECT_EQ (ChallengeFile::readBool (root, "sameNames"), c.expected) << "\"" << c.value << "\"";
    }

    EXPECT_FALSE (ChallengeFile::readBool (juce::XmlElement ("challenge"), "sameNames"));
}

TEST (ChallengeFile, CorruptFilesAreToldApartInTheOrderTheReaderMeetsThem)
{
    const struct { const char* text; bool randomizer; Problem expected; } cases[] = {
        { "", false, Problem::noRoot },
        { "<challenge/>", false, Problem::noControls },
        { "<challenge/>", true, Problem::noControls },
        { "<challenge><controls/></challenge>", false, Problem::noPresets },
        { "<challenge><controls/></challenge>", true, Problem::none },
        // "presets" as the first child is the control element, not the patch list.
        { "<challenge><presets p0='a'/><midiseqs p0='a'/></challenge>", false, Problem::noPresets },
        { "<challenge><controls/><presets/><midiseqs/></challenge>", false, Problem::emptyPresets },
        { "<challenge><controls/><presets/></challenge>", true, Problem::emptyPresets },
        { "<challenge><controls/><presets p0='a'/></challenge>", false, Problem::noMidiSeqs },
        // "midiseqs" before "presets" is not found.
        { "<challenge><controls/><midiseqs p0='a'/><presets p0='a'/></challenge>", false, Problem::noMidiSeqs },
        { "<challenge sameNames='1'><controls/><midiseqs p0='a'/><presets p0='a'/></challenge>", false, Problem::none },
        { "<challenge><controls/><PRESETS p0='a'/><MidiSeqs p0='b'/></challenge>", false, Problem::none },
        // Weights count only in a randomizer challenge, and there one past the bound spoils the file.
        { "<challenge><controls/><presets p0='a'/><randomizerWeights><w name='voiceMode'><m name='2' weight='2000000000/4'/>"
          "</w></randomizerWeights></challenge>", true, Problem::weightsTooLarge },
        { "<challenge><controls/><presets p0='a'/><randomizerWeights><w name='delayTime'><v name='3' weight='1/-3000000000'/>"
          "</w></randomizerWeights></challenge>", true, Problem::weightsTooLarge },
        { "<challenge sameNames='1'><controls/><presets p0='a'/><randomizerWeights><w name='voiceMode'>"
          "<m name='2' weight='2000000000/4'/></w></randomizerWeights></challenge>", false, Problem::none },
    };

    for (const auto& c : cases)
    {
        auto root = xml (c.text);
        const auto contents = ChallengeFile::read (root.get(), c.randomizer, false);
        EXPECT_EQ ((int) contents.problem, (int) c.expected) << c.text << (c.randomizer ? " (randomizer)" : "");
    }
}

TEST (ChallengeFile, NamesComeInDocumentOrderAndMidiCanFollowThePresets)
{
    Read file ("<challenge><controls cutoff='1'/><midiseqs p0='x'/><presets b='Two' a='One'/>"
               "<hints/><midiseqs q='Two.mid' p='One.mid'/><primary x='cutoff' y='res'/></challenge>");
    auto& c = file.contents;
    ASSERT_EQ ((int) c.problem, (int) Problem::none);
    EXPECT_EQ (c.presetNames, juce::StringArray ({ "Two", "One" }));
    EXPECT_EQ (c.midiNames, juce::StringArray ({ "Two.mid", "One.mid" }));
    EXPECT_EQ (c.primaryControls, juce::StringArray ({ "cutoff", "res" }));
    EXPECT_EQ (c.controls->getStringAttribute ("cutoff"), "1");

    Read same ("<challenge sameNames='yes'><controls/><presets p0='Bass' p1='Lead'/></challenge>");
    EXPECT_EQ (same.contents.midiNames, same.contents.presetNames);

    // During a bonus round only "presetsBonus" counts.
    Read bonus ("<challenge sameNames='1'><controls/><presets p0='A'/><presetsBonus p0='B'/></challenge>", false, true);
    EXPECT_EQ (bonus.contents.presetNames, juce::StringArray ({ "B" }));
    Read noBonus ("<challenge sameNames='1'><controls/><presets p0='A'/></challenge>", false, true);
    EXPECT_EQ ((int) noBonus.contents.problem, (int) Problem::noPresets);
}

TEST (ChallengeFile, ResetNamesNeverIndexPastTheirList)
{
    const struct { const char* text; const char* applied; std::vector<const char*> byPatch; } cases[] = {
        // Without "customReset" a "resets" element is ignored: the host's reset stays.
        { "<c sameNames='1'><k/><presets a='1' b='2' c='3'/><resets a='R1'/></c>", "", { "", "", "" } },
        { "<c sameNames='1' customReset='1'><k/><presets a='1' b='2' c='3'/></c>", "Reset", { "Reset", "Reset", "Reset" } },
        { "<c sameNames='1' customReset='1'><k/><presets a='1' b='2' c='3'/><resets/></c>", "Reset", { "Reset", "Reset", "Reset" } },
        { "<c sameNames='1' customReset='1'><k/><presets a='1' b='2' c='3'/><resets a='R1' b='R2'/></c>", "R1", { "R1", "R2", "R1" } },
    };

    for (const auto& c : cases)
    {
        const Read file (c.text);
        const auto& contents = file.contents;
        EXPECT_EQ (contents.resetToApply, c.applied) << c.text;

        for (int i = 0; i < (int) c.byPatch.size(); ++i)
            EXPECT_EQ (ChallengeFile::resetNameFor (contents, i), c.byPatch[(size_t) i]) << c.text << " patch " << i;
    }
}

TEST (ChallengeFile, ARandomizerFileWithoutPresetsPlaysOneRandomPosition)
{
    const Read file ("<c><controls/><randomizerweights/><RandomizerExcludedRules/></c>", true);
    const auto& c = file.contents;
    ASSERT_EQ ((int) c.problem, (int) Problem::none);
    EXPECT_EQ (c.presetNames, juce::StringArray (juce::String()));
    EXPECT_NE (c.randomizerWeights, nullptr);
    EXPECT_NE (c.randomizerExcludedRules, nullptr);

    // Outside a randomizer challenge the randomizer's elements are not looked for.
    const Read lesson ("<c sameNames='1'><controls/><presets a='x'/><randomizerWeights/></c>");
    EXPECT_EQ (lesson.contents.randomizerWeights, nullptr);
}

TEST (ChallengeFile, NamesThatLeaveTheirFolderCountAsMissing)
{
    TemporaryFolder folder;
    const auto presets = folder.file ("Lesson/Presets");

    const struct { const char* name; bool inside; } cases[] = {
        { "Hollow Square", true }, { "Sub/Patch", true }, { "a..b", true },
        { "", false }, { "..", false }, { "../Index.xml", false }, { "../../Other Lesson/Presets/X", false },
        { "Sub/../../Index.xml", false }, { "/etc/passwd", false }, { "~/secret", false }, { "..\\x", false },
    };

    for (const auto& c : cases)
    {
        const auto file = ChallengeFile::resolveInside (presets, c.name);
        EXPECT_EQ (file != juce::File(), c.inside) << c.name;

        if (c.inside)
        {
            EXPECT_TRUE (file.isAChildOf (presets)) << c.name;
        }
    }
}

//==============================================================================
TEST (ChallengeFile, FinishedAndCurrentChallengeLessonsAreListedWithTheirFolders)
{
    auto section = xml ("<section name='The Orlimar'>"
                        "  <level path='01 Basics'>"
                        "    <lesson name='A' path='01 A' type='chal' finished='true'/>"
                        "    <lesson name='B' path='02 B' type='quiz' finished='true'/>"
                        "    <lesson name='C' path='03 C' type='chal' finished='false'/>"
                        "  </level>"
                        "  <milestone/>"
                        "  <level path='02 Filter'>"
                        "    <lesson name='D' path='01 D' type='chal' finished='false'/>"
                        "    <lesson name='E' path='02 E' type='chal' finished='True'/>"
                        "  </level>"
                        "</section>");

    EXPECT_EQ (ChallengeFile::finishedLessons (*section, "D"),
               juce::StringArray ({ "The Orlimar/01 Basics/01 A/|A", "The Orlimar/02 Filter/01 D/|D" }));
}

TEST (ChallengeFile, TheMergeOnlyTurnsExactZerosIntoOnes)
{
    const struct { const char* base; const char* finished; const char* expected; } cases[] = {
        { "cutoff='0'", "cutoff='1'", "cutoff=\"1\"" },
        { "", "cutoff='1'", "" },                                // never added
        { "cutoff='2'", "cutoff='1'", "cutoff=\"2\"" },          // other values stay
        { "cutoff='0'", "cutoff='1.0'", "cutoff=\"0\"" },        // exact "1" only
        { "cutoff='00'", "cutoff='1'", "cutoff=\"00\"" },        // exact "0" only
        { "lfoTriOnly='0' osc1Tri='0' res='0'", "lfoTriOnly='1' osc1Tri='1' res='1'",
          "lfoTriOnly=\"0\" osc1Tri=\"0\" res=\"1\"" },
    };

    for (const auto& c : cases)
    {
        auto base = xml (juce::String ("<controls ") + c.base + "/>");
        auto finished = xml (juce::String ("<controls ") + c.finished + "/>");
        ChallengeFile::mergeFinishedControls (*base, *finished);

        const auto text = base->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        const juce::String expected (c.expected);
        EXPECT_EQ (text, expected.isEmpty() ? juce::String ("<controls/>") : "<controls " + expected + "/>")
            << c.base << " + " << c.finished;
    }
}

TEST (ChallengeFile, TheRandomizerSettingsAreRemovedWhateverTheirCase)
{
    auto root = xml ("<c><controls/><randomizerWeights/><presets a='x'/><RANDOMIZEREXCLUDEDRULES/><randomizerweights/></c>");
    ChallengeFile::removeRandomizerSettings (*root);
    EXPECT_EQ (root->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<c><controls/><presets a=\"x\"/></c>");
}

TEST (ChallengeFile, AListOfMorePatchesThanAnyLessonPlaysIsCorrupt)
{
    for (int count : { ChallengeFile::maxPatches, ChallengeFile::maxPatches + 1 })
    {
        juce::String presets;
        for (int i = 0; i < count; ++i)
            presets << " p" << i << "='Patch " << i << "'";

        for (bool randomizer : { false, true })
        {
            const Read file ("<challenge sameNames='1'><controls/><presets" + presets + "/></challenge>", randomizer);
            const bool within = count <= ChallengeFile::maxPatches;
            EXPECT_EQ ((int) file.contents.problem, (int) (within ? Problem::none : Problem::tooManyPatches)) << count;
            EXPECT_EQ (file.contents.presetNames.size(), within ? count : 0) << count;
        }
    }
}
