#include "platform/AtomicFile.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    bool writeInto (const juce::File& file, const juce::String& text)
    {
        juce::FileOutputStream out (file);
        return out.openedOk() && out.writeText (text, false, false, nullptr);
    }
}

TEST (AtomicFile, ASaveLeavesOnlyItsTargetAndARefusedOneLeavesTheTargetAsItWas)
{
    TemporaryFolder folder;
    const auto target = folder.file ("Tester.syn");
    ASSERT_TRUE (target.replaceWithText ("before"));

    EXPECT_FALSE (AtomicFile::save (target, [] (const juce::File& temporary)
    {
        return writeInto (temporary, "half") && false;
    }));
    EXPECT_EQ (target.loadFileAsString(), "before");

    juce::XmlElement xml ("props");
    EXPECT_TRUE (AtomicFile::saveXml (xml, target));
    EXPECT_EQ (target.loadFileAsString(), xml.toString());

    const auto left = folder.get().findChildFiles (juce::File::findFiles, false, "*");
    ASSERT_EQ (left.size(), 1);
    EXPECT_EQ (left[0], target);
}

TEST (AtomicFile, TheTemporaryOfASaveStillRunningIsNeverRemoved)
{
    TemporaryFolder folder;
    const auto target = folder.file ("Tester.syn");
    juce::Array<juce::File> seen;

    // As another thread, or another instance, would while this save writes.
    EXPECT_TRUE (AtomicFile::save (target, [&] (const juce::File& temporary)
    {
        AtomicFile::removeLeftoversOf (target);
        AtomicFile::removeLeftoversIn (folder.get());
        seen = folder.get().findChildFiles (juce::File::findFiles, false, "*");
        return writeInto (temporary, "saved");
    }));

    ASSERT_EQ (seen.size(), 1);
    EXPECT_TRUE (AtomicFile::isLeftover (seen[0]));
    EXPECT_EQ (target.loadFileAsString(), "saved");
}

TEST (AtomicFile, OnlyTheExactNameOfASavesTemporaryIsRemoved)
{
    struct Case { const char* name; bool ofTarget, inFolder; };
    const Case cases[] = {
        { ".Tester.syn.0badc0de.saving",  true,  true },
        { ".Other.syn.0badc0de.saving",   false, true },    // another file's
        { "Tester.syn",                   false, false },
        { "Tester_temp1a2b3c4d.syn",      false, false },   // the framework's own scheme: could be a learner's name
        { "Tester.syn.0badc0de.saving",   false, false },   // not hidden
        { ".Tester.syn.0badc0d.saving",   false, false },   // seven digits
        { ".Tester.syn.0BADC0DE.saving",  false, false },   // not as we write them
        { ".Tester.syn.0badc0dx.saving",  false, false },
        { ".Tester.syn0badc0de.saving",   false, false },
        { "..0badc0de.saving",            false, false },   // of no name
        { ".Tester.syn.0badc0de.saving2", false, false },
    };

    for (bool wholeFolder : { false, true })
    {
        TemporaryFolder folder;

        for (const auto& c : cases)
            ASSERT_TRUE (folder.file (c.name).replaceWithText ("x")) << c.name;

        if (wholeFolder)
            AtomicFile::removeLeftoversIn (folder.get());
        else
            AtomicFile::removeLeftoversOf (folder.file ("Tester.syn"));

        for (const auto& c : cases)
            EXPECT_EQ (folder.file (c.name).exists(), ! (wholeFolder ? c.inFolder : c.ofTarget))
                << c.name << (wholeFolder ? " in the folder" : " of Tester.syn");
    }
}
