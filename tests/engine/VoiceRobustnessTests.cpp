// Every parameter at its extremes, random patches and values from outside the ranges:
// the voice's output stays finite and bounded at every sample rate, and the voice is
// free once its release has ended.

#include "engine/SynthVoice.h"
#include "EngineTestRig.h"
#include "AudioMeasure.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <random>

namespace
{
    using EngineTestRig::VoiceRig;

    // Well above what the loudest patches reach (about 3.3, printed by the tests below),
    // far below what a runaway filter or a bad table read gives.
    constexpr float levelBound = 16.0f;

    struct Watch
    {
        float peak = 0.0f;
        bool finite = true;

        void take (const float* x, int n)
        {
            for (int i = 0; i < n; ++i)
            {
                finite = finite && std::isfinite (x[i]);
                peak = std::max (peak, std::abs (x[i]));
            }
        }
    };

    void renderWatching (VoiceRig& rig, int samples, Watch& watch)
    {
        float left[SynthVoice::maxChunk], right[SynthVoice::maxChunk];

        for (int done = 0; done < samples; done += SynthVoice::maxChunk)
        {
            rig.renderInto (left, right, SynthVoice::maxChunk);
            watch.take (left, SynthVoice::maxChunk);
            watch.take (right, SynthVoice::maxChunk);
        }
    }

    // A short performance: a note, the wheels, a second note, the release to the end.
    Watch perform (VoiceRig& rig, std::function<void()> midNote = {})
    {
        const auto rate = (int) rig.sampleRate;
        Watch watch;

        rig.voice.controllerMoved (1, 127);
        rig.noteOn (60, 1.0f);
        renderWatching (rig, rate / 4, watch);

        if (midNote)
            midNote();

        rig.voice.pitchWheelMoved (0);
        rig.noteOn (84, 0.7f, true);
        renderWatching (rig, rate / 4, watch);

        rig.voice.pitchWheelMoved (16383);
        rig.voice.controllerMoved (1, 0);
        renderWatching (rig, rate / 8, watch);

        rig.noteOff();
        const auto limit = 11 * rate;
        int rendered = 0;

        while (rig.voice.isPlaying() && rendered < limit)
        {
            renderWatching (rig, SynthVoice::maxChunk, watch);
            rendered += SynthVoice::maxChunk;
        }

        return watch;
    }

    void expectSound (const Watch& watch, const VoiceRig& rig, const std::string& what)
    {
        EXPECT_TRUE (watch.finite) << what;
        EXPECT_LT (watch.peak, levelBound) << what;
        EXPECT_FALSE (rig.voice.isPlaying()) << what << ": the voice is free after its release";
        EXPECT_EQ (rig.voice.getCurrentNote(), -1) << what;
    }

    const double rates[] = { 44100.0, 48000.0, 96000.0 };
}

TEST (VoiceRobustness, EveryParameterAtItsMinimumAndMaximum)
{
    float loudest = 0.0f;

    for (auto rate : rates)
    {
        for (int index = 0; index < SynthParams::numParams; ++index)
        {
            const auto& range = SynthParams::ranges[(size_t) index];

            for (auto value : { range.minimum, range.maximum })
            {
                VoiceRig rig (rate);
                auto patch = SynthParams::defaultPatch();
                patch[(size_t) index] = value;
                rig.applyPatch (patch);

                const auto watch = perform (rig);
                loudest = std::max (loudest, watch.peak);
                expectSound (watch, rig, SynthParams::ids[(size_t) index].toStdString() + " = " + std::to_string (value)
                                             + " at " + std::to_string ((int) rate));
            }
        }
    }

    std::cout << "[ robustness ] loudest peak with one parameter at an extreme: " << loudest << std::endl;
}

TEST (VoiceRobustness, RandomPatches)
{
    std::mt19937 random (20240611);
    float loudest = 0.0f;

    for (auto rate : rates)
    {
        for (int trial = 0; trial < 25; ++trial)
        {
            PatchValues patch {};

            for (int i = 0; i < SynthParams::numParams; ++i)
            {
                const auto& range = SynthParams::ranges[(size_t) i];
                std::uniform_real_distribution<float> pick (range.minimum, range.maximum);
                patch[(size_t) i] = SynthParams::kindOf (i) == SynthParams::Kind::slider
                                        ? pick (random)
                                        : std::round (pick (random));
            }

            // Long releases make the test slow without adding anything.
            patch[25] = std::min (patch[25], 1000.0f);
            patch[30] = std::min (patch[30], 1000.0f);

            VoiceRig rig (rate);
            rig.applyPatch (patch);

            // Every patch also meets a change while the note plays, ramped as with a key held.
            const auto changed = (int) (random() % 56);
            const auto& range = SynthParams::ranges[(size_t) changed];
            const auto newValue = range.maximum - (patch[(size_t) changed] - range.minimum);

            const auto watch = perform (rig, [&] { rig.set (changed, newValue, true); });
            loudest = std::max (loudest, watch.peak);
            expectSound (watch, rig, "random patch " + std::to_string (trial) + " at " + std::to_string ((int) rate));
        }
    }

    std::cout << "[ robustness ] loudest peak over the random patches: " << loudest << std::endl;
}

TEST (VoiceRobustness, ExtremePatches)
{
    // All maxima, all minima, and a heavy patch: unison 4 with spread, sync, ring, FM,
    // full resonance in the 24 dB type with envelope, LFO on the cutoff, loud sub and noise.
    auto all = [] (bool maxima)
    {
        PatchValues patch {};

        for (int i = 0; i < SynthParams::numParams; ++i)
            patch[(size_t) i] = maxima ? SynthParams::ranges[(size_t) i].maximum : SynthParams::ranges[(size_t) i].minimum;

        patch[25] = patch[30] = 500.0f;
        return patch;
    };

    auto heavy = SynthParams::defaultPatch();
    const std::pair<int, float> settings[] = {
        { 3, 2.0f }, { 11, 0.5f }, { 12, 1700.0f }, { 13, 6.0f }, { 14, 6.0f }, { 15, 1.0f }, { 16, 1.0f },
        { 18, 1.0f }, { 20, 0.3f }, { 21, 0.951f }, { 26, 1.0f }, { 36, 1.0f }, { 39, 6.0f }, { 42, 9.0f },
        { 52, 1.0f }, { 53, 2.0f }, { 54, 0.6f }, { 55, 1.0f }, { 34, 5.0f }, { 33, 1.0f },
    };

    for (auto [index, value] : settings)
        heavy[(size_t) index] = value;

    for (auto rate : rates)
    {
        for (const auto& [name, patch] : { std::pair { "all maxima", all (true) }, { "all minima", all (false) }, { "heavy", heavy } })
        {
            VoiceRig rig (rate);
            rig.applyPatch (patch);
            const auto watch = perform (rig);
            expectSound (watch, rig, std::string (name) + " at " + std::to_string ((int) rate));
            std::cout << "[ robustness ] " << name << " at " << rate << " Hz: peak " << watch.peak << std::endl;
        }
    }
}

TEST (VoiceRobustness, ValuesThatSkippedSanitisingCannotLeaveATable)
{
    const float wild[] = { -1.0e9f, 1.0e9f, -7.0f, 99.0f,
                           std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };

    for (int index = 0; index < 56; ++index)
    {
        for (auto value : wild)
        {
            VoiceRig rig;

            // Straight into the voice, as engine values, before and while a note plays.
            rig.voice.parameterChanged (ParamChange::withValue (index, value), false);

            const auto watch = perform (rig, [&]
            {
                auto record = ParamChange::withValue (index, value);
                record.current = 0.0f;
                rig.voice.parameterChanged (record, true);
            });

            expectSound (watch, rig, SynthParams::ids[(size_t) index].toStdString() + " = " + std::to_string (value));
        }
    }
}
