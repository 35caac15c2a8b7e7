#include "patch/PatchFile.h"
#include "support/SourceTree.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    float valueOf (const PatchValues& values, const char* id)
    {
        return values[(size_t) SynthParams::indexFromId (id)];
    }

    juce::File writeText (const TemporaryFolder& folder, const juce::String& name, const juce::String& text)
    {
        auto file = folder.file (name);
        file.replaceWithText (text);
        return file;
    }

    // The patch behind tests/fixtures/patches/preset-layout.xml, in index order.
    PatchValues layoutFixturePatch()
    {
        return { 1, 1, 1, 4, 2, 0, 7, 9, -3, 0.12f, 0.5f, 0.3f, 0, -82, -12.5f, 0, 1, 1, 1, 0.25f, 0.775f,
                 0.428f, 0, 1890, 1, 10000, 0.74f, 2, 1890, 0.2f, 15, 0, 0, 0.5f, 3, 1, 0, 1, 1, 2, 1e-05f,
                 1, 9, 0, 0, 1, 70, 2, 0.5f, 1, 0, 3, 0, 1, 0.09f, 0, -2, 4, 12.3456789f, 0.8f, 0, 1, 0, 2,
                 0.5f, 0, 0.13f, 0.5f, 0.17f };
    }
}

TEST (PatchFile, PresetWriterLayoutIsByteExact)
{
    TemporaryFolder folder;
    auto file = folder.file ("Sub Folder/preset.xml");   // the writer creates the folder

    ASSERT_TRUE (PatchFile::writePreset (layoutFixturePatch(), file));

    juce::MemoryBlock written, expected;
    file.loadFileAsData (written);
    SourceTree::fixtures().getChildFile ("patches/preset-layout.xml").loadFileAsData (expected);

    EXPECT_EQ (written.toString(), expected.toString());
    EXPECT_TRUE (written == expected);
}

TEST (PatchFile, SavedFileStartsWithDeclarationThenBlankLineAndUsesCrLf)
{
    TemporaryFolder folder;
    auto file = folder.file ("p.xml");
    ASSERT_TRUE (PatchFile::writePreset (SynthParams::defaultPatch(), file));

    auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Kelvora "));
    EXPECT_TRUE (text.endsWith ("/>\r\n"));
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1);
    EXPECT_FALSE (text.contains ("osc1Semi"));
}

TEST (PatchFile, SaveThenLoadKeepsCombosAndTogglesExactlyAndSlidersToSixDigits)
{
    TemporaryFolder folder;
    auto original = layoutFixturePatch();
    auto file = folder.file ("roundtrip.xml");
    ASSERT_TRUE (PatchFile::writePreset (original, file));

    PatchValues loaded {};
    ASSERT_EQ (PatchFile::read (file, loaded), PatchFile::ReadResult::ok);

    for (int i = 0; i < SynthParams::numParams; ++i)
    {
        auto want = original[(size_t) i];
        auto got = loaded[(size_t) i];

        if (SynthParams::controlTypeFor (i) != "slider" || i == 5)
            EXPECT_EQ (got, want) << SynthParams::ids[(size_t) i];
        else
            EXPECT_NEAR (got, want, std::abs (want) * 5e-6 + 1e-12) << SynthParams::ids[(size_t) i];
    }

    EXPECT_FLOAT_EQ (valueOf (loaded, "distAmt"), 12.3457f);   // six significant digits kept
}

TEST (PatchFile, Version1LfoAmountMigration)
{
    struct Row { const char* attributes; float expectedLfoAmt; };

    const Row rows[] = {
        { "lfoAmt=\"0.5\" lfoDest=\"9\"",                 0.25f },   // 0.125 doubled for CUTOFF
        { "lfoAmt=\"0.9\" lfoDest=\"5\"",                 1.0f },    // 1.458 capped for PW
        { "lfoAmt=\"0.5\" lfoDest=\"2\"",                 0.125f },  // PITCH: cubed only
        { "lfoAmt=\"0.5\" lfoDest=\"9\" version=\"1\"",   0.25f },
        { "lfoAmt=\"0.5\" lfoDest=\"9\" version=\"2\"",   0.5f },
        { "lfoAmt=\"0.5\" lfoDest=\"9\" version=\"0\"",   0.5f },
        { "lfoAmt=\"0.5\" lfoDest=\"9\" version=\"3\"",   0.5f },
    };

    TemporaryFolder folder;

    for (const auto& row : rows)
    {
        auto file = writeText (folder, "v.xml", juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelvora osc1On=\"1\" ")
                                                    + row.attributes + "/>\n");
        PatchValues values {};
        ASSERT_EQ (PatchFile::read (file, values), PatchFile::ReadResult::ok) << row.attributes;
        EXPECT_FLOAT_EQ (valueOf (values, "lfoAmt"), row.expectedLfoAmt) << row.attributes;
    }
}

TEST (PatchFile, RejectsWhatIsNotAPreset)
{
    TemporaryFolder folder;
    PatchValues values = SynthParams::defaultPatch();
    values[0] = 0.5f;   // must stay untouched by a refused read

    const juce::String texts[] = {
        "<kelvora cutoff=\"0.5\"/>",     // tag compared case-sensitively
        "<KELVORA cutoff=\"0.5\"/>",
        "<Other cutoff=\"0.5\"/>",
        "just some text",                // does not parse
        "",
    };

    for (const auto& text : texts)
    {
        auto file = writeText (folder, "bad.xml", text);
        EXPECT_EQ (PatchFile::read (file, values), PatchFile::ReadResult::notAPreset) << text;
        EXPECT_EQ (values[0], 0.5f);
    }

    EXPECT_EQ (PatchFile::read (folder.file ("missing.xml"), values), PatchFile::ReadResult::notAPreset);
    EXPECT_EQ (PatchFile::read (juce::File(), values), PatchFile::ReadResult::noFile);
}

TEST (PatchFile, MissingAndNonNumericAttributesReadAsZeroButOsc1SemiKeepsItsDefault)
{
    TemporaryFolder folder;
    auto file = writeText (folder, "empty.xml", "<Kelvora osc2On=\"0\" cutoff=\"abc\" res=\"0.5\" osc1Semi=\"12\" author=\"Someone\"/>");

    PatchValues values {};
    ASSERT_EQ (PatchFile::read (file, values), PatchFile::ReadResult::ok);

    for (int i = 0; i < SynthParams::numParams; ++i)
    {
        if (i == SynthParams::indexFromId ("res"))
            EXPECT_EQ (values[(size_t) i], 0.5f);
        else if (i == 5)
            EXPECT_EQ (values[(size_t) i], SynthParams::ranges[5].defaultValue);   // no control: never read
        else
            EXPECT_EQ (values[(size_t) i], 0.0f) << SynthParams::ids[(size_t) i];
    }
}

TEST (PatchFile, OutOfRangeValuesArePassedOnAndSanitisedWhereTheEngineTakesThem)
{
    TemporaryFolder folder;
    auto file = writeText (folder, "wild.xml", "<Kelvora lfoWave=\"9\" osc1PW=\"3\" version=\"2\"/>");

    PatchValues values {};
    ASSERT_EQ (PatchFile::read (file, values), PatchFile::ReadResult::ok);

    auto lfoWave = SynthParams::indexFromId ("lfoWave");
    auto pulseWidth = SynthParams::indexFromId ("osc1PW");
    EXPECT_EQ (values[(size_t) lfoWave], 9.0f);
    EXPECT_EQ (SynthParams::sanitise (lfoWave, values[(size_t) lfoWave]), 6.0f);
    EXPECT_EQ (SynthParams::sanitise (pulseWidth, values[(size_t) pulseWidth]), 0.5f);
}

TEST (PatchFile, DoctypeCannotPullInAnotherFile)
{
    TemporaryFolder folder;
    writeText (folder, "secret.txt", "cutoff=\"0.1\"");
    auto file = writeText (folder, "doctype.xml",
                           "<?xml version=\"1.0\"?>\n<!DOCTYPE Kelvora SYSTEM \"secret.txt\">\n<Kelvora res=\"0.5\"/>");

    PatchValues values {};
    auto result = PatchFile::read (file, values);

    if (result == PatchFile::ReadResult::ok)
    {
        EXPECT_EQ (valueOf (values, "cutoff"), 0.0f);
    }
}

TEST (PatchFile, WriteIntoAFileInsteadOfAFolderIsReported)
{
    TemporaryFolder folder;
    folder.file ("plain").replaceWithText ("not a folder");
    EXPECT_FALSE (PatchFile::writePreset (SynthParams::defaultPatch(), folder.file ("plain/preset.xml")));
}

TEST (PatchFile, FailedWriteIsReportedAndLeavesTheOldFile)
{
    TemporaryFolder folder;
    auto dir = folder.file ("locked");
    dir.createDirectory();
    auto file = dir.getChildFile ("preset.xml");
    ASSERT_TRUE (PatchFile::writePreset (SynthParams::defaultPatch(), file));
    auto before = file.loadFileAsString();

    dir.setReadOnly (true);

    if (juce::File (dir.getChildFile ("probe")).create().wasOk())
        GTEST_SKIP() << "running with rights that ignore folder permissions";

    auto patch = SynthParams::defaultPatch();
    patch[20] = 0.1f;
    EXPECT_FALSE (PatchFile::writePreset (patch, file));
    EXPECT_EQ (file.loadFileAsString(), before);

    dir.setReadOnly (false);
}

TEST (PatchFile, FormatsNumbersLikeADefaultStream)
{
    struct Row { double in; const char* out; };
    const Row rows[] = { { 1890.0, "1890" }, { 0.25, "0.25" }, { 1e-05, "1e-05" }, { -82.0, "-82" },
                         { 12.3456789, "12.3457" }, { 1234567.0, "1.23457e+06" }, { 0.0, "0" } };

    for (const auto& row : rows)
        EXPECT_EQ (PatchFile::formatSixDigits (row.in), row.out);
}
