// The whole synthesizer through its audio source, as the device calls it: 60 seconds at
// 48 kHz in blocks of 512, 128 and 64 samples (a short run in unoptimised builds), for the
// default patch with one note and a heavy patch with six.
// Counters: rtf (times real time: seconds of audio per second of the thread's CPU time,
// over a run with no clock read between blocks), ns_per_voice_sample (CPU time per
// sounding voice per output sample), and worst_block_us and p999_block_us (wall clock, over
// a further tenth of the run timed block by block) against deadline_us (the block's length
// in real time).
//
// How the figures in the engine's notes were measured: Release build, the process pinned
// to one otherwise idle core (taskset -c 7), this build and the one it is compared with
// run alternately, five runs or more each, the median taken.

#include "engine/SynthAudioSource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace
{
    constexpr double rate = 48000.0;

    // KELVORA_BENCH_SECONDS shortens the run (for a profiler); the CI smoke run builds
    // without optimisation and renders a quarter of a second.
    double secondsRendered()
    {
        const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("KELVORA_BENCH_SECONDS", {}).getDoubleValue();

        if (fromEnvironment > 0.0)
            return fromEnvironment;

       #ifdef NDEBUG
        return 60.0;
       #else
        return 0.25;
       #endif
    }

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }

    // Six voices of four unison slots with sync, ring and FM, noise and the sub, a 24 dB
    // filter with envelope and a sample-and-hold LFO on the cutoff, and every effect on.
    PatchValues heavyPatch()
    {
        auto patch = SynthParams::defaultPatch();
        const std::pair<int, float> settings[] = {
            { 43, 0.0f }, { 45, 1.0f }, { 57, 6.0f },
            { 11, 0.5f }, { 12, 800.0f }, { 13, 0.0f }, { 14, -20.0f }, { 15, 1.0f }, { 16, 1.0f },
            { 18, 1.0f }, { 20, 0.4f }, { 21, 0.6f }, { 26, 0.5f }, { 23, 3000.0f }, { 24, 0.3f },
            { 34, 5.0f }, { 32, 2000.0f },
            { 35, 0.0f }, { 36, 1.0f }, { 37, 0.0f }, { 39, 6.0f }, { 40, 0.5f }, { 41, 3.0f }, { 42, 9.0f },
            { 52, 1.0f }, { 53, 2.0f }, { 54, 0.2f }, { 55, 0.7f },
            { 58, 10.0f }, { 59, 0.5f }, { 60, 1.0f }, { 61, 2.0f }, { 62, 0.5f },
            { 63, 2.0f }, { 64, 0.4f }, { 65, 20.0f }, { 66, 0.3f }, { 67, 0.7f }, { 68, 0.3f },
        };

        for (auto [index, value] : settings)
            patch[(size_t) index] = value;

        return patch;
    }

    void renderSynth (benchmark::State& state, const PatchValues& patch, std::initializer_list<int> notes)
    {
        const auto blockSize = (int) state.range (0);
        auto source = SynthAudioSource::create (rate, nullptr, juce::File());
        source->setSynthEnabled (true);
        source->prepareToPlay (blockSize, rate);
        source->setAllParameters (patch.data());

        for (auto note : notes)
            source->addMidi (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100));

        juce::AudioBuffer<float> buffer (2, blockSize);
        const auto info = juce::AudioSourceChannelInfo (&buffer, 0, blockSize);
        const auto blocks = (int) (secondsRendered() * rate / blockSize);

        // Let the patch settle and the notes start before measuring.
        for (int i = 0; i < 20; ++i)
            source->getNextAudioBlock (info);

        double cpuSeconds = 0.0;
        std::vector<double> blockTimes;
        blockTimes.reserve ((size_t) (blocks / 10 + 1));

        for (auto _ : state)
        {
            // The real-time factor from the thread's CPU time (the machine is shared; being
            // preempted is not our cost), with nothing else in the loop.
            const auto start = threadCpuSeconds();

            for (int b = 0; b < blocks; ++b)
                source->getNextAudioBlock (info);

            cpuSeconds += threadCpuSeconds() - start;
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        // Each block's time from the wall clock, which is what its deadline is measured in.
        for (int b = 0; b < blocks / 10 + 1; ++b)
        {
            const auto blockStart = std::chrono::steady_clock::now();
            source->getNextAudioBlock (info);
            const std::chrono::duration<double> blockTime = std::chrono::steady_clock::now() - blockStart;
            blockTimes.push_back (blockTime.count());
        }

        const auto audioSeconds = (double) state.iterations() * blocks * blockSize / rate;
        const auto voices = (double) source->getSynth().countPlayingVoices();

        state.counters["rtf"] = audioSeconds / cpuSeconds;
        state.counters["voices"] = voices;
        state.counters["ns_per_voice_sample"] = cpuSeconds * 1.0e9 / (audioSeconds * rate * std::max (1.0, voices));
        // The worst block, and the 99.9th percentile: on a shared machine the worst one is
        // often a moment the thread was not running at all.
        std::sort (blockTimes.begin(), blockTimes.end());
        state.counters["worst_block_us"] = blockTimes.back() * 1.0e6;
        state.counters["p999_block_us"] = blockTimes[(size_t) ((double) (blockTimes.size() - 1) * 0.999)] * 1.0e6;
        state.counters["deadline_us"] = blockSize / rate * 1.0e6;
    }
}

static void BM_SynthDefaultPatchOneNote (benchmark::State& state)
{
    renderSynth (state, SynthParams::defaultPatch(), { 60 });
}
BENCHMARK (BM_SynthDefaultPatchOneNote)->Arg (512)->Arg (128)->Arg (64)->Unit (benchmark::kMillisecond)->UseRealTime();

static void BM_SynthHeavyPatchSixNotes (benchmark::State& state)
{
    renderSynth (state, heavyPatch(), { 48, 55, 60, 64, 67, 71 });
}
BENCHMARK (BM_SynthHeavyPatchSixNotes)->Arg (512)->Arg (128)->Arg (64)->Unit (benchmark::kMillisecond)->UseRealTime();
