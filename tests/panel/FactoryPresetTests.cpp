// The presets that ship with the program, played on the engine: each is a patch by
// "Kelvora", audible, below full scale, and sounds like its name.
#include "PatchRender.h"
#include "patch/PatchFile.h"
#include "support/SourceTree.h"

#include <gtest/gtest.h>

namespace
{
    juce::File presetFolder()   { return SourceTree::content().getChildFile ("presets"); }

    struct Played
    {
        std::vector<float> sound;
        double holdSeconds;

        std::vector<float> held() const        { return PatchRender::slice (sound, 0.2, std::min (holdSeconds, 1.2)); }
        double level (double from, double to) const
        {
            return AudioMeasure::decibels (AudioMeasure::rms (PatchRender::slice (sound, from, to)));
        }
    };

    Played play (const juce::String& name, int note, double hold, double total)
    {
        PatchValues values {};
        EXPECT_EQ (PatchFile::read (presetFolder().getChildFile (name + ".xml"), values), PatchFile::ReadResult::ok) << name;
        return { PatchRender::playPatch (values, note, hold, total), hold };
    }
}

TEST (FactoryPresets, AreAuthoredPatchesThatSoundBelowFullScale)
{
    const auto files = presetFolder().findChildFiles (juce::File::findFiles, false, "*.xml");
    ASSERT_GE (files.size(), 5);

    juce::StringArray names;

    for (const auto& file : files)
    {
        auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr) << file.getFileName();
        EXPECT_EQ (xml->getTagName(), "Kelvora");
        EXPECT_EQ (xml->getStringAttribute ("author"), "Kelvora") << file.getFileName();
        EXPECT_EQ (xml->getIntAttribute ("version"), PatchFile::majorVersion());

        // Every control's value, none out of its range.
        PatchValues values {};
        ASSERT_EQ (PatchFile::read (file, values), PatchFile::ReadResult::ok);

        for (int index = 0; index < SynthParams::numParams; ++index)
            EXPECT_EQ (SynthParams::sanitise (index, values[(size_t) index]), values[(size_t) index])
                << file.getFileName() << " " << SynthParams::ids[(size_t) index];

        // A chord of three notes stays below full scale and is clearly heard.
        auto& source = PatchRender::sharedSource();
        source.releaseAllVoicesFast();
        source.getSynth().clearEffectTails();
        source.setAllParameters (values.data());

        for (int note : { 48, 55, 64 })
            source.addMidi (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127));

        const auto chord = PatchRender::playNote (source, 60, 1.5, 3.0);
        source.requestAllNotesOff();
        EXPECT_LT (AudioMeasure::peak (chord), 0.9f) << file.getFileName();
        EXPECT_GT (AudioMeasure::decibels (AudioMeasure::rms (PatchRender::slice (chord, 0.0, 1.5))), -40.0) << file.getFileName();

        names.add (file.getFileNameWithoutExtension());
    }

    EXPECT_TRUE (names.contains ("LEAD Cascading Sync"));
    EXPECT_TRUE (names.contains ("Init"));
}

TEST (FactoryPresets, EachSoundsLikeItsName)
{
    const auto init = play ("Init", 60, 1.0, 1.5);

    // The synced lead: bright, with its formant sweeping down while the key is held.
    const auto lead = play ("LEAD Cascading Sync", 60, 1.5, 2.0);
    EXPECT_GT (PatchRender::spectralCentroid (lead.held()), 1.8 * PatchRender::spectralCentroid (init.held()));
    EXPECT_GT (PatchRender::powerAbove (lead.held(), 2000.0), 0.2);
    EXPECT_GT (PatchRender::spectralCentroid (PatchRender::slice (lead.sound, 0.0, 0.2)),
               1.3 * PatchRender::spectralCentroid (PatchRender::slice (lead.sound, 1.0, 1.2)));
    EXPECT_GT (lead.level (0.2, 1.2), -24.0);

    // The bass: its power low down.
    const auto bass = play ("BASS Round Sub", 36, 1.0, 1.5);
    EXPECT_LT (PatchRender::spectralCentroid (bass.held()), 200.0);
    EXPECT_GT (bass.level (0.2, 1.0), -25.0);

    // The pad swells in slowly and rings on after the key.
    const auto pad = play ("PAD Wide Strings", 60, 2.0, 3.5);
    EXPECT_LT (pad.level (0.0, 0.05), pad.level (1.5, 2.0) - 20.0);
    EXPECT_GT (pad.level (2.3, 2.6), pad.level (1.5, 2.0) - 20.0);

    // The pluck dies away while the key is still down.
    const auto pluck = play ("PLUCK Glass Harp", 72, 1.5, 1.5);
    EXPECT_LT (pluck.level (1.0, 1.4), pluck.level (0.0, 0.1) - 20.0);

    // The keys fall to a quiet sustain.
    const auto keys = play ("KEYS Soft Square", 60, 2.5, 2.5);
    EXPECT_LT (keys.level (2.0, 2.4), keys.level (0.0, 0.1) - 8.0);
    EXPECT_GT (keys.level (2.0, 2.4), -50.0);
}
