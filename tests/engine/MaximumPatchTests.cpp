// Every control at its maximum: the loudest, longest patch a file can ask for must still
// die away after the key is released. Its long tail is the amp release (10 s at the top)
// and the echoes; a delay loop gain of one kept the output at full scale for ever.
#include "SynthTestRig.h"
#include "AudioMeasure.h"

#include <gtest/gtest.h>
#include <iostream>

namespace
{
    PatchValues everyControlAtMaximum()
    {
        PatchValues values {};

        for (size_t i = 0; i < values.size(); ++i)
            values[i] = SynthParams::ranges[i].maximum;

        return values;
    }

    /** Peak of both channels over one second from `from` seconds, in dBFS. */
    double peakDecibelsAt (const std::vector<float>& left, const std::vector<float>& right, double rate, double from)
    {
        const auto start = (size_t) (from * rate);
        const auto count = (int) rate;
        return AudioMeasure::decibels (std::max (AudioMeasure::peak (left.data() + start, count),
                                                 AudioMeasure::peak (right.data() + start, count)));
    }
}

TEST (MaximumPatch, DiesAwayAfterTheKeyIsReleased)
{
    struct Row { const char* what; std::vector<std::pair<int, float>> changes; double after; double belowDecibels; };
    const Row rows[] {
        { "every control at maximum", {}, 30.0, -50.0 },
        { "the same without the delay: the amp release and the reverb tail", { { 66, 0.0f } }, 15.0, -70.0 },
    };

    for (const auto& row : rows)
    {
        SynthTestRig::SynthRig rig;
        rig.applyPatch (everyControlAtMaximum());

        for (auto [index, value] : row.changes)
            rig.synth.setParameter (index, value);

        rig.settle();
        rig.noteOn (60, 127);
        rig.render (44100);
        rig.noteOff (60);

        std::vector<float> right;
        const auto left = rig.render (44100 * 32, &right);
        ASSERT_TRUE (AudioMeasure::allFinite (left) && AudioMeasure::allFinite (right)) << row.what;

        const auto fiveSeconds = peakDecibelsAt (left, right, 44100.0, 5.0);
        const auto late = peakDecibelsAt (left, right, 44100.0, row.after);
        ::testing::Test::RecordProperty (juce::String (row.what).replaceCharacter (' ', '_').toStdString(),
                                         juce::String (fiveSeconds, 1).toStdString());
        std::cout << row.what << ": peak 5 s after release " << fiveSeconds << " dBFS, "
                  << row.after << " s after " << late << " dBFS\n";

        EXPECT_LT (late, row.belowDecibels) << row.what;
        EXPECT_LT (peakDecibelsAt (left, right, 44100.0, 31.0), late + 1.0) << row.what << ": still falling";
    }
}
